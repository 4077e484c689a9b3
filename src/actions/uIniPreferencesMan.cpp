/*
 * Keeps an INI-style preference file as a list of text lines in memory and edits those lines in
 * place. The constructor decodes the file and opens the root key. OpenKey and CloseKey move
 * m_section, the index of the current header line, and every value method looks only at the lines
 * from that header to SectionEnd. Nothing reaches the disk until Flush, which the destructor calls
 * unless it already ran.
 */
#include "uIniPreferencesMan.h"

#include "uDialogService.h"
#include "uFloatText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace dd {

namespace {

bool IsHeader(const QString &line)
{
    // Whitespace is not trimmed, so " [a]" or "[a] " is read as a value line, not a header.
    return line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

QString NameOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The name is everything before the first '=', so "a=b=c" has the name "a"; a line without '='
    // gives an empty name.
    return eq < 0 ? QString() : line.left(eq);
}

} // namespace

QStringList TIniPreferencesMan::DecodeLines(const QByteArray &bytes)
{
    QString text;
    // A byte-order mark is recognised before any UTF-8 decoding and cut off, so it never ends up
    // in the text of the first line.
    if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = QString::fromUtf8(bytes); // the system code page here is UTF-8

    // A line ends at CR LF, LF or CR; a final line break does not start a line.
    QStringList lines;
    QString current;
    // Example: "a\r\nb\r\rc\n" gives "a", "b", "" and "c"; CR LF counts as one break, while two
    // CRs in a row leave an empty line between them.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current.append(c);
        }
    }
    // A last line without a break is kept, but nothing follows the final break, so "a\n" gives
    // only "a".
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QByteArray TIniPreferencesMan::EncodeLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    // Each code unit is stored low byte first after the FF FE mark, so "é" (U+00E9) becomes E9 00,
    // and the result has 2 + 2 × the text length bytes.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        bytes.append(static_cast<char>(u & 0xFF));
        bytes.append(static_cast<char>(u >> 8));
    }
    return bytes;
}

TIniPreferencesMan::TIniPreferencesMan(const QString &fileName, bool mayCreate) : m_fileName(fileName)
{
    QFile file(fileName);
    // A missing or unreadable file is not an error here; the lines start from the root header
    // alone and are written out at Flush.
    if (file.exists() && file.open(QIODevice::ReadOnly))
        m_lines = DecodeLines(file.readAll());
    else
        m_lines = QStringList{QStringLiteral("[]")};
    OpenKey(QString(), mayCreate);
}

TIniPreferencesMan::~TIniPreferencesMan()
{
    // A failed Flush also sets m_flushed, so a failing explicit Flush is not repeated here and its
    // message is not shown twice.
    if (!m_flushed)
        Flush();
}

bool TIniPreferencesMan::Flush()
{
    m_flushed = true;
    QSaveFile file(m_fileName);
    QString error;
    bool ok = false;
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
    } else {
        // A short write (a full disk, a file size limit) is not an error for
        // QSaveFile: check the count, or commit() would replace the old file
        // with a truncated one.
        const QByteArray bytes = EncodeLines(m_lines);
        // cancelWriting makes the following commit discard the temporary file and return false, so
        // the old file stays in place.
        if (file.write(bytes) != bytes.size()) {
            error = file.errorString();
            file.cancelWriting();
            file.commit();
        } else if (!file.commit()) {
            error = file.errorString();
        } else {
            ok = true;
        }
    }
    if (ok)
        return true;
    DialogService().ShowMessage(
        QStringLiteral("The preferences could not be saved in <b>%1</b>:<br>%2<br><br>The previous file was kept.")
            .arg(m_fileName.toHtmlEscaped(), error.toHtmlEscaped()));
    return false;
}

// Headers are matched ignoring case, and the first match wins. A new section is appended after an
// empty line, and that line ends the previous section for SectionEnd.
bool TIniPreferencesMan::OpenKey(const QString &name, bool /*mayCreate*/)
{
    // A missing section is always created, whatever the caller allows.
    const QString path = ChildPath(name);
    const QString header = QLatin1Char('[') + path + QLatin1Char(']');
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).compare(header, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        m_lines.append(QString());
        m_lines.append(header);
        index = m_lines.size() - 1;
    }
    m_path = path;
    m_section = index;
    return true;
}

