#pragma once
// TKwScript: the program's one script host.  It compiles and runs the user's
// scripts with the Pascal engine, declares the built-in routines, constants,
// types and graphics declarations, and lets every hooked action list declare
// its actions (IScriptHost) afresh at each compilation.  Messages holds the
// report of the last Compile or Execute.  User-interface thread only.

#include "uScriptHostInterface.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace dd {

namespace pascal {
class TPascalEngine;
class TScriptBuiltins;
} // namespace pascal

class TKwScript : public IScriptHost {
    Q_OBJECT
public:
    // Raised during every compilation after the host's own declarations; a
    // user of the component may add declarations here.
    using TPSEvent = std::function<void(TKwScript &host)>;

    explicit TKwScript(QObject *parent = nullptr);
    ~TKwScript() override;

    // The script text, set by the caller before Compile.
    QStringList Script;
    TPSEvent OnCompile;

    // Empties Messages, compiles, and reports one line per compiler message
    // then "*** Compilation succeeded ***" or "### Compilation Failed".
    bool Compile();
    // Empties Messages and runs the last compiled program: "*** Succesfully
    // Executed ***", "### Error while executing: " + the error, or
    // "### Compilation not Ready" when the last Compile failed.
    bool Execute();
    bool Compiled() const { return m_compiled; }
    const QStringList &Messages() const { return m_messages; }
    // Folder in which {$I file} looks for relative names.
    void SetIncludeDir(const QString &dir);

    // Declarations, accepted only during the compile event.
    bool AddProcedure(const QString &declaration, TScriptCallable callable) override;
    bool AddConstant(const QString &name, const QString &typeName, std::int64_t value);
    bool AddConstant(const QString &name, const QString &value);
    bool AddType(const QString &name, const QString &declaration);

private:
    void HostCompile();

    std::unique_ptr<pascal::TPascalEngine> m_engine;
    std::unique_ptr<pascal::TScriptBuiltins> m_builtins;
    bool m_compiled = false;
    QStringList m_messages;
};

} // namespace dd
