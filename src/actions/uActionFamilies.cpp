// Each family's conversions in one place: command-line text, script
// declaration and call, macro line, switch usage and stored form.  The
// declarations, macro lines and switch usages must agree with one another:
// replaying a macro line calls the declared procedure with the same value.

#include "uActionText.h"
#include "uContain.h"
#include "uFloatText.h"
#include "uPrefsInterface.h"
#include "uScriptAction.h"

#include <QDebug>

namespace dd {

namespace {

// Four spaces that start every macro line built in this file.
const QString kIndent = QStringLiteral("    ");

// Macro lines spell Booleans this way so that replaying them passes the same value to a Boolean
// parameter.
QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The declaration of a procedure: "procedure Name;" without parameters,
// "procedure Name(parameters);" with them.  Script registration and the help
// text both take their declarations from here.
QString procedure(const QString &name, const QString &parameters = QString())
{
    // For example, procedure("Log") gives "procedure Log;" and procedure("Log", "const a:integer")
    // gives "procedure Log(const a:integer);".
    if (parameters.isEmpty())
        return QStringLiteral("procedure ") + name + QLatin1Char(';');
    return QStringLiteral("procedure ") + name + QLatin1Char('(') + parameters + QStringLiteral(");");
}

// "const <variables>:<type>", the parameters of most families.
QString constParameters(const QString &variables, const char *type)
{
    // For example, constParameters("x,y", "integer") gives "const x,y:integer", which declares
    // both variables with one type.
    return QStringLiteral("const ") + variables + QLatin1Char(':') + QLatin1String(type);
}

QString switchWith(const QString &switchName, const QString &variables)
{
    // For example, switchWith("size", "aInteger") gives "--size=aInteger". This is a usage pattern
    // for help text, not a value.
    return QStringLiteral("--") + switchName + QLatin1Char('=') + variables;
}

// "(a, b, ...)" split at its first `commas` commas; false for any other shape.
// The last part runs to the closing bracket, further commas included.
bool bracketParts(const QString &text, int commas, QStringList &parts)
{
    const QString t = text.trimmed();
    // Only the outer brackets are checked. Spaces inside the brackets are trimmed from each part,
    // and spaces outside them were removed by trimmed().
    if (!t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')')) || t.size() < 2)
        return false;
    const QString inner = t.mid(1, t.size() - 2);
    parts.clear();
    qsizetype start = 0;
    // Stops at the first missing comma, so "(1)" asked for one comma fails. "()" asked for no
    // commas gives a single empty part.
    for (int i = 0; i < commas; ++i) {
        const qsizetype comma = inner.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            return false;
        parts.append(inner.mid(start, comma - start).trimmed());
        start = comma + 1;
    }
    // With one comma asked, "(1, 2, 3)" gives "1" and "2, 3", and the caller then sees "2, 3" as a
    // single part.
    parts.append(inner.mid(start).trimmed());
    return true;
}

std::int32_t toInt32(std::int64_t value)
{
    // Script integers wrap into 32 bits, so $FF00000F stays a system colour.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// An int array argument of at least `count` elements, or `count` integer
// arguments.
std::vector<int> intsArgument(const TScriptArgs &args, std::size_t count)
{
    // An array is taken only when it is the sole argument; otherwise the arguments are read one by
    // one below.
    if (args.size() == 1) {
        if (const auto *array = std::get_if<std::vector<int>>(&args[0])) {
            if (array->size() < count)
                throw EScriptCallError("The array holds too few numbers");
            // A longer array is returned whole, so callers must read only its first `count`
            // elements.
            return *array;
        }
    }
    std::vector<int> values;
    // Reads `count` separate integer arguments, each wrapped to 32 bits as above.
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(toInt32(ScriptArgInt(args, i)));
    return values;
}

} // namespace

// --- command ----------------------------------------------------------------

bool TNopeAction::RegisterInScript(IScriptHost &host)
{
    // An action without a script name registers nothing and reports false.
    if (ScriptName().isEmpty())
        return false;
    // The declaration has no parameters, so the callback ignores its arguments and only calls
    // Apply.
    return host.AddProcedure(GetScriptDeclaration(),
                             CallWhileAlive(this, [](TNopeAction &action, const TScriptArgs &) { action.Apply(); }));
}

QString TNopeAction::GetScriptDeclaration() const
{
    return procedure(ScriptName());
}

QString TNopeAction::GetSwitchUsage() const
{
    return QStringLiteral("--") + Switch();
}

