/*
 * Keeps a list widget's rows, a parallel list of sort keys and a vector of owned objects aligned
 * position for position. Every insertion and removal goes through InsertAt and RemoveAt so the
 * three never drift apart. AddObjet and Resort find positions by a binary search over the keys,
 * compared case-folded and locale-aware. Resort rebuilds all three under the current sort index.
 * m_reportedCount, m_reportedSelected and m_reportedActive remember what was last reported, so the
 * tooltip is rewritten only on a change and OnActiveChange fires only when the current object
 * differs. Key and mouse releases rerun both updates after the base class has moved the selection.
 */
#include "uObjetListbox.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace dd {

TSortIndex AlphaSortIndex()
{
    return {QStringLiteral("alpha"), QStringLiteral("in alphabetical order"), QStringLiteral("by name")};
}

TSortIndex ShortcutSortIndex()
{
    return {QStringLiteral("shortcut"), QStringLiteral("by shortcut"), QStringLiteral("by keyboard shortcut")};
}

TSortIndex SwitchSortIndex()
{
    return {QStringLiteral("switch"), QStringLiteral("by switch"), QStringLiteral("by command-line switch")};
}

QString TAbstractListObjet::GetKey(const TSortIndex &index) const
{
    // In this base class only the "alpha" index yields a key; under any other index every object
    // gets an empty key, and all of them compare equal in KeyPosition.
    return index.Key == QLatin1String("alpha") ? m_key : QString();
}

namespace {

// The key order: ignoring case, in the user's locale.
int CompareKeys(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
}

} // namespace

// The box starts on the alpha index, so m_keys holds each object's Key() until SetSortIndex and
// Resort change it.
TObjetListBox::TObjetListBox(QWidget *parent) : QListWidget(parent), m_sortIndex(AlphaSortIndex())
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
}

TObjetListBox::~TObjetListBox()
{
    // The items go with the widget; the objects are freed here.
    m_reportedActive = nullptr;
    // m_reportedActive is cleared before the objects are freed, so it never points at a destroyed
    // object.
    m_objets.clear();
}

// A lower-bound search over m_keys, or an upper-bound one with `after`. Example with keys
// {"a","B","c"} and key "b": without `after`, middle 1 compares equal ("B" folds to "b"), so high
// becomes 1; middle 0 is less, so low becomes 1; the result is 1 with found true. With `after`,
// the equal middle 1 sends low to 2; middle 2 is greater, so high becomes 2; the result is 2.
int TObjetListBox::KeyPosition(const QString &key, bool after, bool &found) const
{
    int low = 0, high = int(m_keys.size());
    while (low < high) {
        const int middle = (low + high) / 2;
        const int c = CompareKeys(m_keys.at(middle), key);
        if (c < 0 || (after && c == 0))
            low = middle + 1;
        else
            high = middle;
    }
    // found is only set by the lower-bound search; with `after` it is always false.
    found = !after && low < m_keys.size() && CompareKeys(m_keys.at(low), key) == 0;
    return low;
}

// The key, the widget row and the object go in at the same index. The text is read before the
// unique_ptr is moved into the vector.
void TObjetListBox::InsertAt(int position, const QString &key, std::unique_ptr<TAbstractListObjet> objet)
{
    m_keys.insert(position, key);
    insertItem(position, objet->Text());
    m_objets.insert(m_objets.begin() + position, std::move(objet));
}

void TObjetListBox::RemoveAt(int position)
{
    // Forgets the reported object before it is freed, so a later object at the same address is
    // still reported as a change.
    if (m_objets[size_t(position)].get() == m_reportedActive)
        m_reportedActive = nullptr;
    // takeItem detaches the row from the widget and hands it back, so it must be deleted here.
    delete takeItem(position);
    m_keys.removeAt(position);
    m_objets.erase(m_objets.begin() + position);
}

int TObjetListBox::AddObjet(std::unique_ptr<TAbstractListObjet> objet, bool select)
{
    if (!objet)
        return -1;
    const QString key = objet->GetKey(m_sortIndex);
    bool found = false;
    // found decides between inserting a new row and replacing the object already at that key.
    const int position = KeyPosition(key, false, found);
    if (!found) {
        int current = currentRow();
        InsertAt(position, key, std::move(objet));
        // A row inserted at or above the current one pushes it down by one. Example: current row 2
        // and insertion at 1 make current 3.
        if (current >= position && current >= 0 && current < count() - 1)
            ++current;
        if (select || position == current)
            item(position)->setSelected(true);
        // Restores the current index without touching the selection (NoUpdate), since the
        // insertion may have moved it.
        if (current >= 0)
            selectionModel()->setCurrentIndex(model()->index(current, 0), QItemSelectionModel::NoUpdate);
    } else {
        // An object with an equal key takes the place of the earlier one.
        if (m_objets[size_t(position)].get() == m_reportedActive)
            m_reportedActive = nullptr;
        // The replaced row keeps its place and key; only the text and the owned object change, and
        // the old object is freed by the assignment.
        item(position)->setText(objet->Text());
        m_objets[size_t(position)] = std::move(objet);
    }
    // The first object put into an empty box becomes current and selected.
    if (count() == 1)
        SelectIndex(0);
    CountsUpdate();
    return position;
}

