#pragma once
// Typed actions: every command and setting of the program.  An action holds a
// value of one type, its default, a caption, hint, image and shortcut, its
// name in the script language (ScriptName, also its name in the preferences)
// and an optional command-line switch.  Every change goes through SetValue
// (or SetChecked) and one apply cycle whose events do the work:
//   OnBeforeApply -> OnInternalApply -> OnAfterApply.
// Published events (OnPrepare, OnDefault, BeforeSave, OnBeforeApply,
// OnAfterApply) are for the form that holds the action; the internal ones
// (OnInternal...) for the component that owns it.  Events carry no sender:
// a handler serves one action.  Prepare events return false to veto.
//
// Errors raised by apply and prepare events are not caught here: they reach
// whoever started the change.  LoadFromPrefs and SaveToPrefs contain theirs.
// Actions belong to the user-interface thread.

#include "uActionValues.h"
#include "uColor.h"
#include "uScriptHostInterface.h"
#include "uShortCut.h"

#include <QAction>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace dd {

class IPreferences;
class IScriptHost;
class TCustomKwActionList;
class TImageList;

// Event shapes.
using TPrepareNopeEvent = std::function<bool()>;
using TApplyNopeEvent = std::function<void()>;
using TImageChangedEvent = std::function<void(TImageList *images, int imageIndex)>;

template <typename T>
using TPrepareEvent = std::function<bool(T &value)>;
template <typename T>
using TApplyEvent = std::function<void(const T &value)>;

using TPrepareIntegerEvent = TPrepareEvent<std::int32_t>;
using TPrepareWideStringEvent = TPrepareEvent<QString>;
using TPrepareWStringsEvent = TPrepareEvent<QStringList>;
using TPrepareFontEvent = TPrepareEvent<TFont>;
using TPrepareColorEvent = TPrepareEvent<TColor>;
using TPrepareDoubleEvent = TPrepareEvent<double>;
using TPreparePointEvent = TPrepareEvent<TPoint>;
using TPrepareBooleanEvent = TPrepareEvent<bool>;
using TPrepareRectEvent = TPrepareEvent<TRect>;
using TApplyIntegerEvent = TApplyEvent<std::int32_t>;
using TApplyWideStringEvent = TApplyEvent<QString>;
using TApplyWStringsEvent = TApplyEvent<QStringList>;
using TApplyFontEvent = TApplyEvent<TFont>;
using TApplyColorEvent = TApplyEvent<TColor>;
using TApplyDoubleEvent = TApplyEvent<double>;
using TApplyPointEvent = TApplyEvent<TPoint>;
using TApplyBooleanEvent = TApplyEvent<bool>;
using TApplyRectEvent = TApplyEvent<TRect>;

// Errors raised while a triggered action runs (menu, button, shortcut) can't
// cross Qt's event loop; they are logged and handed to this handler, which the
// program sets to show them to the user.
void SetActionErrorHandler(std::function<void(const QString &message)> handler);
void ReportActionError(const QString &message);

// The category of actions created by their owning component.
inline constexpr const char *INTERNAL_CATEGORY = "internal";

class TCustomAbstractAction : public QAction {
public:
    // Plain constructor: `owner` becomes the QObject parent (and owns the
    // action).  Installs ExecuteHandler on `triggered`.
    explicit TCustomAbstractAction(QObject *owner = nullptr);
    // Manager constructor: the list becomes parent and owner, the action is
    // appended to it, InternalId is set and Category is "internal".
    TCustomAbstractAction(const QString &internalId, TCustomKwActionList *list);
    ~TCustomAbstractAction() override;

    // --- common fields
    bool IncludePrefs() const { return m_includePrefs; }
    void SetIncludePrefs(bool include) { m_includePrefs = include; }
    // Compared case-sensitively by FindActionByInternalId.
    const QString &InternalId() const { return m_internalId; }
    void SetInternalId(const QString &id) { m_internalId = id; }
    // Parameter names of the script declaration and switch usage; empty
    // means the family's default.
    const QString &Variables() const { return m_variables; }
    void SetVariables(const QString &variables) { m_variables = variables; }
    const QStringList &Comments() const { return m_comments; }
    void SetComments(const QStringList &comments) { m_comments = comments; }
    bool ApplyWhenLoad() const { return m_applyWhenLoad; }
    void SetApplyWhenLoad(bool apply) { m_applyWhenLoad = apply; }
    const QString &ScriptName() const { return m_scriptName; }
    void SetScriptName(const QString &name) { m_scriptName = name; }
    // Command-line switch; empty for none.  Read when the list joins the
    // switch processor.
    const QString &Switch() const { return m_switch; }
    void SetSwitch(const QString &name) { m_switch = name; }