QString TNopeAction::MacroLine() const
{
    // For example, "    Nope;" for ScriptName "Nope". Replaying it calls the parameterless
    // procedure registered above.
    return kIndent + ScriptName() + QLatin1Char(';');
}

// --- check ------------------------------------------------------------------

bool TCheckAction::RegisterInScript(IScriptHost &host)
{
    // Registers two procedures: a setter named "set" plus ScriptName that takes a Boolean, and a
    // toggle under the plain name.
    const bool setAccepted = host.AddProcedure(
        SetterDeclaration(VariablesOr(QStringLiteral("aBoolean"))),
        CallWhileAlive(this, [](TCheckAction &action, const TScriptArgs &args) {
            action.SetChecked(ScriptArgBool(args, 0));
        }));
    // Both AddProcedure calls run before their results are combined, so the toggle is registered
    // even when the setter is rejected.
    const bool toggleAccepted = host.AddProcedure(
        procedure(ScriptName()), CallWhileAlive(this, [](TCheckAction &action, const TScriptArgs &) { action.Toggle(); }));
    return setAccepted && toggleAccepted;
}

QString TCheckAction::SetterDeclaration(const QString &variable) const
{
    // For example, ScriptName "Log" with variable "aBoolean" gives "procedure setLog(const
    // aBoolean:Boolean);".
    return procedure(QStringLiteral("set") + ScriptName(), constParameters(variable, "Boolean"));
}

QString TCheckAction::GetScriptDeclaration() const
{
    // Returns both declarations, joined by CR LF. Here the setter's fallback variable text is
    // "fisTrue" rather than the "aBoolean" used at registration.
    return SetterDeclaration(VariablesOr(QStringLiteral("fisTrue"))) + QStringLiteral("\r\n") + procedure(ScriptName());
}

QString TCheckAction::GetSwitchUsage() const
{
    // For example, Switch "log" gives "+log -log": one form to turn the option on and one to turn
    // it off.
    return QLatin1Char('+') + Switch() + QStringLiteral(" -") + Switch();
}

void TCheckAction::SetAsText(const QString &text)
{
    // "true", "vrai", "t", "v" or any non-zero integer checks the action. Any other text, empty
    // text included, unchecks it.
    SetChecked(TextToBoolean(text));
}

QString TCheckAction::MacroLine(bool checked) const
{
    // For example, "    setLog(True);". The macro line calls the setter, not the toggle, so a
    // replay gives the same state whatever the state was before.
    return kIndent + QStringLiteral("set") + ScriptName() + QLatin1Char('(') + trueFalse(checked) + QStringLiteral(");");
}

// --- text -----------------------------------------------------------------

QString TWidestringAction::GetScriptDeclaration() const
{
    return procedure(ScriptName(), constParameters(VariablesOr(QStringLiteral("aWidestring")), "widestring"));
}

QString TWidestringAction::GetSwitchUsage() const
{
    return switchWith(Switch(), VariablesOr(QStringLiteral("aWidestring")));
}

void TWidestringAction::SetAsText(const QString &text)
{
    SetValue(text);
}

QString TWidestringAction::MacroLine() const
{
    // The literal doubles single quotes and writes control characters as #n, so the replayed call
    // receives exactly m_value.
    return kIndent + ScriptName() + QLatin1Char('(') + ScriptStringLiteral(m_value) + QStringLiteral(");");
}

QString TWidestringAction::ReadPrefs(IPreferences &prefs, const QString &name, const QString &defaultValue)
{
    return prefs.ReadString(name, defaultValue);
}

bool TWidestringAction::WritePrefs(IPreferences &prefs, const QString &name, const QString &value)
{
    return prefs.WriteString(name, value);
}

void TWidestringAction::CallFromScript(const TScriptArgs &args)
{
    SetValue(ScriptArgString(args, 0));
}

// --- list of texts ----------------------------------------------------------

QString TWStringsAction::GetScriptDeclaration() const
{
    // The parameter name is fixed as "ws"; unlike most families, it does not take its variable
    // text from VariablesOr.
    return procedure(ScriptName(), QStringLiteral("ws:array of widestring"));
}

QString TWStringsAction::GetSwitchUsage() const
{
    return switchWith(Switch(), VariablesOr(QStringLiteral("aWStrings")));
}

void TWStringsAction::SetAsText(const QString &text)
{
    // For example, 'a, "b c",d' gives the three items a, b c and d.
    SetValue(SplitDelimitedText(text));
}

