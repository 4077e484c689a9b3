#pragma once
// Reading exiftool's default listing: lines of a description, blanks, a
// colon, a blank and the value.

#include <QString>
#include <QStringList>

namespace dd {

// The trimmed value of the first line whose description starts with tag
// (trimmed, compared without regard to case); empty when none does.  A line
// without a colon gives the whole line trimmed.
QString GetTagValue(const QString &tag, const QStringList &lines);
// text shown as it stands by the mark-up control: each "<" becomes "<<>" (a
// "<" inside a tag is shown, and the empty tag vanishes), and NUL characters,
// which would end the mark-up, are left out.  File names and the tool's
// values go through it.
QString MarkupLiteral(const QString &text);
// Mark-up of the eleven summary tags and the encoder.
QString SummaryText(const QStringList &lines);
// Mark-up of every tag line, the tool's own lines and "File Name" left out.
QString FullText(const QStringList &lines);

} // namespace dd
