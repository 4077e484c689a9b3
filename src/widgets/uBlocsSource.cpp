/*
 * Default bodies of TBlocsSource: one row per tile, and keys gathered by walking the rows.
 */
#include "uBlocsSource.h"

namespace dd {

void TBlocsSource::RowRange(int index, unsigned char, int &firstRow, int &lastRow)
{
    firstRow = index;
    lastRow = index;
}

QList<int> TBlocsSource::Numeros(int first, int count)
{
    QList<int> numeros;
    if (count != 0 && Open(first, count)) {
        do
            numeros << CurrentNumero();
        while (Next());
    }
    // Close runs even when Open failed or count was zero.
    Close();
    return numeros;
}

} // namespace dd
