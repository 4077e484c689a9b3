#pragma once
// What typed actions and action lists need of the preferences store: one
// open section, typed reads that fall back to a default, typed writes that
// report success, and the composite values (point, rectangle, list of texts,
// font).  The program's preferences component implements it; so do tests.
//
// Names are the actions' ScriptName.  Reads never fail: when no store is
// active, the value is missing or the store refuses it, they return the
// default (a copy for composites).  Writes return the store's result and
// false when no store is active.  Implementations may throw on faults they
// can't contain; callers that must go on (LoadFromPrefs, SaveToPrefs) catch.
// User-interface thread only.

#include "uActionValues.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace dd {

class IPreferences {
public:
    virtual ~IPreferences() = default;

    // Makes the subsection `name` of the current one current (created when
    // missing); false when there is no store or it can't be opened.
    virtual bool OpenSection(const QString &name) = 0;
    // Back to the parent section; false when there is no store.
    virtual bool CloseSection() = 0;
    // Appends the names of the current section's subsections.
    virtual bool GetKeyNames(QStringList &names) = 0;

    virtual bool ReadBool(const QString &name, bool defaultValue) = 0;
    virtual std::int32_t ReadInteger(const QString &name, std::int32_t defaultValue) = 0;
    virtual QString ReadString(const QString &name, const QString &defaultValue) = 0;
    virtual double ReadFloat(const QString &name, double defaultValue) = 0;
    // Point: the integers name + ".X" and name + ".Y" of the current section.
    virtual TPoint ReadPoint(const QString &name, const TPoint &defaultValue) = 0;
    // Rectangle: the subsection `name` with "Left", "Top", "Right", "Bottom".
    virtual TRect ReadRect(const QString &name, const TRect &defaultValue) = 0;
    // Lines: the subsection `name` with "String0", "String1", ...; when it
    // is missing or a read fails, the default lines follow what was read.
    virtual QStringList ReadStrings(const QString &name, const QStringList &defaultValue) = 0;
    // Font: the subsection `name` with "Charset", "Color", "Name", "Pitch",
    // "PixelsperInch", "Size", "Bold", "Italic", "StrikeOut", "Underline".
    virtual TFont ReadFont(const QString &name, const TFont &defaultValue) = 0;

    virtual bool WriteBool(const QString &name, bool value) = 0;
    virtual bool WriteInteger(const QString &name, std::int32_t value) = 0;
    virtual bool WriteString(const QString &name, const QString &value) = 0;
    virtual bool WriteFloat(const QString &name, double value) = 0;
    virtual bool WritePoint(const QString &name, const TPoint &value) = 0;
    virtual bool WriteRect(const QString &name, const TRect &value) = 0;
    // Replaces the subsection's old values.
    virtual bool WriteStrings(const QString &name, const QStringList &value) = 0;
    virtual bool WriteFont(const QString &name, const TFont &value) = 0;
};

} // namespace dd
