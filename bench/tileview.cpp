// Tile view speed on a 100,000-row catalogue (rows as a scan stores them,
// with a full exiftool listing each), in the main window's frame (320 x 380,
// 300 x 20 tiles): from SetSource to the first page painted, the last page
// painted, a resize that makes 300 tiles again (five columns of 60 rows),
// and select all with the files of a drag of the whole selection.
// Targets: each page or resize at most 50 ms; select all + drag files at
// most 300 ms.  The references, measured in the same run: what the
// catalogue alone pays for the count and the page query, and the files of
// the drag read one row at a time.
//
//   bench_tileview [ROWS]

#include "catalogue_bench_support.h"
#include "uBlocsFrame.h"
#include "uKwFileBox.h"
#include "uSRFichierBloc.h"
#include "uTableSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace dd;

namespace {

using bench::MedianMs;

// Paints the frame now, as the window system would after a change.
void Paint(QWidget &widget)
{
    QCoreApplication::processEvents();
    widget.repaint();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    TBaseCommon common;
    if (!common.OpenDatabase(dir.filePath(QStringLiteral("catalogue.db3")))) {
        std::fprintf(stderr, "bench_tileview: cannot open the catalogue\n");
        return 1;
    }
    QRandomGenerator random(7);
    bench::FillCatalogue(common, rows, [&](int i, TVideoFichier &record) {
        record.Folder = QStringLiteral("/home/user/Videos/%1/").arg(2000 + i % 25);
        record.ListName = QStringLiteral("clip_%1.mp4").arg(random.bounded(10000000), 7, 10, QLatin1Char('0'));
    });

    TKwFileBox box;
    box.CreateNew();
    common.SetFileBox(&box);
    TTableSource &source = box.Source();

    QWidget window;
    window.resize(320, 380);
    TBlocsFrame frame(&window);
    frame.setGeometry(0, 0, 320, 380);
    frame.SetBlocClass(&TSRFichierBloc::Create, TSRFichierBloc::kWidth, TSRFichierBloc::kHeight);
    window.show();
    Paint(window);

    const double firstPageMs = MedianMs(
        5,
        [&] {
            frame.SetSource(&source);
            Paint(frame);
        },
        [&] {
            frame.SetSource(nullptr);
            Paint(frame);
        });
    const int lastPosition = frame.sb->maximum() - (frame.BlocCount() - 1);
    const double lastPageMs = MedianMs(
        5,
        [&] {
            frame.sb->setValue(lastPosition);
            Paint(frame);
        },
        [&] {
            frame.sb->setValue(0);
            Paint(frame);
        });
    // The same rows read by the catalogue alone.
    const double pageReferenceMs = MedianMs(5, [&] {
        const int count = source.Count();
        for (bool ok = source.Open(count - 19, 19); ok; ok = source.Next()) {
            TSRFichier record;
            record.ReadFrom(source);
        }
        source.Close();
    });

    // Five columns of 60 tiles and back to 59 rows: each resize makes the
    // tiles again.
    window.resize(1520, 1200);
    frame.setGeometry(0, 0, 1520, 1200);
    Paint(window);
    int tiles = 0;
    bool tall = true;
    const double resizeMs = MedianMs(6, [&] {
        tall = !tall;
        frame.resize(1520, tall ? 1200 : 1199);
        Paint(frame);
        tiles = std::max(tiles, frame.BlocCount());
    });

    QStringList files;
    double selectMs = 0;
    const double selectAllMs = MedianMs(
        3,
        [&] {
            QElapsedTimer select;
            select.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
            QCoreApplication::sendEvent(frame.sb, &press);
            selectMs = select.nsecsElapsed() / 1e6;
            box.GetDragFiles(frame.SelectedNumeros(), files);
        },
        [&] { frame.ClearSelection(); });
    // The files of a drag read one row at a time, as for a small selection.
    const QList<int> numeros = frame.SelectedNumeros();
    const double lookupsMs = MedianMs(1, [&] {
        QStringList captions;
        for (qsizetype i = 0; i < numeros.size(); i += 200)
            box.GetDragFiles(numeros.mid(i, 200), captions);
    });

    std::printf("first page painted:  %8.2f ms (catalogue alone %.2f ms)\n", firstPageMs, pageReferenceMs);
    std::printf("last page painted:   %8.2f ms (catalogue alone %.2f ms)\n", lastPageMs, pageReferenceMs);
    std::printf("resize to %d tiles: %8.2f ms\n", tiles, resizeMs);
    std::printf("select all + drag files: %8.2f ms (Ctrl+A %.2f ms; %lld rows selected, %lld files; "
                "the same files read one row at a time: %.2f ms)\n",
                selectAllMs, selectMs, qlonglong(frame.SelectedCount()), qlonglong(files.size()), lookupsMs);
    std::printf("targets: pages and resize at most 50 ms, select all + drag files at most 300 ms\n");
    return 0;
}
