// Catalogue speed on a 100,000-row catalogue (rows as a scan stores them,
// with a full exiftool listing each): counting the list, opening its last
// page of 19 rows ordered by ListName, and filtering the captions by a
// three-letter text.  Target: each under 50 ms.  Also printed: the caption
// lookup a scan makes for every new file.
//
//   bench_catalogue [ROWS]

#include "catalogue_bench_support.h"
#include "uKwFileBox.h"
#include "uTableSource.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace dd;

using bench::MedianMs;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    TBaseCommon common;
    if (!common.OpenDatabase(dir.filePath(QStringLiteral("catalogue.db3")))) {
        std::fprintf(stderr, "bench_catalogue: cannot open the catalogue\n");
        return 1;
    }

    static const char *const words[] = {"vacances", "mariage", "Noel", "plage", "montagne", "anniversaire",
                                        "concert", "jardin", "Paris", "Lyon", "famille", "ski"};
    QRandomGenerator random(42);
    bench::FillCatalogue(common, rows, [&](int i, TVideoFichier &record) {
        const QString word = QString::fromLatin1(words[random.bounded(12)]);
        record.Folder = QStringLiteral("/home/user/Videos/%1/%2/").arg(2000 + i % 25).arg(word);
        record.ListName = QStringLiteral("%1_%2.mp4").arg(word).arg(random.bounded(1000000), 6, 10, QLatin1Char('0'));
        record.Width = 1920;
        record.Height = 1080;
    });

    TKwFileBox box;
    box.CreateNew();
    common.SetFileBox(&box); // the list ordered by "ListName ASC"
    TTableSource &source = box.Source();

    int count = 0;
    const double countMs = MedianMs(5, [&] { count = source.Count(); });
    int pageRows = 0;
    const double pageMs = MedianMs(5, [&] {
        pageRows = 0;
        for (bool ok = source.Open(count - 19, 19); ok; ok = source.Next()) {
            TVideoFichier record;
            record.ReadFrom(source);
            ++pageRows;
        }
        source.Close();
    });
    // The first filter empties the whole catalogue's list; the following
    // ones only the rows the previous filter listed.
    int filtered = 0;
    const double firstFilterMs = MedianMs(1, [&] { box.FilterCaptions(QStringLiteral("noe")); });
    const double filterMs = MedianMs(5, [&] {
        box.FilterCaptions(QStringLiteral("noe"));
        filtered = box.ListedCount();
    });

    // What a scan pays per new file before storing it: the caption lookup
    // that finds nothing.
    bool found = true;
    const double lookupMs = MedianMs(5, [&] {
        TVideoFichier record;
        record.Caption = QStringLiteral("/home/user/Videos/2001/plage/not_catalogued.mp4");
        found = record.FindByCaption();
    });

    std::printf("Count:              %8.2f ms (%d rows)\n", countMs, count);
    std::printf("last page (19 rows):%8.2f ms (%d rows read)\n", pageMs, pageRows);
    std::printf("FilterCaptions:     %8.2f ms (%d rows listed; %.0f ms when all %d rows were listed)\n",
                filterMs, filtered, firstFilterMs, count);
    std::printf("FindByCaption miss: %8.2f ms (%s)\n", lookupMs, found ? "found" : "not found");
    std::printf("target: each under 50 ms\n");
    return 0;
}
