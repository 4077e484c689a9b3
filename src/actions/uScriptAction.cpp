/*
 * Implements the action classes. The base QAction names itself uniquely among its owner's objects,
 * registers its shortcuts and icon, and runs its execute handler under Contain when triggered.
 * TNopeAction only applies; TCheckAction keeps a boolean with a caption, hint and image per state;
 * TTypedAction<T> holds a value of T. Each kind follows prepare, then set state, then Apply, which
 * calls the before, internal and after handlers in turn. A change made by a user or script writes
 * a macro line through TMacroRecord, and LoadFromPrefs and SaveToPrefs move the state through
 * IPreferences inside ContainAs.
 */
#include "uScriptAction.h"

#include "uContain.h"
#include "uImageList.h"
#include "uMacro.h"
#include "uPrefsInterface.h"
#include "uScriptHostInterface.h"
#include "uShortcutRule.h"
#include "uWndComponent.h"

#include <QDebug>
#include <QWidget>
#include <optional>
#include <type_traits>

namespace dd {

namespace {

std::function<void(const QString &)> &errorHandler()
{
    // The handler is a function-local static, created on first use and empty until
    // SetActionErrorHandler sets it.
    static std::function<void(const QString &)> handler;
    return handler;
}

} // namespace

void SetActionErrorHandler(std::function<void(const QString &message)> handler)
{
    errorHandler() = std::move(handler);
}

void ReportActionError(const QString &message)
{
    // Every error is logged; the handler, when set, receives it as well.
    qWarning().noquote() << message;
    if (errorHandler())
        errorHandler()(message);
}

// ---------------------------------------------------------------------------
// TCustomAbstractAction

TCustomAbstractAction::TCustomAbstractAction(QObject *owner) : QAction(owner)
{
    setShortcutContext(Qt::WindowShortcut);
    // A trigger (menu, button, shortcut, Execute) runs the execute handler.
    // An error must not cross Qt's event loop: it is reported like any error
    // of a user command.
    connect(this, &QAction::triggered, this, [this] {
        // A failure of ExecuteHandler reaches the second lambda. An empty message is replaced by a
        // generic one naming the action.
        Contain([this] { ExecuteHandler(); },
                [this](const QString &what) {
                    ReportActionError(what.isEmpty() ? QStringLiteral("Unknown error while running %1").arg(Name())
                                                     : what);
                });
    });
}

TCustomAbstractAction::TCustomAbstractAction(const QString &internalId, TCustomKwActionList *list)
    : TCustomAbstractAction(static_cast<QObject *>(list))
{
    m_internalId = internalId;
    m_category = QString::fromLatin1(INTERNAL_CATEGORY);
    if (list)
        list->AddAction(this);
}

TCustomAbstractAction::~TCustomAbstractAction()
{
    if (m_list)
        m_list->RemoveAction(this);
}

void TCustomAbstractAction::SetName(const QString &name)
{
    // Setting the current name again does nothing. An empty name is set with no search.
    if (name == objectName())
        return;
    if (name.isEmpty()) {
        setObjectName(name);
        return;
    }
    // The owner: the nearest widget above the action, else the top of its
    // parent chain.
    QObject *owner = parent();
    // The search stops at the first widget. Without one, it stops at the object with no parent.
    while (owner && !owner->isWidgetType() && owner->parent())
        owner = owner->parent();
    auto taken = [&](const QString &candidate) {
        if (!owner)
            return false;
        if (owner->objectName() == candidate)
            return true;
        // findChildren searches the whole subtree below the owner. A match other than this action
        // means the name is taken.
        const QList<QObject *> objects = owner->findChildren<QObject *>(candidate);
        for (QObject *object : objects)
            if (object != this)
                return true;
        return false;
    };
    QString candidate = name;
    // A candidate is rejected when it or the same name plus "_" is taken. For example, if "Open"
    // is taken, "Open2" is tried; if "Open2_" also exists, "Open3" is tried.
    for (int n = 2; taken(candidate) || taken(candidate + QLatin1Char('_')); ++n)
        candidate = name + QString::number(n);
    setObjectName(candidate);
}

void TCustomAbstractAction::SetHint(const QString &hint)
{
    setToolTip(hint);
    setStatusTip(hint);
}

void TCustomAbstractAction::SetShortCut(TShortCut shortCut)
{
    m_shortCut = shortCut;
    ApplyShortcuts();
}

void TCustomAbstractAction::SetSecondaryShortcuts(const QStringList &shortCuts)
{
    m_secondaryShortcuts = shortCuts;
    ApplyShortcuts();
}

QList<QKeySequence> TCustomAbstractAction::WantedShortcuts() const
{
    QList<QKeySequence> sequences;
    // The primary shortcut comes first, followed by the secondary ones in order. Empty or
    // unparsable entries are skipped.
    const QKeySequence primary = ShortCutToKeySequence(m_shortCut);
    if (!primary.isEmpty())
        sequences.append(primary);
    for (const QString &text : std::as_const(m_secondaryShortcuts)) {
        const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
        if (!sequence.isEmpty())
            sequences.append(sequence);
    }
    return WithKeypadEnter(sequences);
}

void TCustomAbstractAction::ApplyShortcuts()
{
    // Registered at once; the rule takes back what an earlier action holds.
    setShortcuts(WantedShortcuts());
    // Only an action in a list asks for its shortcuts to be checked again.
    if (m_list)
        InvalidateShortcuts();
}

void TCustomAbstractAction::SetImageIndex(int index)
{
    // An unchanged index does nothing, so OnImageChanged is not called again. Without a list or
    // images, the icon is cleared.
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    TImageList *images = m_list ? m_list->Images() : nullptr;
    setIcon(images ? images->Icon(index) : QIcon());
    if (OnImageChanged && m_list)
        OnImageChanged(images, index);
}

TCustomKwActionList *TCustomAbstractAction::ActionList() const
{
    return m_list;
}

void TCustomAbstractAction::SetActionList(TCustomKwActionList *list)
{
    if (list == m_list)
        return;
    if (m_list)
        m_list->RemoveAction(this);
    if (list)
        list->AddAction(this);
}

QString TCustomAbstractAction::VariablesOr(const QString &fallback) const
{
    return m_variables.isEmpty() ? fallback : m_variables;
}

void TCustomAbstractAction::ReportContained(const char *operation, const QString &what) const
{
    // The log line names the operation, the action's name and its ScriptName, and uses "unknown
    // error" when the message is empty.
    qWarning().noquote() << QStringLiteral("%1 of action %2 (%3) failed: %4")
                                .arg(QLatin1String(operation), Name(), m_scriptName,
                                     what.isEmpty() ? QStringLiteral("unknown error") : what);
}

bool TCustomAbstractAction::ContainAs(const char *operation, const std::function<bool()> &body) const
{
    return Contain(body, [&](const QString &what) { ReportContained(operation, what); });
}

// ---------------------------------------------------------------------------
// TNopeAction

void TNopeAction::ExecuteHandler()
{
    // OnPrepare runs before OnInternalPrepare; either one returning false cancels the whole run.
    if (OnPrepare && !OnPrepare())
        return;
    if (OnInternalPrepare && !OnInternalPrepare())
        return;
    Apply();
}

void TNopeAction::SetAsText(const QString &)
{
    // The text is ignored; setting it only applies the action.
    Apply();
}

void TNopeAction::Apply()
{
    // The record lives in an optional so it lasts until the end of Apply; changes the handlers
    // make then write no line. An action without a ScriptName records nothing.
    std::optional<TMacroRecord> record;
    if (!ScriptName().isEmpty())
        record.emplace(MacroLine());
    if (OnBeforeApply)
        OnBeforeApply();
    if (OnInternalApply)
        OnInternalApply();
    if (OnAfterApply)
        OnAfterApply();
}

bool TNopeAction::LoadFromPrefs(IPreferences &)
{
    return ContainAs("Loading", [this] {
        // Nothing is read from the store; loading only re-applies when ApplyWhenLoad asks for it.
        if (ApplyWhenLoad())
            Apply();
        return true;
    });
}

bool TNopeAction::SaveToPrefs(IPreferences &)
{
    return ContainAs("Saving", [this] {
        if (OnInternalBeforeSave)
            OnInternalBeforeSave();
        if (BeforeSave)
            BeforeSave();
        return true;
    });
}

// ---------------------------------------------------------------------------
// TCheckAction

TCheckAction::TCheckAction(QObject *owner) : TCustomAbstractAction(owner)
{
    Init();
}

TCheckAction::TCheckAction(const QString &internalId, TCustomKwActionList *list)
    : TCustomAbstractAction(internalId, list)
{
    Init();
}

void TCheckAction::Init()
{
    // Checkable so that menus and buttons show the state; the flip Qt makes
    // on a trigger is undone by ExecuteHandler, which toggles through
    // SetChecked instead.
    setCheckable(true);
    // The action starts unchecked, matching m_checked.
    QAction::setChecked(false);
}

void TCheckAction::StoreChecked(bool checked)
{
    // m_checked and Qt's check mark are always set together, so ExecuteHandler can detect the flip
    // a trigger makes.
    m_checked = checked;
    QAction::setChecked(checked);
}

void TCheckAction::ShowState()
{
    SetCaption(m_checked ? m_trueCaption : m_falseCaption);
    SetHint(m_checked ? m_trueHint : m_falseHint);
    SetImageIndex(m_checked ? m_trueImageIndex : m_falseImageIndex);
}

void TCheckAction::SetChecked(bool checked)
{
    // The state is stored first, so MacroLine(checked) and Apply both see the new value.
    StoreChecked(checked);
    // The action that opens the script page ("Script") records nothing but
    // still keeps what it triggers out of the macro.
    const bool writeLine = ScriptName() != QLatin1String("Script");
    // Building the line only when it will be written avoids formatting it for nothing. The record
    // still marks the apply cycle when writeLine is false.
    const bool canRecord = MacroLines() && !MacroApplying();
    TMacroRecord record(canRecord && writeLine ? MacroLine(checked) : QString(), writeLine);
    Apply();
}

void CheckAndApply(TCheckAction *action, bool checked)
{
    if (!action)
        return;
    // Changes the state and applies it without any macro record.
    action->StoreChecked(checked);
    action->Apply();
}

void TCheckAction::SetDefaultValue(bool value)
{
    m_defaultValue = value;
    // Sets the current state and its display together, without calling the apply handlers.
    StoreChecked(value);
    ShowState();
}

void TCheckAction::SetTrueCaption(const QString &caption)
{
    m_trueCaption = caption;
    // The new text is shown only while the state it belongs to is current; otherwise ShowState
    // picks it up later.
    if (m_checked)
        SetCaption(caption);
}

void TCheckAction::SetFalseCaption(const QString &caption)
{
    m_falseCaption = caption;
    if (!m_checked)
        SetCaption(caption);
}

void TCheckAction::SetTrueHint(const QString &hint)
{
    m_trueHint = hint;
    if (m_checked)
        SetHint(hint);
}

void TCheckAction::SetFalseHint(const QString &hint)
{
    m_falseHint = hint;
    if (!m_checked)
        SetHint(hint);
}

void TCheckAction::SetTrueImageIndex(int index)
{
    m_trueImageIndex = index;
    if (m_checked)
        SetImageIndex(index);
}

void TCheckAction::SetFalseImageIndex(int index)
{
    m_falseImageIndex = index;
    if (!m_checked)
        SetImageIndex(index);
}

void TCheckAction::ExecuteHandler()
{
    // Undo the flip a trigger of a checkable QAction makes before it signals.
    if (isChecked() != m_checked)
        QAction::setChecked(m_checked);
    if (OnPrepare && !OnPrepare())
        return;
    if (OnInternalPrepare && !OnInternalPrepare())
        return;
    Toggle();
}

void TCheckAction::Apply()
{
    if (m_checked) {
        if (OnBeforeTrueApply)
            OnBeforeTrueApply();
        if (OnInternalTrueApply)
            OnInternalTrueApply();
        if (OnAfterTrueApply)
            OnAfterTrueApply();
    } else {
        if (OnBeforeFalseApply)
            OnBeforeFalseApply();
        if (OnInternalFalseApply)
            OnInternalFalseApply();
        if (OnAfterFalseApply)
            OnAfterFalseApply();
    }
    // The display is refreshed after the handlers, so it follows m_checked even when a handler
    // changed it through StoreChecked.
    ShowState();
}

bool TCheckAction::LoadFromPrefs(IPreferences &prefs)
{
    return ContainAs("Loading", [&] {
        // The default handlers may change m_defaultValue before it is used as the fallback for the
        // stored value.
        if (OnDefault)
            OnDefault(m_defaultValue);
        if (OnInternalDefault)
            OnInternalDefault(m_defaultValue);
        StoreChecked(prefs.ReadBool(ScriptName(), m_defaultValue));
        ShowState();
        if (ApplyWhenLoad())
            Apply();
        return true;
    });
}

bool TCheckAction::SaveToPrefs(IPreferences &prefs)
{
    return ContainAs("Saving", [&] {
        bool value = m_checked; // the events change what is written, not the state
        if (OnInternalBeforeSave)
            OnInternalBeforeSave(value);
        if (BeforeSave)
            BeforeSave(value);
        return prefs.WriteBool(ScriptName(), value);
    });
}

// ---------------------------------------------------------------------------
// TTypedAction<T>

template <typename T>
void TTypedAction<T>::SetValue(const T &value)
{
    if constexpr (std::is_same_v<T, bool>) {
        // For bool only, an unchanged value does nothing. For every other type, each call records
        // a line and applies, even when the value is unchanged.
        if (value == m_value)
            return;
    }
    m_value = value;
    // The record lasts through Apply, so the handlers' changes write no line. No line is built
    // while another action is applying.
    TMacroRecord record(MacroLines() && !MacroApplying() ? MacroLine() : QString());
    Apply();
}

template <typename T>
void TTypedAction<T>::Apply()
{
    // Each handler receives the value as it is now (an earlier handler may
    // have set it).
    if (OnBeforeApply)
        OnBeforeApply(m_value);
    if (OnInternalApply)
        OnInternalApply(m_value);
    if (OnAfterApply)
        OnAfterApply(m_value);
}

template <typename T>
void TTypedAction<T>::ExecuteHandler()
{
    // An action with no prepare handler does nothing when executed. The value starts
    // value-initialized, so a handler that leaves it untouched sets 0, false or an empty value.
    if (!OnPrepare && !OnInternalPrepare)
        return;
    T value{};
    if (OnPrepare && !OnPrepare(value))
        return;
    if (OnInternalPrepare && !OnInternalPrepare(value))
        return;
    SetValue(value);
}

template <typename T>
bool TTypedAction<T>::RegisterInScript(IScriptHost &host)
{
    // The procedure declared by GetScriptDeclaration passes the script's arguments to
    // CallFromScript.
    return host.AddProcedure(GetScriptDeclaration(), CallWhileAlive(this, [](TTypedAction<T> &action,
                                                                             const TScriptArgs &args) {
                                 action.CallFromScript(args);
                             }));
}

template <typename T>
bool TTypedAction<T>::LoadFromPrefs(IPreferences &prefs)
{
    return ContainAs("Loading", [&] {
        if (OnDefault)
            OnDefault(m_defaultValue);
        if (OnInternalDefault)
            OnInternalDefault(m_defaultValue);
        // The stored value replaces m_value without going through SetValue, so no macro line is
        // written.
        m_value = ReadPrefs(prefs, ScriptName(), m_defaultValue);
        if (ApplyWhenLoad())
            Apply();
        return true;
    });
}

template <typename T>
bool TTypedAction<T>::SaveToPrefs(IPreferences &prefs)
{
    return ContainAs("Saving", [&] {
        // The save handlers receive m_value itself, so changes they make alter the action's state
        // as well as what is written.
        if (OnInternalBeforeSave)
            OnInternalBeforeSave(m_value);
        if (BeforeSave)
            BeforeSave(m_value);
        return WritePrefs(prefs, ScriptName(), m_value);
    });
}

// Explicit instantiations: other files can use TTypedAction only with these eight types, whose
// bodies are compiled here.
template class TTypedAction<QString>;
template class TTypedAction<QStringList>;
template class TTypedAction<TFont>;
template class TTypedAction<std::int32_t>;
template class TTypedAction<double>;
template class TTypedAction<TPoint>;
template class TTypedAction<bool>;
template class TTypedAction<TRect>;

} // namespace dd
