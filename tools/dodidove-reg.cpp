// dodidove-reg: the settings hive from the command line, in the manner of the
// system registry tool "reg" that the decoder set-up runs (query, export, import,
// delete).  Exit status: 0 done, 1 failed (the reason on standard error),
// 2 wrong usage.

#include "uRegImport.h"
#include "uSettingsHive.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

using namespace dd;

// Printed to standard output for --help (exit 0), and to standard error after any usage message
// (exit 2).
const char *const kUsage =
    "usage: dodidove-reg [--hive FILE] COMMAND ARGUMENTS\n"
    "\n"
    "  query KEY [/s]         list the values and subkeys of KEY (/s: the whole subtree)\n"
    "  export KEY FILE [/y]   write KEY and its subtree to FILE as a registry file\n"
    "                         (UTF-16 with byte-order mark); FILE is replaced\n"
    "  import FILE            apply a registry file (\"Windows Registry Editor Version\n"
    "                         5.00\" or \"REGEDIT4\") in one transaction: all or nothing\n"
    "  delete KEY [/f]        delete KEY and all its subkeys\n"
    "\n"
    "KEY is HKEY_CURRENT_USER\\path or HKCU\\path (quote it for the shell).\n"
    "--hive FILE picks the hive file; by default\n"
    "$XDG_CONFIG_HOME/DoDidove/settings.db3 (~/.config/DoDidove/settings.db3).\n";

// Text goes out as UTF-8, whatever the local encoding the arguments were read in.
void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

// Returns 1 so that a command can end with return fail(...) and the tool exits with status 1.
int fail(const QString &text)
{
    print(stderr, QStringLiteral("dodidove-reg: %1\n").arg(text));
    return 1;
}

// With empty text only the usage is printed, as when no command is given; the return value 2
// becomes the exit status.
int usage(const QString &text)
{
    if (!text.isEmpty())
        print(stderr, QStringLiteral("dodidove-reg: %1\n").arg(text));
    std::fputs(kUsage, stderr);
    return 2;
}

// Accepts "/s", "-s", "/S" or "-S" for letter 's': exactly two characters, and only the second is
// compared case-insensitively. Each caller passes a lowercase letter.
bool isSwitch(const QString &arg, char letter)
{
    return arg.size() == 2 && (arg[0] == QLatin1Char('/') || arg[0] == QLatin1Char('-'))
           && arg[1].toLower() == QLatin1Char(letter);
}

// The text `reg query` shows for a value's data.
QString dataText(const THiveValue &value)
{
    const QByteArray &d = value.Data;
    // Reads byte pairs as little-endian UTF-16: 41 00 gives 'A'. A trailing odd byte is ignored.
    auto utf16 = [&] {
        QString text;
        for (qsizetype i = 0; i + 1 < d.size(); i += 2)
            text += QChar(char16_t(uchar(d[i]) | (uchar(d[i + 1]) << 8)));
        return text;
    };
    // Builds the number from the last byte down. Bytes 01 02 00 00 give 0x0201. Callers check that
    // bytes does not exceed the data size.
    auto little = [&](int bytes) {
        quint64 number = 0;
        for (int i = bytes - 1; i >= 0; --i)
            number = (number << 8) | uchar(d[i]);
        return number;
    };
    switch (value.Type) {
    // Shows the string up to its first NUL, so the terminator and anything after it are dropped.
    case REG_SZ:
    case REG_EXPAND_SZ: {
        QString text = utf16();
        const qsizetype zero = text.indexOf(QChar(0));
        return zero < 0 ? text : text.left(zero);
    }
    // Splits at each NUL, drops the empty parts at the end and joins with a literal \0. So "a",
    // NUL, "b", NUL, NUL shows as a\0b, while an empty part in the middle stays.
    case REG_MULTI_SZ: {
        QStringList parts = utf16().split(QChar(0));
        while (!parts.isEmpty() && parts.last().isEmpty())
            parts.removeLast();
        return parts.join(QLatin1String("\\0"));
    }
    // Lowercase hex without padding, e.g. 0x201. A DWORD or QWORD of the wrong size falls through
    // to the byte dump below.
    case REG_DWORD:
        if (d.size() == 4)
            return QStringLiteral("0x%1").arg(little(4), 0, 16);
        break;
    case REG_QWORD:
        if (d.size() == 8)
            return QStringLiteral("0x%1").arg(little(8), 0, 16);
        break;
    default:
        break;
    }
    // Other types and wrong-size numbers show as uppercase hex bytes with no separators: 0A FF
    // gives 0AFF.
    return QString::fromLatin1(d.toHex().toUpper());
}

