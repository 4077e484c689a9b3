#pragma once
// Playlists: text files of one path or wildcard pattern per line.

#include <QString>
#include <QStringList>

namespace dd {

// Decodes playlist bytes: a UTF-16 byte-order mark of either order or a UTF-8
// one selects that encoding, otherwise the text is read as UTF-8.  What is
// not valid in its encoding (a byte that is not UTF-8, a surrogate without
// its pair) reads as U+FFFD.
QString DecodePlayListText(const QByteArray &bytes);
// The lines to scan: each line trimmed, empty lines and lines beginning with
// "#" left out.  False when the file cannot be read.
bool ReadPlayList(const QString &fileName, QStringList &lines);
// Writes a playlist that ReadPlayList accepts: "#" lines with the title and
// the slogan, then one path per line (a path with a line break is left out);
// UTF-8 with a byte-order mark.  The file
// is replaced atomically; false when it cannot be written.
bool WritePlayList(const QString &fileName, const QString &title, const QString &slogan,
                   const QStringList &paths);

} // namespace dd
