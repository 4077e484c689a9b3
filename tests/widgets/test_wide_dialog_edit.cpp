// The edit fields with a dialog button and the folder picker, driven through
// the scripted dialog service.

#include "uScriptedDialogService.h"
#include "uWideDialogEdit.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace dd;

TEST(WideDialogEdit, ButtonAtTheRightEndAndTheFieldBeforeIt)
{
    TWideFileEdit edit;
    // A new file edit is 21 high before it is shown or resized.
    EXPECT_EQ(edit.height(), 21);
    edit.show();
    edit.resize(200, 21);
    // At width 200 the 21-wide button starts at x 175, so its right end is at 196.
    EXPECT_EQ(edit.Button()->geometry(), QRect(175, 1, 21, 17));
    EXPECT_EQ(edit.Edit()->geometry(), QRect(1, 1, 175, 19));
    EXPECT_TRUE(edit.Edit()->isReadOnly());
    edit.SetButtonWidth(30);
    // The right end stays at 196, so a 30-wide button starts at 196 - 30 = 166.
    EXPECT_EQ(edit.Button()->geometry(), QRect(166, 1, 30, 17));
    EXPECT_FALSE(edit.Button()->icon().isNull());
}

TEST(WideDialogEdit, FileEditShowsTheChosenFileOrKeepsItsOwn)
{
    TScriptedDialogService dialogs;
    TWideFileEdit edit;
    edit.DialogTitle = "Select exiftool";
    edit.Filter = "Programs|exiftool*";
    edit.FilterIndex = 2;
    edit.SetFileName("/usr/bin/old");
    QStringList seen;
    edit.OnAfterDialog = [&](TWideDialogEdit *, const QString &value) { seen << "after " + value; };
    edit.OnAbortDialog = [&](TWideDialogEdit *, const QString &value) { seen << "abort " + value; };

    // The cancelled first click hands OnAbortDialog the kept value, the old path. The second click
    // returns a file, which OnAfterDialog gets and the field then shows.
    dialogs.QueueCancel();
    edit.Button()->click();
    dialogs.QueueFiles({"/opt/exiftool"});
    edit.Button()->click();
    EXPECT_EQ(seen, QStringList({"abort /usr/bin/old", "after /opt/exiftool"}));
    EXPECT_EQ(edit.FileName(), "/opt/exiftool");
    EXPECT_EQ(edit.Edit()->text(), "/opt/exiftool");
    // Calls()[0] is the cancelled call. The dialog still got the folder of the current file
    // (/usr/bin for /usr/bin/old), the filter converted by FileFilterToQt and the filter index
    // unchanged.
    const auto &call = dialogs.Calls()[0];
    EXPECT_EQ(call.title, "Select exiftool");
    EXPECT_EQ(call.folder, "/usr/bin");
    EXPECT_EQ(call.filter, FileFilterToQt("Programs|exiftool*"));
    EXPECT_EQ(call.fileOptions.filterIndex, 2);
}

TEST(WideDialogEdit, DirectoryEditPicksWithinItsRootAndAddsTheSlash)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("inside/deeper");
    TScriptedDialogService dialogs;
    TWideDirectoryEdit edit;
    edit.DialogTitle = "Select a folder";
    edit.Root = dir.filePath("inside");
    edit.CanCreateNew = true;
    edit.SetFolder(dir.filePath("inside"));
    QString after;
    edit.OnAfterDialog = [&](TWideDialogEdit *, const QString &value) { after = value; };

    dialogs.QueueFolder(dir.filePath("inside/deeper"));
    edit.ExecuteDialog();
    // The picker returns the folder without a trailing slash; the edit stores, reports and shows
    // it with one.
    EXPECT_EQ(edit.Folder(), dir.filePath("inside/deeper") + "/");
    EXPECT_EQ(after, edit.Folder());
    EXPECT_EQ(edit.Edit()->text(), edit.Folder());
    // ASSERT ends the test here when no call was made, before Calls()[0] is read.
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_EQ(dialogs.Calls()[0].folder, dir.filePath("inside"));
    EXPECT_EQ(dialogs.Calls()[0].folderOptions.root, dir.filePath("inside"));
    EXPECT_TRUE(dialogs.Calls()[0].folderOptions.mayCreateFolders);

    // A folder outside the root is never given: the pick counts as cancelled.
    dialogs.QueueFolder(dir.path());
    // dir.path() is the parent of the root, so the folder from the previous pick stays.
    edit.ExecuteDialog();
    EXPECT_EQ(edit.Folder(), dir.filePath("inside/deeper") + "/");

    // The picker starts on the value only when it is an existing folder.
    QString folder = dir.filePath("nowhere");
    dialogs.QueueCancel();
    // The value is not an existing folder, so the picker starts with an empty folder. On a cancel,
    // PickFolder returns false and leaves the value as it was.
    EXPECT_FALSE(PickFolder("Select a folder", folder));
    EXPECT_EQ(dialogs.Calls().back().folder, "");
    EXPECT_EQ(folder, dir.filePath("nowhere"));
}
