/*
 * Reads and writes the registry-editor text format against a TSettingsHive. Import decodes the
 * file bytes and parses every line into a list of TRegOp records with TRegParser. Only then does
 * it apply the list inside one RunBatch call, so a syntax error anywhere stops before the hive is
 * touched, and a failed apply reports the line it stopped on. Export walks a key tree depth-first
 * into UTF-16 text with a byte-order mark. The remaining functions translate between
 * "HKEY_CURRENT_USER\..." names and hive paths.
 */
#include "uRegImport.h"

#include "uSettingsHive.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

namespace dd {

namespace {

// Matched exactly and case-sensitively against the first non-blank line, trimmed.
const QLatin1StringView kHeader5("Windows Registry Editor Version 5.00");
const QLatin1StringView kHeader4("REGEDIT4");
const QLatin1StringView kRootLong("HKEY_CURRENT_USER");
// ParseRegKeyName accepts either root spelling in any case; export always writes the long one.
const QLatin1StringView kRootShort("HKCU");
// Deep enough for any real tree (the registry's own limit); stops an export
// of a damaged hive whose keys loop.
constexpr int kMaxDepth = 512;

// ---- text decoding -----------------------------------------------------------

// Windows-1252's characters 0x80-0x9F; the rest of the code page is Latin-1.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// 8-bit text: UTF-8 (the system code page here) when it is valid UTF-8,
// otherwise Windows-1252, the code page of REGEDIT4 files written on Windows.
QString decode8Bit(const QByteArray &bytes)
{
    // The whole buffer is decoded statelessly. hasError reports any invalid sequence, and then the
    // whole text is decoded again byte by byte instead.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // This fallback maps one byte to one UTF-16 unit, so the string has exactly bytes.size()
    // characters.
    text.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uchar>(bytes[i]);
        // Only bytes 0x80 to 0x9F go through the table, indexed from 0. Every other byte keeps its
        // value as the character code.
        text[i] = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

QString decodeFile(const QByteArray &bytes)
{
    // A byte-order mark decides the encoding and is stripped before decoding; without one the file
    // is read as 8-bit text.
    auto starts = [&](const char *bom, int size) { return bytes.startsWith(QByteArray(bom, size)); };
    if (starts("\xFF\xFE", 2))
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    if (starts("\xFE\xFF", 2))
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2));
    if (starts("\xEF\xBB\xBF", 3))
        return QStringDecoder(QStringConverter::Utf8)(bytes.mid(3));
    return decode8Bit(bytes);
}

// UTF-16 little-endian without a byte-order mark, two bytes per QChar, low byte first: "A" becomes
// 41 00.
QByteArray utf16Bytes(const QString &text)
{
    QByteArray data;
    data.reserve(text.size() * 2);
    for (QChar c : text) {
        data.append(char(c.unicode() & 0xff));
        data.append(char(c.unicode() >> 8));
    }
    return data;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// 1 to `maxDigits` hex digits, nothing else.
bool parseHex(QStringView text, int maxDigits, quint32 &value)
{
    // The length limit keeps the value within 32 bits. Callers pass 8 for a dword or a type and 2
    // for a byte, so "100" is refused as a byte.
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    value = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return false;
        value = value * 16 + quint32(digit);
    }
    return true;
}

// ---- parsing -----------------------------------------------------------------

struct TRegOp {
    enum class Kind { OpenKey, DeleteKey, SetValue, DeleteValue };
    Kind What;
    // The 1-based source line, reported when applying this record fails.
    int Line;
    // OpenKey and DeleteKey use Path. SetValue and DeleteValue use Name, and SetValue also uses
    // Type and Data.
    QString Path; // keys
    QString Name; // values
    quint32 Type = 0;
    QByteArray Data;
};

class TRegParser {
public:
    explicit TRegParser(const QString &text)
        : m_lines(text.split(QLatin1Char('\n')))
    {
        // Lines are split at "\n" alone, so CRLF files leave a "\r" that is chopped here.
        for (QString &line : m_lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        }
        // The text after the last line end is no line of its own, so a value
        // continued on the last line runs into the end of the file.
        if (m_lines.size() > 1 && m_lines.last().isEmpty())
            m_lines.removeLast();
    }

