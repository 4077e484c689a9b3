// The save dialog's three answers and its refusal, driven through the
// scripted dialog service, and the close of a window that depends on them.

#include "uLinkEdit.h"
#include "uSavePrefs.h"
#include "uScriptedDialogService.h"
#include "uSettingsHive.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dd;

namespace {

void Click(QDialog &dialog, const char *name)
{
    // Buttons are found by object name, so the case names must match the form's child names. A
    // missing name fails and skips the click.
    auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

} // namespace

TEST(SavePrefsForm, EachButtonGivesItsChoiceAndAnyOtherCloseNone)
{
    struct Case {
        const char *button; // null: the dialog is closed without a choice
        std::optional<TSavePreferences> expected;
    };
    // The last case closes the dialog without a button and expects an empty optional.
    const Case cases[] = {{"NormalBtn", spRegistre}, {"PortableBtn", spPortable}, {"AucunBtn", spNone}, {nullptr, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button ? c.button : "closed");
        // Each case gets a fresh service and form, so the queued script and the recorded calls
        // belong to that case alone.
        TScriptedDialogService dialogs;
        // The queued script runs on the dialog once it is shown modally, and either clicks the
        // named button or closes the dialog.
        dialogs.QueueModal([&](QDialog &d) {
            if (c.button)
                Click(d, c.button);
            else
                d.close();
        });
        TSavePrefsForm form;
        EXPECT_EQ(form.ChooseMode("Saving the preferences of DoDidove"), c.expected);
        // Exactly one modal call per ChooseMode, carrying the title passed in.
        ASSERT_EQ(dialogs.Calls().size(), 1u);
        EXPECT_EQ(dialogs.Calls().front().title, "Saving the preferences of DoDidove");
    }
}

TEST(SavePrefsForm, LayoutTextsAndHints)
{
    TSavePrefsForm form;
    // Exact pixel geometry relative to the form, so any change to the layout breaks these checks.
    EXPECT_EQ(form.size(), QSize(551, 364));
    EXPECT_EQ(form.Text()->geometry(), QRect(39, 20, 464, 247));
    EXPECT_TRUE(form.Text()->ShownText().contains("Click on your choice:"));
    EXPECT_EQ(form.NormalBtn()->geometry(), QRect(39, 286, 120, 60));
    EXPECT_EQ(form.PortableBtn()->geometry(), QRect(207, 286, 119, 60));
    EXPECT_EQ(form.AucunBtn()->geometry(), QRect(374, 286, 120, 60));
    EXPECT_EQ(form.AucunBtn()->text(), "None");
    EXPECT_EQ(form.PortableBtn()->toolTip(),
              "Saves the preferences to an ini file.\nDeletes the preferences from the registry.");
}

TEST(SavePrefsForm, AWindowCloseRefusedByTheDialogSavesNothing)
{
    QTemporaryDir dir;
    TSettingsHive hive(dir.filePath("hive.db3"));
    TScriptedDialogService dialogs;
    QWidget window;
    TQuorlaPreferences gp(&window);
    // The preferences object belongs to the window and uses the temporary directory for its hive
    // and program folder, so nothing outside the test is written.
    gp.SetHive(&hive);
    gp.SetProgramFolder(dir.path());
    TSavePrefsForm form;
    gp.SetModeChooser(&form);
    window.show();

    // A rejected dialog refuses the close: the window stays visible and no ini file is written to
    // the program folder.
    dialogs.QueueModal([](QDialog &d) { d.reject(); });
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(QFile::exists(dir.filePath("DoDidove.ini")));

    // Choosing portable lets the second close through and records spPortable as the mode.
    dialogs.QueueModal([](QDialog &d) { Click(d, "PortableBtn"); });
    EXPECT_TRUE(window.close());
    EXPECT_EQ(gp.Mode(), spPortable);
}