QString TWStringsAction::MacroLine() const
{
    QStringList quoted;
    for (const QString &line : m_value)
        quoted.append(ScriptStringLiteral(line));
    // For example, the items a and b'c give "    Name(['a', 'b''c']);", an array literal that
    // matches the declaration's "array of widestring".
    return kIndent + ScriptName() + QStringLiteral("([") + quoted.join(QStringLiteral(", ")) + QStringLiteral("]);");
}

QStringList TWStringsAction::ReadPrefs(IPreferences &prefs, const QString &name, const QStringList &defaultValue)
{
    return prefs.ReadStrings(name, defaultValue);
}

bool TWStringsAction::WritePrefs(IPreferences &prefs, const QString &name, const QStringList &value)
{
    return prefs.WriteStrings(name, value);
}

void TWStringsAction::CallFromScript(const TScriptArgs &args)
{
    // The whole list comes from the first argument, through SetArray rather than SetValue.
    SetArray(ScriptArgStrings(args, 0));
}

// --- font -------------------------------------------------------------------

void TFontAction::SetFont(const QString &name, std::int32_t size, TColor color, bool bold, bool italic,
                          bool underline, bool strikeOut)
{
    // Starts from a default TFont, so Charset, Pitch and PixelsPerInch get their defaults rather
    // than keeping the current font's values.
    TFont font;
    font.Name = name;
    font.Size = size;
    font.Color = color;
    font.Bold = bold;
    font.Italic = italic;
    font.Underline = underline;
    font.StrikeOut = strikeOut;
    SetValue(font);
}

QString TFontAction::GetScriptDeclaration() const
{
    // There are seven parameters, and MacroLine and CallFromScript use the same order: name, size,
    // colour, then the four style flags.
    return procedure(ScriptName(), QStringLiteral("aName:widestring;aSize:integer;aColor:TColor;isBold:Boolean;"
                                                  "isItalic:Boolean;isUnderline:Boolean;isStrikeOut:Boolean"));
}

QString TFontAction::GetSwitchUsage() const
{
    return switchWith(Switch(), VariablesOr(QStringLiteral("aFont")));
}

void TFontAction::SetAsText(const QString &)
{
    // A font has no command-line form.
}

QString TFontAction::MacroLine() const
{
    const QString sep = QStringLiteral(", ");
    // Follows the declaration's order. Colour 255, for example, is written as $0000FF, which a
    // script reads back as an integer.
    return kIndent + ScriptName() + QLatin1Char('(') + ScriptStringLiteral(m_value.Name) + sep
        + QString::number(m_value.Size) + sep + ColorToHexText(m_value.Color) + sep + trueFalse(m_value.Bold) + sep
        + trueFalse(m_value.Italic) + sep + trueFalse(m_value.Underline) + sep + trueFalse(m_value.StrikeOut)
        + QStringLiteral(");");
}

TFont TFontAction::ReadPrefs(IPreferences &prefs, const QString &name, const TFont &defaultValue)
{
    return prefs.ReadFont(name, defaultValue);
}

bool TFontAction::WritePrefs(IPreferences &prefs, const QString &name, const TFont &value)
{
    return prefs.WriteFont(name, value);
}

void TFontAction::CallFromScript(const TScriptArgs &args)
{
    // The size and colour arguments are wrapped to 32 bits, so a hex colour above $7FFFFFFF
    // arrives as a negative TColor.
    SetFont(ScriptArgString(args, 0), toInt32(ScriptArgInt(args, 1)), toInt32(ScriptArgInt(args, 2)),
            ScriptArgBool(args, 3), ScriptArgBool(args, 4), ScriptArgBool(args, 5), ScriptArgBool(args, 6));
}

// --- integer ----------------------------------------------------------------

QString TIntegerAction::GetScriptDeclaration() const
{
    return procedure(ScriptName(), constParameters(VariablesOr(QStringLiteral("aInteger")), "integer"));
}

QString TIntegerAction::GetSwitchUsage() const
{
    return switchWith(Switch(), VariablesOr(QStringLiteral("aInteger")));
}

void TIntegerAction::SetAsText(const QString &text)
{
    // Text that holds no integer sets -1: "abc" gives -1, while "$10" gives 16.
    SetValue(TextToIntegerDef(text, -1));
}

QString TIntegerAction::MacroLine() const
{
    // Decimal, with a minus sign when negative, so the literal reads back as the same 32-bit
    // value.
    return kIndent + ScriptName() + QLatin1Char('(') + QString::number(m_value) + QStringLiteral(");");
}

std::int32_t TIntegerAction::ReadPrefs(IPreferences &prefs, const QString &name, const std::int32_t &defaultValue)
{
    return prefs.ReadInteger(name, defaultValue);
}

