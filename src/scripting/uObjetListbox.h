#pragma once
// TObjetListBox: a list box of objects kept sorted by a key that each object
// gives for the box's sort index, with several items selectable at once.
//
// Each item shows an object's display text and owns the object.  A key list
// runs beside the items, position for position, sorted ignoring case (in
// the user's locale).  Adding an object whose key is already there replaces
// the object of that item; Resort orders every object again by a new sort
// index and keeps them all (equal keys stay in their former order).
//
// The box reports the number of selected items and of items (OnCountsChange,
// and its hint "one item seleteced on %d" or "%d items selected on %d") and
// the current object (OnActiveChange) after the user released a mouse button
// or a navigation key, and after the operations below.
//
// User-interface thread only.

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace dd {

// A sort index: the key name that decides the order ("alpha", "shortcut" or
// "switch") and two phrases describing it.
struct TSortIndex {
    QString Key;
    QString Name;
    QString Description;
};

TSortIndex AlphaSortIndex();    // "alpha", alphabetical order
TSortIndex ShortcutSortIndex(); // "shortcut"
TSortIndex SwitchSortIndex();   // "switch"

// An object shown in a TObjetListBox.
class TAbstractListObjet {
public:
    TAbstractListObjet(const QString &text, const QString &key) : m_text(text), m_key(key) {}
    virtual ~TAbstractListObjet() = default;

    const QString &Text() const { return m_text; }
    const QString &Key() const { return m_key; }
    // The object's key for `index`: Key() for "alpha", empty otherwise.
    virtual QString GetKey(const TSortIndex &index) const;

private:
    QString m_text;
    QString m_key;
};

using TonCountsChangeEvent = std::function<void(int selected, int count)>;
using TonActiveChangeEvent = std::function<void(TAbstractListObjet *active)>;

class TObjetListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TObjetListBox(QWidget *parent = nullptr);
    ~TObjetListBox() override;

    // "alpha" at construction.  Setting it does not reorder: Resort does.
    const TSortIndex &SortIndex() const { return m_sortIndex; }
    void SetSortIndex(const TSortIndex &index) { m_sortIndex = index; }
    // Delete (without Shift, Ctrl or Alt) removes the selected items.
    bool KeyDelete = false;
    // Kept for the forms that set it; no effect here.
    bool SelectionnerOuverts = false;
    TonCountsChangeEvent OnCountsChange;
    TonActiveChangeEvent OnActiveChange;

    // Inserts the object at the place of its key and returns that index; the
    // current item stays current.  The item is selected when `select` is
    // true.  An object whose key is already in the box replaces the object
    // of that item.  The box owns the object.
    int AddObjet(std::unique_ptr<TAbstractListObjet> objet, bool select = false);
    // Orders every item by the current sort index; the current object stays
    // current and selected.
    void Resort();
    // -1 clears the selection; another index becomes the current item and
    // the only selected one.  Then the active and count updates.
    void SelectIndex(int index);
    // The object of item `index`; nullptr out of range.
    TAbstractListObjet *ObjetAt(int index) const;
    int ObjetCount() const { return int(m_objets.size()); }
    // Frees every object and empties the box.
    void ClearObjets();
    // Removes the selected items, then selects the item before the lowest
    // one removed (or the first).
    void DeleteSelected();
    // The key of item `index` under the sort index it was placed with.
    QString KeyAt(int index) const { return m_keys.value(index); }

    // The updates the box runs after user input, for callers that change the
    // selection themselves.
    void CountsUpdate();
    void ActiveUpdate();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Where `key` goes in the key list; `found` tells an equal key is at it.
    // With `after`, the place after every equal key.
    int KeyPosition(const QString &key, bool after, bool &found) const;
    void InsertAt(int position, const QString &key, std::unique_ptr<TAbstractListObjet> objet);
    void RemoveAt(int position);

    TSortIndex m_sortIndex;
    std::vector<std::unique_ptr<TAbstractListObjet>> m_objets;
    QStringList m_keys;
    int m_reportedSelected = 0;
    int m_reportedCount = 0;
    TAbstractListObjet *m_reportedActive = nullptr;
};

} // namespace dd
