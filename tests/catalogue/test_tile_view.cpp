// The tile view on a real catalogue: layout, paging, the scroll bar and the
// wheel, the mouse and keyboard selection rules, refreshes, and the files a
// drag of the selection hands over.

#include "uBaseCommon.h"
#include "uBlocsFrame.h"
#include "uCatalogueDb.h"
#include "uDropSourceW.h"
#include "uKwFileBox.h"
#include "uSRFichierBloc.h"
#include "uTableSource.h"
#include "uVideoFichier.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace dd;

namespace {

QString RowName(int i)
{
    return QStringLiteral("f%1.mp4").arg(i, 2, 10, QLatin1Char('0'));
}

class TileView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_common.OpenDatabase(m_dir.filePath(QStringLiteral("catalogue.db3"))));
        AddRows(0, 40);
        m_box.CreateNew();
        m_common.SetFileBox(&m_box);
        m_frame.resize(320, 380);
        m_frame.show();
        m_frame.SetBlocClass(&TSRFichierBloc::Create, TSRFichierBloc::kWidth, TSRFichierBloc::kHeight);
        m_box.SetBlocsFrame(&m_frame);
        m_frame.OnBlocSelect = [this](int row) { m_chosen << row; };
        // As the main window does.
        m_box.OnListCountChange = [this] { m_frame.Refresh(); };
    }

    // Rows named f<first> ... as a scan stores them, in the list.
    void AddRows(int first, int count)
    {
        TSqliteTransaction transaction(*m_common.Db());
        for (int i = first; i < first + count; ++i) {
            TVideoFichier record;
            record.Folder = m_dir.path() + QLatin1Char('/');
            record.ListName = RowName(i);
            record.Extension = QStringLiteral(".mp4");
            record.Caption = record.Folder + record.ListName;
            record.Listed = 1;
            ASSERT_TRUE(record.Insert());
        }
        transaction.Commit();
    }

    TSRFichierBloc *Tile(int index) const { return static_cast<TSRFichierBloc *>(m_frame.Bloc(index)); }
    QString TileText(int index) const { return Tile(index)->labListName->text(); }

    // The rows (their ListName index) whose keys are selected.
    QList<int> SelectedRows()
    {
        QStringList captions;
        m_box.GetDragFiles(m_frame.SelectedNumeros(), captions);
        QList<int> rows;
        for (const QString &caption : std::as_const(captions))
            rows << caption.section(QLatin1Char('/'), -1).mid(1, 2).toInt();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    void Click(int tile, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        // On the label: presses on a tile's children reach the view too.
        QTest::mousePress(Tile(tile)->labListName, button, modifiers, QPoint(20, 10));
        QTest::mouseRelease(Tile(tile)->labListName, button, modifiers, QPoint(20, 10));
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyPress(m_frame.sb, Qt::Key(key), modifiers);
        QTest::keyRelease(m_frame.sb, Qt::Key(key), modifiers);
    }

    QTemporaryDir m_dir;
    TBaseCommon m_common;
    TKwFileBox m_box;
    TBlocsFrame m_frame;
    QList<int> m_chosen;
};

QList<int> Range(int a, int b)
{
    QList<int> rows;
    for (int i = a; i <= b; ++i)
        rows << i;
    return rows;
}

