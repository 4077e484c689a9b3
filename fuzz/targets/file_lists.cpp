// The file lists of a drop or a paste: a text/uri-list, the file managers'
// x-special/gnome-copied-files, both, or plain text alone, as the desktop
// hands them over.  The files found, made into a file list again (as the
// program does when it drags or copies files), must read back the same.
//
// Input: a byte choosing the formats, then their text (split at the first
// NUL when both formats are given).

#include "fuzz_support.h"
#include "uShell.h"

#include <QFileInfo>
#include <QMimeData>

#include <cstdlib>

using namespace dd;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size > 8192)
        return 0;
    const QByteArray text = fuzz::Bytes(data + 1, size - 1);
    const qsizetype nul = text.indexOf('\0');
    const QByteArray first = nul < 0 ? text : text.left(nul);
    const QByteArray second = nul < 0 ? text : text.mid(nul + 1);
    QMimeData mime;
    switch (data[0] % 4) {
    case 0: mime.setData(QStringLiteral("text/uri-list"), text); break;
    case 1: mime.setData(QStringLiteral("x-special/gnome-copied-files"), text); break;
    case 2:
        mime.setData(QStringLiteral("text/uri-list"), first);
        mime.setData(QStringLiteral("x-special/gnome-copied-files"), second);
        break;
    case 3: mime.setText(QString::fromUtf8(text)); break;
    }
    const QStringList files = FileListFromMimeData(&mime);

    QStringList absolute;
    for (const QString &file : files)
        absolute << QFileInfo(file).absoluteFilePath();
    for (bool cut : {false, true}) {
        const std::unique_ptr<QMimeData> again = MakeFileListMimeData(files, cut);
        if (FileListFromMimeData(again.get()) != absolute)
            std::abort();
        // The file managers' format alone says the same.
        QMimeData copied;
        copied.setData(QStringLiteral("x-special/gnome-copied-files"),
                       again->data(QStringLiteral("x-special/gnome-copied-files")));
        if (FileListFromMimeData(&copied) != absolute)
            std::abort();
    }
    return 0;
}
