/*
 * Implements the preferences component. It picks one store (a key of the settings hive, a portable
 * file, or none), hooks the owner window's show and close events through an event filter, and maps
 * the typed and composite reads and writes onto the current back-end. At the first show, ShowHook
 * runs DetectMode and SelectBackEnd, then loads through OnLoadPrefs. At close, CloseQueryHook asks
 * for a mode when there is none, then runs WriteHeader and OnSavePrefs, then Unhook. SelectBackEnd
 * keeps m_backEnd matched to m_mode. The composite readers and writers close every subkey they
 * open.
 */
#include "uPreferences.h"

#include "uIniPreferencesMan.h"
#include "uRegPreferencesMan.h"
#include "uSettingsHive.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QWidget>

namespace dd {

namespace {

// The parent key of the program's own key. SelectBackEnd deletes it once it has no subkeys left.
const QString kMakerKey = QStringLiteral("Software\\Vantrel");

} // namespace

// Starting with the none back-end means typed calls made before the first show read their defaults
// and write nothing. When the owner is not a widget, nothing is hooked, and ShowHook and
// CloseQueryHook must be called directly.
TQuorlaPreferences::TQuorlaPreferences(QObject *owner)
    : QObject(owner), m_backEnd(std::make_unique<TNonePreferencesMan>())
{
    SetProgramFolder(QCoreApplication::applicationDirPath());
    if (auto *form = qobject_cast<QWidget *>(owner)) {
        m_form = form;
        form->installEventFilter(this);
        m_hooked = true;
    }
}

TQuorlaPreferences::~TQuorlaPreferences()
{
    // Releasing the back-end writes the portable file.
    m_backEnd.reset();
}

void TQuorlaPreferences::SetProgramFolder(const QString &folder)
{
    // The trailing slash lets IniFileName append titre directly. For example, "/opt/app" becomes
    // "/opt/app/", while "/opt/app/" is kept as it is.
    m_programFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString TQuorlaPreferences::RegistryKey() const
{
    // The program's key is the maker key, a backslash, then titre. For example, titre "X" gives
    // maker key + "\X".
    return kMakerKey + QLatin1Char('\\') + titre;
}

QString TQuorlaPreferences::IniFileName() const
{
    return m_programFolder + titre + QStringLiteral(".ini");
}

TSettingsHive &TQuorlaPreferences::Hive() const
{
    // Without SetHive, every hive operation here goes to the process's hive returned by
    // SettingsHive().
    return m_hive ? *m_hive : SettingsHive();
}

TSavePreferences TQuorlaPreferences::DetectMode() const
{
    // The portable file is checked first. When both stores exist, portable mode wins, and
    // SelectBackEnd then deletes the hive key.
    if (QFile::exists(IniFileName()))
        return spPortable;
    if (Hive().KeyExists(RegistryKey()))
        return spRegistre;
    return spNone;
}

void TQuorlaPreferences::SelectBackEnd()
{
    // The old back-end is released before the new one is built. Whatever it writes on release is
    // therefore already on disk when the deletions below run.
    m_backEnd.reset();
    switch (m_mode) {
    case spRegistre:
        // m_hive may be null; the hive back-end then uses the process's shared hive.
        m_backEnd = std::make_unique<TRegPreferencesMan>(RegistryKey(), true, m_hive);
        break;
    case spPortable:
        m_backEnd = std::make_unique<TIniPreferencesMan>(IniFileName(), true);
        break;
    case spNone:
        m_backEnd = std::make_unique<TNonePreferencesMan>();
        break;
    }
    // Listeners hear of the new mode once its back-end exists, before the stores of the other
    // modes are deleted.
    if (OnChangeMode)
        OnChangeMode(m_mode);

    // The file is made owner-writable first, so a read-only file can still be removed. A failed
    // removal only logs a warning; the mode change goes on.
    if (m_mode != spPortable && QFile::exists(IniFileName())) {
        QFile::setPermissions(IniFileName(), QFile::ReadOwner | QFile::WriteOwner);
        if (!QFile::remove(IniFileName()))
            qWarning().noquote() << "could not delete" << IniFileName();
    }
    // The maker key handle is released before the tree is deleted, so no open handle remains on
    // it. The maker key is removed only when no other program's key is left under it.
    if (m_mode != spRegistre) {
        TSettingsHive &hive = Hive();
        if (hive.KeyExists(RegistryKey()))
            hive.DeleteKeyTree(RegistryKey());
        if (std::unique_ptr<THiveKey> maker = hive.OpenKey(kMakerKey, false)) {
            const bool empty = maker->SubKeyNames().isEmpty();
            maker.reset();
            if (empty)
                hive.DeleteKeyTree(kMakerKey);
        }
    }
}

void TQuorlaPreferences::SetMode(TSavePreferences mode)
{
    // Setting the current mode again is a no-op. No back-end is rebuilt, no store is deleted and
    // OnChangeMode is not called.
    if (mode == m_mode)
        return;
    m_mode = mode;
    SelectBackEnd();
}

void TQuorlaPreferences::WriteHeader()
{
    // The header goes into the back-end's current key, ahead of what OnSavePrefs writes. With the
    // none back-end these writes simply return false.
    m_backEnd->WriteString(QStringLiteral("Version"), version);
    // Local time in a fixed 24-hour format, so the text does not depend on the user's locale.
    m_backEnd->WriteString(QStringLiteral("Last saving"),
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    m_backEnd->WriteString(QStringLiteral("ExeName"), QCoreApplication::applicationFilePath());
}

void TQuorlaPreferences::ShowHook()
{
    // m_shown limits the work to the first show. Hiding and showing the window again neither
    // reloads nor detects again.
    if (m_shown)
        return;
    m_shown = true;
    // Lets pending events run before the stores are examined and the form's handlers are called.
    QCoreApplication::processEvents();
    // Detection runs on every first show, whatever m_mode held before. The form's own show handler
    // runs before the preferences are loaded.
    m_mode = DetectMode();
    SelectBackEnd();
    if (FormShow)
        FormShow();
    if (OnLoadPrefs)
        OnLoadPrefs(*this);
}

bool TQuorlaPreferences::CloseQueryHook()
{
    // Preset to true, so a form without a close-query handler may close.
    bool canClose = true;
    if (FormCloseQuery)
        FormCloseQuery(canClose);
    // A form that refuses to close keeps the hooks: nothing is saved yet.
    if (!canClose)
        return false;

    const QString caption = QStringLiteral("Saving the preferences of %1").arg(titre);
    if (m_mode == spNone) {
        // A close is refused both when there is no chooser and when the dialog is dismissed.
        // Choosing spNone is accepted: nothing is written and the window closes.
        const std::optional<TSavePreferences> chosen = m_chooser ? m_chooser->ChooseMode(caption) : std::nullopt;
        if (!chosen)
            return false;
        m_mode = *chosen;
        SelectBackEnd();
    }
    // Only an existing store receives the header and the saved preferences.
    if (m_mode != spNone) {
        WriteHeader();
        if (OnSavePrefs)
            OnSavePrefs(*this);
    }
    // Unhooking after the save means a later Close event is not filtered again, so the preferences
    // are saved once.
    Unhook();
    return true;
}

void TQuorlaPreferences::Unhook()
{
    if (m_form)
        m_form->removeEventFilter(this);
    m_hooked = false;
}

bool TQuorlaPreferences::eventFilter(QObject *watched, QEvent *event)
{
    // m_form is a QPointer, so it reads as null once the form is destroyed, and events from other
    // objects are never matched.
    if (m_hooked && watched == m_form) {
        // The !m_shown test repeats ShowHook's own guard, so later Show events skip the call
        // entirely.
        if (event->type() == QEvent::Show && !m_shown) {
            ShowHook();
        } else if (event->type() == QEvent::Close) {
            // A refused close is ignored and consumed, so the widget stays open. An accepted close
            // falls through to the default handling.
            if (!CloseQueryHook()) {
                event->ignore();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- typed access

bool TQuorlaPreferences::OpenSection(const QString &name)
{
    // With spNone the back-end is never called. Otherwise the section is created when missing.
    return m_mode != spNone && m_backEnd->OpenKey(name, true);
}

bool TQuorlaPreferences::CloseSection()
{
    return m_mode != spNone && m_backEnd->CloseKey();
}

bool TQuorlaPreferences::GetKeyNames(QStringList &names)
{
    return m_mode != spNone && m_backEnd->GetKeyNames(names);
}

// The back-end reads into a variable that already holds the default, so a
// stored value it does not take leaves the default.
bool TQuorlaPreferences::ReadBool(const QString &name, bool defaultValue)
{
    bool value = defaultValue;
    // For example, with default true and a stored value the back-end takes, that value is
    // returned; if the read fails, true is returned.
    return m_backEnd->ReadBool(name, value) ? value : defaultValue;
}

std::int32_t TQuorlaPreferences::ReadInteger(const QString &name, std::int32_t defaultValue)
{
    qint32 value = defaultValue;
    return m_backEnd->ReadInteger(name, value) ? value : defaultValue;
}

QString TQuorlaPreferences::ReadString(const QString &name, const QString &defaultValue)
{
    QString value = defaultValue;
    return m_backEnd->ReadString(name, value) ? value : defaultValue;
}

double TQuorlaPreferences::ReadFloat(const QString &name, double defaultValue)
{
    double value = defaultValue;
    return m_backEnd->ReadFloat(name, value) ? value : defaultValue;
}

TPoint TQuorlaPreferences::ReadPoint(const QString &name, const TPoint &defaultValue)
{
    TPoint point = defaultValue;
    // Both coordinates must be read. If X succeeds and Y fails, the whole default is returned,
    // never a mix of stored and default values.
    if (m_backEnd->ReadInteger(name + QStringLiteral(".X"), point.X)
        && m_backEnd->ReadInteger(name + QStringLiteral(".Y"), point.Y))
        return point;
    return defaultValue;
}

TRect TQuorlaPreferences::ReadRect(const QString &name, const TRect &defaultValue)
{
    // A missing subkey yields the default without any read. Once the subkey is open, CloseKey
    // always follows, even when a field fails.
    if (!m_backEnd->OpenKey(name, false))
        return defaultValue;
    TRect rect = defaultValue;
    // The && chain stops at the first field that fails, and the partly filled rect is then
    // discarded.
    const bool ok = m_backEnd->ReadInteger(QStringLiteral("Top"), rect.Top)
                    && m_backEnd->ReadInteger(QStringLiteral("Left"), rect.Left)
                    && m_backEnd->ReadInteger(QStringLiteral("Right"), rect.Right)
                    && m_backEnd->ReadInteger(QStringLiteral("Bottom"), rect.Bottom);
    m_backEnd->CloseKey();
    return ok ? rect : defaultValue;
}

QStringList TQuorlaPreferences::ReadStrings(const QString &name, const QStringList &defaultValue)
{
    // Lines read before a failure are kept, and the default lines are appended after them. For
    // example, a stored "a" followed by a failed read, with default ["x"], gives ["a","x"]. A
    // missing subkey gives just the default.
    QStringList result;
    bool complete = false;
    if (m_backEnd->OpenKey(name, false)) {
        QStringList names;
        // Lines come back in the order the back-end lists the value names; the names themselves
        // are not checked.
        complete = m_backEnd->GetValueNames(names);
        for (const QString &valueName : std::as_const(names)) {
            QString line;
            if (!m_backEnd->ReadString(valueName, line)) {
                complete = false;
                break;
            }
            result.append(line);
        }
        m_backEnd->CloseKey();
    }
    if (!complete)
        result.append(defaultValue);
    return result;
}

TFont TQuorlaPreferences::ReadFont(const QString &name, const TFont &defaultValue)
{
    if (!m_backEnd->OpenKey(name, false))
        return defaultValue;
    TFont font = defaultValue;
    // The style flags are cleared, so each one comes only from its stored value.
    font.Bold = font.Italic = font.StrikeOut = font.Underline = false;
    // Color and pitch go through qint32 locals because the back-end reads only into qint32. They
    // are copied back only when every field was read.
    qint32 color = font.Color;
    qint32 pitch = font.Pitch;
    bool ok = m_backEnd->ReadInteger(QStringLiteral("Charset"), font.Charset)
              && m_backEnd->ReadInteger(QStringLiteral("Color"), color)
              && m_backEnd->ReadString(QStringLiteral("Name"), font.Name)
              && m_backEnd->ReadInteger(QStringLiteral("Pitch"), pitch)
              && m_backEnd->ReadInteger(QStringLiteral("PixelsperInch"), font.PixelsPerInch)
              && m_backEnd->ReadInteger(QStringLiteral("Size"), font.Size);
    const QString styles[] = {QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("StrikeOut"),
                              QStringLiteral("Underline")};
    bool *flags[] = {&font.Bold, &font.Italic, &font.StrikeOut, &font.Underline};
    // The loop stops at the first style that cannot be read. The font is then discarded, so the
    // flag it just set has no effect.
    for (int i = 0; ok && i < 4; ++i) {
        bool on = false;
        ok = m_backEnd->ReadBool(styles[i], on);
        *flags[i] = on;
    }
    m_backEnd->CloseKey();
    if (!ok)
        return defaultValue;
    font.Color = color;
    font.Pitch = static_cast<TFontPitch>(pitch);
    return font;
}

bool TQuorlaPreferences::WriteBool(const QString &name, bool value)
{
    // The simple writers do not check the mode. They rely on spNone always pairing with the none
    // back-end, whose writes return false.
    return m_backEnd->WriteBool(name, value);
}

bool TQuorlaPreferences::WriteInteger(const QString &name, std::int32_t value)
{
    return m_backEnd->WriteInteger(name, value);
}

bool TQuorlaPreferences::WriteString(const QString &name, const QString &value)
{
    return m_backEnd->WriteString(name, value);
}

bool TQuorlaPreferences::WriteFloat(const QString &name, double value)
{
    return m_backEnd->WriteFloat(name, value);
}

bool TQuorlaPreferences::WritePoint(const QString &name, const TPoint &value)
{
    // Two values in the current section. If X is written and Y fails, X stays stored.
    return m_backEnd->WriteInteger(name + QStringLiteral(".X"), value.X)
           && m_backEnd->WriteInteger(name + QStringLiteral(".Y"), value.Y);
}

bool TQuorlaPreferences::WriteRect(const QString &name, const TRect &value)
{
    if (!m_backEnd->OpenKey(name, true))
        return false;
    // The write stops at the first failure; fields written before it stay in the store.
    const bool ok = m_backEnd->WriteInteger(QStringLiteral("Left"), value.Left)
                    && m_backEnd->WriteInteger(QStringLiteral("Top"), value.Top)
                    && m_backEnd->WriteInteger(QStringLiteral("Right"), value.Right)
                    && m_backEnd->WriteInteger(QStringLiteral("Bottom"), value.Bottom);
    m_backEnd->CloseKey();
    return ok;
}

bool TQuorlaPreferences::WriteStrings(const QString &name, const QStringList &value)
{
    // Opening without create, then deleting every old value, means a shorter list leaves no stale
    // entries. For example, three old lines replaced by two remove String2.
    if (m_backEnd->OpenKey(name, false)) {
        QStringList old;
        m_backEnd->GetValueNames(old);
        for (const QString &valueName : std::as_const(old))
            m_backEnd->DeleteValue(valueName);
        m_backEnd->CloseKey();
    }
    // The subsection is created if needed, and lines are written as String0, String1 and so on,
    // stopping at the first failed write.
    if (!m_backEnd->OpenKey(name, true))
        return false;
    bool ok = true;
    for (qsizetype i = 0; ok && i < value.size(); ++i)
        ok = m_backEnd->WriteString(QStringLiteral("String%1").arg(i), value.at(i));
    m_backEnd->CloseKey();
    return ok;
}

bool TQuorlaPreferences::WriteFont(const QString &name, const TFont &value)
{
    if (!m_backEnd->OpenKey(name, true))
        return false;
    // The value names match those ReadFont expects, so a saved font reads back field for field.
    const bool ok = m_backEnd->WriteInteger(QStringLiteral("Charset"), value.Charset)
                    && m_backEnd->WriteInteger(QStringLiteral("Color"), value.Color)
                    && m_backEnd->WriteString(QStringLiteral("Name"), value.Name)
                    && m_backEnd->WriteInteger(QStringLiteral("Pitch"), value.Pitch)
                    && m_backEnd->WriteInteger(QStringLiteral("PixelsperInch"), value.PixelsPerInch)
                    && m_backEnd->WriteInteger(QStringLiteral("Size"), value.Size)
                    && m_backEnd->WriteBool(QStringLiteral("Bold"), value.Bold)
                    && m_backEnd->WriteBool(QStringLiteral("Italic"), value.Italic)
                    && m_backEnd->WriteBool(QStringLiteral("StrikeOut"), value.StrikeOut)
                    && m_backEnd->WriteBool(QStringLiteral("Underline"), value.Underline);
    m_backEnd->CloseKey();
    return ok;
}

} // namespace dd