    // file -> header { line }
    // line -> empty | comment | section | value
    bool Parse();

    // Filled in file order by Parse. applyOps relies on that order, since each value belongs to
    // the key of the last key line before it.
    std::vector<TRegOp> Ops;
    // The 1-based line of the first error; 0 while there is none.
    int ErrorLine = 0;
    QString Error;

private:
    // Always returns false, so callers can write return Fail(...) and stop at the first error.
    bool Fail(int line, const QString &message)
    {
        ErrorLine = line;
        Error = QStringLiteral("line %1: %2").arg(line).arg(message);
        return false;
    }
    bool ParseSection(const QString &text, int line);
    bool ParseValue(const QString &text, qsizetype &index);
    bool ParseQuoted(QStringView text, qsizetype &pos, QString &result, int line);
    bool ParseHexBytes(QString piece, qsizetype &index, QByteArray &bytes);

    QStringList m_lines;
    // Set by the header; it only changes how hex bytes of REG_EXPAND_SZ and REG_MULTI_SZ values
    // are decoded.
    bool m_regedit4 = false;
    // False until the first key line, so a value line before it is an error.
    bool m_inSection = false;
};

bool TRegParser::Parse()
{
    qsizetype i = 0;
    while (i < m_lines.size() && m_lines[i].trimmed().isEmpty())
        ++i;
    const QString header = i < m_lines.size() ? m_lines[i].trimmed() : QString();
    if (header == kHeader5)
        m_regedit4 = false;
    else if (header == kHeader4)
        m_regedit4 = true;
    else
        return Fail(int(std::min(i, m_lines.size() - 1) + 1), QStringLiteral("not a registry file: the first line must be \"%1\" "
                                               "or \"%2\"")
                                    .arg(kHeader5, kHeader4));
    // Lines are trimmed, so indentation is allowed, and a line starting with ";" is a comment.
    // ParseValue receives i by reference and moves it past continuation lines.
    for (++i; i < m_lines.size(); ++i) {
        const QString text = m_lines[i].trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
            continue;
        if (text.startsWith(QLatin1Char('['))) {
            if (!ParseSection(text, int(i + 1)))
                return false;
        } else if (text.startsWith(QLatin1Char('"')) || text.startsWith(QLatin1Char('@'))) {
            if (!ParseValue(text, i))
                return false;
        } else {
            return Fail(int(i + 1), QStringLiteral("neither a [key] line nor a \"name\"=value line: %1")
                                        .arg(text));
        }
    }
    return true;
}

// section -> "[" ["-"] root ["\" path] "]"
bool TRegParser::ParseSection(const QString &text, int line)
{
    if (!text.endsWith(QLatin1Char(']')))
        return Fail(line, QStringLiteral("a key line must end with \"]\": %1").arg(text));
    // The brackets are dropped: "[-HKCU\Software]" sets remove and leaves the name
    // "HKCU\Software".
    QString name = text.mid(1, text.size() - 2);
    const bool remove = name.startsWith(QLatin1Char('-'));
    if (remove)
        name.remove(0, 1);
    TRegOp op{remove ? TRegOp::Kind::DeleteKey : TRegOp::Kind::OpenKey, line, {}, {}, 0, {}};
    QString error;
    if (!ParseRegKeyName(name, op.Path, &error))
        return Fail(line, error);
    if (remove && TSettingsHive::SplitPath(op.Path).isEmpty())
        return Fail(line, QStringLiteral("the root of the hive cannot be deleted"));
    Ops.push_back(std::move(op));
    // A deleted key's line also opens a section, so values may follow it; applyOps skips them
    // because no key is open.
    m_inSection = true;
    return true;
}

// quoted -> '"' { char | "\\" | "\"" } '"'
bool TRegParser::ParseQuoted(QStringView text, qsizetype &pos, QString &result, int line)
{
    result.clear();
    for (++pos; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        if (c == QLatin1Char('\\')) {
            if (pos + 1 >= text.size() || (text[pos + 1] != QLatin1Char('\\') && text[pos + 1] != QLatin1Char('"')))
                return Fail(line, QStringLiteral("unknown escape in a quoted text (only \\\\ and \\\" are "
                                                 "known): %1")
                                      .arg(text.toString()));
            ++pos;
            result += text[pos];
            continue;
        }
        result += c;
    }
    // Quoted texts never span lines, so reaching the end of the line fails.
    return Fail(line, QStringLiteral("a quoted text has no closing quote: %1").arg(text.toString()));
}

// value -> (quoted | "@") "=" ( quoted | "dword:" hex8 | "hex" ["(" hex ")"] ":" bytes | "-" )
bool TRegParser::ParseValue(const QString &text, qsizetype &index)
{
    const int line = int(index + 1);
    if (!m_inSection)
        return Fail(line, QStringLiteral("a value comes before any [key] line"));
    TRegOp op{TRegOp::Kind::SetValue, line, {}, {}, 0, {}};
    qsizetype pos = 0;
    // "@" names the default value, kept as an empty Name.
    if (text.startsWith(QLatin1Char('@'))) {
        pos = 1;
    } else if (!ParseQuoted(text, pos, op.Name, line)) {
        return false;
    }
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    if (pos >= text.size() || text[pos] != QLatin1Char('='))
        return Fail(line, QStringLiteral("\"=\" expected after the value's name: %1").arg(text));
    ++pos;
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    // The rest of the line after "=" and blanks; its first characters choose the kind of value.
    const QString data = text.mid(pos);

    if (data == QLatin1String("-")) {
        op.What = TRegOp::Kind::DeleteValue;
    } else if (data.startsWith(QLatin1Char('"'))) {
        QString value;
        qsizetype at = 0;
        if (!ParseQuoted(data, at, value, line))
            return false;
        // Only blanks may follow the closing quote: "x";z fails.
        if (!data.mid(at).trimmed().isEmpty())
            return Fail(line, QStringLiteral("unexpected text after the closing quote: %1").arg(text));
        op.Type = REG_SZ;
        // Stored as UTF-16 with a two-byte zero terminator: "ab" becomes 61 00 62 00 00 00.
        op.Data = utf16Bytes(value);
        op.Data.append(2, '\0');
    } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        quint32 number = 0;
        // The digits are trimmed after "dword:", so "dword: 10" is read as 16.
        if (!parseHex(QStringView(data).mid(6).trimmed(), 8, number))
            return Fail(line, QStringLiteral("dword: takes 1 to 8 hex digits: %1").arg(text));
        op.Type = REG_DWORD;
        // Low byte first: 0x12345678 becomes 78 56 34 12.
        for (int b = 0; b < 4; ++b)
            op.Data.append(char((number >> (8 * b)) & 0xff));
    } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
        const qsizetype colon = data.indexOf(QLatin1Char(':'));
        // kind is everything before the first colon, lower-cased, so "HEX(2):" and "hex(2):" both
        // read as type 2.
        const QString kind = data.left(colon).toLower();
        if (colon < 0)
            return Fail(line, QStringLiteral("\"hex:\" or \"hex(type):\" expected: %1").arg(text));
        if (kind == QLatin1String("hex")) {
            op.Type = REG_BINARY;
        } else if (kind.startsWith(QLatin1String("hex(")) && kind.endsWith(QLatin1Char(')'))) {
            // mid(4, size - 5) takes the digits between "hex(" and ")": "hex(7)" gives type 7, and
            // "hex()" fails as empty.
            if (!parseHex(QStringView(kind).mid(4, kind.size() - 5), 8, op.Type))
                return Fail(line, QStringLiteral("bad type number in %1").arg(kind));
        } else {
            return Fail(line, QStringLiteral("\"hex:\" or \"hex(type):\" expected: %1").arg(text));
        }
        // index is passed on so continuation lines are consumed, and Parse's loop resumes after
        // them.
        if (!ParseHexBytes(data.mid(colon + 1), index, op.Data))
            return false;
        // REGEDIT4 writes expandable and multiple texts in the 8-bit code
        // page; the hive keeps every text as UTF-16, as the registry does.
        if (m_regedit4 && (op.Type == REG_EXPAND_SZ || op.Type == REG_MULTI_SZ))
            op.Data = utf16Bytes(decode8Bit(op.Data));
    } else {
        return Fail(line, QStringLiteral("unknown kind of value (expected \"text\", dword:, hex: or -): %1")
                              .arg(text));
    }
    Ops.push_back(std::move(op));
    return true;
}

