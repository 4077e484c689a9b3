#pragma once
// Action lists and action components.
//
// TCustomKwActionList holds typed actions in order, loads and saves all of
// them in one pass, declares them to the script host at every compilation and
// makes them known to the switch processor.  TKwActionList is the plain list
// a form keeps its own actions in.  TKwActionComponent is a "manager": a list
// that creates, finds and implements its actions and owns a message window
// through which other threads reach it.
//
// User-interface thread only (a manager's message window is the way in for
// other threads).

#include "uImageList.h"
#include "uMessageWindow.h"
#include "uScriptAction.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace dd {

class IPreferences;
class IScriptHost;
class TKwSwitch;

using TListLoadEvent = std::function<bool(IPreferences &prefs)>;
using TListSaveEvent = std::function<bool(IPreferences &prefs)>;

class TCustomKwActionList : public QObject {
    Q_OBJECT
public:
    explicit TCustomKwActionList(QObject *owner = nullptr);
    // Unhooks from the script host and leaves the switch processor; the
    // actions parented to the list are destroyed with it.
    ~TCustomKwActionList() override;

    // Called after the list's actions were loaded / saved; false marks the
    // whole load / save as failed.
    TListLoadEvent OnLoadFromPrefs;
    TListSaveEvent OnSaveToPrefs;

    // --- the actions, in list order
    // Appends an action (any QAction; typed actions know their list).
    void AddAction(QAction *action);
    void RemoveAction(QAction *action);
    QList<QAction *> Actions() const;
    int ActionCount() const { return int(Actions().size()); }
    // The typed actions only, in list order.
    QList<TCustomAbstractAction *> TypedActions() const;
    // Adds every action to `widget`, so their shortcuts work in its window.
    void AddActionsTo(QWidget *widget) const;

    // The images the actions show (not owned).
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);

    // The first typed action whose InternalId equals `id` exactly; nullptr
    // when none.
    TCustomAbstractAction *FindActionByInternalId(const QString &id) const;
    template <typename A>
    A *FindAction(const QString &id) const
    {
        return dynamic_cast<A *>(FindActionByInternalId(id));
    }

    // Loads every typed action with IncludePrefs, then OnLoadFromPrefs; the
    // caller has opened the section.  False when any of them failed (an
    // error escaping OnLoadFromPrefs is logged and not counted).
    bool LoadListFromPrefs(IPreferences &prefs);
    bool SaveListToPrefs(IPreferences &prefs);

    // The script host the list declares its actions in (not owned; cleared
    // when the host is destroyed).  Setting a host hooks the list in front
    // of the host's compile event: at every compilation the handler that was
    // there runs first, then the list declares its actions.  Setting none
    // takes the list out of the chain again.
    IScriptHost *PascalScript() const { return m_pascalScript; }
    void SetPascalScript(IScriptHost *host);
    // The list's compile handler: the previous handler, then RegisterInScript
    // on every typed action (results ignored: a refused declaration leaves
    // that action out of the language).
    void ScriptCompile(IScriptHost &host);

    // The switch processor whose table holds the list's actions (not
    // owned).  Joining adds every typed action under its current Switch.
    TKwSwitch *Switch() const;
    void SetSwitch(TKwSwitch *processor);

private:
    struct CompileHook;
    void Unhook();

    QList<QPointer<QAction>> m_actions;
    QPointer<TImageList> m_images;
    QPointer<IScriptHost> m_pascalScript;
    std::function<void(IScriptHost &)> m_previousCompile;
    QPointer<TKwSwitch> m_switch;
};

// The plain list placed on a form; its actions' work is done by the form.
class TKwActionList : public TCustomKwActionList {
    Q_OBJECT
public:
    using TCustomKwActionList::TCustomKwActionList;
};

// A manager: owns and implements its actions.  Build it in two steps, since
// the operations below are virtual:
//   auto *m = new TMyMan(owner);
//   m->CreateNew();   // fresh: CreateActions, InitActions, AttachHandlers
// or, when its actions were restored from a stored description,
//   m->Loaded();      // LinkActions, AttachHandlers
// Subclasses override the operations they need and call the inherited one
// first.
class TKwActionComponent : public TCustomKwActionList {
    Q_OBJECT
public:
    explicit TKwActionComponent(QObject *owner = nullptr);
    // Releases the message window before the list and its actions.
    ~TKwActionComponent() override;

    // The message window's handle: post or send private messages to it from
    // any thread; WndProc runs them on the user-interface thread.
    TMessageHandle Handle() const;

    void CreateNew();
    void Loaded();

protected:
    // Answers the private messages; the default answers nothing (Result 0).
    virtual void WndProc(TMessage &message);
    // Attaches the manager's handlers to its actions' internal events.
    virtual void AttachHandlers() {}
    // Creates the actions with the manager constructor; the default makes
    // those of BindActions.
    virtual void CreateActions() { BindActions(true); }
    // Finds the actions again with FindActionByInternalId; the default finds
    // those of BindActions.
    virtual void LinkActions() { BindActions(false); }
    // Gives freshly created actions their initial attributes.
    virtual void InitActions() {}
    // The manager's actions in creation order, each named once with
    // BindAction, so that the same list makes them (create) and finds them
    // again after a stored description was loaded.
    virtual void BindActions(bool /*create*/) {}

    // Makes the action `id` anew (create) or finds it again among the
    // list's actions.
    template <typename A>
    void BindAction(A *&action, const QString &id, bool create)
    {
        action = create ? new A(id, this) : FindAction<A>(id);
    }

private:
    std::unique_ptr<TMessageWindow> m_window;
};

} // namespace dd
