// Typed actions: command-line texts, script and switch texts, macro lines and
// their replay, the apply cycle, execution, and the check action's states.

#include "actions_support.h"
#include "uMacro.h"
#include "uScriptAction.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <memory>

using namespace dd;
using dd::test::StandInScriptHost;

namespace {

// The casts are tried in this order and the first match wins; an action matching none of them,
// such as a TNopeAction, is shown as "-".
QString describe(const TCustomAbstractAction &a)
{
    if (auto *x = dynamic_cast<const TIntegerAction *>(&a))
        return QString::number(x->Value());
    // Colours are shown in the same "$" hex form that the macro lines use, so the texts compared
    // in both tests agree.
    if (auto *x = dynamic_cast<const TColorAction *>(&a))
        return ColorToHexText(x->Value());
    if (auto *x = dynamic_cast<const TDoubleAction *>(&a))
        return QString::number(x->Value());
    if (auto *x = dynamic_cast<const TBooleanAction *>(&a))
        return x->Value() ? QStringLiteral("true") : QStringLiteral("false");
    if (auto *x = dynamic_cast<const TPointAction *>(&a))
        return QStringLiteral("%1,%2").arg(x->Value().X).arg(x->Value().Y);
    if (auto *x = dynamic_cast<const TRectAction *>(&a))
        return QStringLiteral("L%1 T%2 R%3 B%4")
            .arg(x->Value().Left)
            .arg(x->Value().Top)
            .arg(x->Value().Right)
            .arg(x->Value().Bottom);
    // Items are joined with "|" inside brackets so that empty items stay visible: ",a" shows as
    // "[|a]" and an empty list as "[]".
    if (auto *x = dynamic_cast<const TWStringsAction *>(&a))
        return QLatin1Char('[') + x->Value().join(QLatin1Char('|')) + QLatin1Char(']');
    if (auto *x = dynamic_cast<const TWidestringAction *>(&a))
        return x->Value();
    if (auto *x = dynamic_cast<const TFontAction *>(&a))
        return QStringLiteral("%1 %2").arg(x->Value().Name).arg(x->Value().Size);
    if (auto *x = dynamic_cast<const TCheckAction *>(&a))
        return x->Checked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    return QStringLiteral("-");
}

// Creates an action of the family that counts its apply cycles.
std::unique_ptr<TCustomAbstractAction> make(const QString &family, int &applies)
{
    // The generic lambda installs a callback that ignores the value and counts one apply cycle,
    // then converts the typed pointer to the base type; applies is captured by reference, so the
    // counter must outlive the action.
    auto typed = [&applies](auto action) -> std::unique_ptr<TCustomAbstractAction> {
        action->OnInternalApply = [&applies](const auto &) { ++applies; };
        return action;
    };
    if (family == "integer")
        return typed(std::make_unique<TIntegerAction>());
    if (family == "colour")
        return typed(std::make_unique<TColorAction>());
    if (family == "double")
        return typed(std::make_unique<TDoubleAction>());
    if (family == "boolean")
        return typed(std::make_unique<TBooleanAction>());
    if (family == "point")
        return typed(std::make_unique<TPointAction>());
    if (family == "rect")
        return typed(std::make_unique<TRectAction>());
    if (family == "strings")
        return typed(std::make_unique<TWStringsAction>());
    if (family == "text")
        return typed(std::make_unique<TWidestringAction>());
    if (family == "font")
        return typed(std::make_unique<TFontAction>());
    // A check action has separate callbacks for turning on and off; both are counted, so a cycle
    // in either direction counts as one.
    if (family == "check") {
        auto check = std::make_unique<TCheckAction>();
        check->OnInternalTrueApply = [&applies] { ++applies; };
        check->OnInternalFalseApply = [&applies] { ++applies; };
        return check;
    }
    // Any other family name, "nope" included, yields a TNopeAction.
    auto nope = std::make_unique<TNopeAction>();
    nope->OnInternalApply = [&applies] { ++applies; };
    return nope;
}

struct TextCase {
    const char *family;
    const char *text;
    const char *value; // as `describe` shows it afterwards
    int applies;
};

} // namespace