bool TIntegerAction::WritePrefs(IPreferences &prefs, const QString &name, const std::int32_t &value)
{
    return prefs.WriteInteger(name, value);
}

void TIntegerAction::CallFromScript(const TScriptArgs &args)
{
    SetValue(toInt32(ScriptArgInt(args, 0)));
}

// --- colour -----------------------------------------------------------------

QString TColorAction::GetScriptDeclaration() const
{
    return procedure(ScriptName(), constParameters(VariablesOr(QStringLiteral("aColor")), "TColor"));
}

QString TColorAction::GetSwitchUsage() const
{
    return switchWith(Switch(), VariablesOr(QStringLiteral("aColor")));
}

void TColorAction::SetAsText(const QString &text)
{
    // Trimmed here because IdentToColor compares whole names and does not trim. TextToInteger
    // trims on its own.
    const QString t = text.trimmed();
    TColor color = 0;
    // A colour name is tried first, with any letter case, and then an integer: "clRed" and "$FF"
    // both parse. Text that is neither leaves the colour unchanged.
    if (!IdentToColor(t, color) && !TextToInteger(t, color))
        return;
    // An error while the colour is applied stays here: the command line goes
    // on with its next entry.
    Contain([&] { SetValue(color); }, [this](const QString &what) { ReportContained("Applying a colour", what); });
}

QString TColorAction::MacroLine() const
{
    // Written in hex so that negative values keep all their bits: -16777201 becomes $FF00000F,
    // which the script wraps back to the same value.
    return kIndent + ScriptName() + QLatin1Char('(') + ColorToHexText(m_value) + QStringLiteral(");");
}

TColor TColorAction::ReadPrefs(IPreferences &prefs, const QString &name, const TColor &defaultValue)
{
    // A colour is stored as a plain integer, under the same key scheme as TIntegerAction.
    return prefs.ReadInteger(name, defaultValue);
}

bool TColorAction::WritePrefs(IPreferences &prefs, const QString &name, const TColor &value)
{
    return prefs.WriteInteger(name, value);
}

void TColorAction::CallFromScript(const TScriptArgs &args)
{
    SetValue(toInt32(ScriptArgInt(args, 0)));
}

// --- double -----------------------------------------------------------------

QString TDoubleAction::GetScriptDeclaration() const
{
    return procedure(ScriptName(), constParameters(VariablesOr(QStringLiteral("aDouble")), "Double"));
}

QString TDoubleAction::GetSwitchUsage() const
{
    return switchWith(Switch(), VariablesOr(QStringLiteral("aDouble")));
}

void TDoubleAction::SetAsText(const QString &text)
{
    // If TextToFloat fails, -1.0 is set again, whatever the failed call left in `value`, so bad
    // text always gives -1.0.
    double value = -1.0;
    if (!TextToFloat(text, value))
        value = -1.0;
    SetValue(value);
}

QString TDoubleAction::MacroLine() const
{
    // ScriptRealLiteral writes "." as the separator in any locale, so the line reads back as the
    // same double.
    return kIndent + ScriptName() + QLatin1Char('(') + ScriptRealLiteral(m_value) + QStringLiteral(");");
}

double TDoubleAction::ReadPrefs(IPreferences &prefs, const QString &name, const double &defaultValue)
{
    return prefs.ReadFloat(name, defaultValue);
}

bool TDoubleAction::WritePrefs(IPreferences &prefs, const QString &name, const double &value)
{
    return prefs.WriteFloat(name, value);
}

void TDoubleAction::CallFromScript(const TScriptArgs &args)
{
    SetValue(ScriptArgFloat(args, 0));
}

// --- point ------------------------------------------------------------------

QString TPointAction::GetScriptDeclaration() const
{
    // For example, "procedure Pos(const x,y:integer);": two integer parameters in one group.
    return procedure(ScriptName(), constParameters(VariablesOr(QStringLiteral("x,y")), "integer"));
}

QString TPointAction::GetSwitchUsage() const
{
    return switchWith(Switch(), VariablesOr(QStringLiteral("x,y")));
}

void TPointAction::SetAsText(const QString &text)
{
    QStringList parts;
    // Only the "(x, y)" form is accepted. "10,20" without brackets leaves the point unchanged.
    if (!bracketParts(text, 1, parts))
        return;
    // "(10, 20)" gives (10, 20). "(10, x)" gives (10, 0). "(1,2,3)" gives (1, 0), because its
    // second part "2,3" is not an integer.
    SetValue(TPoint{TextToIntegerDef(parts[0], 0), TextToIntegerDef(parts[1], 0)});
}

