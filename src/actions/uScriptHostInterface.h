#pragma once
// What action lists need of the script host: declarations added from their
// Pascal text, each bound to a C++ callable, during the host's compile event.
// The script host of the program implements it on top of its engine.
//
// The compile event is a chain: action lists hook themselves in front of the
// handler that is installed and call it first (see TCustomKwActionList), so
// declarations are made in hooking order.  User-interface thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace dd {

// A value crossing between a script and the program: the arguments of a call
// and the result of a function.  Integers of every width travel as int64;
// points and rectangles as an int array (x, y / Left, Top, Right, Bottom).
// std::monostate is "no value" (the result of a procedure).
using TScriptValue =
    std::variant<std::monostate, bool, std::int64_t, double, QString, QStringList, std::vector<int>>;
using TScriptArgs = std::vector<TScriptValue>;
// Runs one call.  A callable reports a failed call by throwing (for instance
// EScriptCallError); the host turns it into the script's run-time error.
using TScriptCallable = std::function<TScriptValue(const TScriptArgs &)>;

class EScriptCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A procedure's callable that runs call(*object, args) while `object` lives
// and fails the call with EScriptCallError once it is gone.
template <typename Object, typename Call>
TScriptCallable CallWhileAlive(Object *object, Call call)
{
    return [self = QPointer<Object>(object), call](const TScriptArgs &args) -> TScriptValue {
        if (!self)
            throw EScriptCallError("The action of this procedure no longer exists");
        call(*self, args);
        return {};
    };
}

// Argument readers for callables: they convert between the numeric kinds and
// throw EScriptCallError when the argument is missing or of another kind.
bool ScriptArgBool(const TScriptArgs &args, std::size_t index);
std::int64_t ScriptArgInt(const TScriptArgs &args, std::size_t index);
double ScriptArgFloat(const TScriptArgs &args, std::size_t index);
QString ScriptArgString(const TScriptArgs &args, std::size_t index);
// A list argument (an open array of texts); a single text counts as one line.
QStringList ScriptArgStrings(const TScriptArgs &args, std::size_t index);

class IScriptHost : public QObject {
    Q_OBJECT
public:
    using TCompileEvent = std::function<void(IScriptHost &host)>;

    explicit IScriptHost(QObject *parent = nullptr) : QObject(parent) {}

    // Adds a procedure or function to the language being compiled, from its
    // declaration text ("procedure Volume(const aInteger:integer);"), bound
    // to `callable`.  Only valid while the compile event runs.  False when
    // the host refuses it: outside the compile event, a declaration that does
    // not parse, or a name that is already declared (the first one stays).
    virtual bool AddProcedure(const QString &declaration, TScriptCallable callable) = 0;

    // The handler raised while a script compiles, after which no further
    // declaration is accepted.  Empty when none is installed.
    const TCompileEvent &CompileEvent() const { return m_compileEvent; }
    void SetCompileEvent(TCompileEvent handler) { m_compileEvent = std::move(handler); }

protected:
    // Implementations call this at the point of compilation where
    // declarations are accepted.
    void RaiseCompileEvent()
    {
        if (m_compileEvent) {
            TCompileEvent handler = m_compileEvent; // a handler may rehook
            handler(*this);
        }
    }

private:
    TCompileEvent m_compileEvent;
};

} // namespace dd