TEST(TypedActions, SetAsTextFollowsEachFamilysRule)
{
    // Integers accept spaces around them and "$" or "0x" hex; anything else, empty text and
    // out-of-range numbers give -1 and still apply. Unreadable colour text leaves the default and
    // runs no cycle. A boolean already false runs no cycle when the text also means false. Points
    // and rectangles need parentheses, and an unreadable part becomes 0. In lists, commas and
    // spaces separate items, double quotes group them, and a doubled quote inside stands for one
    // quote. Font text changes nothing.
    const TextCase cases[] = {
        {"integer", "50", "50", 1},
        {"integer", " -7 ", "-7", 1},
        {"integer", "$1F", "31", 1},
        {"integer", "0x10", "16", 1},
        {"integer", "abc", "-1", 1},
        {"integer", "", "-1", 1},
        {"integer", "12abc", "-1", 1},
        {"integer", "99999999999", "-1", 1},
        {"double", "2.5", "2.5", 1},
        {"double", "abc", "-1", 1},
        {"colour", "clRed", "$0000FF", 1},
        {"colour", "clbtnface", "$FF00000F", 1},
        {"colour", "$FF00000F", "$FF00000F", 1},
        {"colour", "255", "$0000FF", 1},
        {"colour", "abc", "$000000", 0},
        {"boolean", "VRAI", "true", 1},
        {"boolean", " t ", "true", 1},
        {"boolean", "v", "true", 1},
        {"boolean", "-3", "true", 1},
        {"boolean", "yes", "false", 0}, // false already: no cycle
        {"boolean", "0", "false", 0},
        {"point", " ( 3 , -4 ) ", "3,-4", 1},
        {"point", "(a,5)", "0,5", 1},
        {"point", "(1,2,3)", "1,0", 1},
        {"point", "3,4", "0,0", 0},
        {"point", "(3 4)", "0,0", 0},
        {"rect", "( 1, 2 ,3,4 )", "L1 T2 R3 B4", 1},
        {"rect", "1, 2, 3, 4", "L0 T0 R0 B0", 0},
        {"rect", "(1,2,3)", "L0 T0 R0 B0", 0},
        {"rect", "(1,2,3,4,5)", "L1 T2 R3 B0", 1},
        {"strings", "a,b c", "[a|b|c]", 1},
        {"strings", "\"x, y\",z", "[x, y|z]", 1},
        {"strings", "\"say \"\"hi\"\"\"", "[say \"hi\"]", 1},
        {"strings", "a,", "[a|]", 1},
        {"strings", ",a", "[|a]", 1},
        {"strings", "", "[]", 1},
        {"text", "any 'text'", "any 'text'", 1},
        {"font", "Arial", "Sans Serif 9", 0},
        {"check", "vrai", "checked", 1},
        {"check", "0", "unchecked", 1},
        {"nope", "ignored", "-", 1},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(std::string(c.family) + " <" + c.text + ">");
        int applies = 0;
        auto action = make(QString::fromLatin1(c.family), applies);
        // Each case starts from a fresh action with a zero counter, so applies counts only this
        // one SetAsText.
        action->SetAsText(QString::fromUtf8(c.text));
        EXPECT_EQ(describe(*action).toStdString(), c.value);
        EXPECT_EQ(applies, c.applies);
    }
}

// The colour action catches the exception thrown by its apply callback and still keeps the new
// value; the integer action lets the same kind of exception out to the caller.
TEST(TypedActions, ColourTextSwallowsAnErrorOfItsApplyCycle)
{
    TColorAction colour;
    colour.OnInternalApply = [](const TColor &) { throw std::runtime_error("renderer gone"); };
    EXPECT_NO_THROW(colour.SetAsText(QStringLiteral("clRed")));
    EXPECT_EQ(colour.Value(), clRed);
    // Other families let it through to whoever started the change.
    TIntegerAction integer;
    integer.OnInternalApply = [](const std::int32_t &) { throw std::runtime_error("boom"); };
    EXPECT_THROW(integer.SetAsText(QStringLiteral("1")), std::runtime_error);
}