    // Raised when ImageIndex really changes while the action is in a list.
    TImageChangedEvent OnImageChanged;

    // --- toolkit fields under the program's names
    QString Name() const { return objectName(); }
    // The first of name, name2, name3, ... for which neither it nor it
    // followed by "_" names another object owned by the action's owner (the
    // nearest widget above it, or the top of its parent chain).
    void SetName(const QString &name);
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &hint);
    TShortCut ShortCut() const { return m_shortCut; }
    // Stores the 16-bit shortcut and gives the action its key sequence
    // (with the secondary shortcuts), active within the action's window.
    // Where an earlier action of the same window holds the key, the stored
    // shortcut stays but the key is not registered (uShortcutRule.h).
    void SetShortCut(TShortCut shortCut);
    // Further shortcuts as texts ("Ctrl+P"); unreadable ones are ignored.
    const QStringList &SecondaryShortcuts() const { return m_secondaryShortcuts; }
    void SetSecondaryShortcuts(const QStringList &shortCuts);
    // The keys the action asks for: ShortCut, then the readable secondary
    // shortcuts, each Return followed by the keypad Enter.  What it really
    // registers is QAction::shortcuts().
    QList<QKeySequence> WantedShortcuts() const;
    int ImageIndex() const { return m_imageIndex; }
    // Shows the list image of that index; raises OnImageChanged (see there).
    void SetImageIndex(int index);
    const QString &Category() const { return m_category; }
    void SetCategory(const QString &category) { m_category = category; }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible) { setVisible(visible); }

    // The list that holds the action; nullptr when none.
    TCustomKwActionList *ActionList() const;
    // Moves the action into `list` (nullptr: out of any list), keeping its
    // QObject parent.
    void SetActionList(TCustomKwActionList *list);

    // Executes as a linked control or a shortcut would (nothing when
    // disabled).
    void Execute() { trigger(); }

    // --- the operations every family defines
    // Declares the action's script procedure(s) to the host; true when every
    // declaration was accepted.
    virtual bool RegisterInScript(IScriptHost &host) = 0;
    // Runs when the action is triggered (control, shortcut, Execute).
    virtual void ExecuteHandler() = 0;
    // The declaration(s) shown on the help page.
    virtual QString GetScriptDeclaration() const = 0;
    // How the action is written on the command line.
    virtual QString GetSwitchUsage() const = 0;
    // Sets the value from its command-line text; never fails.
    virtual void SetAsText(const QString &text) = 0;
    // Runs the apply cycle with the current value.
    virtual void Apply() = 0;
    // Reads the value from the open preferences section; false only when an
    // event or the store raised an error.
    virtual bool LoadFromPrefs(IPreferences &prefs) = 0;
    // Writes the value into the open preferences section; the store's
    // result, false on error.
    virtual bool SaveToPrefs(IPreferences &prefs) = 0;

    // Logs an error contained by LoadFromPrefs/SaveToPrefs (an empty `what`
    // is an unknown error).
    void ReportContained(const char *operation, const QString &what) const;
    // Runs `body`; an error it raises is logged as ReportContained does and
    // gives false.
    bool ContainAs(const char *operation, const std::function<bool()> &body) const;

protected:
    // `Variables` when set, otherwise `fallback`.
    QString VariablesOr(const QString &fallback) const;

private:
    friend class TCustomKwActionList;
    void ApplyShortcuts();

    bool m_includePrefs = true;
    QString m_internalId;
    QString m_variables;
    QStringList m_comments;
    bool m_applyWhenLoad = false;
    QString m_scriptName;
    QString m_switch;
    TShortCut m_shortCut = 0;
    QStringList m_secondaryShortcuts;
    int m_imageIndex = -1;
    QString m_category;
    QPointer<TCustomKwActionList> m_list;
};

// Publishes the common fields; base of every valued family and of the
// command action.
class TAbstractAction : public TCustomAbstractAction {
public:
    using TCustomAbstractAction::TCustomAbstractAction;
};

// A command: no value.
class TNopeAction : public TAbstractAction {
public:
    using TAbstractAction::TAbstractAction;

