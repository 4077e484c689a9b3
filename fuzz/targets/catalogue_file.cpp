// A damaged or foreign catalogue file opened as the catalogue: the list
// counted and paged, records read, filtered, sorted, recalled, a file
// scanned into it and the list emptied.  Whatever the file holds, every
// operation ends with a result or a clear failure.
//
// Input: when the first byte is even, the rest is the file itself.  Otherwise
// it is SQL run on an empty database by SQLite itself (the foreign catalogue
// of another program or version: other columns, types, triggers, views),
// which then becomes the file.  That SQL can neither attach other files nor
// run long.

#include "fuzz_support.h"
#include "uBaseCommon.h"
#include "uExifTool.h"
#include "uKwFileBox.h"
#include "uSRFichier.h"
#include "uScriptedDialogService.h"
#include "uTableSource.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>

#include <sqlite3.h>

using namespace dd;

namespace {

int DenyAttach(void *, int action, const char *, const char *, const char *, const char *)
{
    return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

void BuildForeign(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) == SQLITE_OK) {
        sqlite3_set_authorizer(db, DenyAttach, nullptr);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
        int steps = 0;
        sqlite3_progress_handler(db, 1000, [](void *count) { return ++*static_cast<int *>(count) > 200 ? 1 : 0; },
                                 &steps);
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    SetExifToolPath(QString()); // the scan stores what the file system says
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TScriptedDialogService dialogs;
    dialogs.Clear();
    if (size == 0)
        return 0;
    const QString path = fuzz::TempDir() + QStringLiteral("/catalogue.db3");
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    const QByteArray rest = fuzz::Bytes(data + 1, size - 1);
    if (data[0] % 2 == 0)
        fuzz::WriteTempFile(QStringLiteral("catalogue.db3"), rest);
    else
        BuildForeign(path, rest);
    const QString clip = fuzz::WriteTempFile(QStringLiteral("clip.mp4"), QByteArrayLiteral("not really a clip"));

    TBaseCommon common;
    TKwFileBox box;
    box.CreateNew();
    common.SetFileBox(&box);
    if (!common.OpenDatabase(path))
        return 0;

    const int listed = box.ListedCount();
    for (int index = 0; index < std::min(listed, 8); ++index)
        box.ItemAt(index);
    QStringList captions;
    box.GetListedCaptions(captions);
    TTableSource &source = box.Source();
    if (source.Open(0, 16)) {
        while (source.Next())
            source.CurrentNumero();
        source.Close();
    }
    box.ApplySort(QStringLiteral("Caption DESC, ModifyDate"));
    box.FilterCaptions(QStringLiteral("a%_"));
    box.RecallFolder(fuzz::TempDir());

    // A scan into the catalogue, on the worker as in the program.
    QEventLoop loop;
    bool ended = false;
    box.OnOpenEnd = [&] {
        ended = true;
        loop.quit();
    };
    box.OpenFiles({clip});
    if (!ended) {
        // The fuzzer reports a scan that never ends as a hang long before.
        QTimer::singleShot(60000, &loop, [] { qFatal("the scan did not end"); });
        loop.exec();
    }
    box.StopScan();
    box.EmptyList();
    box.ClearBase();
    return 0;
}