namespace {

// Fields hold the expected declaration, usage and recorded line for the action set up in the loop
// below.
struct TextsCase {
    const char *family;
    const char *variables;
    const char *declaration;
    const char *switchUsage;
    const char *macroLine; // after setting the family's sample value
};

// Gives the action of the family its sample value while recording and
// returns the line written.
QString recordSample(TCustomAbstractAction &a)
{
    // Every value change made between StartMacroLines and StopMacroLines is recorded as one line;
    // 0.1 + 0.2 is chosen because its recorded text must show every digit, "0.30000000000000004".
    // Actions of no listed type record through a plain Apply.
    StartMacroLines();
    if (auto *x = dynamic_cast<TIntegerAction *>(&a))
        x->SetValue(-5);
    else if (auto *x = dynamic_cast<TColorAction *>(&a))
        x->SetValue(clBtnFace);
    else if (auto *x = dynamic_cast<TDoubleAction *>(&a))
        x->SetValue(0.1 + 0.2);
    else if (auto *x = dynamic_cast<TBooleanAction *>(&a))
        x->SetValue(true);
    else if (auto *x = dynamic_cast<TPointAction *>(&a))
        x->SetXY(3, -4);
    else if (auto *x = dynamic_cast<TRectAction *>(&a))
        x->SetLRTB(1, 2, 3, 4);
    else if (auto *x = dynamic_cast<TWStringsAction *>(&a))
        x->SetArray({QStringLiteral("a b"), QStringLiteral("c")});
    else if (auto *x = dynamic_cast<TWidestringAction *>(&a))
        x->SetValue(QStringLiteral("/tmp/v.mp4"));
    else if (auto *x = dynamic_cast<TFontAction *>(&a))
        x->SetFont(QStringLiteral("Arial"), 12, 0x123456, true, false, true, false);
    else if (auto *x = dynamic_cast<TCheckAction *>(&a))
        x->SetChecked(true);
    else
        a.Apply();
    const QStringList lines = StopMacroLines();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(TypedActions, DeclarationsSwitchUsageAndMacroLines)
{
    // Variables replace the parameter name ("aFile"); a check action declares setX and X joined by
    // CRLF; usage shows "--sw=" plus the parameter name, "x,y" for points and "aRect" for
    // rectangles; each recorded line is indented four spaces.
    const TextsCase cases[] = {
        {"nope", "", "procedure X;", "--sw", "    X;"},
        {"text", "", "procedure X(const aWidestring:widestring);", "--sw=aWidestring", "    X('/tmp/v.mp4');"},
        {"text", "aFile", "procedure X(const aFile:widestring);", "--sw=aFile", "    X('/tmp/v.mp4');"},
        {"strings", "", "procedure X(ws:array of widestring);", "--sw=aWStrings", "    X(['a b', 'c']);"},
        {"font", "",
         "procedure X(aName:widestring;aSize:integer;aColor:TColor;isBold:Boolean;isItalic:Boolean;"
         "isUnderline:Boolean;isStrikeOut:Boolean);",
         "--sw=aFont", "    X('Arial', 12, $123456, True, False, True, False);"},
        {"integer", "", "procedure X(const aInteger:integer);", "--sw=aInteger", "    X(-5);"},
        {"colour", "", "procedure X(const aColor:TColor);", "--sw=aColor", "    X($FF00000F);"},
        {"double", "", "procedure X(const aDouble:Double);", "--sw=aDouble", "    X(0.30000000000000004);"},
        {"point", "", "procedure X(const x,y:integer);", "--sw=x,y", "    X(3,-4);"},
        {"boolean", "", "procedure X(const aBoolean:Boolean);", "--sw=aBoolean", "    X(True);"},
        {"rect", "", "procedure X(const left,right,top,bottom:integer);", "--sw=aRect", "    X(1,2,3,4);"},
        {"check", "", "procedure setX(const fisTrue:Boolean);\r\nprocedure X;", "+sw -sw", "    setX(True);"},
    };
    for (const TextsCase &c : cases) {
        SCOPED_TRACE(c.family);
        int applies = 0;
        auto action = make(QString::fromLatin1(c.family), applies);
        action->SetScriptName(QStringLiteral("X"));
        action->SetSwitch(QStringLiteral("sw"));
        action->SetVariables(QString::fromLatin1(c.variables));
        EXPECT_EQ(action->GetScriptDeclaration().toStdString(), c.declaration);
        EXPECT_EQ(action->GetSwitchUsage().toStdString(), c.switchUsage);
        EXPECT_EQ(recordSample(*action).toStdString(), c.macroLine);
    }
}

// Doubles are written with as few digits as read back exactly, with an upper-case E and no ".0" on
// whole numbers; colours are written as "$" hex with at least six digits, more when the value
// needs them, as 0x1234567 shows.
TEST(TypedActions, NumbersInMacroLines)
{
    struct {
        double value;
        const char *text;
    } doubles[] = {{1.5, "1.5"}, {-2.0, "-2"}, {1e20, "1E20"}, {2.5e-6, "2.5E-6"}, {1.0 / 3.0, "0.3333333333333333"}};
    TDoubleAction d;
    d.SetScriptName(QStringLiteral("D"));
    for (const auto &c : doubles) {
        StartMacroLines();
        d.SetValue(c.value);
        EXPECT_EQ(StopMacroLines().value(0).toStdString(), std::string("    D(") + c.text + ");");
    }
    TColorAction k;
    k.SetScriptName(QStringLiteral("K"));
    for (auto [color, text] : {std::pair{TColor(0xFF), "$0000FF"}, {TColor(-16777201), "$FF00000F"},
                               {TColor(0x1234567), "$1234567"}}) {
        StartMacroLines();
        k.SetValue(color);
        EXPECT_EQ(StopMacroLines().value(0).toStdString(), std::string("    K(") + text + ");");
    }
}

// Text becomes single-quoted literals with inner quotes doubled; control characters are written as
// #code outside the quotes, joined directly to them, so "a\nb" gives 'a'#10'b' and a leading tab
// starts the literal with #9.
TEST(TypedActions, TextsInMacroLinesAreScriptLiterals)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "''"},
        {"l'été.mp4", "'l''été.mp4'"},
        {"''", "''''''"},
        {"$HOME/a b.mp4", "'$HOME/a b.mp4'"},
        {"a\nb", "'a'#10'b'"},
        {"\tx\r\n", "#9'x'#13#10"},
    };
    TWidestringAction text;
    text.SetScriptName(QStringLiteral("T"));
    TWStringsAction texts;
    texts.SetScriptName(QStringLiteral("L"));
    for (const auto &[value, literal] : cases) {
        SCOPED_TRACE(value);
        StartMacroLines();
        text.SetValue(QString::fromUtf8(value));
        texts.SetValue({QString::fromUtf8(value), QStringLiteral("x")});
        const QStringList lines = StopMacroLines();
        // Each SetValue writes exactly one line, text first and list second.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].toStdString(), std::string("    T(") + literal + ");");
        EXPECT_EQ(lines[1].toStdString(), std::string("    L([") + literal + ", 'x']);");
    }
}

