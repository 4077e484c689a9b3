/*
 * Lays a grid of tiles of one class beside a vertical scroll bar and fills them from a
 * TBlocsSource one page at a time. A scroll position counts rows of tiles, so a page starts at the
 * position times the column count. The selection is a set of row keys, not row indexes, so it
 * survives scrolling and refreshes. After each change RefreshMarks copies it onto the visible
 * tiles. Presses reach the frame through each tile's callbacks, and keys and the wheel through a
 * filter on the scroll bar, which holds the focus. A layout asked for during a drag waits for the
 * drag's end.
 */
#include "uBlocsFrame.h"

#include "uBlocsSource.h"
#include "uDropSourceW.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace dd {

TBlocsFrame::TBlocsFrame(QWidget *parent)
    : QFrame(parent)
    , sb(new QScrollBar(Qt::Vertical, this))
    , m_dropSource(new TDropFileSourceW(this))
{
    setFrameShape(QFrame::NoFrame);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setFocusPolicy(Qt::StrongFocus);
    sb->setRange(0, 1);
    sb->setSingleStep(1);
    // The scroll bar takes the focus for the frame, and eventFilter turns its keys into tile
    // navigation.
    sb->installEventFilter(this);
    setFocusProxy(sb);
    connect(sb, &QScrollBar::valueChanged, this, &TBlocsFrame::ScrollChanged);

    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &TBlocsFrame::Refresh);

    // Runs as the drag starts: without a provider the drag is refused, otherwise the files come
    // from the selected keys in ascending order.
    m_dropSource->OnDrop = [this](TDropSource *, TDragType, bool &continueDrop) {
        if (!m_dragFiles) {
            continueDrop = false;
            return;
        }
        m_dropSource->Files = m_dragFiles(SelectedNumeros());
    };
}

TBlocsFrame::~TBlocsFrame() = default;

// --- tiles and layout

void TBlocsFrame::SetBlocClass(TBlocClass blocClass, int width, int height)
{
    // Same class and size: the tiles are kept, with their rows and marks.
    if (blocClass == m_blocClass && width == m_blocWidth && height == m_blocHeight)
        return;
    m_blocClass = blocClass;
    m_blocWidth = width;
    m_blocHeight = height;
    Layout();
}

TBloc *TBlocsFrame::Bloc(int index) const
{
    return index >= 0 && index < m_blocs.size() ? m_blocs[index] : nullptr;
}

void TBlocsFrame::FreeBlocs()
{
    // The tiles are the frame's children; none of them is in one of its own
    // handlers here (a layout during a drag waits for its end).
    for (TBloc *bloc : std::as_const(m_blocs))
        delete bloc;
    m_blocs.clear();
    m_visibleCount = 0;
}

int TBlocsFrame::ScrollMax() const
{
    // With a source but no rows or no columns the range is 0..0; without a source it is 0..1.
    if (!m_source || m_rowTotal <= 0 || m_colCount <= 0)
        return m_source ? 0 : 1;
    // The highest position puts the tile row holding the last row at the top: 25 rows in 4 columns
    // give (25-1)/4 = 6, a page starting at row 24.
    return (m_rowTotal - 1) / m_colCount;
}

void TBlocsFrame::SetScrollPosition(int position)
{
    // Signals are blocked, so a position set in code never reaches ScrollChanged and callers
    // refill the page themselves.
    const QSignalBlocker quiet(sb);
    sb->setValue(position);
}