// bytes -> [ byte { "," byte } [","] ] ["\" newline bytes]
bool TRegParser::ParseHexBytes(QString piece, qsizetype &index, QByteArray &bytes)
{
    for (;;) {
        const int line = int(index + 1);
        piece = piece.trimmed();
        // A trailing backslash continues the value on the next line. That line is taken raw from
        // m_lines and trimmed at the top of the next pass.
        const bool continued = piece.endsWith(QLatin1Char('\\'));
        if (continued)
            piece.chop(1);
        const QStringList tokens = piece.split(QLatin1Char(','));
        for (qsizetype t = 0; t < tokens.size(); ++t) {
            const QString token = tokens[t].trimmed();
            // Only a last empty token is allowed, so "01,02," and an empty "hex:" pass, while
            // "01,,02" fails on its empty middle token.
            if (token.isEmpty() && t == tokens.size() - 1)
                break; // nothing, or a comma before the end of the line
            quint32 byte = 0;
            if (!parseHex(token, 2, byte))
                return Fail(line, QStringLiteral("not a hex byte: \"%1\"").arg(token));
            bytes.append(char(byte));
        }
        if (!continued)
            return true;
        // Running out of lines while still continued fails, with the error on the last continued
        // line.
        if (++index >= m_lines.size())
            return Fail(line, QStringLiteral("the file ends inside a value continued with \"\\\""));
        piece = m_lines[index];
    }
}

