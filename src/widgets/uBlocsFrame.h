#pragma once
// The tile view: the rows of a TBlocsSource shown as a grid of equal tiles,
// one screenful of tile controls (at most 300) paged through the source, with
// a scroll bar on the right edge counting rows of tiles.
//
// It keeps a multiple selection of rows by their keys (Numero), a current row
// and the anchor of Shift extensions, selects with the mouse and the keys,
// tells OnBlocSelect after a left click or a keyboard move, and drags the
// selected files out: 10 pixels of motion with the left or right button held
// after a press on a tile starts a copy drag whose files the drag-files
// provider gives at the drop.  A plain press on a row of a larger selection
// makes that row the selection at the release, so that the whole selection
// can be dragged.
//
// A tile class must be set (SetBlocClass) before anything is laid out.  A
// frame smaller than one tile draws a message in itself instead of tiles.
// The keys act while the scroll bar has the focus (it takes it at every
// click on a tile); keys other than the navigation keys and Ctrl+A are
// swallowed there, except Tab and Backtab.
//
// Main thread only.

#include "uBloc.h"
#include "uFileBoxView.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QTimer>
#include <functional>

class QScrollBar;

namespace dd {

class TDropFileSourceW;

class TBlocsFrame : public QFrame, public IFileBoxView {
    Q_OBJECT
public:
    static constexpr int kMaxBlocs = 300;
    static constexpr int kScrollBarWidth = 20;
    static constexpr int kDragDistance = 10;
    // The least time between two refreshes asked for with RequestRefresh.
    static constexpr int kRefreshIntervalMs = 100;

    explicit TBlocsFrame(QWidget *parent = nullptr);
    ~TBlocsFrame() override;

    QScrollBar *sb = nullptr;

    // --- tiles
    // Lays the frame out again when the class or a size differs from the
    // current ones.  Null: no tiles, no layout.
    void SetBlocClass(TBlocClass blocClass, int width, int height);
    TBlocClass BlocClass() const { return m_blocClass; }
    int BlocWidth() const { return m_blocWidth; }
    int BlocHeight() const { return m_blocHeight; }
    int RowCount() const { return m_rowCount; }
    int ColCount() const { return m_colCount; }
    int BlocCount() const { return int(m_blocs.size()); }
    // The tile at index in reading order (owned by the frame), or null.
    TBloc *Bloc(int index) const;
    // Tiles filled on the current page.
    int VisibleCount() const { return m_visibleCount; }
    // The message drawn while no tile fits; empty otherwise.
    const QString &SizeMessage() const { return m_sizeMessage; }

    // --- rows
    TBlocsSource *Source() const { return m_source; }
    // Stores the source (not owned), counts its rows and shows the page
    // starting at PageStart again; when the list became shorter than that,
    // the page that ends with its last rows.  Null: no rows.
    void SetSource(TBlocsSource *source) override;
    // SetSource with the current source: recount and redraw.
    void Refresh();
    // A Refresh now when the last one is kRefreshIntervalMs old, otherwise
    // one when it will be; any Refresh meanwhile takes its place.  For the
    // stream of refreshes of a scan.
    void RequestRefresh();
    // The source's Count at the last SetSource.
    int RowTotal() const { return m_rowTotal; }
    // The row shown by the first tile, a multiple of ColCount.
    int PageStart() const { return m_pageStart; }
    // Shows the page whose first row is first.
    void ShowPage(int first);
    int CurrentIndex() const { return m_currentIndex; }
    int AnchorFirst() const { return m_anchorFirst; }
    int AnchorLast() const { return m_anchorLast; }

    // --- selection
    const QSet<int> &Selection() const { return m_selection; }
    int SelectedCount() const { return int(m_selection.size()); }
    // In increasing order.
    QList<int> SelectedNumeros() const override;
    void ClearSelection() override;
    void Select(int numero);
    void Unselect(int numero);
    // Adds the Numero of rows a ... b.
    void SelectRange(int a, int b);

    // --- dragging
    void SetDragFiles(TDragFilesProvider provider) override;
    TDropFileSourceW *DropSource() const { return m_dropSource; }

    // After a left click on a filled tile, Ctrl+A, and the release of a
    // navigation key: the current row.
    std::function<void(int row)> OnBlocSelect;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Layout();
    void FreeBlocs();
    // The scroll bar's range for the current RowTotal and ColCount.
    int ScrollMax() const;
    void SetScrollPosition(int position);
    void ScrollChanged(int position);
    void RefreshMarks();
    // True when a filled tile shows row.
    bool OnPage(int row) const;
    void ToggleOnPage(int first, int last);
    void BlocMouseDown(TBloc *bloc, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                       const QPoint &globalPos);
    void BlocMouseMove(Qt::MouseButtons buttons, const QPoint &globalPos);
    void BlocMouseUp(Qt::MouseButton button);
    void StartDrag();
    bool KeyPressed(QKeyEvent *event);
    bool KeyReleased(QKeyEvent *event);

    TBlocClass m_blocClass = nullptr;
    int m_blocWidth = 0;
    int m_blocHeight = 0;
    int m_rowCount = 0;
    int m_colCount = 0;
    QList<TBloc *> m_blocs; // children of the frame
    int m_visibleCount = 0;
    QString m_sizeMessage;
    bool m_inLayout = false;
    bool m_layoutPending = false; // a layout asked for during a drag

    TBlocsSource *m_source = nullptr;
    int m_rowTotal = 0;
    int m_pageStart = 0;
    int m_currentIndex = 0;
    int m_anchorFirst = 0;
    int m_anchorLast = 0;
    QSet<int> m_selection;
    // The row a plain press chose inside a larger selection: the selection
    // at the release, unless a drag took the selection away first.
    QSet<int> m_pendingSingle;
    int m_wheelDelta = 0; // eighths of a degree not yet turned into rows

    QElapsedTimer m_sinceRefresh;
    QTimer m_refreshTimer;

    TDropFileSourceW *m_dropSource = nullptr; // child of the frame
    TDragFilesProvider m_dragFiles;
    bool m_dragArmed = false; // a press on a tile with a button that drags
    bool m_dragging = false;
    QPoint m_downPos;
    bool m_keySelectPending = false; // a navigation key is down
};

} // namespace dd