    TPrepareNopeEvent OnPrepare;
    TPrepareNopeEvent OnInternalPrepare;
    TApplyNopeEvent OnBeforeApply;
    TApplyNopeEvent OnInternalApply;
    TApplyNopeEvent OnAfterApply;
    TPrepareNopeEvent OnInternalBeforeSave;
    TPrepareNopeEvent BeforeSave;

    bool RegisterInScript(IScriptHost &host) override;
    void ExecuteHandler() override;
    QString GetScriptDeclaration() const override;
    QString GetSwitchUsage() const override;
    // Runs Apply; the text is ignored.
    void SetAsText(const QString &text) override;
    // Writes the macro line "    Name;" (when ScriptName is set), then the
    // three apply events.
    void Apply() override;
    bool LoadFromPrefs(IPreferences &prefs) override;
    bool SaveToPrefs(IPreferences &prefs) override;

private:
    QString MacroLine() const;
};

// A two-state setting.  Its state is the QAction's checked state, but only
// SetChecked (and CheckAndApply, loading, DefaultValue) changes it: a
// trigger never flips it by itself, the execute handler toggles it through
// SetChecked.
class TCheckAction : public TCustomAbstractAction {
public:
    explicit TCheckAction(QObject *owner = nullptr);
    TCheckAction(const QString &internalId, TCustomKwActionList *list);

    TApplyNopeEvent OnBeforeTrueApply;
    TApplyNopeEvent OnInternalTrueApply;
    TApplyNopeEvent OnAfterTrueApply;
    TApplyNopeEvent OnBeforeFalseApply;
    TApplyNopeEvent OnInternalFalseApply;
    TApplyNopeEvent OnAfterFalseApply;
    TPrepareNopeEvent OnPrepare;
    TPrepareNopeEvent OnInternalPrepare;
    TPrepareBooleanEvent OnDefault;
    TPrepareBooleanEvent OnInternalDefault;
    TPrepareBooleanEvent OnInternalBeforeSave;
    TPrepareBooleanEvent BeforeSave;

    bool Checked() const { return m_checked; }
    // Sets the state (linked controls follow), writes the macro line
    // "    setName(True);" unless ScriptName is "Script", runs Apply.
    void SetChecked(bool checked);
    void Toggle() { SetChecked(!m_checked); }

    bool DefaultValue() const { return m_defaultValue; }
    // Also sets the state, without the apply cycle, and shows its texts.
    void SetDefaultValue(bool value);

    // Captions, hints and images of each state; setting the one of the
    // current state shows it at once.
    const QString &TrueCaption() const { return m_trueCaption; }
    void SetTrueCaption(const QString &caption);
    const QString &FalseCaption() const { return m_falseCaption; }
    void SetFalseCaption(const QString &caption);
    const QString &TrueHint() const { return m_trueHint; }
    void SetTrueHint(const QString &hint);
    const QString &FalseHint() const { return m_falseHint; }
    void SetFalseHint(const QString &hint);
    int TrueImageIndex() const { return m_trueImageIndex; }
    void SetTrueImageIndex(int index);
    int FalseImageIndex() const { return m_falseImageIndex; }
    void SetFalseImageIndex(int index);

    bool RegisterInScript(IScriptHost &host) override;
    void ExecuteHandler() override;
    QString GetScriptDeclaration() const override;
    QString GetSwitchUsage() const override;
    void SetAsText(const QString &text) override;
    // The three events of the current state, then that state's caption, hint
    // and image are shown.
    void Apply() override;
    bool LoadFromPrefs(IPreferences &prefs) override;
    bool SaveToPrefs(IPreferences &prefs) override;

private:
    friend void CheckAndApply(TCheckAction *action, bool checked);
    void Init();
    // "procedure setName(const <variable>:Boolean);": the script host is
    // given the parameter "aBoolean", the help text shows "fisTrue" (either
    // unless Variables names another).
    QString SetterDeclaration(const QString &variable) const;
    QString MacroLine(bool checked) const;
    // Sets the toolkit state without any event.
    void StoreChecked(bool checked);
    void ShowState();

    bool m_checked = false;
    bool m_defaultValue = false;
    QString m_trueCaption, m_falseCaption, m_trueHint, m_falseHint;
    int m_trueImageIndex = -1;
    int m_falseImageIndex = -1;
};

// Sets a check action's state and runs its apply cycle without writing a
// macro line: an owner switching a related action as a consequence of
// another.  Nothing for nullptr.
void CheckAndApply(TCheckAction *action, bool checked);

