// The script host with the real engine and real action lists: report lines,
// built-ins, the compile chain and the macro lines written by script calls.
#include "uKwScript.h"
#include "uMacro.h"
#include "uScriptAction.h"
#include "uDialogService.h"
#include "uScriptedDialogService.h"
#include "uWndComponent.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/scoped_env.h"

namespace dd {
namespace {

// Builds a QStringList from UTF-8 literals, so expected report lines and texts with accents or
// emoji compare as Qt strings.
QStringList Lines(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *line : lines)
        out << QString::fromUtf8(line);
    return out;
}

// An action list holding one action of each family, named as in the
// program's lists.
struct TPlayerList {
    // Declared first because members are initialised in declaration order, and each action below
    // takes the list's address in its own initialiser.
    TKwActionList list;
    TCheckAction *play = new TCheckAction(QStringLiteral("caPlay"), &list);
    TIntegerAction *volume = new TIntegerAction(QStringLiteral("iaVolume"), &list);
    TColorAction *border = new TColorAction(QStringLiteral("iaBorderColor"), &list);
    TPointAction *position = new TPointAction(QStringLiteral("paInsertPosition"), &list);
    TWStringsAction *files = new TWStringsAction(QStringLiteral("saFileNames"), &list);
    TDoubleAction *transparency = new TDoubleAction(QStringLiteral("daInsertTransparency"), &list);
    TRectAction *formSave = new TRectAction(QStringLiteral("raFormSave"), &list);
    TBooleanAction *privateFilters = new TBooleanAction(QStringLiteral("baUsePrivateFilters"), &list);
    TWidestringAction *exifTool = new TWidestringAction(QStringLiteral("waFichierExifTool"), &list);
    TFontAction *font = new TFontAction(QStringLiteral("faInsertFont"), &list);
    TNopeAction *frame = new TNopeAction(QStringLiteral("naAvanceFrame"), &list);
    // Counts the applies of the frame action; the hook set in the constructor increments it, so
    // AvanceFrame has a visible effect.
    int frames = 0;

