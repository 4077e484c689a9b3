/*
 * Turns the program's arguments into queued action calls and runs them once, at the first
 * activation of the application. Action lists register their actions in m_table under a switch
 * name. ParseArgument maps each argument to at most one TActionEx, through that table or through
 * DefaultAction. ApplyQueue then applies the entries in order while the event loop keeps running.
 * m_commandLineRead lets the whole path run only once, and m_executing keeps it from starting
 * again while the queue is being applied.
 */
#include "uKwSwitch.h"

#include "uContain.h"
#include "uScriptAction.h"
#include "uWndComponent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QWidget>
#include <cstdio>

namespace dd {

QStringList SplitCommandLine(const QString &commandLine)
{
    // Spaces and control characters count as separators; code 0 is excluded here because it ends
    // the text instead.
    auto isSeparator = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; };
    const QChar quote = QLatin1Char('"');
    QStringList arguments;
    const qsizetype n = commandLine.size();
    qsizetype p = 0;
    for (;;) {
        while (p < n && isSeparator(commandLine[p]))
            ++p;
        // An empty pair of quotes where an argument begins is no argument.
        while (p + 1 < n && commandLine[p] == quote && commandLine[p + 1] == quote) {
            p += 2;
            while (p < n && isSeparator(commandLine[p]))
                ++p;
        }
        // A NUL character ends the whole command line, even when more text follows it.
        if (p >= n || commandLine[p].unicode() == 0)
            break;
        QString argument;
        while (p < n && !isSeparator(commandLine[p]) && commandLine[p].unicode() != 0) {
            if (commandLine[p] == quote) {
                ++p;
                // An unclosed quote runs to the end of the text.
                while (p < n && commandLine[p] != quote)
                    argument += commandLine[p++];
                if (p < n)
                    ++p; // the closing quote
            } else {
                argument += commandLine[p++];
            }
        }
        arguments.append(argument);
    }
    return arguments;
}

TKwSwitch::TKwSwitch(QObject *owner) : QObject(owner)
{
    // A plain QCoreApplication has no activation signal, so there only a direct call to
    // ReadCommandLineOnce or ProcessCommandLine reads the command line.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                Activated();
        });
    }
}

TKwSwitch::~TKwSwitch() = default;

void TKwSwitch::AddList(const TCustomKwActionList &list)
{
    for (TCustomAbstractAction *action : list.TypedActions()) {
        // An action with a script name is reachable from the command line
        // under that name in lower case.
        if (action->Switch().isEmpty() && !action->ScriptName().isEmpty())
            action->SetSwitch(action->ScriptName().toLower());
        // An entry is added even when its Switch is empty, but FindInTable never matches such an
        // entry. Adding the same list twice gives duplicate entries.
        Add(action->Switch(), action);
    }
}

void TKwSwitch::RemoveList(const TCustomKwActionList &list)
{
    for (QAction *action : list.Actions()) {
        for (qsizetype i = 0; i < m_table.size(); ++i) {
            // Only the first table entry of each action is removed.
            if (m_table[i].Action == action) {
                m_table.removeAt(i);
                break;
            }
        }
    }
}

void TKwSwitch::Add(const QString &switchName, TCustomAbstractAction *action)
{
    m_table.append(Entry{switchName, action});
}

TCustomAbstractAction *TKwSwitch::FindSwitch(const QString &name)
{
    if (m_table.isEmpty())
        return nullptr;
    const QString lower = name.toLower();
    if (lower.isEmpty())
        return m_defaultAction;
    // "quit" is checked before the table, so an action whose switch is "quit" is never returned
    // here.
    if (lower == QLatin1String("quit")) {
        m_quit = true;
        return nullptr;
    }
    for (const Entry &entry : std::as_const(m_table))
        if (entry.Action && entry.Switch.compare(lower, Qt::CaseInsensitive) == 0)
            return entry.Action;
    return m_defaultAction;
}

void TKwSwitch::ParseArgument(const QString &argument)
{
    // After "--" every argument is a name to open.
    if (m_onlyValues) {
        if (m_defaultAction)
            m_queue.append(TActionEx{m_defaultAction, argument, TSwitchSign::None});
        return;
    }
    if (argument == QLatin1String("--")) {
        m_onlyValues = true;
        return;
    }

    TSwitchSign sign = TSwitchSign::None;
    qsizetype nameStart = 1;
    // Example: "--volume=50" gives Plus, the name "volume" and the value "50"; "-Fullscreen" gives
    // Minus and the name "fullscreen"; "+=x" has an empty name, so it goes to DefaultAction with
    // the value "x".
    if (argument.startsWith(QLatin1String("--"))) {
        sign = TSwitchSign::Plus;
        nameStart = 2;
    } else if (argument.startsWith(QLatin1Char('+'))) {
        sign = TSwitchSign::Plus;
    } else if (argument.startsWith(QLatin1Char('-'))) {
        sign = TSwitchSign::Minus;
    }
    // Anything else, "/home/me/a.mp4" among them, is a value for the default
    // action.

    QString name;
    QString value;
    if (sign == TSwitchSign::None) {
        value = argument;
    } else {
        const qsizetype equals = argument.indexOf(QLatin1Char('='), nameStart);
        if (equals >= nameStart) {
            name = argument.mid(nameStart, equals - nameStart).toLower();
            value = argument.mid(equals + 1);
        } else {
            name = argument.mid(nameStart).toLower();
        }
    }

    TCustomAbstractAction *action = nullptr;
    if (name.isEmpty()) {
        action = m_defaultAction;
    } else if (!m_table.isEmpty() && name == QLatin1String("quit")) {
        m_quit = true;
        return;
    } else {
        action = FindInTable(name);
        if (!action) {
            // Never handed to the default action: "--fulscreen" is a typing
            // error, not a file to open.
            if (OnUnknownSwitch)
                OnUnknownSwitch(argument);
            else
                std::fprintf(stderr, "%s: unknown switch %s ignored (see --help)\n",
                             qPrintable(QCoreApplication::applicationName().toLower()), qPrintable(argument));
            return;
        }
    }
    // With no DefaultAction, an argument without a switch name is dropped here.
    if (action)
        m_queue.append(TActionEx{action, value, sign});
}