// The valued families share this: value and default, the events, the apply
// cycle, execute, load and save.  Each family supplies its conversions.
template <typename T>
class TTypedAction : public TAbstractAction {
public:
    using ValueType = T;

    explicit TTypedAction(QObject *owner = nullptr) : TAbstractAction(owner) {}
    TTypedAction(const QString &internalId, TCustomKwActionList *list)
        : TAbstractAction(internalId, list)
    {
    }

    TPrepareEvent<T> OnPrepare;
    TPrepareEvent<T> OnInternalPrepare;
    TPrepareEvent<T> OnDefault;
    TPrepareEvent<T> OnInternalDefault;
    TPrepareEvent<T> OnInternalBeforeSave;
    TPrepareEvent<T> BeforeSave;
    TApplyEvent<T> OnBeforeApply;
    TApplyEvent<T> OnInternalApply;
    TApplyEvent<T> OnAfterApply;

    // The zero of the type until loaded or set.
    const T &Value() const { return m_value; }
    const T &DefaultValue() const { return m_defaultValue; }
    void SetDefaultValue(const T &value) { m_defaultValue = value; }

    // Stores the value, writes the macro line while recording, runs Apply.
    // The Boolean family does nothing at all for an unchanged value.
    void SetValue(const T &value);

    void Apply() override;
    // Without OnPrepare and OnInternalPrepare: nothing.  Otherwise each
    // prepare event in turn may fill a fresh value or veto; then SetValue.
    void ExecuteHandler() override;
    bool RegisterInScript(IScriptHost &host) override;
    // Default events on DefaultValue, then the stored value (or the
    // default) into Value without apply; Apply when ApplyWhenLoad.
    bool LoadFromPrefs(IPreferences &prefs) override;
    // The two before-save events on Value (changes stay), then the write.
    bool SaveToPrefs(IPreferences &prefs) override;

protected:
    // The family's conversions.
    virtual QString MacroLine() const = 0;
    virtual T ReadPrefs(IPreferences &prefs, const QString &name, const T &defaultValue) = 0;
    virtual bool WritePrefs(IPreferences &prefs, const QString &name, const T &value) = 0;
    // Runs one script call of the declared procedure.
    virtual void CallFromScript(const TScriptArgs &args) = 0;

    T m_value{};
    T m_defaultValue{};
};

// Value: text; SetAsText takes the text itself.
class TWidestringAction : public TTypedAction<QString> {
public:
    using TTypedAction::TTypedAction;
    QString GetScriptDeclaration() const override;
    QString GetSwitchUsage() const override;
    void SetAsText(const QString &text) override;

protected:
    QString MacroLine() const override;
    QString ReadPrefs(IPreferences &prefs, const QString &name, const QString &defaultValue) override;
    bool WritePrefs(IPreferences &prefs, const QString &name, const QString &value) override;
    void CallFromScript(const TScriptArgs &args) override;
};

// Value: lines; SetAsText splits delimited text (commas or blanks, "quoted, items" with "" for a quote).
class TWStringsAction : public TTypedAction<QStringList> {
public:
    using TTypedAction::TTypedAction;
    // SetValue with the given lines in order.
    void SetArray(const QStringList &lines) { SetValue(lines); }
    QString GetScriptDeclaration() const override;
    QString GetSwitchUsage() const override;
    void SetAsText(const QString &text) override;

protected:
    QString MacroLine() const override;
    QStringList ReadPrefs(IPreferences &prefs, const QString &name, const QStringList &defaultValue) override;
    bool WritePrefs(IPreferences &prefs, const QString &name, const QStringList &value) override;
    void CallFromScript(const TScriptArgs &args) override;
};

// Value: font; SetAsText does nothing.
class TFontAction : public TTypedAction<TFont> {
public:
    using TTypedAction::TTypedAction;
    // SetValue with a font of exactly these attributes (other fields as a
    // fresh font has them).
    void SetFont(const QString &name, std::int32_t size, TColor color, bool bold, bool italic,
                 bool underline, bool strikeOut);
    QString GetScriptDeclaration() const override;
    QString GetSwitchUsage() const override;
    void SetAsText(const QString &text) override;

protected:
    QString MacroLine() const override;
    TFont ReadPrefs(IPreferences &prefs, const QString &name, const TFont &defaultValue) override;
    bool WritePrefs(IPreferences &prefs, const QString &name, const TFont &value) override;
    void CallFromScript(const TScriptArgs &args) override;
};