// A macro line, replayed through the declared procedure, gives the value
// that was recorded.
TEST(TypedActions, MacroLinesReplayThroughTheirDeclarations)
{
    // Each family records its sample value on one action and replays the line on a second action
    // with the same script name.
    for (const char *family :
         {"text", "strings", "font", "integer", "colour", "double", "point", "boolean", "rect", "check"}) {
        SCOPED_TRACE(family);
        int applies = 0;
        auto action = make(QString::fromLatin1(family), applies);
        action->SetScriptName(QStringLiteral("Replayed"));
        const QString line = recordSample(*action);
        const QString recorded = describe(*action);

        int otherApplies = 0;
        auto fresh = make(QString::fromLatin1(family), otherApplies);
        fresh->SetScriptName(QStringLiteral("Replayed"));
        StandInScriptHost host;
        // Registration must happen inside the compile event; ASSERT_TRUE there returns only from
        // the lambda, not from the test.
        host.SetCompileEvent([&](IScriptHost &h) { ASSERT_TRUE(fresh->RegisterInScript(h)); });
        host.Compile();
        // The recorded line runs as a script call, and the fresh action must end up described
        // exactly like the recorded one.
        host.RunLine(line);
        EXPECT_EQ(describe(*fresh).toStdString(), recorded.toStdString()) << line.toStdString();
    }
}

