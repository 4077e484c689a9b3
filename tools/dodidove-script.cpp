// dodidove-script FILE: compiles and runs a script with the script host's
// built-ins (no actions).  Prints the host's report lines (compiler messages,
// compilation and execution results); showmessage prints its text, other
// dialogs are answered with Cancel.  Exit status 0 on success, 1 when
// compilation failed, 2 when the run failed or the command line is wrong, 3
// when the file cannot be read.
#include "uDialogService.h"
#include "uKwScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <iostream>
#include <string_view>

namespace {

// Dialogs of a run without a window: messages go to the standard output.
class TConsoleDialogs final : public dd::IDialogService {
public:
    void ShowMessage(const QString &text, const QString &) override
    {
        // The text is mark-up: a script's own "<" comes escaped as "<<>".
        QString plain = text;
        plain.replace(QStringLiteral("<<>"), QStringLiteral("<"));
        std::cout << plain.toStdString() << std::endl;
    }
    bool AskYesNo(const QString &, const QString &) override { return false; }
    QStringList OpenFiles(const QString &, const QString &, const QString &, bool,
                          const dd::TFileDialogOptions &) override
    {
        return {};
    }
    QString SaveFile(const QString &, const QString &, const QString &, const QString &,
                     const dd::TFileDialogOptions &) override
    {
        return {};
    }
    QString PickFolder(const QString &, const QString &, const dd::TFolderOptions &) override { return {}; }
    int RunModal(QDialog &) override { return 0; }
};

void Print(const QStringList &lines)
{
    for (const QString &line : lines)
        std::cout << line.toStdString() << '\n';
    std::cout.flush();
}

} // namespace

const char *const kUsage = "usage: dodidove-script FILE\n"
                           "Compiles and runs the Pascal script FILE with the player's built-in routines\n"
                           "and prints the compiler and run reports.\n"
                           "Exit status: 0 on success, 1 when compilation failed, 2 when the run failed\n"
                           "or the command line is wrong, 3 when FILE cannot be read.\n";

int main(int argc, char **argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << kUsage;
        return 0;
    }
    // "-" alone or "./-name" names a file; any other leading "-" is an option,
    // and this program has no other.
    if (argc != 2 || (argv[1][0] == '-' && argv[1][1] != '\0')) {
        std::cerr << kUsage;
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "dodidove-script: cannot read '" << argv[1] << "'\n";
        return 3;
    }
    // Script files are 8-bit text in the system code page, UTF-8 here.
    const QString text = QString::fromUtf8(file.readAll());

    TConsoleDialogs dialogs;
    dd::SetDialogService(&dialogs);
    int status = 0;
    {
        dd::TKwScript host;
        host.Script = text.split(QLatin1Char('\n'));
        host.SetIncludeDir(QFileInfo(path).absolutePath());
        bool compiled = host.Compile();
        Print(host.Messages());
        if (!compiled) {
            status = 1;
        } else {
            bool ran = host.Execute();
            Print(host.Messages());
            status = ran ? 0 : 2;
        }
    }
    dd::SetDialogService(nullptr);
    return status;
}
