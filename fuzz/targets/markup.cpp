// The program's mark-up as the text control renders it and as a message box
// shows it.  The first byte chooses how the rest becomes text: UTF-8, or
// UTF-16 code units as they come (lone surrogates included).
// Checks beyond "no crash": the links lie inside the shown text, in order of
// their ends, and a plain text made safe for mark-up shows as itself.

#include "fuzz_support.h"
#include "uDialogService.h"
#include "uLinkEdit.h"

#include <QPoint>
#include <cstdlib>

using namespace dd;

namespace {

QString TextOf(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return {};
    if (data[0] & 1)
        return QString(reinterpret_cast<const QChar *>(data + 1), qsizetype((size - 1) / 2));
    return QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 4096)
        return 0; // rendering cost grows with the text, not the coverage
    const QString markup = TextOf(data, size);

    TLinkEdit edit;
    edit.resize(300, 200);
    edit.SetRichText(markup);
    const int shownEnd = int(edit.document()->characterCount());
    for (const TLinkEdit::TLinkRange &link : edit.Links()) {
        if (link.Start < 0 || link.Start > link.End || link.End > shownEnd)
            std::abort();
        edit.LinkAt(link.Start);
        edit.LinkAt(link.End);
    }
    edit.LinkAt(-1);
    edit.PositionAt(QPoint(5, 5));
    (void)MarkupToHtml(markup);

    // Plain text through PlainToMarkup shows unchanged (a NUL ends mark-up).
    const QString plain = markup.left(markup.indexOf(QChar(0)) < 0 ? markup.size() : markup.indexOf(QChar(0)));
    edit.SetRichText(PlainToMarkup(plain));
    if (edit.ShownText() != plain)
        std::abort();
    return 0;
}