QString TPointAction::MacroLine() const
{
    // For example, "    Pos(10,20);", which matches the two-integer declaration.
    return kIndent + ScriptName() + QLatin1Char('(') + QString::number(m_value.X) + QLatin1Char(',')
        + QString::number(m_value.Y) + QStringLiteral(");");
}

TPoint TPointAction::ReadPrefs(IPreferences &prefs, const QString &name, const TPoint &defaultValue)
{
    return prefs.ReadPoint(name, defaultValue);
}

bool TPointAction::WritePrefs(IPreferences &prefs, const QString &name, const TPoint &value)
{
    return prefs.WritePoint(name, value);
}

void TPointAction::CallFromScript(const TScriptArgs &args)
{
    // Accepts either one array of at least two integers or two integer arguments. Only the first
    // two values are used.
    const std::vector<int> xy = intsArgument(args, 2);
    SetXY(xy[0], xy[1]);
}

// --- Boolean ----------------------------------------------------------------

QString TBooleanAction::GetScriptDeclaration() const
{
    return procedure(ScriptName(), constParameters(VariablesOr(QStringLiteral("aBoolean")), "Boolean"));
}

QString TBooleanAction::GetSwitchUsage() const
{
    return switchWith(Switch(), VariablesOr(QStringLiteral("aBoolean")));
}

void TBooleanAction::SetAsText(const QString &text)
{
    // Uses the same text rules as TCheckAction::SetAsText.
    SetValue(TextToBoolean(text));
}

QString TBooleanAction::MacroLine() const
{
    return kIndent + ScriptName() + QLatin1Char('(') + trueFalse(m_value) + QStringLiteral(");");
}

bool TBooleanAction::ReadPrefs(IPreferences &prefs, const QString &name, const bool &defaultValue)
{
    return prefs.ReadBool(name, defaultValue);
}

bool TBooleanAction::WritePrefs(IPreferences &prefs, const QString &name, const bool &value)
{
    return prefs.WriteBool(name, value);
}

void TBooleanAction::CallFromScript(const TScriptArgs &args)
{
    SetValue(ScriptArgBool(args, 0));
}

// --- rectangle --------------------------------------------------------------

QString TRectAction::GetScriptDeclaration() const
{
    // The parameter order is left, right, top, bottom, which is not TRect's field order. MacroLine
    // and the scalar branch of CallFromScript follow this order.
    return procedure(ScriptName(), constParameters(VariablesOr(QStringLiteral("left,right,top,bottom")), "integer"));
}

QString TRectAction::GetSwitchUsage() const
{
    return switchWith(Switch(), VariablesOr(QStringLiteral("aRect")));
}

void TRectAction::SetAsText(const QString &text)
{
    QStringList parts;
    if (!bracketParts(text, 3, parts))
        return;
    // The parts fill TRect in field order, so "(1,2,3,4)" gives Left 1, Top 2, Right 3 and Bottom
    // 4.
    SetValue(TRect{TextToIntegerDef(parts[0], 0), TextToIntegerDef(parts[1], 0), TextToIntegerDef(parts[2], 0),
                   TextToIntegerDef(parts[3], 0)});
}

QString TRectAction::MacroLine() const
{
    // The procedure's parameter order: left, right, top, bottom.
    return kIndent + ScriptName() + QLatin1Char('(') + QString::number(m_value.Left) + QLatin1Char(',')
        + QString::number(m_value.Right) + QLatin1Char(',') + QString::number(m_value.Top) + QLatin1Char(',')
        + QString::number(m_value.Bottom) + QStringLiteral(");");
}

TRect TRectAction::ReadPrefs(IPreferences &prefs, const QString &name, const TRect &defaultValue)
{
    return prefs.ReadRect(name, defaultValue);
}

bool TRectAction::WritePrefs(IPreferences &prefs, const QString &name, const TRect &value)
{
    return prefs.WriteRect(name, value);
}

void TRectAction::CallFromScript(const TScriptArgs &args)
{
    if (args.size() == 1 && std::holds_alternative<std::vector<int>>(args[0])) {
        // A TRect record: Left, Top, Right, Bottom.
        const std::vector<int> r = intsArgument(args, 4);
        // Builds the TRect in field order from the array's first four values.
        SetValue(TRect{r[0], r[1], r[2], r[3]});
        return;
    }
    // Four scalar arguments arrive in declaration order and are passed to SetLRTB in that same
    // order.
    const std::vector<int> lrtb = intsArgument(args, 4);
    SetLRTB(lrtb[0], lrtb[1], lrtb[2], lrtb[3]);
}

} // namespace dd