    TPlayerList()
    {
        // Scripts call the actions by these script names, not by the action names; the check
        // action also answers to a set-prefixed form, as setPlay in the tests shows.
        play->SetScriptName(QStringLiteral("Play"));
        volume->SetScriptName(QStringLiteral("Volume"));
        border->SetScriptName(QStringLiteral("BorderColor"));
        position->SetScriptName(QStringLiteral("InsertPosition"));
        files->SetScriptName(QStringLiteral("FileNames"));
        transparency->SetScriptName(QStringLiteral("InsertTransparency"));
        formSave->SetScriptName(QStringLiteral("FormSave"));
        privateFilters->SetScriptName(QStringLiteral("UsePrivateFilters"));
        exifTool->SetScriptName(QStringLiteral("FichierExifTool"));
        font->SetScriptName(QStringLiteral("InsertFont"));
        frame->SetScriptName(QStringLiteral("AvanceFrame"));
        // The hook captures this, so the counter it increments is the one of the object that was
        // constructed.
        frame->OnInternalApply = [this] { ++frames; };
    }
};

// Each call replaces Messages() with the lines of that call alone, so every check below sees only
// the latest compile or run; with nothing compiled yet, Execute fails and reports the not-ready
// line.
TEST(KwScriptTest, ReportLinesOfCompileAndExecute)
{
    TKwScript host;
    EXPECT_TRUE(host.Messages().isEmpty());
    EXPECT_FALSE(host.Execute());
    EXPECT_EQ(host.Messages(), Lines({"### Compilation not Ready"}));

    host.Script = Lines({"begin", "end."});
    EXPECT_TRUE(host.Compile());
    EXPECT_EQ(host.Messages(), Lines({"*** Compilation succeeded ***"}));
    EXPECT_TRUE(host.Execute());
    EXPECT_EQ(host.Messages(), Lines({"*** Succesfully Executed ***"}));

    host.Script = Lines({"begin", "  Foo;", "end."});
    EXPECT_FALSE(host.Compile());
    EXPECT_EQ(host.Messages(), Lines({"[Error] (2:3): Unknown identifier 'Foo'", "### Compilation Failed"}));
    // The earlier successful compilation does not run any more.
    EXPECT_FALSE(host.Execute());
    EXPECT_EQ(host.Messages(), Lines({"### Compilation not Ready"}));

    // This compiles because the divisor is a variable; the division by zero only shows when
    // Execute runs.
    host.Script = Lines({"var n: Integer;", "begin", "  n := 0;", "  n := 1 div n;", "end."});
    EXPECT_TRUE(host.Compile());
    EXPECT_FALSE(host.Execute());
    EXPECT_EQ(host.Messages(), Lines({"### Error while executing: Division by zero"}));
}

TEST(KwScriptTest, ActionsOfAHookedListAreCallableAndRecordMacroLines)
{
    TKwScript host;
    TPlayerList player;
    // Hooks the list into the host, so its actions are declared as script routines when the host
    // compiles.
    player.list.SetPascalScript(&host);
    host.Script = Lines({"begin", "  setPlay(True);", "  Volume(50);", "  BorderColor(clRed);",
                         "  InsertPosition(1, 2);", "  FileNames(['a', 'b']);", "  InsertTransparency(0.5);",
                         "  FormSave(1, 2, 3, 4);", "  UsePrivateFilters(True);",
                         "  FichierExifTool('/usr/bin/exiftool');",
                         "  InsertFont('Sans', 12, clBlue, True, False, False, False);", "  AvanceFrame;",
                         "  Play;", "end."});
    ASSERT_TRUE(host.Compile()) << host.Messages().join('\n').toStdString();

    // Recording brackets only the run, so the macro lines are those written by the script's own
    // calls.
    StartMacroLines();
    bool ran = host.Execute();
    QStringList macro = StopMacroLines();
    ASSERT_TRUE(ran) << host.Messages().join('\n').toStdString();

    // setPlay(True) checks the action, then the bare Play call at the end toggles it back off.
    EXPECT_FALSE(player.play->Checked()); // set, then toggled
    EXPECT_EQ(player.volume->Value(), 50);
    // clRed reaches the action as 0x0000FF, with red in the low byte; clBlue below arrives as
    // 0xFF0000 in the same way.
    EXPECT_EQ(player.border->Value(), 0x0000FF);
    EXPECT_EQ(player.position->Value(), (TPoint{1, 2}));
    EXPECT_EQ(player.files->Value(), Lines({"a", "b"}));
    EXPECT_DOUBLE_EQ(player.transparency->Value(), 0.5);
    // The four FormSave arguments land in Left, Right, Top, Bottom in that order: 1, 2, 3, 4.
    EXPECT_EQ(player.formSave->Value().Left, 1);
    EXPECT_EQ(player.formSave->Value().Right, 2);
    EXPECT_EQ(player.formSave->Value().Top, 3);
    EXPECT_EQ(player.formSave->Value().Bottom, 4);
    EXPECT_TRUE(player.privateFilters->Value());
    EXPECT_EQ(player.exifTool->Value(), QStringLiteral("/usr/bin/exiftool"));
    EXPECT_EQ(player.font->Value().Name, QStringLiteral("Sans"));
    EXPECT_EQ(player.font->Value().Color, 0xFF0000);
    EXPECT_TRUE(player.font->Value().Bold);
    EXPECT_EQ(player.frames, 1);

    // Recorded lines are indented four spaces and point arguments are written without a space; the
    // last line comes from the toggling Play call.
    ASSERT_GE(macro.size(), 4);
    EXPECT_EQ(macro[0], QStringLiteral("    setPlay(True);"));
    EXPECT_EQ(macro[1], QStringLiteral("    Volume(50);"));
    EXPECT_EQ(macro[2], QStringLiteral("    BorderColor($0000FF);"));
    EXPECT_EQ(macro[3], QStringLiteral("    InsertPosition(1,2);"));
    EXPECT_TRUE(macro.contains(QStringLiteral("    FileNames(['a', 'b']);")));
    EXPECT_EQ(macro.last(), QStringLiteral("    setPlay(False);"));
}

TEST(KwScriptTest, CompilingTwiceDeclaresEveryActionAgainWithoutDuplicates)
{
    TKwScript host;
    TPlayerList player;
    player.list.SetPascalScript(&host);
    int onCompile = 0;
    // OnCompile runs on every compilation, so the constant is added again each time; the second
    // compile must still succeed without a duplicate error.
    host.OnCompile = [&](TKwScript &h) {
        ++onCompile;
        EXPECT_TRUE(h.AddConstant(QStringLiteral("Fifty"), QStringLiteral("Integer"), 50));
    };
    host.Script = Lines({"begin", "  Volume(Fifty);", "end."});
    ASSERT_TRUE(host.Compile());
    ASSERT_TRUE(host.Compile());
    EXPECT_EQ(host.Messages(), Lines({"*** Compilation succeeded ***"}));
    EXPECT_EQ(onCompile, 2);
    EXPECT_TRUE(host.Execute());
    EXPECT_EQ(player.volume->Value(), 50);

    // A renamed action is declared under its new name at the next compilation.
    player.volume->SetScriptName(QStringLiteral("Loudness"));
    // Fails because the script still calls Volume, which is no longer declared once the action is
    // renamed.
    EXPECT_FALSE(host.Compile());
    host.Script = Lines({"begin", "  Loudness(7);", "end."});
    ASSERT_TRUE(host.Compile());
    EXPECT_TRUE(host.Execute());
    EXPECT_EQ(player.volume->Value(), 7);
}

TEST(KwScriptTest, ErrorsOfActionsAndGraphicsStopTheRunAndKeepEarlierEffects)
{
    TKwScript host;
    TPlayerList player;
    player.list.SetPascalScript(&host);
    // An exception thrown by the hook ends the run and its message becomes the execution error.
    player.volume->OnInternalApply = [](std::int32_t value) {
        if (value < 0)
            throw std::runtime_error("negative volume");
    };
    host.Script = Lines({"begin", "  Volume(5);", "  Volume(-1);", "  Volume(9);", "end."});
    ASSERT_TRUE(host.Compile());
    EXPECT_FALSE(host.Execute());
    EXPECT_EQ(host.Messages(), Lines({"### Error while executing: negative volume"}));
    // The value stays -1: it was stored before the hook threw, and Volume(9) never ran.
    EXPECT_EQ(player.volume->Value(), -1);

    // TFont.Create compiles but fails at run time; the BorderColor call made before it keeps its
    // effect.
    host.Script = Lines({"var f: TFont;", "begin", "  BorderColor(clLime);", "  f := TFont.Create;", "end."});
    ASSERT_TRUE(host.Compile());
    EXPECT_FALSE(host.Execute());
    EXPECT_EQ(host.Messages(),
              Lines({"### Error while executing: 'TFont.Create' is declared for compilation only and cannot run"}));
    EXPECT_EQ(player.border->Value(), 0x00FF00);
}

TEST(KwScriptTest, BuiltinsUseTheDialogServiceAndTheTrash)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Points the desktop trash into the temporary folder, so the trashed file turns up under
    // data/Trash/files.
    test::TScopedEnv env("XDG_DATA_HOME", QDir(dir.path()).filePath(QStringLiteral("data")).toStdString());
    // The quote and dollar sign check that the name passes through script literals and the trash
    // untouched.
    QFile file(QDir(dir.path()).filePath(QStringLiteral("it's $x.mp4")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    TScriptedDialogService dialogs;
    TKwScript host;
    QString folder = dir.path();
    // Single quotes are doubled so that the folder path is a valid Pascal string literal.
    folder.replace(QLatin1Char('\''), QStringLiteral("''"));
    host.Script = Lines({"var f: string;", "begin"});
    host.Script << QStringLiteral("  f := findfirst('%1', '*.mp4');").arg(folder);
    host.Script << Lines({"  showmessage(extractfilename(f));",
                          "  if deletefiletorecyclebin(f) then showmessage('trashed');", "  processmessages;",
                          "  showmessage('a < b and c > d');", "end."});
    ASSERT_TRUE(host.Compile()) << host.Messages().join('\n').toStdString();
    ASSERT_TRUE(host.Execute()) << host.Messages().join('\n').toStdString();
    // Three messages: the file name, 'trashed' and the text with angle brackets; processmessages
    // shows no dialog.
    ASSERT_EQ(dialogs.CountCalls(TScriptedDialogService::Kind::Message), 3);
    EXPECT_EQ(dialogs.Calls()[0].text, QStringLiteral("it's $x.mp4"));
    EXPECT_EQ(dialogs.Calls()[1].text, QStringLiteral("trashed"));
    // Shown as plain text, not read as mark-up.
    EXPECT_TRUE(MarkupToHtml(dialogs.Calls()[2].text).contains(QStringLiteral("a &lt; b and c &gt; d")))
        << MarkupToHtml(dialogs.Calls()[2].text).toStdString();
    EXPECT_FALSE(QFile::exists(file.fileName()));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("data/Trash/files/it's $x.mp4"))));
}

