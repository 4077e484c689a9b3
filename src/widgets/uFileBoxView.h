#pragma once
// What the file box needs of the view that shows the current list (the tile
// view): it pages the row source it is given, knows which rows the user
// selected, and asks the box for the files of a drag when it is dropped.
// Main thread only.

#include <QList>
#include <QStringList>
#include <functional>

namespace dd {

class TBlocsSource;

// The files (paths) of the rows whose keys are given, in that order.
using TDragFilesProvider = std::function<QStringList(const QList<int> &numeros)>;

class IFileBoxView {
public:
    virtual ~IFileBoxView() = default;
    // Shows the rows of source (not owned; it outlives the view's use of it),
    // counting and paging them again.
    virtual void SetSource(TBlocsSource *source) = 0;
    // The Numero of every selected row.
    virtual QList<int> SelectedNumeros() const = 0;
    virtual void ClearSelection() = 0;
    // Called at the drop of a drag of the selection; none: nothing dragged.
    virtual void SetDragFiles(TDragFilesProvider provider) = 0;
};

} // namespace dd