void TBlocsFrame::Layout()
{
    // m_inLayout makes a nested call return at once.
    if (!m_blocClass || m_inLayout)
        return;
    // During a drag the tiles stay as they are; StartDrag runs the layout once the drag is over.
    if (m_dragging) {
        m_layoutPending = true;
        return;
    }
    m_inLayout = true;
    setUpdatesEnabled(false);
    FreeBlocs();

    const int clientWidth = width();
    const int clientHeight = height();
    const int sbWidth = kScrollBarWidth;
    sb->setGeometry(clientWidth - sbWidth, 0, sbWidth, clientHeight);

    // Only whole tiles count: a client 350 high with tiles 100 high gives 3 rows.
    m_rowCount = m_blocHeight > 0 ? std::max(0, clientHeight / m_blocHeight) : 0;
    m_colCount = m_blocWidth > 0 ? std::max(0, (clientWidth - sbWidth) / m_blocWidth) : 0;
    const int count = m_rowCount * m_colCount;
    if (count == 0) {
        // Drawn in the frame (a box at every step of a resize would stop the
        // user resizing); logged once each time the frame becomes too small.
        const QString message = QStringLiteral("The BlocsFrame is too small to contain a Bloc of size ")
                              + QString::number(m_blocWidth) + QStringLiteral(" x ")
                              + QString::number(m_blocHeight);
        if (m_sizeMessage != message)
            qWarning().noquote() << message;
        m_sizeMessage = message;
        m_colCount = 0;
        m_rowCount = 0;
        // m_pageStart is kept, so a larger size later comes back to the same rows.
        sb->setRange(0, m_source ? 0 : 1);
        setUpdatesEnabled(true);
        update();
        m_inLayout = false;
        return;
    }
    m_sizeMessage.clear();
    // At most kMaxBlocs tiles are built, and grid cells beyond that stay empty.
    const int blocCount = std::min(count, int(kMaxBlocs));

    // The free width is shared into equal gaps, one more than the columns, and the rounding rest
    // goes to the two margins. With 420 pixels beside the scroll bar and 4 tiles 100 wide, gapX =
    // 20/5 = 4 and marginX = (420-412)/2 = 4. The rows follow the same rule.
    const int gapX = (clientWidth - sbWidth - m_colCount * m_blocWidth) / (m_colCount + 1);
    const int marginX = (clientWidth - (sbWidth + m_colCount * m_blocWidth + (m_colCount - 1) * gapX)) / 2;
    const int gapY = (clientHeight - m_rowCount * m_blocHeight) / (m_rowCount + 1);
    const int marginY = (clientHeight - (m_rowCount * m_blocHeight + (m_rowCount - 1) * gapY)) / 2;

    m_blocs.reserve(blocCount);
    for (int i = 0; i < blocCount; ++i) {
        // The frame is the parent, so FreeBlocs or the frame's own destruction deletes each tile.
        TBloc *bloc = m_blocClass(this);
        bloc->setObjectName(QStringLiteral("Bloc") + QString::number(i));
        bloc->setGeometry((i % m_colCount) * (m_blocWidth + gapX) + marginX,
                          (i / m_colCount) * (m_blocHeight + gapY) + marginY, m_blocWidth, m_blocHeight);
        bloc->Index = i;
        bloc->OnMouseDown = [this](TBloc *sender, Qt::MouseButton button, Qt::MouseButtons,
                                   Qt::KeyboardModifiers modifiers, const QPoint &globalPos) {
            BlocMouseDown(sender, button, modifiers, globalPos);
        };
        bloc->OnMouseMove = [this](TBloc *, Qt::MouseButton, Qt::MouseButtons buttons, Qt::KeyboardModifiers,
                                   const QPoint &globalPos) { BlocMouseMove(buttons, globalPos); };
        bloc->OnMouseUp = [this](TBloc *, Qt::MouseButton button, Qt::MouseButtons, Qt::KeyboardModifiers,
                                 const QPoint &) { BlocMouseUp(button); };
        bloc->hide(); // ShowPage shows the filled ones
        m_blocs << bloc;
    }

    // The page stays where it was, drawn back to a row of the new columns.
    sb->setSingleStep(1);
    sb->setPageStep(m_rowCount);
    {
        const QSignalBlocker quiet(sb);
        sb->setRange(0, ScrollMax());
    }
    // A page start of 12 in 3 columns was position 4; in 5 columns it becomes position 2, and the
    // page starts at row 10.
    const int position = std::min(m_pageStart / m_colCount, sb->maximum());
    SetScrollPosition(position);
    m_pageStart = position * m_colCount;

    setUpdatesEnabled(true);
    m_inLayout = false;
    ShowPage(m_pageStart);
    update();
}

void TBlocsFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (!m_blocClass)
        sb->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    Layout();
}

void TBlocsFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_sizeMessage.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(rect().adjusted(2, 2, -kScrollBarWidth - 2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                     m_sizeMessage);
}

// --- rows and pages

void TBlocsFrame::SetSource(TBlocsSource *source)
{
    m_source = source;
    // A negative count is taken as no rows.
    m_rowTotal = source ? std::max(0, source->Count()) : 0;
    {
        const QSignalBlocker quiet(sb);
        sb->setRange(0, ScrollMax());
    }
    if (!source) {
        SetScrollPosition(0);
        m_pageStart = 0;
    } else if (m_colCount > 0 && m_pageStart >= m_rowTotal) {
        // The list became shorter than the page start: the page that ends
        // with its last rows, rather than an empty one.
        const int excess = std::max(0, m_rowTotal - int(m_blocs.size()));
        // The count is rounded up to whole tile rows. With 30 rows, 12 tiles in 4 columns and a
        // page start of 40, excess is 18 and the position is (18+3)/4 = 5, which shows rows 20 to
        // 29.
        const int position = std::min((excess + m_colCount - 1) / m_colCount, sb->maximum());
        SetScrollPosition(position);
        m_pageStart = position * m_colCount;
    }
    // Refills even when the start is unchanged, so changed rows show at once.
    ShowPage(m_pageStart);
}

