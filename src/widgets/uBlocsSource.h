#pragma once
// A paged source of rows for the tile view: it counts its rows, opens a
// window of them and steps through it, telling the key (Numero) of the
// current row.  The catalogue's table source is one.  Main thread only.

#include <QList>

namespace dd {

class TBlocsSource {
public:
    virtual ~TBlocsSource() = default;
    virtual int Count() = 0;
    // Positions on row first (0-based) with at most count rows (-1: no limit);
    // true when a first row is there.
    virtual bool Open(int first, int count) = 0;
    virtual bool Next() = 0;
    virtual void Close() = 0;
    // The rows the tile showing row index stands for: one row per tile.
    virtual void RowRange(int index, unsigned char flag, int &firstRow, int &lastRow);
    virtual int CurrentNumero() = 0;
    // The Numero of rows first ... first + count - 1 (count -1: to the end),
    // in order.  This walks the rows with Open and Next; a source that can
    // read the keys alone does so.  Closes the source.
    virtual QList<int> Numeros(int first, int count);
};

} // namespace dd