// Value: 32-bit integer; SetAsText reads decimal or hex ("$1F", "0x1F"), -1 for no integer.
class TIntegerAction : public TTypedAction<std::int32_t> {
public:
    using TTypedAction::TTypedAction;
    QString GetScriptDeclaration() const override;
    QString GetSwitchUsage() const override;
    void SetAsText(const QString &text) override;

protected:
    QString MacroLine() const override;
    std::int32_t ReadPrefs(IPreferences &prefs, const QString &name, const std::int32_t &defaultValue) override;
    bool WritePrefs(IPreferences &prefs, const QString &name, const std::int32_t &value) override;
    void CallFromScript(const TScriptArgs &args) override;
};

// Value: colour; SetAsText takes a colour name or an integer, any other text changes nothing.
class TColorAction : public TTypedAction<TColor> {
public:
    using TTypedAction::TTypedAction;
    QString GetScriptDeclaration() const override;
    QString GetSwitchUsage() const override;
    void SetAsText(const QString &text) override;

protected:
    QString MacroLine() const override;
    TColor ReadPrefs(IPreferences &prefs, const QString &name, const TColor &defaultValue) override;
    bool WritePrefs(IPreferences &prefs, const QString &name, const TColor &value) override;
    void CallFromScript(const TScriptArgs &args) override;
};

// Value: floating point; SetAsText reads the user's decimal separator, -1.0 for no number.
class TDoubleAction : public TTypedAction<double> {
public:
    using TTypedAction::TTypedAction;
    QString GetScriptDeclaration() const override;
    QString GetSwitchUsage() const override;
    void SetAsText(const QString &text) override;

protected:
    QString MacroLine() const override;
    double ReadPrefs(IPreferences &prefs, const QString &name, const double &defaultValue) override;
    bool WritePrefs(IPreferences &prefs, const QString &name, const double &value) override;
    void CallFromScript(const TScriptArgs &args) override;
};

// Value: point; SetAsText takes "(x, y)", other shapes are ignored.
class TPointAction : public TTypedAction<TPoint> {
public:
    using TTypedAction::TTypedAction;
    void SetXY(std::int32_t x, std::int32_t y) { SetValue(TPoint{x, y}); }
    QString GetScriptDeclaration() const override;
    QString GetSwitchUsage() const override;
    void SetAsText(const QString &text) override;

protected:
    QString MacroLine() const override;
    TPoint ReadPrefs(IPreferences &prefs, const QString &name, const TPoint &defaultValue) override;
    bool WritePrefs(IPreferences &prefs, const QString &name, const TPoint &value) override;
    void CallFromScript(const TScriptArgs &args) override;
};

// Value: Boolean; SetAsText: "true", "vrai", "t", "v" or a non-zero integer is true.
class TBooleanAction : public TTypedAction<bool> {
public:
    using TTypedAction::TTypedAction;
    QString GetScriptDeclaration() const override;
    QString GetSwitchUsage() const override;
    void SetAsText(const QString &text) override;

protected:
    QString MacroLine() const override;
    bool ReadPrefs(IPreferences &prefs, const QString &name, const bool &defaultValue) override;
    bool WritePrefs(IPreferences &prefs, const QString &name, const bool &value) override;
    void CallFromScript(const TScriptArgs &args) override;
};

// Value: rectangle; SetAsText takes "(Left, Top, Right, Bottom)", other shapes are ignored.
class TRectAction : public TTypedAction<TRect> {
public:
    using TTypedAction::TTypedAction;
    // Note the order: the script procedure's parameter order.
    void SetLRTB(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom)
    {
        SetValue(TRect{left, top, right, bottom});
    }
    QString GetScriptDeclaration() const override;
    QString GetSwitchUsage() const override;
    void SetAsText(const QString &text) override;

protected:
    QString MacroLine() const override;
    TRect ReadPrefs(IPreferences &prefs, const QString &name, const TRect &defaultValue) override;
    bool WritePrefs(IPreferences &prefs, const QString &name, const TRect &value) override;
    void CallFromScript(const TScriptArgs &args) override;
};

extern template class TTypedAction<QString>;
extern template class TTypedAction<QStringList>;
extern template class TTypedAction<TFont>;
extern template class TTypedAction<std::int32_t>;
extern template class TTypedAction<double>;
extern template class TTypedAction<TPoint>;
extern template class TTypedAction<bool>;
extern template class TTypedAction<TRect>;

} // namespace dd