void TObjetListBox::Resort()
{
    // The current object is remembered by pointer, because every row is about to move.
    const TAbstractListObjet *current = ObjetAt(currentRow());
    std::vector<std::unique_ptr<TAbstractListObjet>> objets = std::move(m_objets);
    // Clearing puts the moved-from vector into a known empty state before objects are reinserted.
    m_objets.clear();
    m_keys.clear();
    m_reportedActive = nullptr;
    clear();
    int currentPosition = -1;
    for (std::unique_ptr<TAbstractListObjet> &objet : objets) {
        const QString key = objet->GetKey(m_sortIndex);
        bool found = false;
        // After the equal keys: every object stays, in its former order.
        const int position = KeyPosition(key, true, found);
        // Each later insertion at or before the remembered row pushes it down. Example: the
        // current object placed at 0, then another inserted at 0, gives currentPosition 1.
        if (currentPosition >= position)
            ++currentPosition;
        if (objet.get() == current)
            currentPosition = position;
        InsertAt(position, key, std::move(objet));
    }
    // -1, when there was no current object, clears the selection.
    SelectIndex(currentPosition);
}

void TObjetListBox::SelectIndex(int index)
{
    // Out-of-range indexes are ignored, and no update is run for them.
    if (index < -1 || index >= count())
        return;
    if (index == -1) {
        clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        // ClearAndSelect leaves this row as the only selected one.
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
    ActiveUpdate();
    CountsUpdate();
}

TAbstractListObjet *TObjetListBox::ObjetAt(int index) const
{
    return index >= 0 && index < int(m_objets.size()) ? m_objets[size_t(index)].get() : nullptr;
}

void TObjetListBox::ClearObjets()
{
    clear();
    m_keys.clear();
    m_reportedActive = nullptr;
    m_objets.clear();
    CountsUpdate();
    ActiveUpdate();
}

void TObjetListBox::DeleteSelected()
{
    int lowest = -1;
    // Walks from the end, so a removal never shifts a row still to be visited. Example: with six
    // rows and rows 2 and 4 selected, 4 then 2 are removed, lowest becomes 2, and the call below
    // selects row 1 of the four left.
    for (int k = count() - 1; k >= 0; --k) {
        if (item(k)->isSelected()) {
            RemoveAt(k);
            lowest = k;
        }
    }
    if (lowest < 0)
        return;
    // If row 0 was among those removed, max(0, -1) makes the new first row current.
    SelectIndex(count() == 0 ? -1 : std::max(0, std::min(lowest - 1, count() - 1)));
}

void TObjetListBox::CountsUpdate()
{
    const int items = count();
    const int selected = int(selectedItems().size());
    // Only the tooltip depends on a change; the callback below runs on every call.
    if (items != m_reportedCount || selected != m_reportedSelected) {
        m_reportedCount = items;
        m_reportedSelected = selected;
        setToolTip(selected < 2 ? QStringLiteral("one item seleteced on %1").arg(items)
                                : QStringLiteral("%1 items selected on %2").arg(selected).arg(items));
    }
    if (OnCountsChange)
        OnCountsChange(selected, items);
}

void TObjetListBox::ActiveUpdate()
{
    const int current = currentRow();
    TAbstractListObjet *objet = ObjetAt(current);
    if (!objet) {
        // A current row without an object (for example one that is no longer valid) is reset to no
        // current index. nullptr is reported once.
        if (current != -1)
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        if (m_reportedActive) {
            m_reportedActive = nullptr;
            if (OnActiveChange)
                OnActiveChange(nullptr);
        }
        return;
    }
    if (objet != m_reportedActive) {
        m_reportedActive = objet;
        if (OnActiveChange)
            OnActiveChange(objet);
    }
    // Keeps the current row selected, even after a control-click has just deselected it.
    item(current)->setSelected(true);
}

void TObjetListBox::keyReleaseEvent(QKeyEvent *event)
{
    // The base class moves the selection first, so the updates below see the result of the key.
    QListWidget::keyReleaseEvent(event);
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl or Alt combinations run no update.
    if (mods & (Qt::ControlModifier | Qt::AltModifier))
        return;
    switch (event->key()) {
    case Qt::Key_Delete:
        if (KeyDelete && !(mods & Qt::ShiftModifier))
            DeleteSelected();
        // Delete falls through, so the counts and the active object are refreshed after the
        // removal, or after a Delete that removed nothing.
        [[fallthrough]];
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home:
    case Qt::Key_Up: case Qt::Key_Down:
        CountsUpdate();
        ActiveUpdate();
        break;
    default:
        break;
    }
}

void TObjetListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Runs after the base class has applied the click's selection change.
    QListWidget::mouseReleaseEvent(event);
    CountsUpdate();
    ActiveUpdate();
}

} // namespace dd
