// The table model: generated clauses, table creation, record operations and
// the paged row source, on real SQLite databases in temporary folders.

#include "catalogue_support.h"

#include "uBaseItem.h"
#include "uCatalogueDb.h"
#include "uRowReader.h"
#include "uTable.h"
#include "uTableSource.h"
#include "uVideoFichier.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dd;
using dd::test::TTempCatalogue;

namespace {

// A small table of its own for the record operations.
const TGridColumnsList &NoteColumns()
{
    // Built once on first use: the caption columns followed by an int column, Weight.
    static const TGridColumnsList list = [] {
        TGridColumnsList l(&CaptionColumns());
        l.Add(QStringLiteral("Weight"), QStringLiteral("int"));
        return l;
    }();
    return list;
}

class TNote : public TCaption {
public:
    explicit TNote(TTable *table)
        : TCaption(table)
    {
    }
    qint32 Weight = 0;
    // Base values are bound first and Weight after. BindColumn runs even if the base binding
    // failed, and the result is true only when both succeed.
    bool BindValues(TSqliteStatement &stmt) override
    {
        const bool ok = TCaption::BindValues(stmt);
        return BindColumn(stmt, "Weight", Weight) && ok;
    }
    void ReadRow(const TRowReader &row) override
    {
        TCaption::ReadRow(row);
        Weight = qint32(row.Int("Weight"));
    }
};

// Each test gets a new database in its own temporary folder. Members are destroyed in reverse
// order, so the table and the database go before the folder is removed.
class TableModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = OpenCatalogue(m_dir.filePath(QStringLiteral("notes.db3")));
        ASSERT_TRUE(m_db);
        ASSERT_TRUE(m_table.CreateTable(m_db));
    }
    // Returns a copy of the inserted note, carrying the Numero that Insert assigned.
    TNote Stored(const QString &caption, qint32 weight)
    {
        TNote note(&m_table);
        note.Caption = caption;
        note.Weight = weight;
        EXPECT_TRUE(note.Insert());
        return note;
    }
    QTemporaryDir m_dir;
    std::shared_ptr<TSqliteDatabase> m_db;
    TTable m_table{QStringLiteral("Notes"), NoteColumns()};
};

} // namespace

// Numero, the autoincrement key, is left out of INSERT and UPDATE. Every other column, doubles
// included, gets COLLATE NOCASE.
TEST(TableClauses, GeneratedByteForByte)
{
    TTable table(QStringLiteral("Notes"), NoteColumns());
    EXPECT_EQ(table.InsertClause(), " (DateCatalogue, DateModify, Comments, Caption, Weight) VALUES (?, ?, ?, ?, ?)");
    EXPECT_EQ(table.UpdateClause(), " DateCatalogue=?, DateModify=?, Comments=?, Caption=?, Weight=?");
    EXPECT_EQ(table.CreateClause(),
              "(Numero INTEGER PRIMARY KEY AUTOINCREMENT, DateCatalogue double COLLATE NOCASE, DateModify double "
              "COLLATE NOCASE, Comments text COLLATE NOCASE, Caption text COLLATE NOCASE, Weight int COLLATE "
              "NOCASE);");
    EXPECT_TRUE(table.HasCaptionColumn());
    EXPECT_FALSE(TTable(QStringLiteral("B"), BaseColumns()).HasCaptionColumn());
}

// A list copied from the caption columns keeps all 5 columns in order, with Flag1 on Caption and
// Flag2 on DateCatalogue.
TEST(TableClauses, CopiedListKeepsFlagsAndOrder)
{
    const TGridColumnsList copy(&CaptionColumns());
    ASSERT_EQ(copy.Count(), 5);
    EXPECT_EQ(copy.Names(), QStringList({"Numero", "DateCatalogue", "DateModify", "Comments", "Caption"}));
    EXPECT_EQ(copy[4].Flag1, 1);
    EXPECT_EQ(copy[1].Flag2, 1);
}

TEST(CatalogueOpen, NewFileIsUtf16WithTableAndIndexAndReopensUnchanged)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a/b/c/DoDidove.db3"));
    // The folders are made first, because OpenCatalogue fails on a path whose folder is missing.
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        auto db = OpenCatalogue(file);
        ASSERT_TRUE(db);
        TTable table(QStringLiteral("VideoFichiers"), VideoColumns());
        ASSERT_TRUE(table.CreateTable(db));
        EXPECT_EQ(table.Db(), db);
        TSqliteStatement stmt(*db, "PRAGMA encoding");
        ASSERT_TRUE(stmt.Step());
        EXPECT_EQ(stmt.ColumnText(0), "UTF-16le");
    }
    // Running CreateTable on the existing file again must leave exactly one table and its Caption
    // index.
    auto db = OpenCatalogue(file);
    ASSERT_TRUE(db);
    TTable table(QStringLiteral("VideoFichiers"), VideoColumns());
    ASSERT_TRUE(table.CreateTable(db));
    TSqliteStatement stmt(*db, "SELECT type, name FROM sqlite_master WHERE name LIKE '%Video%' ORDER BY name");
    QStringList names;
    while (stmt.Step())
        names << stmt.ColumnText(0) + ":" + stmt.ColumnText(1);
    EXPECT_EQ(names, QStringList({"table:VideoFichiers", "index:xVideoFichiers_Caption"}));
}