// ---- applying ----------------------------------------------------------------

bool applyOps(TSettingsHive &hive, const std::vector<TRegOp> &ops, TRegImportResult &result)
{
    // line tracks the record being applied, so a failure inside the batch is reported against its
    // source line. It is reset to 0 once every record has been applied.
    int line = 0;
    QString error;
    const bool ok = hive.RunBatch([&] {
        // Each OpenKey replaces it and each DeleteKey clears it, so values after a deleted key's
        // line are skipped, not written to an earlier key.
        std::unique_ptr<THiveKey> key; // null after a deleted key's line
        for (const TRegOp &op : ops) {
            line = op.Line;
            switch (op.What) {
            case TRegOp::Kind::OpenKey:
                key = hive.OpenKey(op.Path, true);
                // A key that cannot be opened ends the whole batch with failure.
                if (!key)
                    return false;
                ++result.Keys;
                break;
            case TRegOp::Kind::DeleteKey:
                key.reset();
                // Deleting a key that does not exist is not an error, so the same file can be
                // imported twice; it still counts as a key.
                if (hive.KeyExists(op.Path) && !hive.DeleteKeyTree(op.Path))
                    return false;
                ++result.Keys;
                break;
            case TRegOp::Kind::SetValue:
                // Skipped values are not counted.
                if (!key)
                    break;
                if (!key->WriteValue(op.Name, op.Type, op.Data))
                    return false;
                ++result.Values;
                break;
            case TRegOp::Kind::DeleteValue:
                if (!key)
                    break;
                // As with keys, deleting an absent value succeeds and is counted.
                if (key->ValueExists(op.Name) && !key->DeleteValue(op.Name))
                    return false;
                ++result.Values;
                break;
            }
        }
        line = 0;
        return true;
    });
    if (ok)
        return true;
    QString why = hive.LastError();
    if (why.isEmpty())
        why = hive.ErrorText();
    result.Line = line;
    result.Error = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(why) : why;
    // Counts are zeroed on failure, so they only ever describe a completed import.
    result.Keys = result.Values = 0;
    return false;
}

// ---- export ------------------------------------------------------------------

