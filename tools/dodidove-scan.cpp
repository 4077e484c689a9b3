// dodidove-scan: runs the program's file box without a window on a catalogue
// database: scans a folder, files or a playlist (or lists what is catalogued),
// printing every folder and file as the scan reports them (and every name left
// out because it is not UTF-8) and, at the end, the number of listed files.
//
//   dodidove-scan --db FILE [--exiftool PATH] [--ext .mp4,.lrf | --any-ext]
//                 [--empty] (--folder DIR | --playlist FILE | --files PATH... |
//                            --recall DIR | --filter TEXT | --count)

#include "uBaseCommon.h"
#include "uExifTool.h"
#include "uKwFileBox.h"
#include "uSRFichier.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

using namespace dd;

namespace {

// Usage text, printed to standard output for --help and to standard error after a command-line
// problem.
const char *const kUsage =
    "usage: dodidove-scan --db FILE [--exiftool PATH] [--ext .mp4,.lrf | --any-ext] [--empty]\n"
    "                     (--folder DIR | --playlist FILE | --files PATH... | --recall DIR |\n"
    "                      --filter TEXT | --count)\n"
    "Catalogues video files into the database FILE as the player's file box does.\n";

// Writes the problem and then the usage text to standard error, and returns 2 so that a caller can
// pass it straight on as the exit status.
int Usage(const char *problem)
{
    std::fprintf(stderr, "dodidove-scan: %s\n%s", problem, kUsage);
    return 2;
}

// Prints one "label: text" line in UTF-8 and flushes it at once, so each line shows up when the
// scan reports it, even when the output is a pipe.
void Print(const char *label, const QString &text)
{
    std::printf("%s: %s\n", label, text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // --help is looked for before Qt starts, so it works anywhere on the command line and does not
    // need a display platform.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    // Headless: no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    QString db, mode, value;
    QStringList files;
    // These defaults are replaced, not extended, by --ext; both are lower case, and the extension
    // test below compares them case-sensitively.
    QStringList extensions = {QStringLiteral(".mp4"), QStringLiteral(".lrf")};
    bool anyExtension = false, empty = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Moves the next argument into target and steps past it. It returns false when the option
        // is the last argument, as in "--db" alone, so that the missing value can be reported.
        auto next = [&](QString &target) {
            if (i + 1 >= args.size())
                return false;
            target = args[++i];
            return true;
        };
        QString text;
        if (arg == QLatin1String("--db")) {
            if (!next(db))
                return Usage("--db needs a file");
        } else if (arg == QLatin1String("--exiftool")) {
            if (!next(text))
                return Usage("--exiftool needs a path");
            SetExifToolPath(text);
        } else if (arg == QLatin1String("--ext")) {
            if (!next(text))
                return Usage("--ext needs a list");
            // For example, ".MP4,,.lrf" becomes ".mp4" and ".lrf", because SkipEmptyParts drops
            // the empty part.
            extensions = text.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (arg == QLatin1String("--any-ext")) {
            anyExtension = true;
        } else if (arg == QLatin1String("--empty")) {
            empty = true;
        } else if (arg == QLatin1String("--files")) {
            mode = arg;
            // Every remaining argument is taken as a file, even one that starts with "--", so
            // --files must come last; the loop stops here.
            files = args.mid(i + 1);
            break;
        } else if (arg == QLatin1String("--count")) {
            mode = arg;
        } else if (arg == QLatin1String("--folder") || arg == QLatin1String("--playlist")
                   || arg == QLatin1String("--recall") || arg == QLatin1String("--filter")) {
            // Each mode option overwrites the one before it, so the last one on the line is used.
            mode = arg;
            if (!next(value))
                return Usage("a value is missing");
        } else {
            return Usage(qPrintable(QStringLiteral("unknown argument ") + arg));
        }
    }
    if (db.isEmpty())
        return Usage("--db is required");
    if (mode.isEmpty())
        return Usage("say what to scan");

    TBaseCommon common;
    if (!common.OpenDatabase(QFileInfo(db).absoluteFilePath())) {
        std::fprintf(stderr, "dodidove-scan: cannot open the catalogue %s\n", db.toUtf8().constData());
        return 1;
    }
    TKwFileBox box;
    // The box is created and handed to the catalogue before the callbacks are set and before any
    // scan starts.
    box.CreateNew();
    common.SetFileBox(&box);

    QEventLoop loop;
    box.OnOpenFolderFound = [](const QString &folder) { Print("folder", folder); };
    box.OnOpenNameSkipped = [](const QString &path) { Print("skipped, not UTF-8", path); };
    box.OnOpenFileFound = [](TSRFichier *record) {
        if (record)
            Print("file", record->Caption);
    };
    // With --any-ext no extension test is set, so the box's own handling decides which files are
    // listed.
    if (!anyExtension)
        box.OnOpenTestExtension = [extensions](const QString &extension) { return extensions.contains(extension); };
    // Quitting the loop here lets the folder, playlist and file scans below run until the box
    // reports their end.
    box.OnOpenEnd = [&loop] { loop.quit(); };

    if (empty)
        box.EmptyList();
    if (mode == QLatin1String("--folder")) {
        box.OpenFolder(QFileInfo(value).absoluteFilePath());
        loop.exec();
    } else if (mode == QLatin1String("--playlist")) {
        box.OpenPlayList(QFileInfo(value).absoluteFilePath());
        loop.exec();
    } else if (mode == QLatin1String("--files")) {
        QStringList absolute;
        for (const QString &file : files)
            absolute << QFileInfo(file).absoluteFilePath();
        box.OpenFiles(absolute);
        loop.exec();
    } else if (mode == QLatin1String("--recall")) {
        box.RecallFolder(QFileInfo(value).absoluteFilePath());
    } else if (mode == QLatin1String("--filter")) {
        box.FilterCaptions(value);
    }
    // The total comes from the box's listed entries at this point, which, without --empty, may
    // include entries from earlier scans.
    Print("listed", QString::number(box.ListedCount()));
    return 0;
}
