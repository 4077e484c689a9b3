// A command line through the switch processor: cut into arguments, each
// argument parsed against a table with one action of every family, the
// queue applied (values converted from their text by each family) while a
// macro is recorded, as the first activation of the program does.

#include "fuzz_actions.h"
#include "fuzz_support.h"
#include "uKwSwitch.h"
#include "uMacro.h"

#include <QWidget>

#include <exception>

using namespace dd;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QString commandLine = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QWidget window;
    fuzz::TAllFamilies actions;
    TKwSwitch processor(&window);
    actions.list.SetSwitch(&processor);
    processor.SetDefaultAction(actions.text);
    processor.SetMainWindow(&window);
    processor.SetArguments(SplitCommandLine(commandLine));
    StartMacroLines();
    try {
        processor.ProcessCommandLine();
    } catch (const std::exception &) {
        // An entry's error ends the queue: the program shows it to the user.
    }
    StopMacroLines();
    for (TCustomAbstractAction *action : actions.list.TypedActions()) {
        (void)action->GetSwitchUsage();
        (void)action->GetScriptDeclaration();
    }
    return 0;
}
