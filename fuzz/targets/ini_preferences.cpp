// A portable preferences file as the program reads it at its first show: the
// back-end's sections and values walked and read in every type, the main
// form's section loaded into one action of every family, then saved at close
// and the written file loaded once more.

#include "fuzz_actions.h"
#include "fuzz_support.h"
#include "uIniPreferencesMan.h"
#include "uPreferences.h"
#include "uScriptedDialogService.h"
#include "uSettingsHive.h"

#include <memory>

using namespace dd;

namespace {

// Every key below the current one, depth first, each value read as every
// type.  Bounded: a file can name many sections.
void Walk(TIniPreferencesMan &ini, int depth, int &budget)
{
    QStringList values;
    ini.GetValueNames(values);
    for (const QString &name : values) {
        QString text;
        bool flag = false;
        qint32 number = 0;
        double real = 0;
        ini.ReadString(name, text);
        ini.ReadBool(name, flag);
        ini.ReadInteger(name, number);
        ini.ReadFloat(name, real);
    }
    QStringList keys;
    ini.GetKeyNames(keys);
    for (const QString &key : keys) {
        if (depth >= 4 || --budget <= 0)
            return;
        if (ini.OpenKey(key, false)) {
            Walk(ini, depth + 1, budget);
            ini.CloseKey();
        }
    }
}

void LoadAndSave(const QString &folder, TSettingsHive &hive)
{
    fuzz::TAllFamilies actions;
    TQuorlaPreferences prefs;
    prefs.SetProgramFolder(folder);
    prefs.SetHive(&hive);
    prefs.OnLoadPrefs = [&](TQuorlaPreferences &p) {
        if (p.OpenSection(QStringLiteral("mainform"))) {
            actions.list.LoadListFromPrefs(p);
            p.CloseSection();
        }
    };
    prefs.OnSavePrefs = [&](TQuorlaPreferences &p) {
        if (p.OpenSection(QStringLiteral("mainform"))) {
            actions.list.SaveListToPrefs(p);
            p.CloseSection();
        }
    };
    prefs.ShowHook();
    prefs.CloseQueryHook();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TScriptedDialogService dialogs; // a failed write must not open a box
    static TSettingsHive hive(fuzz::TempDir() + QStringLiteral("/settings.db3"));
    dialogs.Clear();

    const QByteArray bytes = fuzz::Bytes(data, size);
    {
        TIniPreferencesMan ini(fuzz::WriteTempFile(QStringLiteral("walk.ini"), bytes), false);
        int budget = 64;
        Walk(ini, 0, budget);
        ini.OpenKey(QStringLiteral("mainform\\new"), true);
        ini.WriteString(QStringLiteral("text"), QStringLiteral("x"));
    } // writes the file back
    fuzz::WriteTempFile(QStringLiteral("DoDidove.ini"), bytes);
    LoadAndSave(fuzz::TempDir(), hive);
    LoadAndSave(fuzz::TempDir(), hive); // what the first save wrote
    return 0;
}
