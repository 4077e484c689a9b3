#include "uWndComponent.h"

#include "uContain.h"
#include "uImageList.h"
#include "uKwSwitch.h"
#include "uPrefsInterface.h"
#include "uScriptHostInterface.h"
#include "uShortcutRule.h"

#include <QDebug>
#include <QWidget>

namespace dd {

// The compile handler a list installs in the host.  A functor of its own type
// (not a lambda) so that the chain can be walked: std::function::target
// tells which list a handler belongs to.
struct TCustomKwActionList::CompileHook {
    QPointer<TCustomKwActionList> list;
    void operator()(IScriptHost &host) const
    {
        if (list)
            list->ScriptCompile(host);
    }
};

TCustomKwActionList::TCustomKwActionList(QObject *owner) : QObject(owner)
{
    RegisterActionList(this);
}

TCustomKwActionList::~TCustomKwActionList()
{
    // A hook left behind would call into a destroyed list, and its
    // predecessors would be lost with it.
    SetPascalScript(nullptr);
    SetSwitch(nullptr);
    UnregisterActionList(this);
    for (const QPointer<QAction> &action : std::as_const(m_actions))
        if (auto *typed = dynamic_cast<TCustomAbstractAction *>(action.data()))
            typed->m_list = nullptr;
}

void TCustomKwActionList::AddAction(QAction *action)
{
    if (!action)
        return;
    for (const QPointer<QAction> &held : std::as_const(m_actions))
        if (held == action)
            return;
    if (auto *typed = dynamic_cast<TCustomAbstractAction *>(action)) {
        if (typed->m_list && typed->m_list != this)
            typed->m_list->RemoveAction(typed);
        typed->m_list = this;
    }
    m_actions.append(action);
    InvalidateShortcuts();
}

void TCustomKwActionList::RemoveAction(QAction *action)
{
    m_actions.removeIf([action](const QPointer<QAction> &held) { return held.isNull() || held == action; });
    if (auto *typed = dynamic_cast<TCustomAbstractAction *>(action))
        if (typed->m_list == this)
            typed->m_list = nullptr;
    InvalidateShortcuts();
}

QList<QAction *> TCustomKwActionList::Actions() const
{
    QList<QAction *> actions;
    for (const QPointer<QAction> &action : m_actions)
        if (action)
            actions.append(action.data());
    return actions;
}

QList<TCustomAbstractAction *> TCustomKwActionList::TypedActions() const
{
    QList<TCustomAbstractAction *> typed;
    for (const QPointer<QAction> &action : m_actions)
        if (auto *t = dynamic_cast<TCustomAbstractAction *>(action.data()))
            typed.append(t);
    return typed;
}

void TCustomKwActionList::AddActionsTo(QWidget *widget) const
{
    if (widget)
        widget->addActions(Actions());
}

void TCustomKwActionList::SetImages(TImageList *images)
{
    m_images = images;
    for (TCustomAbstractAction *action : TypedActions())
        action->setIcon(images ? images->Icon(action->ImageIndex()) : QIcon());
}

TCustomAbstractAction *TCustomKwActionList::FindActionByInternalId(const QString &id) const
{
    for (TCustomAbstractAction *action : TypedActions())
        if (action->InternalId() == id)
            return action;
    return nullptr;
}

bool TCustomKwActionList::LoadListFromPrefs(IPreferences &prefs)
{
    bool result = true;
    for (TCustomAbstractAction *action : TypedActions())
        if (action->IncludePrefs() && !action->LoadFromPrefs(prefs))
            result = false;
    // An error raised by the event is logged and leaves the result as it is.
    if (OnLoadFromPrefs)
        Contain([&] { result = OnLoadFromPrefs(prefs) && result; }, [this](const QString &what) {
            qWarning().noquote() << "Loading the list" << objectName() << "failed:" << what;
        });
    return result;
}

bool TCustomKwActionList::SaveListToPrefs(IPreferences &prefs)
{
    bool result = true;
    for (TCustomAbstractAction *action : TypedActions())
        if (action->IncludePrefs() && !action->SaveToPrefs(prefs))
            result = false;
    // An error raised by the event is logged and leaves the result as it is.
    if (OnSaveToPrefs)
        Contain([&] { result = OnSaveToPrefs(prefs) && result; }, [this](const QString &what) {
            qWarning().noquote() << "Saving the list" << objectName() << "failed:" << what;
        });
    return result;
}

void TCustomKwActionList::SetPascalScript(IScriptHost *host)
{
    if (host == m_pascalScript)
        return;
    if (m_pascalScript)
        Unhook();
    m_pascalScript = host;
    if (host) {
        m_previousCompile = host->CompileEvent();
        host->SetCompileEvent(CompileHook{this});
    }
}

void TCustomKwActionList::Unhook()
{
    // Take this list out of the host's chain.  When it is the last one
    // hooked, the host gets back the handler the list found; when a later
    // list hooked itself in front, that list's saved predecessor becomes ours,
    // so the lists hooked after this one keep declaring.
    IScriptHost *host = m_pascalScript;
    TCustomKwActionList *successor = nullptr;
    bool unlinked = false;
    const std::function<void(IScriptHost &)> *link = &host->CompileEvent();
    while (const CompileHook *hook = link->target<CompileHook>()) {
        if (hook->list == this) {
            if (successor)
                successor->m_previousCompile = m_previousCompile;
            else
                host->SetCompileEvent(m_previousCompile);
            unlinked = true;
            break;
        }
        if (!hook->list)
            break;
        successor = hook->list;
        link = &successor->m_previousCompile;
    }
    m_pascalScript = nullptr;
    // When another handler was put in front of the chain the hook can't be
    // reached: it stays, declares nothing, and still passes on to its
    // predecessor.
    if (unlinked)
        m_previousCompile = nullptr;
}

void TCustomKwActionList::ScriptCompile(IScriptHost &host)
{
    if (m_previousCompile) {
        std::function<void(IScriptHost &)> previous = m_previousCompile;
        previous(host);
    }
    if (!m_pascalScript)
        return;
    for (TCustomAbstractAction *action : TypedActions())
        action->RegisterInScript(*m_pascalScript);
}

TKwSwitch *TCustomKwActionList::Switch() const
{
    return m_switch;
}

void TCustomKwActionList::SetSwitch(TKwSwitch *processor)
{
    if (processor == m_switch)
        return;
    if (m_switch)
        m_switch->RemoveList(*this);
    m_switch = processor;
    if (processor)
        processor->AddList(*this);
}

// ---------------------------------------------------------------------------

TKwActionComponent::TKwActionComponent(QObject *owner)
    : TCustomKwActionList(owner),
      m_window(std::make_unique<TMessageWindow>([this](TMessage &message) { WndProc(message); }))
{
}

TKwActionComponent::~TKwActionComponent()
{
    m_window.reset();
}

TMessageHandle TKwActionComponent::Handle() const
{
    return m_window ? m_window->Handle() : 0;
}

void TKwActionComponent::CreateNew()
{
    CreateActions();
    InitActions();
    AttachHandlers();
}

void TKwActionComponent::Loaded()
{
    LinkActions();
    AttachHandlers();
}

void TKwActionComponent::WndProc(TMessage &message)
{
    message.Result = 0;
}

} // namespace dd
