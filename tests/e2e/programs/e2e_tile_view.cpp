// A test program showing the tile view over a real catalogue: the given
// files are stored as a scan stores them and listed by name.  Prints on
// standard output:
//   ready             once the window is shown
//   select <row>      each choice the view makes (OnBlocSelect)
//   selected <n>      after each choice, the number of selected rows
// Usage: e2e_tile_view <catalogue file> file...
#include "uBaseCommon.h"
#include "uBlocsFrame.h"
#include "uCatalogueDb.h"
#include "uKwFileBox.h"
#include "uSRFichierBloc.h"
#include "uVideoFichier.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

void Print(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs("usage: e2e_tile_view <catalogue file> file...\n", stderr);
        return 2;
    }
    dd::TBaseCommon common;
    if (!common.OpenDatabase(arguments.first())) {
        std::fputs("e2e_tile_view: cannot open the catalogue\n", stderr);
        return 1;
    }
    for (const QString &file : arguments.mid(1)) {
        const QFileInfo info(file);
        dd::TVideoFichier record;
        record.Folder = info.absolutePath() + QLatin1Char('/');
        record.ListName = info.fileName();
        record.Extension = dd::ExtractExtension(record.ListName);
        record.Caption = info.absoluteFilePath();
        record.Listed = 1;
        if (!record.Insert())
            return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("E2E tile view"));
    window.resize(320, 380);
    auto *frame = new dd::TBlocsFrame(&window);
    frame->setGeometry(0, 0, 320, 380);
    frame->SetBlocClass(&dd::TSRFichierBloc::Create, dd::TSRFichierBloc::kWidth, dd::TSRFichierBloc::kHeight);
    dd::TKwFileBox box;
    box.CreateNew();
    common.SetFileBox(&box);
    box.SetBlocsFrame(frame);
    frame->OnBlocSelect = [frame](int row) {
        Print(QStringLiteral("select %1").arg(row));
        Print(QStringLiteral("selected %1").arg(frame->SelectedCount()));
    };
    window.move(0, 0);
    window.show();
    QTimer::singleShot(0, [] { Print(QStringLiteral("ready")); });
    return app.exec();
}