TCustomAbstractAction *TKwSwitch::FindInTable(const QString &name) const
{
    for (const Entry &entry : std::as_const(m_table))
        if (entry.Action && !entry.Switch.isEmpty() && entry.Switch.compare(name, Qt::CaseInsensitive) == 0)
            return entry.Action;
    return nullptr;
}

void TKwSwitch::ProcessCommandLine()
{
    // The event loop runs between entries: an activation arriving meanwhile
    // must not read the command line a second time.
    if (m_executing)
        return;
    // The flag is also set here, so a later ReadCommandLineOnce does nothing even when
    // ProcessCommandLine was called directly.
    m_commandLineRead = true;
    m_queue.clear();
    m_onlyValues = false;
    QStringList arguments = m_arguments;
    if (!m_argumentsSet) {
        arguments = QCoreApplication::arguments();
        // Argument 0 is removed only from the program's own arguments; a list given through
        // SetArguments is read whole.
        if (!arguments.isEmpty())
            arguments.removeFirst(); // the program itself
    }
    for (const QString &argument : std::as_const(arguments))
        ParseArgument(argument);
    if (m_queue.isEmpty()) {
        if (OnNoCommandLine)
            OnNoCommandLine();
        return;
    }
    // The guard empties the queue when ApplyQueue returns and also when it throws, so Queue() is
    // empty afterwards.
    struct ClearQueue {
        QList<TActionEx> &queue;
        ~ClearQueue() { queue.clear(); }
    } clear{m_queue};
    ApplyQueue();
}

void TKwSwitch::ApplyQueue()
{
    if (m_queue.isEmpty())
        return;
    // Whatever happens, the quit flag is honoured and Executing drops.
    struct Finish {
        TKwSwitch &self;
        ~Finish()
        {
            self.m_currentIndex = -1;
            if (self.m_quit)
                self.CloseMainWindow();
            self.m_executing = false;
        }
    } finish{*this};
    m_executing = true;
    // Entries are copied out: an action applied here may run the event loop,
    // and nothing must change the entry being applied.
    const QList<TActionEx> queue = m_queue;
    for (m_currentIndex = 0; m_currentIndex < queue.size(); ++m_currentIndex) {
        const TActionEx &entry = queue[m_currentIndex];
        // Events are processed before and after each entry, so the effects of one entry are
        // handled before the next one runs.
        QCoreApplication::processEvents();
        TCustomAbstractAction *action = entry.Action;
        // The QPointer turns null when its action has been deleted; such entries are skipped, and
        // so are disabled actions.
        if (!action || !action->isEnabled())
            continue;
        // A check action reacts only to the sign and ignores the value; with no sign it is left as
        // it is. Every other action gets the value as text, whatever the sign.
        if (auto *check = dynamic_cast<TCheckAction *>(action)) {
            switch (entry.Sign) {
            case TSwitchSign::Plus:
                check->SetChecked(true);
                break;
            case TSwitchSign::Minus:
                check->SetChecked(false);
                break;
            case TSwitchSign::Slash:
                check->Toggle();
                break;
            case TSwitchSign::None:
                break;
            }
        } else {
            action->SetAsText(entry.Value);
        }
        QCoreApplication::processEvents();
    }
}

void TKwSwitch::CloseMainWindow()
{
    QWidget *window = m_mainWindow;
    if (!window) {
        // The first widget found among the parents decides, and its top-level window is the one
        // closed.
        for (QObject *o = parent(); o; o = o->parent()) {
            if (o->isWidgetType()) {
                window = static_cast<QWidget *>(o)->window();
                break;
            }
        }
    }
    if (window)
        window->close();
    else
        qWarning() << "The command line asked to quit but there is no main window to close";
}

void TKwSwitch::Activated()
{
    if (OnActivate)
        OnActivate(this);
    // OnActivate runs at every activation, but the command line is read only at the first.
    ReadCommandLineOnce();
}

void TKwSwitch::ReadCommandLineOnce()
{
    if (m_commandLineRead)
        return;
    // The flag is set before the run, so an error does not make the next activation try again.
    m_commandLineRead = true;
    Contain([this] { ProcessCommandLine(); },
            [](const QString &what) {
                // An empty error text is reported as "unknown error".
                ReportActionError(
                    QStringLiteral("Command line: %1").arg(what.isEmpty() ? QStringLiteral("unknown error") : what));
            });
}

} // namespace dd