// Prints the key's name, one line per value (name, type, data), a blank line, and then the
// subkeys. Without recursion the subkeys are only named; with it each one is opened and queried
// the same way, depth first.
void queryKey(TSettingsHive &hive, const THiveKey &key, bool recursive)
{
    print(stdout, RegKeyName(key.Path()) + QLatin1Char('\n'));
    for (const QString &name : key.ValueNames()) {
        const std::optional<THiveValue> value = key.Value(name);
        if (!value)
            continue;
        print(stdout, QStringLiteral("    %1    %2    %3\n")
                          .arg(name.isEmpty() ? QStringLiteral("(Default)") : name,
                               RegTypeName(value->Type), dataText(*value)));
    }
    print(stdout, QStringLiteral("\n"));
    for (const QString &sub : key.SubKeyNames()) {
        // The root has an empty path, so its subkeys get no leading backslash.
        const QString path = key.Path().isEmpty() ? sub : key.Path() + QLatin1Char('\\') + sub;
        if (!recursive) {
            print(stdout, RegKeyName(path) + QLatin1Char('\n'));
            continue;
        }
        // A subkey that does not open is skipped without a message.
        if (const std::unique_ptr<THiveKey> child = hive.OpenKey(path, false))
            queryKey(hive, *child, true);
    }
}

int runQuery(TSettingsHive &hive, const QStringList &args)
{
    // The key comes first and the only allowed second argument is /s, so "query KEY /y" is a usage
    // error.
    if (args.isEmpty() || args.size() > 2 || (args.size() == 2 && !isSwitch(args[1], 's')))
        return usage(QStringLiteral("query takes a key and optionally /s"));
    QString path, error;
    if (!ParseRegKeyName(args[0], path, &error))
        return fail(error);
    // A key that does not open is reported as missing, with exit status 1.
    const std::unique_ptr<THiveKey> key = hive.OpenKey(path, false);
    if (!key)
        return fail(QStringLiteral("the key \"%1\" does not exist").arg(args[0]));
    queryKey(hive, *key, args.size() == 2);
    return 0;
}

int runExport(TSettingsHive &hive, const QStringList &args)
{
    // A key and a file are required, and an optional third argument must be /y.
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && !isSwitch(args[2], 'y')))
        return usage(QStringLiteral("export takes a key and a file name"));
    QString path, error;
    if (!ParseRegKeyName(args[0], path, &error))
        return fail(error);
    if (!ExportRegFile(hive, path, args[1], &error))
        return fail(error);
    return 0;
}

int runImport(TSettingsHive &hive, const QStringList &args)
{
    if (args.size() != 1)
        return usage(QStringLiteral("import takes one file name"));
    // Only import and delete ask IsUsable before they act; query and export go straight to the
    // hive.
    if (!hive.IsUsable())
        return fail(hive.ErrorText());
    const TRegImportResult result = ImportRegFile(hive, args[0]);
    // A failed import is reported with the file name and the reason.
    if (!result.Ok)
        return fail(QStringLiteral("%1: %2; nothing was imported").arg(args[0], result.Error));
    return 0;
}

int runDelete(TSettingsHive &hive, const QStringList &args)
{
    if (args.isEmpty() || args.size() > 2 || (args.size() == 2 && !isSwitch(args[1], 'f')))
        return usage(QStringLiteral("delete takes a key and optionally /f"));
    if (!hive.IsUsable())
        return fail(hive.ErrorText());
    QString error;
    // The key text goes to RegDeleteKey as typed; it is not parsed here as query and export do.
    if (!RegDeleteKey(hive, args[0], &error))
        return fail(error);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Arguments are decoded with the local 8-bit encoding.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    QString hivePath;
    // Options are read only while the leading arguments start with "--", so they must come before
    // the command. A "--help" among them prints the usage to standard output and ends with status
    // 0.
    while (!args.isEmpty() && args[0].startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == QLatin1String("--hive")) {
            if (args.isEmpty())
                return usage(QStringLiteral("--hive needs a file name"));
            hivePath = args.takeFirst();
        } else if (option.startsWith(QLatin1String("--hive="))) {
            // mid(7) skips the seven characters of "--hive=": "--hive=/tmp/h.db3" gives
            // /tmp/h.db3.
            hivePath = option.mid(7);
        } else {
            return usage(QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (args.isEmpty())
        return usage(QString());
    // Only the command name is lowercased, so "QUERY" works while the key and file arguments keep
    // their case.
    const QString command = args.takeFirst().toLower();
    struct TCommand {
        const char *Name;
        int (*Run)(TSettingsHive &, const QStringList &);
    };
    const TCommand commands[] = {
        {"query", runQuery},
        {"export", runExport},
        {"import", runImport},
        {"delete", runDelete},
    };
    const TCommand *found = nullptr;
    // The names are distinct, so at most one entry matches.
    for (const TCommand &c : commands) {
        if (command == QLatin1String(c.Name))
            found = &c;
    }
    if (!found)
        return usage(QStringLiteral("unknown command %1").arg(command));

    // The hive is constructed only after the command is known, so a usage error returns before any
    // hive exists.
    TSettingsHive hive(hivePath);
    if (hive.State() == TSettingsHive::TState::Unusable)
        return fail(hive.ErrorText());
    return found->Run(hive, args);
}