TEST(TileLayout, GridGapsMarginsAndLimits)
{
    struct Case {
        int frameWidth, frameHeight, blocWidth, blocHeight;
        int cols, rows, count;
        QPoint tile1, tileOfRow2; // places of tile 1 and of the first tile of the second row
    };
    const Case cases[] = {
        // The main window's list: one column of 19 tiles, no gaps, no margins.
        {320, 380, 300, 20, 1, 19, 19, {0, 20}, {0, 20}},
        // gapX (980-900) div 10 = 8, marginX (1000-984) div 2 = 8;
        // gapY (530-500) div 11 = 2, marginY (530-518) div 2 = 6.
        {1000, 530, 100, 50, 9, 10, 90, {116, 6}, {8, 58}},
        // 200 x 100 tiles fit; 300 are made.
        {2020, 1000, 10, 10, 200, 100, 300, {10, 0}, {0, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 tiles %3x%4").arg(c.frameWidth).arg(c.frameHeight).arg(c.blocWidth)
                         .arg(c.blocHeight).toStdString());
        TBlocsFrame frame;
        frame.resize(c.frameWidth, c.frameHeight);
        frame.show();
        EXPECT_EQ(frame.BlocCount(), 0); // no tile class yet
        frame.SetBlocClass(&TSRFichierBloc::Create, c.blocWidth, c.blocHeight);
        EXPECT_EQ(frame.ColCount(), c.cols);
        EXPECT_EQ(frame.RowCount(), c.rows);
        ASSERT_EQ(frame.BlocCount(), c.count);
        EXPECT_EQ(frame.Bloc(1)->pos(), c.tile1);
        EXPECT_EQ(frame.Bloc(c.cols < c.count ? c.cols : 0)->pos(), c.tileOfRow2);
        EXPECT_EQ(frame.Bloc(c.count - 1)->objectName(), QStringLiteral("Bloc%1").arg(c.count - 1));
        EXPECT_EQ(frame.Bloc(5)->size(), QSize(c.blocWidth, c.blocHeight));
        EXPECT_EQ(frame.sb->geometry(), QRect(c.frameWidth - 20, 0, 20, c.frameHeight));
        EXPECT_TRUE(frame.SizeMessage().isEmpty());
    }
}

TEST(TileLayout, AFrameSmallerThanATileSaysSoUntilItGrows)
{
    TBlocsFrame frame;
    frame.resize(319, 380); // 299 pixels beside the scroll bar
    frame.show();
    frame.SetBlocClass(&TSRFichierBloc::Create, 300, 20);
    EXPECT_EQ(frame.BlocCount(), 0);
    EXPECT_EQ(frame.SizeMessage(), QStringLiteral("The BlocsFrame is too small to contain a Bloc of size 300 x 20"));
    // No tile: the navigation keys do nothing (and end).
    frame.sb->setFocus();
    QTest::keyClick(frame.sb, Qt::Key_PageDown);
    frame.resize(320, 19);
    EXPECT_EQ(frame.BlocCount(), 0);
    frame.resize(320, 20);
    EXPECT_EQ(frame.BlocCount(), 1);
    EXPECT_TRUE(frame.SizeMessage().isEmpty());
    // A tile size of 0 is a frame too small, never a division by zero.
    frame.SetBlocClass(&TSRFichierBloc::Create, 0, 20);
    EXPECT_EQ(frame.BlocCount(), 0);
    EXPECT_FALSE(frame.SizeMessage().isEmpty());
}

TEST_F(TileView, PagesTheListThroughTheScrollBarAndTheWheel)
{
    EXPECT_EQ(m_frame.RowTotal(), 40);
    EXPECT_EQ(m_frame.sb->minimum(), 0);
    EXPECT_EQ(m_frame.sb->maximum(), 39);
    EXPECT_EQ(m_frame.sb->pageStep(), 19);
    EXPECT_EQ(m_frame.VisibleCount(), 19);
    EXPECT_EQ(TileText(0), RowName(0));
    EXPECT_EQ(TileText(18), RowName(18));

    m_frame.sb->setValue(39);
    EXPECT_EQ(m_frame.PageStart(), 39);
    EXPECT_EQ(m_frame.VisibleCount(), 1);
    EXPECT_EQ(TileText(0), RowName(39));
    EXPECT_TRUE(Tile(0)->isVisibleTo(&m_frame));
    EXPECT_FALSE(Tile(1)->isVisibleTo(&m_frame));

    m_frame.sb->setValue(10);
    const auto wheel = [this](int delta) {
        QWheelEvent event(QPointF(50, 50), m_frame.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&m_frame, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(wheel(-120)); // down: the next row
    EXPECT_EQ(m_frame.PageStart(), 11);
    EXPECT_EQ(TileText(0), RowName(11));
    wheel(120);
    wheel(120);
    EXPECT_EQ(m_frame.PageStart(), 9);
    wheel(-60); // half a notch waits for the other half
    EXPECT_EQ(m_frame.PageStart(), 9);
    wheel(-60);
    EXPECT_EQ(m_frame.PageStart(), 10);
}

TEST_F(TileView, RefreshKeepsThePageAndAShorterListDrawsItBack)
{
    m_frame.sb->setValue(10);
    AddRows(40, 5); // rows a scan stored meanwhile
    m_frame.Refresh();
    EXPECT_EQ(m_frame.RowTotal(), 45);
    EXPECT_EQ(m_frame.PageStart(), 10);
    EXPECT_EQ(m_frame.sb->value(), 10);
    EXPECT_EQ(m_frame.sb->maximum(), 44);
    EXPECT_EQ(TileText(0), RowName(10));

    // The page of the last rows, then a filter that leaves three: the view
    // shows them instead of an empty page.
    Key(Qt::Key_End);
    EXPECT_EQ(m_frame.PageStart(), 26);
    ASSERT_TRUE(m_box.FilterCaptions(QStringLiteral("f0")));
    EXPECT_EQ(m_frame.RowTotal(), 10);
    EXPECT_EQ(m_frame.PageStart(), 0);
    EXPECT_EQ(m_frame.sb->value(), 0);
    EXPECT_EQ(m_frame.VisibleCount(), 10);
    EXPECT_EQ(TileText(0), RowName(0));
    // A page still holding rows stays.
    m_frame.sb->setValue(5);
    ASSERT_TRUE(m_box.FilterCaptions(QStringLiteral(".mp4")));
    EXPECT_EQ(m_frame.PageStart(), 5);

    m_frame.SetSource(nullptr);
    EXPECT_EQ(m_frame.VisibleCount(), 0);
    EXPECT_EQ(m_frame.sb->maximum(), 1);
    EXPECT_FALSE(Tile(0)->isVisibleTo(&m_frame));
}

// A source that counts how often it is counted.
class TCountingSource : public TTableSource {
public:
    int Count() override
    {
        ++Counts;
        return TTableSource::Count();
    }
    int Counts = 0;
};

TEST_F(TileView, RefreshesAskedForInAStreamAreSpacedAndTheLastOneComes)
{
    TCountingSource source;
    source.Setup(m_common.Db(), QStringLiteral("VideoFichiers"), QStringLiteral("ListName ASC"),
                 QStringLiteral("Listed=1"));
    m_frame.SetSource(&source);
    source.Counts = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 300; ++i)
        m_frame.RequestRefresh();
    AddRows(40, 1);
    m_frame.RequestRefresh();
    const qint64 spent = timer.elapsed();
    EXPECT_LE(source.Counts, 1 + spent / TBlocsFrame::kRefreshIntervalMs + 1);
    // The refresh asked for after the last row comes without another call.
    QTRY_COMPARE_WITH_TIMEOUT(m_frame.RowTotal(), 41, 5000);
    m_box.SetBlocsFrame(&m_frame);
}

TEST_F(TileView, MouseSelection)
{
    Click(3);
    EXPECT_EQ(SelectedRows(), QList<int>{3});
    EXPECT_EQ(m_frame.CurrentIndex(), 3);
    EXPECT_EQ(m_chosen, QList<int>{3});
    EXPECT_TRUE(Tile(3)->Selected());
    EXPECT_TRUE(Tile(3)->labListName->font().bold());
    EXPECT_FALSE(Tile(4)->labListName->font().bold());
    EXPECT_NE(Tile(3)->labListName->palette().color(QPalette::Window),
              Tile(4)->labListName->palette().color(QPalette::Window));

    // Shift extends from the anchor, before or after it.
    Click(10, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), Range(3, 10));
    Click(1, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), Range(1, 3));
    EXPECT_EQ(m_frame.AnchorFirst(), 3);

    // Ctrl toggles and moves the anchor; Shift+Ctrl adds a range.
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{1, 3}));
    Click(6, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{1, 3, 6}));
    Click(8, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (QList<int>{1, 3, 6, 7, 8}));
    EXPECT_EQ(m_chosen, (QList<int>{3, 10, 1, 2, 6, 8}));

    // The selection is a set of rows: it stays across pages and refreshes.
    m_frame.sb->setValue(5);
    m_frame.Refresh();
    EXPECT_TRUE(Tile(1)->Selected()); // row 6
    EXPECT_FALSE(Tile(0)->Selected());

    // A right click neither chooses nor changes the selection.
    Click(0, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(m_chosen.size(), 6);
    EXPECT_EQ(SelectedRows(), (QList<int>{1, 3, 6, 7, 8}));

    // A plain press inside a larger selection keeps it for a drag; the
    // release without one makes it that row.
    m_frame.sb->setValue(0);
    Click(3);
    Click(6, Qt::ShiftModifier);
    QTest::mousePress(Tile(4)->labListName, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(SelectedRows(), Range(3, 6));
    EXPECT_EQ(m_frame.CurrentIndex(), 4);
    QTest::mouseRelease(Tile(4)->labListName, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(SelectedRows(), QList<int>{4});
    m_chosen.clear();

    // A tile beyond the list is no row.
    m_frame.sb->setValue(35);
    ASSERT_EQ(m_frame.VisibleCount(), 5);
    Click(7);
    EXPECT_TRUE(m_chosen.isEmpty());
    EXPECT_EQ(SelectedRows(), QList<int>{4});
}

TEST_F(TileView, KeysMoveTheCurrentRowAndThePage)
{
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        int current, pageStart;
        QList<int> selected;
    };
    // 40 rows, one column of 19 tiles.
    const Step steps[] = {
        {Qt::Key_Down, Qt::NoModifier, 1, 0, {1}},
        {Qt::Key_Up, Qt::NoModifier, 0, 0, {0}},
        {Qt::Key_Up, Qt::NoModifier, 0, 0, {0}},      // not above the first row
        {Qt::Key_Left, Qt::NoModifier, 0, 0, {0}},
        {Qt::Key_Right, Qt::NoModifier, 1, 0, {1}},
        {Qt::Key_PageDown, Qt::NoModifier, 20, 2, {20}},
        {Qt::Key_PageUp, Qt::NoModifier, 1, 1, {1}},
        {Qt::Key_Down, Qt::ShiftModifier, 2, 1, {1, 2}},
        {Qt::Key_Down, Qt::ShiftModifier, 3, 1, {1, 2, 3}},
        {Qt::Key_Down, Qt::ControlModifier, 4, 1, {1, 2, 3, 4}},
        {Qt::Key_Up, Qt::ControlModifier, 3, 1, {1, 2, 4}}, // toggled off; the anchor is 3
        {Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier, 4, 1, {1, 2, 3, 4}},
        {Qt::Key_End, Qt::NoModifier, 39, 21, {39}},
        {Qt::Key_Right, Qt::NoModifier, 39, 21, {39}}, // not past the last row
        // Page Down on the last page: 19 rows on, then back one column at a
        // time; the page follows the row as far as the last row.
        {Qt::Key_PageDown, Qt::NoModifier, 39, 39, {39}},
        {Qt::Key_Home, Qt::ShiftModifier, 0, 0, Range(0, 39)},
        {Qt::Key_Escape, Qt::NoModifier, 0, 0, Range(0, 39)}, // swallowed
    };
    Click(0);
    m_chosen.clear();
    int index = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(index++);
        Key(step.key, step.modifiers);
        EXPECT_EQ(m_frame.CurrentIndex(), step.current);
        EXPECT_EQ(m_frame.PageStart(), step.pageStart);
        EXPECT_EQ(m_frame.sb->value(), step.pageStart);
        EXPECT_EQ(SelectedRows(), step.selected);
        EXPECT_EQ(TileText(0), RowName(step.pageStart));
    }
    // One choice per navigation key, made at its release.
    EXPECT_EQ(m_chosen.size(), int(std::size(steps)) - 1);
    QTest::keyPress(m_frame.sb, Qt::Key_Down);
    EXPECT_EQ(m_chosen.size(), int(std::size(steps)) - 1);
    QTest::keyRelease(m_frame.sb, Qt::Key_Down);
    EXPECT_EQ(m_chosen.last(), 1);
}