void TBlocsFrame::Refresh()
{
    m_refreshTimer.stop();
    // Restarts the clock that RequestRefresh measures against.
    m_sinceRefresh.start();
    SetSource(m_source);
}

void TBlocsFrame::RequestRefresh()
{
    // A refresh already waiting also covers this request.
    if (m_refreshTimer.isActive())
        return;
    // Before any refresh the clock is invalid and counts as a full interval, so the first request
    // runs at once. A request 50 ms after a refresh waits out the rest of the interval.
    const qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : kRefreshIntervalMs;
    if (since >= kRefreshIntervalMs)
        Refresh();
    else
        m_refreshTimer.start(int(kRefreshIntervalMs - since));
}

void TBlocsFrame::ShowPage(int first)
{
    m_pageStart = first;
    m_visibleCount = 0;
    if (m_source && !m_blocs.isEmpty()) {
        // Up to one row per tile, from row first. Each further tile is filled only while Next
        // finds a row, so m_visibleCount ends as the number of rows shown.
        if (m_source->Open(first, int(m_blocs.size()))) {
            do {
                TBloc *bloc = m_blocs[m_visibleCount++];
                bloc->LoadFrom(*m_source);
                bloc->show();
            } while (m_visibleCount < m_blocs.size() && m_source->Next());
        }
        // Close runs whether or not Open found rows.
        m_source->Close();
    }
    // Without a source no tile keeps a row it showed before.
    for (int i = m_visibleCount; i < m_blocs.size(); ++i)
        m_blocs[i]->hide();
    RefreshMarks();
}

void TBlocsFrame::ScrollChanged(int position)
{
    // Position 3 in 4 columns starts the page at row 12.
    const int first = position * m_colCount;
    if (first != m_pageStart)
        ShowPage(first);
}

void TBlocsFrame::wheelEvent(QWheelEvent *event)
{
    // One row per wheel notch; a fine-grained wheel adds up to notches.
    m_wheelDelta += event->angleDelta().y();
    while (m_wheelDelta >= 120) {
        m_wheelDelta -= 120;
        sb->setValue(sb->value() - 1);
    }
    while (m_wheelDelta <= -120) {
        m_wheelDelta += 120;
        sb->setValue(sb->value() + 1);
    }
    event->accept();
}

// --- selection

QList<int> TBlocsFrame::SelectedNumeros() const
{
    // The set has no order, so the keys are sorted ascending.
    QList<int> numeros(m_selection.cbegin(), m_selection.cend());
    std::sort(numeros.begin(), numeros.end());
    return numeros;
}

void TBlocsFrame::RefreshMarks()
{
    for (int i = 0; i < m_blocs.size(); ++i) {
        TBloc *bloc = m_blocs[i];
        // Tiles past the rows shown are unmarked, whatever key they last held.
        const bool selected = i < m_visibleCount && m_selection.contains(bloc->GetNumero());
        if (selected != bloc->Selected())
            bloc->SetSelected(selected);
    }
}

void TBlocsFrame::ClearSelection()
{
    m_selection.clear();
    RefreshMarks();
}

void TBlocsFrame::Select(int numero)
{
    m_selection.insert(numero);
    RefreshMarks();
}

void TBlocsFrame::Unselect(int numero)
{
    m_selection.remove(numero);
    RefreshMarks();
}

void TBlocsFrame::SelectRange(int a, int b)
{
    // Rows a to b are asked of the source as keys; a reversed range adds nothing.
    if (!m_source || b < a)
        return;
    const QList<int> numeros = m_source->Numeros(a, b - a + 1);
    m_selection.reserve(m_selection.size() + numeros.size());
    for (int numero : numeros)
        m_selection.insert(numero);
    RefreshMarks();
}

bool TBlocsFrame::OnPage(int row) const
{
    return row >= m_pageStart && row - m_pageStart < m_visibleCount;
}

void TBlocsFrame::ToggleOnPage(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        if (!OnPage(row))
            continue;
        const int numero = m_blocs[row - m_pageStart]->GetNumero();
        // remove fails for a key not in the set, which is then added, so each key on the page
        // flips.
        if (!m_selection.remove(numero))
            m_selection.insert(numero);
    }
}

