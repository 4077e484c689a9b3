#include "uKwSwitch.h"

#include "uScriptAction.h"
#include "uWndComponent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QWidget>
#include <exception>

namespace dd {

QStringList SplitCommandLine(const QString &commandLine)
{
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
        if (p >= n || commandLine[p].unicode() == 0)
            break;
        QString argument;
        while (p < n && !isSeparator(commandLine[p]) && commandLine[p].unicode() != 0) {
            if (commandLine[p] == quote) {
                ++p;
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
    for (TCustomAbstractAction *action : list.TypedActions())
        Add(action->Switch(), action);
}

void TKwSwitch::RemoveList(const TCustomKwActionList &list)
{
    for (QAction *action : list.Actions()) {
        for (qsizetype i = 0; i < m_table.size(); ++i) {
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
    TSwitchSign sign = TSwitchSign::None;
    if (argument.startsWith(QLatin1Char('+')))
        sign = TSwitchSign::Plus;
    else if (argument.startsWith(QLatin1Char('-')))
        sign = TSwitchSign::Minus;
    else if (argument.startsWith(QLatin1Char('/')))
        sign = TSwitchSign::Slash;

    QString name;
    QString value;
    if (sign == TSwitchSign::None) {
        value = argument;
    } else {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals > 0) {
            name = argument.mid(1, equals - 1).toLower();
            value = argument.mid(equals + 1);
        } else {
            name = argument.mid(1).toLower();
        }
        // A switch name never holds a "/": such an argument is an absolute
        // file path, handed whole to the default action.
        if (sign == TSwitchSign::Slash && name.contains(QLatin1Char('/'))) {
            sign = TSwitchSign::None;
            name.clear();
            value = argument;
        }
    }
    TCustomAbstractAction *action = name.isEmpty() ? m_defaultAction.data() : FindSwitch(name);
    if (action)
        m_queue.append(TActionEx{action, value, sign});
}

void TKwSwitch::ProcessCommandLine()
{
    // The event loop runs between entries: an activation arriving meanwhile
    // must not read the command line a second time.
    if (m_executing)
        return;
    m_commandLineRead = true;
    m_queue.clear();
    QStringList arguments = m_arguments;
    if (!m_argumentsSet) {
        arguments = QCoreApplication::arguments();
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
        QCoreApplication::processEvents();
        TCustomAbstractAction *action = entry.Action;
        if (!action || !action->isEnabled())
            continue;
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
    if (m_commandLineRead)
        return;
    m_commandLineRead = true;
    try {
        ProcessCommandLine();
    } catch (const std::exception &e) {
        ReportActionError(QStringLiteral("Command line: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        ReportActionError(QStringLiteral("Command line: unknown error"));
    }
}

} // namespace dd