TEST(TypedActions, ScriptCallsOfRectangleAndCheckAction)
{
    TRectAction rect;
    rect.SetScriptName(QStringLiteral("Frame"));
    TCheckAction play;
    play.SetScriptName(QStringLiteral("Play"));
    StandInScriptHost host;
    host.SetCompileEvent([&](IScriptHost &h) {
        EXPECT_TRUE(rect.RegisterInScript(h));
        EXPECT_TRUE(play.RegisterInScript(h));
    });
    host.Compile();
    // Script integers are passed as int64 values.
    host.Call(QStringLiteral("Frame"), {std::int64_t(1), std::int64_t(2), std::int64_t(3), std::int64_t(4)});
    EXPECT_EQ(rect.Value(), (TRect{1, 3, 2, 4})); // left, right, top, bottom
    host.Call(QStringLiteral("setPlay"), {true});
    EXPECT_TRUE(play.Checked());
    // The bare Play call changes the action from checked to unchecked here.
    host.Call(QStringLiteral("Play"));
    EXPECT_FALSE(play.Checked());
    // A call with the wrong number of arguments throws EScriptCallError.
    EXPECT_THROW(host.Call(QStringLiteral("Frame"), {std::int64_t(1)}), EScriptCallError);
}

// Empty names are refused for value and command actions alike; "volume" is refused after "Volume",
// so names compare regardless of case, leaving one declaration that reaches the first action only.
TEST(TypedActions, RegistrationRefusedForEmptyOrDuplicateNames)
{
    TIntegerAction unnamed, first, second;
    TNopeAction unnamedCommand;
    first.SetScriptName(QStringLiteral("Volume"));
    second.SetScriptName(QStringLiteral("volume"));
    StandInScriptHost host;
    bool results[4] = {};
    host.SetCompileEvent([&](IScriptHost &h) {
        results[0] = unnamed.RegisterInScript(h);
        results[1] = unnamedCommand.RegisterInScript(h);
        results[2] = first.RegisterInScript(h);
        results[3] = second.RegisterInScript(h);
    });
    host.Compile();
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);
    EXPECT_TRUE(results[2]);
    EXPECT_FALSE(results[3]);
    EXPECT_EQ(host.Declarations.size(), 1);
    host.Call(QStringLiteral("Volume"), {std::int64_t(7)});
    EXPECT_EQ(first.Value(), 7);
    EXPECT_EQ(second.Value(), 0);
}

TEST(TypedActions, ScriptCallOfADestroyedActionFailsCleanly)
{
    StandInScriptHost host;
    auto action = std::make_unique<TIntegerAction>();
    action->SetScriptName(QStringLiteral("Gone"));
    host.SetCompileEvent([&](IScriptHost &h) { action->RegisterInScript(h); });
    host.Compile();
    action.reset();
    // Once the registered action is destroyed, calling its name throws EScriptCallError.
    EXPECT_THROW(host.Call(QStringLiteral("Gone"), {std::int64_t(1)}), EScriptCallError);
}