// --- mouse

void TBlocsFrame::BlocMouseDown(TBloc *bloc, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                const QPoint &globalPos)
{
    // A press on an empty tile does nothing: no focus and no drag.
    if (bloc->Index >= m_visibleCount)
        return;
    m_pendingSingle.clear();
    if (button == Qt::LeftButton) {
        const int row = m_pageStart + bloc->Index;
        int first = row;
        int last = row;
        // RowRange sets first and last around the row, and that whole range is what a click
        // selects, toggles or anchors.
        if (m_source)
            m_source->RowRange(row, 0, first, last);
        m_currentIndex = row;
        const bool shift = modifiers & Qt::ShiftModifier;
        const bool ctrl = modifiers & Qt::ControlModifier;
        if (!shift && !ctrl) {
            // A press on a row of a larger selection may start dragging it:
            // the selection becomes that row alone at the release instead.
            m_pendingSingle.clear();
            for (int r = first; r <= last; ++r)
                if (OnPage(r))
                    m_pendingSingle << m_blocs[r - m_pageStart]->GetNumero();
            // A larger selection holding every key of the range is kept for a drag, and
            // m_pendingSingle waits for the release. Otherwise the range replaces the selection at
            // once.
            const bool inLarger = m_selection.size() > m_pendingSingle.size()
                               && std::all_of(m_pendingSingle.cbegin(), m_pendingSingle.cend(),
                                              [this](int numero) { return m_selection.contains(numero); });
            if (!inLarger) {
                m_selection = m_pendingSingle;
                m_pendingSingle.clear();
            }
            m_anchorFirst = first;
            m_anchorLast = last;
        } else if (ctrl && !shift) {
            // Ctrl toggles each row of the range that is on the page and moves the anchor there.
            m_anchorFirst = first;
            m_anchorLast = last;
            ToggleOnPage(first, last);
        } else {
            if (!ctrl)
                m_selection.clear();
            SelectRange(std::min(m_anchorFirst, row), std::max(m_anchorLast, row));
        }
        RefreshMarks();
        // A right click leaves the current row alone: choosing it again
        // would load the playing file anew.
        if (OnBlocSelect)
            OnBlocSelect(m_currentIndex);
    }
    // The focus goes to the scroll bar so the next keys reach KeyPressed.
    sb->setFocus(Qt::MouseFocusReason);
    m_downPos = globalPos;
    // Only the left and right buttons can start a drag.
    m_dragArmed = button == Qt::LeftButton || button == Qt::RightButton;
}

void TBlocsFrame::BlocMouseUp(Qt::MouseButton button)
{
    m_dragArmed = false;
    // After a drag StartDrag has emptied m_pendingSingle, so the dragged selection stays.
    if (button != Qt::LeftButton || m_pendingSingle.isEmpty())
        return;
    m_selection = m_pendingSingle;
    m_pendingSingle.clear();
    RefreshMarks();
}

void TBlocsFrame::BlocMouseMove(Qt::MouseButtons buttons, const QPoint &globalPos)
{
    if (!m_dragArmed || m_dragging)
        return;
    // With no left or right button held any more, the press can no longer become a drag.
    if (!(buttons & (Qt::LeftButton | Qt::RightButton))) {
        m_dragArmed = false;
        return;
    }
    const QPoint moved = globalPos - m_downPos;
    // The drag starts once the pointer has moved kDragDistance pixels from the press along either
    // axis.
    if (std::abs(moved.x()) >= kDragDistance || std::abs(moved.y()) >= kDragDistance)
        StartDrag();
}

void TBlocsFrame::SetDragFiles(TDragFilesProvider provider)
{
    m_dragFiles = std::move(provider);
}

void TBlocsFrame::StartDrag()
{
    m_dragArmed = false;
    m_pendingSingle.clear(); // the selection is dragged whole
    m_dragging = true;
    m_dropSource->Files.clear();
    m_dropSource->Dragtypes = TDragTypes{dtCopy};
    // The guard lets the code below run only if the frame still exists when Execute returns.
    const QPointer<TBlocsFrame> self(this);
    m_dropSource->Execute();
    if (!self)
        return;
    m_dragging = false;
    sb->setFocus(Qt::OtherFocusReason);
    if (m_layoutPending) {
        m_layoutPending = false;
        Layout();
    }
}

// --- keys