TEST(CatalogueOpen, FailedCreateLeavesNoTransactionAndNoBinding)
{
    QTemporaryDir dir;
    auto db = OpenCatalogue(dir.filePath(QStringLiteral("x.db3")));
    ASSERT_TRUE(db);
    // A name SQL cannot take makes the CREATE fail after BEGIN.
    TTable bad(QStringLiteral("bad name"), CaptionColumns());
    // A failed CREATE rolls back its transaction and leaves the table unbound, so Db() stays null.
    EXPECT_FALSE(bad.CreateTable(db));
    EXPECT_EQ(bad.Db(), nullptr);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_FALSE(OpenCatalogue(dir.filePath(QStringLiteral("missing/dir/x.db3"))));
}

TEST(CatalogueOpen, CollationIgnoresCaseAndWideUpperUppercases)
{
    TTempCatalogue cat;
    ASSERT_TRUE(cat.Db());
    // NOWIDECASE ignores case beyond ASCII, so É equals é, and it orders "abc" before "ABD".
    // wideupper keeps symbols, turns '' into '' and NULL into NULL, shown by IS NULL giving 1.
    EXPECT_EQ(cat.QueryInt(QStringLiteral("SELECT 'Élan vidéo' = 'éLAN VIDÉO' COLLATE NOWIDECASE")), 1);
    EXPECT_EQ(cat.QueryInt(QStringLiteral("SELECT 'abc' < 'ABD' COLLATE NOWIDECASE")), 1);
    // Mixed, plain ASCII (upper-cased without leaving SQLite's buffer), empty.
    EXPECT_EQ(cat.QueryTexts(QStringLiteral("SELECT wideupper('/home/Été/clip.mp4') UNION ALL "
                                            "SELECT wideupper('/home/a_z{@[`}/Clip 9.avi') UNION ALL "
                                            "SELECT wideupper('') UNION ALL SELECT wideupper(NULL) IS NULL")),
              QStringList({"/HOME/ÉTÉ/CLIP.MP4", "/HOME/A_Z{@[`}/CLIP 9.AVI", "", "1"}));
}

TEST_F(TableModel, InsertTwiceGivesTwoRowsAndReloadReadsEveryField)
{
    TNote note(&m_table);
    note.Caption = QStringLiteral("/videos/a.mp4");
    note.Weight = 7;
    // The empty middle comment must round-trip, so Comments keep their count and order.
    note.Comments = QStringList({"first", "", "third"});
    ASSERT_TRUE(note.Insert());
    const int first = note.Numero;
    ASSERT_TRUE(note.Insert());
    EXPECT_NE(note.Numero, first);
    // On insert both dates take the same stamp, and each Insert adds a new row with a new Numero.
    EXPECT_EQ(note.DateModify, note.DateCatalogue);

    TNote back(&m_table);
    back.Numero = first;
    ASSERT_TRUE(back.Reload());
    EXPECT_EQ(back.Caption, note.Caption);
    EXPECT_EQ(back.Weight, 7);
    EXPECT_EQ(back.Comments, note.Comments);
    EXPECT_GT(back.DateCatalogue, 40000.0); // a date of this century
}

TEST_F(TableModel, UpdateKeepsTheStoredCatalogueDate)
{
    TNote note = Stored(QStringLiteral("/v/a.mp4"), 1);
    const double stored = note.DateCatalogue;
    // The in-memory 1.5 is ignored: Update keeps the stored catalogue date and changes only the
    // other fields.
    note.DateCatalogue = 1.5;
    note.Weight = 2;
    ASSERT_TRUE(note.Update());
    TNote back(&m_table);
    back.Numero = note.Numero;
    ASSERT_TRUE(back.Reload());
    EXPECT_EQ(back.DateCatalogue, stored);
    EXPECT_EQ(back.Weight, 2);
    EXPECT_GE(back.DateModify, stored);
}

