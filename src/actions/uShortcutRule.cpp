#include "uShortcutRule.h"

#include "uScriptAction.h"
#include "uWndComponent.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace dd {

namespace {

// The lists in creation order.  A list removes itself in its destructor, so
// the pointers are never dangling.
std::vector<TCustomKwActionList *> &lists()
{
    static std::vector<TCustomKwActionList *> all;
    return all;
}

bool g_dirty = false;
bool g_flushQueued = false;

// Watches the whole application for what changes the assignment (actions
// added to or removed from widgets, widgets moved between windows) and
// brings it up to date before a key is matched against the shortcuts.
class TShortcutWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
        case QEvent::ParentChange:
            InvalidateShortcuts();
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (g_dirty)
                UpdateShortcuts();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void ensureWatcher()
{
    static QPointer<TShortcutWatcher> watcher;
    QCoreApplication *app = QCoreApplication::instance();
    if (watcher || !app)
        return;
    watcher = new TShortcutWatcher(app);
    app->installEventFilter(watcher);
}

// The window whose shortcuts a widget's actions belong to: its top-level
// window, and for a pop-up menu the window it opens from.
QWidget *shortcutWindow(QWidget *widget)
{
    QWidget *top = widget->window();
    while (top->windowType() == Qt::Popup && top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

QList<QWidget *> windowsOf(const QAction *action)
{
    QList<QWidget *> windows;
    for (QObject *object : action->associatedObjects()) {
        if (!object->isWidgetType())
            continue;
        QWidget *window = shortcutWindow(static_cast<QWidget *>(object));
        if (!windows.contains(window))
            windows.append(window);
    }
    return windows;
}

bool sameKey(const QKeySequence &sequence, QKeyCombination key)
{
    return sequence.count() == 1 && sequence[0] == key;
}

} // namespace

QList<QKeySequence> WithKeypadEnter(const QList<QKeySequence> &sequences)
{
    QList<QKeySequence> result;
    for (const QKeySequence &sequence : sequences) {
        result.append(sequence);
        if (sequence.count() == 1 && sequence[0].key() == Qt::Key_Return) {
            // Qt matches the keypad's Enter (Key_Enter with the keypad flag)
            // against Key_Enter once the flag is dropped.
            const QKeySequence enter(QKeyCombination(sequence[0].keyboardModifiers(), Qt::Key_Enter));
            if (!result.contains(enter))
                result.append(enter);
        }
    }
    return result;
}

void InvalidateShortcuts()
{
    g_dirty = true;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_flushQueued)
        return;
    ensureWatcher();
    g_flushQueued = true;
    QMetaObject::invokeMethod(
        app,
        [] {
            g_flushQueued = false;
            if (g_dirty)
                UpdateShortcuts();
        },
        Qt::QueuedConnection);
}

void UpdateShortcuts()
{
    g_dirty = false;
    QHash<QWidget *, QSet<QKeySequence>> taken;
    // A copy: setShortcuts may run code that creates or destroys lists.
    const std::vector<TCustomKwActionList *> ordered = lists();
    for (TCustomKwActionList *list : ordered) {
        for (TCustomAbstractAction *action : list->TypedActions()) {
            const QList<QWidget *> windows = windowsOf(action);
            QList<QKeySequence> granted;
            for (const QKeySequence &sequence : action->WantedShortcuts()) {
                const bool free = std::none_of(windows.begin(), windows.end(), [&](QWidget *window) {
                    return taken.value(window).contains(sequence);
                });
                if (!free)
                    continue;
                granted.append(sequence);
                for (QWidget *window : windows)
                    taken[window].insert(sequence);
            }
            if (action->shortcuts() != granted)
                action->setShortcuts(granted);
        }
    }
}

void RegisterActionList(TCustomKwActionList *list)
{
    lists().push_back(list);
    InvalidateShortcuts();
}

void UnregisterActionList(TCustomKwActionList *list)
{
    auto &all = lists();
    all.erase(std::remove(all.begin(), all.end(), list), all.end());
    InvalidateShortcuts();
}

QAction *ActionForKey(QWidget *window, QKeyCombination key)
{
    if (!window)
        return nullptr;
    if (g_dirty)
        UpdateShortcuts();
    QWidget *top = shortcutWindow(window);
    const QKeyCombination plain(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
    // Every action added to a widget of that window, once.
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    QSet<QAction *> seen;
    for (const QKeyCombination wanted : {key, plain}) {
        for (QWidget *widget : std::as_const(widgets)) {
            if (shortcutWindow(widget) != top)
                continue;
            for (QAction *action : widget->actions()) {
                if (!action->isEnabled() || !action->isVisible())
                    continue;
                const QList<QKeySequence> keys = action->shortcuts();
                if (std::any_of(keys.begin(), keys.end(),
                                [&](const QKeySequence &sequence) { return sameKey(sequence, wanted); }))
                    return action;
            }
        }
        if (plain == key)
            break;
    }
    return nullptr;
}

namespace {

// Lets the window handle a key press that reached it unaccepted, then hands
// it to the target's actions when the window left it unused too.
class TKeyForwarder : public QObject {
public:
    TKeyForwarder(QWidget *window, QWidget *target) : QObject(window), m_target(target) {}

    void SetTarget(QWidget *target) { m_target = target; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || watched != parent() || m_inside)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // The window's own handling first, as the event would have had it.
        m_inside = true;
        key->accept();
        watched->event(key);
        m_inside = false;
        if (key->isAccepted() || !m_target)
            return true;
        if (QAction *action = ActionForKey(m_target, key->keyCombination())) {
            key->accept();
            action->trigger();
        }
        return true;
    }

private:
    QPointer<QWidget> m_target;
    bool m_inside = false;
};

} // namespace

void ForwardUnusedKeys(QWidget *window, QWidget *target)
{
    if (!window)
        return;
    for (QObject *child : window->children()) {
        if (auto *existing = dynamic_cast<TKeyForwarder *>(child)) {
            existing->SetTarget(target);
            return;
        }
    }
    window->installEventFilter(new TKeyForwarder(window, target));
}

} // namespace dd