bool TIniPreferencesMan::CloseKey()
{
    const QString parent = ParentPath();
    // m_path is emptied first, so OpenKey resolves the parent with no current key.
    m_path.clear();
    return OpenKey(parent, false);
}

qsizetype TIniPreferencesMan::SectionEnd() const
{
    qsizetype i = m_section + 1;
    // The search starts right after the header, so a section with no value lines ends at m_section
    // + 1.
    while (i < m_lines.size() && !m_lines.at(i).isEmpty() && !IsHeader(m_lines.at(i)))
        ++i;
    return i;
}

qsizetype TIniPreferencesMan::FindValue(const QString &name) const
{
    const qsizetype end = SectionEnd();
    for (qsizetype i = m_section + 1; i < end; ++i) {
        const QString &line = m_lines.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' are skipped, and only the part before the first '=' is compared.
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TIniPreferencesMan::GetValueNames(QStringList &names)
{
    const qsizetype end = SectionEnd();
    // Names are appended to the list without clearing it first.
    for (qsizetype i = m_section + 1; i < end; ++i)
        names.append(NameOf(m_lines.at(i)));
    return true;
}

bool TIniPreferencesMan::GetKeyNames(QStringList &names)
{
    // Every deeper section is listed, with the backslashes of its path.  The
    // root's subkeys are every other section.
    const QString prefix = m_path.isEmpty() ? QStringLiteral("[") : QLatin1Char('[') + m_path + QLatin1Char('\\');
    for (const QString &line : std::as_const(m_lines)) {
        if (!IsHeader(line) || !line.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString name = line.mid(prefix.size(), line.size() - prefix.size() - 1);
        if (!name.isEmpty())
            names.append(name);
    }
    return true;
}

bool TIniPreferencesMan::WriteString(const QString &name, const QString &value)
{
    const QString line = name + QLatin1Char('=') + value;
    const qsizetype at = FindValue(name);
    // The first matching line is replaced where it stands. A new value goes in at SectionEnd,
    // before the separating empty line, so the section stays one block.
    if (at >= 0)
        m_lines[at] = line;
    else
        m_lines.insert(SectionEnd(), line);
    return true;
}

bool TIniPreferencesMan::ReadString(const QString &name, QString &value)
{
    const qsizetype at = FindValue(name);
    if (at < 0)
        return false;
    const QString &line = m_lines.at(at);
    // The value is everything after the first '=', so "a=b=c" reads as "b=c".
    value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
    return true;
}

bool TIniPreferencesMan::DeleteValue(const QString &name)
{
    const qsizetype at = FindValue(name);
    if (at < 0)
        return false;
    m_lines.removeAt(at);
    return true;
}

bool TIniPreferencesMan::WriteBool(const QString &name, bool value)
{
    return WriteString(name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

bool TIniPreferencesMan::ReadBool(const QString &name, bool &value)
{
    QString text;
    if (!ReadString(name, text))
        return false;
    // Only the exact texts "True" and "False" are read; any other text, "true" among them, returns
    // false and leaves the value untouched.
    if (text == QLatin1String("True"))
        value = true;
    else if (text == QLatin1String("False"))
        value = false;
    else
        return false;
    return true;
}

bool TIniPreferencesMan::WriteInteger(const QString &name, qint32 value)
{
    return WriteString(name, QString::number(value));
}

bool TIniPreferencesMan::ReadInteger(const QString &name, qint32 &value)
{
    QString text;
    if (!ReadString(name, text))
        return false;
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    // The text is trimmed before it is converted. A value that is found but is not a number still
    // succeeds, giving 0.
    value = ok ? v : 0;
    return true;
}

bool TIniPreferencesMan::WriteFloat(const QString &name, double value)
{
    return WriteString(name, FloatToText(value));
}

bool TIniPreferencesMan::ReadFloat(const QString &name, double &value)
{
    QString text;
    if (!ReadString(name, text))
        return false;
    double v = 0.0;
    // As with integers, a value that TextToFloat rejects still succeeds and gives 0.0.
    value = TextToFloat(text, v) ? v : 0.0;
    return true;
}

} // namespace dd