bool TBlocsFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the scroll bar's own key and wheel scrolling from running as well.
    if (watched == sb) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return KeyPressed(static_cast<QKeyEvent *>(event));
        case QEvent::KeyRelease:
            return KeyReleased(static_cast<QKeyEvent *>(event));
        case QEvent::Wheel:
            wheelEvent(static_cast<QWheelEvent *>(event));
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

namespace {

bool IsNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TBlocsFrame::KeyPressed(QKeyEvent *event)
{
    const int key = event->key();
    // Tab and Backtab go on, so the focus can leave the view.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    // Every other key is consumed, even when the list is empty.
    if (m_rowTotal <= 0)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Ctrl+A selects every row, anchors the whole list and reports the current row at once.
    if (key == Qt::Key_A && ctrl && !shift) {
        m_anchorFirst = 0;
        m_anchorLast = m_rowTotal - 1;
        SelectRange(0, m_rowTotal - 1);
        if (OnBlocSelect)
            OnBlocSelect(m_currentIndex);
        return true;
    }
    // Without a tile on screen there is no page to move through (and the
    // steps below would never end).
    if (!IsNavigationKey(key) || m_colCount <= 0 || m_blocs.isEmpty())
        return true;

    const int blocCount = int(m_blocs.size());
    // A list that became shorter may have left the current row behind.
    m_currentIndex = std::clamp(m_currentIndex, 0, m_rowTotal - 1);
    switch (key) {
    case Qt::Key_PageUp:
        // Page keys move by a screen of tiles, and Up and Down by one row of tiles. Left and Right
        // move by one row and stop at the ends.
        m_currentIndex -= blocCount;
        break;
    case Qt::Key_PageDown:
        m_currentIndex += blocCount;
        break;
    case Qt::Key_End:
        m_currentIndex = m_rowTotal - 1;
        break;
    case Qt::Key_Home:
        m_currentIndex = 0;
        break;
    case Qt::Key_Left:
        if (m_currentIndex > 0)
            --m_currentIndex;
        break;
    case Qt::Key_Right:
        if (m_currentIndex + 1 < m_rowTotal)
            ++m_currentIndex;
        break;
    case Qt::Key_Up:
        m_currentIndex -= m_colCount;
        break;
    case Qt::Key_Down:
        m_currentIndex += m_colCount;
        break;
    }

    // The page follows the current row in tile-row steps, then both are drawn back inside the
    // list. Take 25 rows, 4 columns, 12 tiles, page 12 and row 22. Page Down gives 34 and moves
    // the page to 24. The row then comes back in its column to 22, and the page settles at 20.
    const int oldPageStart = m_pageStart;
    int page = m_pageStart;
    while (m_currentIndex < page)
        page -= m_colCount;
    while (m_currentIndex >= page + blocCount)
        page += m_colCount;
    while (page < 0)
        page += m_colCount;
    while (page >= m_rowTotal)
        page -= m_colCount;
    while (m_currentIndex < 0)
        m_currentIndex += m_colCount;
    while (m_currentIndex >= m_rowTotal)
        m_currentIndex -= m_colCount;
    while (m_currentIndex < page)
        page -= m_colCount;
    while (m_currentIndex >= page + blocCount)
        page += m_colCount;
    // The position is set silently, so the page is refilled here only when it moved.
    SetScrollPosition(page / m_colCount);
    if (page != oldPageStart)
        ShowPage(page);

    int first = m_currentIndex;
    int last = m_currentIndex;
    if (m_source)
        m_source->RowRange(m_currentIndex, 0, first, last);
    // A plain key selects only the current tile's key, while the anchor takes its whole range.
    if (!shift && !ctrl) {
        m_selection.clear();
        if (OnPage(m_currentIndex))
            m_selection.insert(m_blocs[m_currentIndex - m_pageStart]->GetNumero());
        m_anchorFirst = first;
        m_anchorLast = last;
    } else if (ctrl && !shift) {
        ToggleOnPage(first, last);
        m_anchorFirst = first;
        m_anchorLast = last;
    } else {
        if (!ctrl)
            m_selection.clear();
        SelectRange(std::min(m_anchorFirst, m_currentIndex), std::max(m_anchorLast, m_currentIndex));
    }
    RefreshMarks();
    // The current row is reported when the key is released, not at each step.
    m_keySelectPending = true;
    return true;
}

bool TBlocsFrame::KeyReleased(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    // Auto-repeat releases are skipped, so holding a key reports only the row where it stops.
    if (!event->isAutoRepeat() && IsNavigationKey(key) && m_keySelectPending) {
        m_keySelectPending = false;
        if (OnBlocSelect)
            OnBlocSelect(m_currentIndex);
    }
    return true;
}

} // namespace dd