TEST_F(TileView, CtrlASelectsEveryRowOnAListWithRows)
{
    Click(2);
    m_chosen.clear();
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(m_frame.SelectedCount(), 40);
    EXPECT_EQ(SelectedRows(), Range(0, 39));
    EXPECT_EQ(m_frame.AnchorLast(), 39);
    EXPECT_EQ(m_chosen, QList<int>{2});

    ASSERT_TRUE(m_box.EmptyList());
    EXPECT_EQ(m_frame.SelectedCount(), 0);
    m_frame.Refresh();
    m_chosen.clear();
    for (int key : {int(Qt::Key_A), int(Qt::Key_Down), int(Qt::Key_End)})
        Key(key, key == Qt::Key_A ? Qt::ControlModifier : Qt::NoModifier);
    EXPECT_EQ(m_frame.SelectedCount(), 0);
    EXPECT_TRUE(m_chosen.isEmpty());
}

TEST_F(TileView, ADropHandsOverTheSelectedFilesExactly)
{
    Click(4);
    Click(6, Qt::ShiftModifier);
    TDropFileSourceW *drop = m_frame.DropSource();
    bool go = true;
    drop->OnDrop(drop, dtCopy, go);
    EXPECT_TRUE(go);
    QStringList expected;
    for (int i = 4; i <= 6; ++i)
        expected << m_dir.filePath(RowName(i));
    EXPECT_EQ(drop->Files, expected);

    // Every row of a long list, in the order of the keys; keys of no row
    // give nothing.
    AddRows(40, 300);
    m_frame.Refresh();
    Key(Qt::Key_A, Qt::ControlModifier);
    drop->OnDrop(drop, dtCopy, go);
    ASSERT_EQ(drop->Files.size(), 340);
    for (int i : {0, 39, 40, 339})
        EXPECT_EQ(drop->Files[i], m_dir.filePath(RowName(i)));
    QList<int> numeros = m_frame.SelectedNumeros();
    numeros.insert(5, -1);
    numeros.insert(7, 99999);
    std::reverse(numeros.begin(), numeros.end());
    QStringList files;
    m_box.GetDragFiles(numeros, files);
    ASSERT_EQ(files.size(), 340);
    EXPECT_EQ(files.first(), m_dir.filePath(RowName(339)));
    EXPECT_EQ(files.last(), m_dir.filePath(RowName(0)));

    // Without the box's files nothing is dropped.
    m_frame.SetDragFiles(nullptr);
    drop->OnDrop(drop, dtCopy, go);
    EXPECT_FALSE(go);
}

} // namespace