TEST_F(TableModel, FindByCaptionTrimsAndMatchesTheExactPath)
{
    Stored(QStringLiteral("/v/Été.mp4"), 1);
    Stored(QStringLiteral("/v/été.mp4"), 2);
    Stored(QStringLiteral("/v/été.mp4 "), 3); // a name may end with a blank
    Stored(QStringLiteral("/v/b.mp4"), 5);
    TNote probe(&m_table);
    // FindByCaption trims the probe, writes the trimmed path back into Caption and matches it
    // exactly, so it finds weight 2, not the stored row with the trailing blank.
    // FindByExactCaption keeps the blank and finds weight 3.
    probe.Caption = QStringLiteral("   /v/été.mp4  ");
    ASSERT_TRUE(probe.FindByCaption());
    EXPECT_EQ(probe.Caption, "/v/été.mp4");
    EXPECT_EQ(probe.Weight, 2);
    probe.Caption = QStringLiteral("/v/Été.mp4");
    ASSERT_TRUE(probe.FindByCaption());
    EXPECT_EQ(probe.Weight, 1);
    probe.Caption = QStringLiteral("/v/été.mp4 ");
    ASSERT_TRUE(probe.FindByExactCaption());
    EXPECT_EQ(probe.Weight, 3);
    // Matching is case-sensitive, and a failed lookup leaves the fields as they were (Weight stays
    // 3). The missing note below keeps weight 9 but has its Caption trimmed.
    probe.Caption = QStringLiteral("/V/ÉTÉ.MP4");
    EXPECT_FALSE(probe.FindByCaption());
    EXPECT_EQ(probe.Weight, 3);

    TNote missing(&m_table);
    missing.Caption = QStringLiteral(" /v/none.mp4 ");
    missing.Weight = 9;
    EXPECT_FALSE(missing.FindByCaption());
    EXPECT_EQ(missing.Caption, "/v/none.mp4");
    EXPECT_EQ(missing.Weight, 9);
}

TEST_F(TableModel, DeleteAndUnboundTableDoNothingHarmful)
{
    TNote note = Stored(QStringLiteral("/v/a.mp4"), 1);
    EXPECT_TRUE(note.Delete());
    EXPECT_FALSE(note.Reload());

    // A table that never had CreateTable has no database, so every operation returns false and
    // Numero stays 0.
    TTable unbound(QStringLiteral("Notes"), NoteColumns());
    TNote loose(&unbound);
    loose.Caption = QStringLiteral("/v/x.mp4");
    EXPECT_FALSE(loose.Insert());
    EXPECT_FALSE(loose.Update());
    EXPECT_FALSE(loose.Reload());
    EXPECT_FALSE(loose.FindByCaption());
    EXPECT_EQ(loose.Numero, 0);
}

TEST_F(TableModel, SourcePagesInOrderAndReleasesItsStatement)
{
    TTableSource source;
    // With Weight > 0 and descending order, the eight stored weights 0 to 7 give seven rows, from
    // 7 down to 1.
    source.Setup(m_db, QStringLiteral("Notes"), QStringLiteral("Weight DESC"), QStringLiteral("Weight > 0"));
    EXPECT_EQ(source.Count(), 0);
    EXPECT_FALSE(source.Open(0, 3));
    EXPECT_EQ(source.CurrentRow(), nullptr);

    for (int w = 0; w <= 7; ++w)
        Stored(QStringLiteral("/v/%1.mp4").arg(w), w);
    EXPECT_EQ(source.Count(), 7);

    // Open(first, count) skips first rows and yields at most count of them. A count of -1 yields
    // the rest, so Open(5, -1) gives 2 and 1. A start past the end yields nothing.
    auto page = [&](int first, int count) {
        QList<int> weights;
        for (bool ok = source.Open(first, count); ok; ok = source.Next()) {
            TNote note(&m_table);
            note.ReadFrom(source);
            weights << note.Weight;
        }
        source.Close();
        return weights;
    };
    EXPECT_EQ(page(0, 3), QList<int>({7, 6, 5}));
    EXPECT_EQ(page(3, 3), QList<int>({4, 3, 2}));
    EXPECT_EQ(page(6, 3), QList<int>({1}));
    EXPECT_EQ(page(5, -1), QList<int>({2, 1}));
    EXPECT_TRUE(page(7, 3).isEmpty());

    ASSERT_TRUE(source.Open(0, 1));
    EXPECT_GT(source.CurrentNumero(), 0);
    // A negative start fails and drops the row it held, so CurrentNumero is -1 and Next returns
    // false. Closing twice is allowed.
    EXPECT_FALSE(source.Open(-1, 1)); // releases what it held
    EXPECT_EQ(source.CurrentNumero(), -1);
    EXPECT_FALSE(source.Next());
    source.Close();
    source.Close();

    // With empty order and filter, all eight rows count, weight 0 included. A filter SQL cannot
    // parse gives a count of 0, and Open fails.
    source.Setup(m_db, QStringLiteral("Notes"), {}, {});
    EXPECT_EQ(source.Where(), "");
    EXPECT_EQ(source.Order(), "");
    EXPECT_EQ(source.Count(), 8);
    source.Setup(m_db, QStringLiteral("Notes"), {}, QStringLiteral("no such column"));
    EXPECT_EQ(source.Count(), 0);
    EXPECT_FALSE(source.Open(0, 1));
}
