#include "uPlayList.h"

#include "uBaseItem.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace dd {

namespace {

// The UTF-16 decoder keeps a surrogate without its pair.  No file name can
// hold one (it has no UTF-8 form: the name would reach the file system as
// "?"), so it becomes U+FFFD, as an invalid UTF-8 byte does.
QString ReplaceLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

QString DecodePlayListText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return ReplaceLoneSurrogates(QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2)));
    if (bytes.startsWith("\xFE\xFF"))
        return ReplaceLoneSurrogates(QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2)));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

bool ReadPlayList(const QString &fileName, QStringList &lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    lines.clear();
    for (const QString &raw : TextToLines(DecodePlayListText(file.readAll()))) {
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    }
    return true;
}

bool WritePlayList(const QString &fileName, const QString &title, const QString &slogan,
                   const QStringList &paths)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "\xEF\xBB\xBF";
    for (const QString &header : {title, slogan})
        for (const QString &line : TextToLines(header))
            text += "# " + line.toUtf8() + "\n";
    for (const QString &path : paths) {
        // One path per line: a name with a line break cannot be written.
        if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
            qWarning("playlist: left out a name with a line break: %s", qPrintable(path));
            continue;
        }
        text += path.toUtf8() + "\n";
    }
    file.write(text);
    return file.commit();
}

} // namespace dd