QString quoted(const QString &text)
{
    // Escapes exactly the two characters ParseQuoted unescapes, so the two round-trip: a"b becomes
    // "a\"b".
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// A REG_SZ that "text" gives back byte for byte: an even size, one
// terminating zero and no other, no line break.
bool wellFormedText(const QByteArray &data, QString &text)
{
    // Any other REG_SZ (odd size, no terminator, an embedded zero, CR or LF) goes out as hex, so
    // re-importing gives back the same bytes.
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    // count is the number of characters before the terminator: 6 bytes give 2 characters.
    const qsizetype count = data.size() / 2 - 1;
    if (bytes[2 * count] != 0 || bytes[2 * count + 1] != 0)
        return false;
    text.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (c == 0 || c == '\r' || c == '\n')
            return false;
        text[i] = QChar(c);
    }
    return true;
}

QString formatValue(const THiveValue &value)
{
    QString line = value.Name.isEmpty() ? QStringLiteral("@") : quoted(value.Name);
    line += QLatin1Char('=');
    QString text;
    if (value.Type == REG_SZ && wellFormedText(value.Data, text))
        return line + quoted(text) + QLatin1String("\r\n");
    // The dword form is used only for exactly 4 bytes; other sizes go to hex, so nothing is cut
    // off.
    if (value.Type == REG_DWORD && value.Data.size() == 4) {
        const auto *b = reinterpret_cast<const uchar *>(value.Data.constData());
        const quint32 number = b[0] | (b[1] << 8) | (b[2] << 16) | (quint32(b[3]) << 24);
        // Always 8 lower-case hex digits: 16 becomes dword:00000010.
        return line + QStringLiteral("dword:%1\r\n").arg(number, 8, 16, QLatin1Char('0'));
    }
    // Other types show their number in hex without padding: type 7 gives "hex(7):".
    line += value.Type == REG_BINARY ? QStringLiteral("hex:")
                                     : QStringLiteral("hex(%1):").arg(value.Type, 0, 16);
    // As regedit: lines of at most 80 characters, continued with "\" and
    // indented by two blanks.
    qsizetype column = line.size();
    for (qsizetype i = 0; i < value.Data.size(); ++i) {
        const bool last = i == value.Data.size() - 1;
        if (column + 3 > 79) {
            line += QLatin1String("\\\r\n  ");
            column = 2;
        }
        line += QStringLiteral("%1").arg(uint(uchar(value.Data[i])), 2, 16, QLatin1Char('0'));
        if (!last)
            line += QLatin1Char(',');
        column += last ? 2 : 3;
    }
    return line + QLatin1String("\r\n");
}

bool exportKey(TSettingsHive &hive, const QString &path, int depth, QString &out, QString *error)
{
    // depth counts levels below the exported key; past kMaxDepth the whole export fails instead of
    // recursing further.
    if (depth > kMaxDepth) {
        if (error)
            *error = QStringLiteral("keys nested deeper than %1 levels").arg(kMaxDepth);
        return false;
    }
    const std::unique_ptr<THiveKey> key = hive.OpenKey(path, false);
    // A key that cannot be opened is left out, and the export goes on.
    if (!key)
        return true; // deleted meanwhile by another process
    out += QLatin1Char('[') + RegKeyName(key->Path()) + QLatin1String("]\r\n");
    for (const QString &name : key->ValueNames()) {
        if (const std::optional<THiveValue> value = key->Value(name))
            out += formatValue(*value);
    }
    out += QLatin1String("\r\n");
    for (const QString &sub : key->SubKeyNames()) {
        // Subkey paths are joined with "\"; below the root, whose path is empty, the subkey name
        // alone is the path.
        const QString subPath = key->Path().isEmpty() ? sub : key->Path() + QLatin1Char('\\') + sub;
        if (!exportKey(hive, subPath, depth + 1, out, error))
            return false;
    }
    return true;
}

} // namespace

bool ParseRegKeyName(const QString &name, QString &path, QString *error)
{
    const qsizetype slash = name.indexOf(QLatin1Char('\\'));
    const QString root = slash < 0 ? name : name.left(slash);
    // The root must be HKEY_CURRENT_USER or HKCU, in any case; names under other roots are
    // refused.
    if (root.compare(kRootLong, Qt::CaseInsensitive) != 0 && root.compare(kRootShort, Qt::CaseInsensitive) != 0) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a key of the current user's hive (HKEY_CURRENT_USER "
                                    "or HKCU), the only one kept here")
                         .arg(name);
        return false;
    }
    // The rest goes through SplitPath and is rejoined with "\". "HKCU" alone gives the empty root
    // path.
    path = slash < 0 ? QString() : TSettingsHive::SplitPath(name.mid(slash + 1)).join(QLatin1Char('\\'));
    return true;
}

