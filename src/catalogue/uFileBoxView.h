#pragma once
// What the file box needs of the view that shows the current list (the tile
// view): it pages the row source it is given and knows which rows the user
// selected.  Main thread only.

#include <QList>

namespace dd {

class TBlocsSource;

class IFileBoxView {
public:
    virtual ~IFileBoxView() = default;
    // Shows the rows of source (not owned; it outlives the view's use of it),
    // counting and paging them again.
    virtual void SetSource(TBlocsSource *source) = 0;
    // The Numero of every selected row.
    virtual QList<int> SelectedNumeros() const = 0;
    virtual void ClearSelection() = 0;
};

} // namespace dd
