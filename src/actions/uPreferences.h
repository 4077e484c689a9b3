#pragma once
// TQuorlaPreferences: the preferences component of the main window.  It
// decides at the window's first show where the preferences live (the hive,
// a portable file next to the program, or nowhere), loads them through
// OnLoadPrefs, and at close asks where to keep them when no store exists yet,
// writes the header and saves them through OnSavePrefs.  At most one store
// exists at any time: selecting a mode deletes the stores of the others.
// User-interface thread only.

#include "uPreferencesMan.h"
#include "uPrefsInterface.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace dd {

class TSettingsHive;

// Asks the user where to keep the preferences (the save dialog); nothing
// when the dialog was closed without a choice.
class IModeChooser {
public:
    virtual ~IModeChooser() = default;
    virtual std::optional<TSavePreferences> ChooseMode(const QString &caption) = 0;
};

class TQuorlaPreferences : public QObject, public IPreferences {
    Q_OBJECT
public:
    // When `owner` is a widget, its show and close events are hooked: the
    // first show detects the mode and loads, a close saves (or is refused).
    explicit TQuorlaPreferences(QObject *owner = nullptr);
    ~TQuorlaPreferences() override;

    // Published events (no sender).
    std::function<void(TQuorlaPreferences &)> OnLoadPrefs;
    std::function<void(TQuorlaPreferences &)> OnSavePrefs;
    std::function<void(TSavePreferences)> OnChangeMode;
    // The owning form's own show and close-query handlers, chained by the
    // hooks (the form's own part runs first at close).
    std::function<void()> FormShow;
    std::function<void(bool &canClose)> FormCloseQuery;

    QString titre = QStringLiteral("DoDidove");
    QString version;

    TSavePreferences Mode() const { return m_mode; }
    TSavePreferences DetectMode() const;
    void SelectBackEnd();
    void SetMode(TSavePreferences mode);
    void WriteHeader();

    // Where the stores are (defaults: the program's folder, the process's
    // hive); tests point them elsewhere.
    void SetProgramFolder(const QString &folder);
    QString ProgramFolder() const { return m_programFolder; }
    void SetHive(TSettingsHive *hive) { m_hive = hive; }
    // The save dialog (not owned).  Without one, a close with no store is
    // refused.
    void SetModeChooser(IModeChooser *chooser) { m_chooser = chooser; }
    // "Software\Vantrel\" + titre and program folder + titre + ".ini".
    QString RegistryKey() const;
    QString IniFileName() const;
    TPreferencesMan &BackEnd() { return *m_backEnd; }

    // The hooks, also callable directly.  ShowHook runs once.
    void ShowHook();
    // Returns whether the owner may close.
    bool CloseQueryHook();
    bool Hooked() const { return m_hooked; }

    // IPreferences
    bool OpenSection(const QString &name) override;
    bool CloseSection() override;
    bool GetKeyNames(QStringList &names) override;
    bool ReadBool(const QString &name, bool defaultValue) override;
    std::int32_t ReadInteger(const QString &name, std::int32_t defaultValue) override;
    QString ReadString(const QString &name, const QString &defaultValue) override;
    double ReadFloat(const QString &name, double defaultValue) override;
    TPoint ReadPoint(const QString &name, const TPoint &defaultValue) override;
    TRect ReadRect(const QString &name, const TRect &defaultValue) override;
    QStringList ReadStrings(const QString &name, const QStringList &defaultValue) override;
    TFont ReadFont(const QString &name, const TFont &defaultValue) override;
    bool WriteBool(const QString &name, bool value) override;
    bool WriteInteger(const QString &name, std::int32_t value) override;
    bool WriteString(const QString &name, const QString &value) override;
    bool WriteFloat(const QString &name, double value) override;
    bool WritePoint(const QString &name, const TPoint &value) override;
    bool WriteRect(const QString &name, const TRect &value) override;
    bool WriteStrings(const QString &name, const QStringList &value) override;
    bool WriteFont(const QString &name, const TFont &value) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSettingsHive &Hive() const;
    void Unhook();

    std::unique_ptr<TPreferencesMan> m_backEnd;
    TSavePreferences m_mode = spNone;
    QString m_programFolder;
    TSettingsHive *m_hive = nullptr;
    IModeChooser *m_chooser = nullptr;
    QPointer<QWidget> m_form;
    bool m_hooked = false;
    bool m_shown = false;
};

} // namespace dd