QString RegKeyName(const QString &path)
{
    // The inverse for hive paths: "" gives "HKEY_CURRENT_USER", and "Software\X" gives
    // "HKEY_CURRENT_USER\Software\X".
    return path.isEmpty() ? QString(kRootLong) : kRootLong + QLatin1Char('\\') + path;
}

QString RegTypeName(quint32 type)
{
    switch (type) {
    case REG_NONE:
        return QStringLiteral("REG_NONE");
    case REG_SZ:
        return QStringLiteral("REG_SZ");
    case REG_EXPAND_SZ:
        return QStringLiteral("REG_EXPAND_SZ");
    case REG_BINARY:
        return QStringLiteral("REG_BINARY");
    case REG_DWORD:
        return QStringLiteral("REG_DWORD");
    case 5:
        return QStringLiteral("REG_DWORD_BIG_ENDIAN");
    case 6:
        return QStringLiteral("REG_LINK");
    case REG_MULTI_SZ:
        return QStringLiteral("REG_MULTI_SZ");
    case REG_QWORD:
        return QStringLiteral("REG_QWORD");
    default:
        // Types without a name show as lower-case hex: type 32 gives "0x20".
        return QStringLiteral("0x%1").arg(type, 0, 16);
    }
}

TRegImportResult ImportRegText(TSettingsHive &hive, const QByteArray &bytes)
{
    TRegImportResult result;
    // Parsing finishes before anything touches the hive; on a syntax error Ok stays false and Line
    // holds the parser's error line.
    TRegParser parser(decodeFile(bytes));
    if (!parser.Parse()) {
        result.Line = parser.ErrorLine;
        result.Error = parser.Error;
        return result;
    }
    result.Ok = applyOps(hive, parser.Ops, result);
    return result;
}

TRegImportResult ImportRegFile(TSettingsHive &hive, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        TRegImportResult result;
        // Line stays 0, since no line was read.
        result.Error = QStringLiteral("cannot read \"%1\": %2").arg(fileName, file.errorString());
        return result;
    }
    return ImportRegText(hive, file.readAll());
}

QByteArray ExportRegText(TSettingsHive &hive, const QString &path, QString *error)
{
    if (!hive.KeyExists(path)) {
        if (error)
            *error = QStringLiteral("the key \"%1\" does not exist").arg(RegKeyName(path));
        return {};
    }
    QString text = kHeader5 + QLatin1String("\r\n\r\n");
    if (!exportKey(hive, path, 0, text, error))
        return {};
    // Written as UTF-16 little-endian behind the byte-order mark that decodeFile recognises on
    // import.
    QByteArray bytes("\xFF\xFE", 2);
    bytes += utf16Bytes(text);
    return bytes;
}

bool ExportRegFile(TSettingsHive &hive, const QString &path, const QString &fileName, QString *error)
{
    const QByteArray bytes = ExportRegText(hive, path, error);
    // A successful export always holds at least the byte-order mark and header, so empty bytes
    // mean ExportRegText failed and has already set error.
    if (bytes.isEmpty())
        return false;
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

bool RegDeleteKey(TSettingsHive &hive, const QString &keyName, QString *error)
{
    QString path;
    if (!ParseRegKeyName(keyName, path, error))
        return false;
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("the root of the hive cannot be deleted");
        return false;
    }
    if (!hive.KeyExists(path)) {
        // When the hive is unusable, its own error text is reported instead of a missing-key
        // message.
        if (error)
            *error = hive.State() == TSettingsHive::TState::Unusable
                         ? hive.ErrorText()
                         : QStringLiteral("the key \"%1\" does not exist").arg(RegKeyName(path));
        return false;
    }
    if (!hive.DeleteKeyTree(path)) {
        if (error)
            *error = hive.LastError();
        return false;
    }
    return true;
}

} // namespace dd
