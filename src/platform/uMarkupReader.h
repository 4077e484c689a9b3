#pragma once
// The program's small mark-up language read once, for every renderer of it
// (the mark-up text control, the message boxes).
//
// "<" tag text ">" changes a running format from where it stands; tags are
// case-insensitive and do not nest.  A "<" inside a tag is text (so "<<>"
// shows one "<"), a NUL character ends the mark-up, and a "<" that is never
// closed makes the rest of the mark-up one unclosed tag.  There are no
// entities.  What each tag means to the format is the renderer's business;
// the reader only says what a tag is.

#include <QString>
#include <QStringView>

#include <functional>

namespace dd {

// The three kinds of link a tag opens or closes.
enum class TMarkupLink { None, Url, Mail, Custom };

// The alignment a break gives the line it ends.
enum class TMarkupBreakAlignment { Default, Left, Right, Center };

// A tag text split at its first blank into name and argument, both trimmed.
struct TMarkupTag {
    QString Name;          // upper case: "B", "/COLOR", "SIZE", ...
    QString Argument;      // as written: a link target, a font name
    QString UpperArgument; // upper case: colour names, break alignments
    // "BR" alone or followed by a blank ("<BRX>" is an unknown tag).
    bool IsBreak = false;

    // The link kind a "<URL>", "<MAIL>" or "<LINK>" tag opens, or None.
    TMarkupLink OpensLink() const;
    // The link kind a "</URL>", "</MAIL>" or "</LINK>" tag closes, or None.
    TMarkupLink ClosesLink() const;
    TMarkupBreakAlignment BreakAlignment() const;
    // The point size of a "<SIZE n>" tag; 0 when n is not a number.
    int PointSize() const;
};

TMarkupTag ParseMarkupTag(const QString &tagText);

// Walks markup once, in order: each run of text shown as it stands (line
// breaks included) goes to onText, each closed tag to onTag with closed true,
// and a tag the mark-up ends inside to onTag with closed false.
void ReadMarkup(QStringView markup, const std::function<void(QStringView text)> &onText,
                const std::function<void(const TMarkupTag &tag, bool closed)> &onTag);

} // namespace dd
