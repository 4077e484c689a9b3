#pragma once
// The portable back-end: preferences in a text file next to the program.
// The file's lines are held in memory and written back when the back-end is
// released.  A key is a section "[relative\path]" followed by its value lines
// "name=value" up to the next empty line or section header.

#include "uPreferencesMan.h"

namespace dd {

class TIniPreferencesMan final : public TPreferencesMan {
public:
    // Reads `fileName` when it exists (UTF-16 LE/BE with BOM, UTF-8 with or
    // without BOM), else starts from the single line "[]", and opens the root.
    TIniPreferencesMan(const QString &fileName, bool mayCreate);
    // Writes the file (see Flush).
    ~TIniPreferencesMan() override;

    bool GetValueNames(QStringList &names) override;
    bool GetKeyNames(QStringList &names) override;
    bool OpenKey(const QString &name, bool mayCreate) override;
    bool CloseKey() override;
    bool WriteString(const QString &name, const QString &value) override;
    bool ReadString(const QString &name, QString &value) override;
    bool DeleteValue(const QString &name) override;
    bool WriteBool(const QString &name, bool value) override;
    bool ReadBool(const QString &name, bool &value) override;
    bool WriteInteger(const QString &name, qint32 value) override;
    bool ReadInteger(const QString &name, qint32 &value) override;
    bool WriteFloat(const QString &name, double value) override;
    bool ReadFloat(const QString &name, double &value) override;

    // Writes every line to the file as UTF-16LE with a byte-order mark, each
    // line ending in CR LF.  The file is replaced atomically (written beside it,
    // then renamed over it), so a crash or a full disk never leaves a
    // truncated file; when it can't be written the old file stays, the user is
    // told through the dialog service, and the result is false.
    bool Flush();

    const QStringList &Lines() const { return m_lines; }
    const QString &FileName() const { return m_fileName; }

    // Decodes a preference file's bytes by their byte-order mark.
    static QStringList DecodeLines(const QByteArray &bytes);
    static QByteArray EncodeLines(const QStringList &lines);

private:
    // Index of the line that ends the current section (an empty line, the
    // next header, or the number of lines).
    qsizetype SectionEnd() const;
    // Index of the first value line of the current section named `name`
    // (ignoring case), or -1.
    qsizetype FindValue(const QString &name) const;

    QString m_fileName;
    QStringList m_lines;
    qsizetype m_section = 0;
    bool m_flushed = false;
};

} // namespace dd