TEST(KwScriptTest, AScriptCannotRecompileTheHostWhileItRuns)
{
    TKwScript host;
    TKwActionList list;
    auto *execute = new TNopeAction(QStringLiteral("naExecuteMacro"), &list);
    execute->SetScriptName(QStringLiteral("ExecuteMacro"));
    QStringList nested;
    // Captures the host by reference and recompiles it from inside the running script.
    execute->OnInternalApply = [&] {
        host.Script = Lines({"begin", "end."});
        host.Compile();
        nested = host.Messages();
    };
    list.SetPascalScript(&host);
    host.Script = Lines({"begin", "  ExecuteMacro;", "end."});
    ASSERT_TRUE(host.Compile());
    EXPECT_TRUE(host.Execute());
    // The nested compile is refused at (1:1), yet the outer run still reports success.
    EXPECT_EQ(nested, Lines({"[Error] (1:1): A script cannot be compiled while it is running", "### Compilation Failed"}));
}

TEST(KwScriptTest, TextsCrossToActionsAndMacroLinesAsCharacters)
{
    TKwScript host;
    TPlayerList player;
    player.list.SetPascalScript(&host);
    host.OnCompile = [](TKwScript &h) {
        // Length counts UTF-16 units: l, ', é, t, é, space, and the emoji as two, giving 8.
        EXPECT_TRUE(h.AddConstant(QStringLiteral("Name"), QStringLiteral("l'été 😀")));
    };
    // Copy(Name, 3, 3) gives "été"; Copy(Name, 7, 1) + Copy(Name, 8, 1) joins the emoji's two
    // surrogate halves back into one character.
    host.Script = Lines({"begin", "  FichierExifTool(Name + IntToStr(Length(Name)));",
                         "  FileNames([Copy(Name, 3, 3), AnsiUpperCase(Name), Copy(Name, 7, 1) + Copy(Name, 8, 1)]);",
                         "end."});
    ASSERT_TRUE(host.Compile()) << host.Messages().join('\n').toStdString();
    StartMacroLines();
    const bool ran = host.Execute();
    const QStringList macro = StopMacroLines();
    ASSERT_TRUE(ran) << host.Messages().join('\n').toStdString();
    EXPECT_EQ(player.exifTool->Value(), QStringLiteral("l'été 😀8"));
    EXPECT_EQ(player.files->Value(), Lines({"été", "L'ÉTÉ 😀", "😀"}));
    ASSERT_FALSE(macro.isEmpty());
    // The quote inside the text is doubled in the recorded line, so the macro line is itself valid
    // script.
    EXPECT_EQ(macro[0], QStringLiteral("    FichierExifTool('l''été 😀8');"));
}

} // namespace
} // namespace dd
