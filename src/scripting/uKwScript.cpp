/*
 * Runs user scripts through the Pascal engine and turns its results into report lines in Messages.
 * At each compilation the engine raises its compile event, which runs the host's handler chain.
 * The chain's first handler declares the built-in routines and then calls OnCompile. Host
 * procedures are stored as closures that convert arguments between engine values and script
 * values. Each closure uses the signature the engine fills in when it parses the procedure's
 * declaration.
 */
#include "uKwScript.h"

#include "uDialogService.h"
#include "uMacro.h"
#include "uPasHostBuiltins.h"
#include "uShell.h"

#include <QCoreApplication>
#include <QFile>

namespace dd {

namespace {

using pascal::TArgKind;
using pascal::TValue;

QString FromUtf8(const std::string &text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Script strings and QString are both UTF-16: the units cross as they are.
QString FromText(const pascal::TText &text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}
// The reverse copy, one UTF-16 unit per character, with no conversion.
pascal::TText ToText(const QString &text)
{
    return pascal::TText(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

// The declared kind, not the value itself, decides the conversion.
TScriptValue ToScript(const TValue &v, TArgKind kind)
{
    switch (kind) {
    case TArgKind::Integer: return std::int64_t(v.i);
    case TArgKind::Real: return v.r;
    // Any nonzero value counts as true.
    case TArgKind::Boolean: return v.i != 0;
    case TArgKind::String: return FromText(v.s);
    case TArgKind::Strings: {
        QStringList list;
        for (size_t k = 0; k < v.Count(); ++k)
            list << FromText(v.Item(k).s);
        return list;
    }
    // Without a box the value is a plain scalar and is passed as an integer. With one, each item's
    // integer is narrowed to int, and records and sets take this path too.
    case TArgKind::Integers: case TArgKind::Other: {
        if (!v.box)
            return std::int64_t(v.i);
        std::vector<int> items;
        for (size_t k = 0; k < v.Count(); ++k)
            items.push_back(int(v.Item(k).i));
        return items;
    }
    case TArgKind::None: break;
    }
    return std::monostate{};
}

// The variant's own type chooses the conversion. The one exception is an int64 returned for a Real
// result, which becomes a real: 3 gives 3.0.
TValue FromScript(const TScriptValue &value, TArgKind kind)
{
    if (const bool *b = std::get_if<bool>(&value))
        return TValue::Boolean(*b);
    if (const std::int64_t *i = std::get_if<std::int64_t>(&value))
        return kind == TArgKind::Real ? TValue::Real(double(*i)) : TValue::Integer(*i);
    if (const double *d = std::get_if<double>(&value))
        return TValue::Real(*d);
    if (const QString *s = std::get_if<QString>(&value))
        return TValue::Text(ToText(*s));
    if (const QStringList *list = std::get_if<QStringList>(&value)) {
        std::vector<TValue> items;
        for (const QString &line : *list)
            items.push_back(TValue::Text(ToText(line)));
        return TValue::Array(std::move(items));
    }
    if (const std::vector<int> *ints = std::get_if<std::vector<int>>(&value)) {
        std::vector<TValue> items;
        for (int n : *ints)
            items.push_back(TValue::Integer(n));
        return TValue::Array(std::move(items));
    }
    // An empty result, from a procedure for example, gives a default engine value.
    return TValue();
}

} // namespace

TKwScript::TKwScript(QObject *parent)
    : IScriptHost(parent), m_engine(std::make_unique<pascal::TPascalEngine>()),
      m_builtins(std::make_unique<pascal::TScriptBuiltins>())
{
    SetMacroApplying(false);
    // The script's text is shown as it is, never read as mark-up.
    m_builtins->showMessage = [](const std::string &text) {
        DialogService().ShowMessage(PlainToMarkup(FromUtf8(text)));
    };
    // Lets the script keep the interface responsive during long loops.
    m_builtins->processMessages = [] { QCoreApplication::processEvents(); };
    // A name that is not UTF-8 has no exact QString form: the engine moves
    // those bytes to the trash itself.
    m_builtins->moveToTrash = [](const std::string &file) {
        const QByteArray bytes(file.data(), qsizetype(file.size()));
        // The name is decoded and then encoded again. If the bytes come back different, the name
        // has no exact QString form and the engine's own byte-based move is used.
        const QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) != bytes)
            return pascal::TScriptBuiltins::MoveToTrash(file);
        return MoveToTrash(name);
    };
    // The host's own handler is the first of the chain; action lists hook in
    // front of it and call it before declaring their actions.
    SetCompileEvent([this](IScriptHost &) { HostCompile(); });
    m_engine->SetOnCompile([this](pascal::TPascalEngine &) { RaiseCompileEvent(); });
}

TKwScript::~TKwScript() = default;

void TKwScript::HostCompile()
{
    // The built-ins are declared before OnCompile, so the user's handler can rely on them.
    m_builtins->Declare(*m_engine);
    if (OnCompile) {
        // A copy is called, so a handler that reassigns OnCompile does not destroy the function
        // that is running.
        TPSEvent handler = OnCompile;
        handler(*this);
    }
}

void TKwScript::SetIncludeDir(const QString &dir) { m_engine->SetIncludeDir(dir.toStdString()); }

bool TKwScript::Compile()
{
    m_messages.clear();
    // The lines are joined with '\n', so compiler messages report positions in the joined text.
    m_engine->SetScript(Script.join(QLatin1Char('\n')).toStdString());
    // A failed compile also drops any earlier program, which is why m_compiled follows the result
    // exactly.
    m_compiled = m_engine->Compile();
    for (const pascal::TCompilerMessage &m : m_engine->Messages())
        m_messages << FromUtf8(m.ToString());
    m_messages << (m_compiled ? QStringLiteral("*** Compilation succeeded ***")
                              : QStringLiteral("### Compilation Failed"));
    return m_compiled;
}

bool TKwScript::Execute()
{
    m_messages.clear();
    if (!m_compiled) {
        m_messages << QStringLiteral("### Compilation not Ready");
        return false;
    }
    if (m_engine->Execute()) {
        m_messages << QStringLiteral("*** Succesfully Executed ***");
        return true;
    }
    m_messages << QStringLiteral("### Error while executing: ") + FromUtf8(m_engine->LastError());
    return false;
}

bool TKwScript::AddProcedure(const QString &declaration, TScriptCallable callable)
{
    // An empty callable is refused before anything reaches the engine.
    if (!callable)
        return false;
    // The signature is known once the engine has parsed the declaration; the
    // bound routine reads it when it is called.
    auto signature = std::make_shared<pascal::THostSignature>();
    auto run = [callable = std::move(callable), signature](std::vector<TValue> &args) -> TValue {
        TScriptArgs values;
        values.reserve(args.size());
        for (size_t k = 0; k < args.size(); ++k)
            values.push_back(ToScript(args[k], k < signature->params.size() ? signature->params[k]
                                                                            : TArgKind::Other));
        TScriptValue result = callable(values);
        return FromScript(result, signature->result);
    };
    // The signature is passed by reference so that the engine writes the parsed kinds into the
    // object the closure shares.
    return m_engine->AddFunction(declaration.toStdString(), run, *signature);
}

bool TKwScript::AddConstant(const QString &name, const QString &typeName, std::int64_t value)
{
    return m_engine->AddConstant(name.toStdString(), typeName.toStdString(), TValue::Integer(value));
}

bool TKwScript::AddConstant(const QString &name, const QString &value)
{
    // Text constants are always declared with the type name "string".
    return m_engine->AddConstant(name.toStdString(), "string", TValue::Text(ToText(value)));
}

bool TKwScript::AddType(const QString &name, const QString &declaration)
{
    return m_engine->AddType(name.toStdString(), declaration.toStdString());
}

} // namespace dd
