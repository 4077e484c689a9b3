/*
 * Turns the program's mark-up messages into HTML and shows messages, yes/no questions, file and
 * folder pickers and modal dialogs through a replaceable IDialogService. DialogService hands out
 * the service that SetDialogService stored, or else the Qt-based one, which lives in a
 * function-local static. Each Qt method first asks canShowDialogs: without a QApplication, or off
 * its thread, the text goes to standard error and the method returns the cancelled answer. Message
 * texts pass through TMarkupToHtml, which gathers characters into a run, flushes the run as a
 * styled span when a tag changes the format, and closes a paragraph at each break.
 */
#include "uDialogService.h"

#include "uMarkupColors.h"
#include "uMarkupReader.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPalette>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace dd {

namespace {

// The program's messages are written in its own small mark-up language
// ("<b>", "<size 14>", "<color red>", "<br center>", "<url target>", ...;
// read by ReadMarkup); unknown tags vanish.  A message box understands HTML,
// so each run of text becomes a span carrying the whole running format and
// each break ends a paragraph.
struct TRunFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QString color;  // CSS colour; empty = default
    int pointSize = 0; // 0 = default
    QString font;   // empty = default
};

// Expects an upper-case name. The fixed table is tried first, then the two system names read from
// the application palette; an unknown name, or a system name without a QApplication, yields an
// empty string, which ApplyTag treats as keeping the current colour.
QString namedColor(const QString &upperName)
{
    QColor fixed;
    if (MarkupFixedColor(upperName, fixed))
        return fixed.name();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {}; // system colours need the GUI application
    if (upperName == QLatin1String("BTNFACE"))
        return QApplication::palette().color(QPalette::Button).name();
    if (upperName == QLatin1String("APPWORKSPACE"))
        return QApplication::palette().color(QPalette::Dark).name();
    return {};
}

// The fields accumulate over one Convert call and are never reset, so a second Convert on the same
// object would append to the first result; MarkupToHtml uses a fresh object each time.
class TMarkupToHtml {
public:
    QString Convert(const QString &markup)
    {
        // ReadMarkup calls the first callback with each stretch of text and the second with each
        // tag, in document order.
        ReadMarkup(
            markup,
            [this](QStringView text) {
                // Carriage returns are dropped and each line feed ends a paragraph, so "a\r\nb"
                // gives two paragraphs, "a" and "b".
                for (const QChar c : text) {
                    if (c == u'\n')
                        Break(TMarkupBreakAlignment::Default); // plain line ends of dialog texts ("\r\n")
                    else if (c != u'\r')
                        m_text += c;
                }
            },
            [this](const TMarkupTag &tag, bool closed) {
                if (closed) // a tag the text ends inside changes nothing shown
                    ApplyTag(tag);
            });
        // The text after the last tag is flushed and the last paragraph is always closed, so an
        // empty markup yields one paragraph holding a non-breaking space.
        FlushRun();
        EndParagraph(QString());
        return m_html;
    }

private:
    // Names are compared exactly with upper-case forms; a closing tag carries a leading slash. A
    // break ends the paragraph without touching the format; any other tag first flushes the
    // pending text so that text keeps the format in force while it was read.
    void ApplyTag(const TMarkupTag &tag)
    {
        const QString &name = tag.Name;
        if (name.isEmpty())
            return;
        if (tag.IsBreak) {
            Break(tag.BreakAlignment());
            return;
        }
        FlushRun();
        // Opening and closing forms share one branch and the flag is true only for the opening
        // name, so "<b>x</b>" bolds x alone. Nesting is not counted: one closing tag clears the
        // flag however many opened it.
        if (name == QLatin1String("B") || name == QLatin1String("/B"))
            m_format.bold = name == QLatin1String("B");
        else if (name == QLatin1String("I") || name == QLatin1String("/I"))
            m_format.italic = name == QLatin1String("I");
        else if (name == QLatin1String("U") || name == QLatin1String("/U"))
            m_format.underline = name == QLatin1String("U");
        else if (name == QLatin1String("S") || name == QLatin1String("/S"))
            m_format.strike = name == QLatin1String("S");
        else if (name == QLatin1String("COLOR")) {
            // An unknown colour name leaves the previous colour in place instead of resetting it.
            const QString color = namedColor(tag.UpperArgument);
            if (!color.isEmpty())
                m_format.color = color;
        } else if (name == QLatin1String("/COLOR"))
            m_format.color.clear();
        else if (name == QLatin1String("SIZE")) {
            // A size that is not a positive integer would make the text
            // invisible; keep the default size instead.
            m_format.pointSize = std::max(tag.PointSize(), 0);
        } else if (name == QLatin1String("/SIZE"))
            m_format.pointSize = 0;
        else if (name == QLatin1String("FONT"))
            m_format.font = tag.Argument;
        else if (name == QLatin1String("/FONT"))
            m_format.font.clear();
        else if (const TMarkupLink opened = tag.OpensLink(); opened != TMarkupLink::None) {
            // Link text is shown underlined in dark blue; the format before it is saved so that
            // the closing link tag restores it, colour included.
            m_savedFormat = m_format;
            m_format.underline = true;
            m_format.color = QColor(0, 0, 128).name();
            const QString &argument = tag.Argument;
            // A mail target gets the mailto: prefix unless it already starts with one, in any
            // letter case.
            if (opened == TMarkupLink::Url)
                m_link = argument;
            else if (opened == TMarkupLink::Mail)
                m_link = argument.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
                             ? argument
                             : QStringLiteral("mailto:") + argument;
            else
                m_link.clear(); // owner-defined links have no target in a message box
        } else if (tag.ClosesLink() != TMarkupLink::None) {
            // Restores the whole format saved at the link's opening, undoing formats changed
            // inside the link too.
            m_format = m_savedFormat;
            m_link.clear();
        }
        // Any other tag is dropped.
    }

    // Flushes the run, then ends the paragraph; only Left, Right and Center write an align
    // attribute.
    void Break(TMarkupBreakAlignment alignment)
    {
        FlushRun();
        switch (alignment) {
        case TMarkupBreakAlignment::Left:
            EndParagraph(QStringLiteral("left"));
            break;
        case TMarkupBreakAlignment::Right:
            EndParagraph(QStringLiteral("right"));
            break;
        case TMarkupBreakAlignment::Center:
            EndParagraph(QStringLiteral("center"));
            break;
        case TMarkupBreakAlignment::Default:
            EndParagraph(QString());
            break;
        }
    }

    // An empty run writes nothing, so back-to-back tags create no empty spans. Each active format
    // adds one CSS declaration; underline and strike share one, giving "text-decoration: underline
    // line-through;". Text, font name and link are HTML-escaped, and a link wraps the span.
    void FlushRun()
    {
        if (m_text.isEmpty())
            return;
        QString style;
        if (m_format.bold)
            style += QStringLiteral("font-weight:bold;");
        if (m_format.italic)
            style += QStringLiteral("font-style:italic;");
        if (m_format.underline || m_format.strike) {
            style += QStringLiteral("text-decoration:");
            if (m_format.underline)
                style += QStringLiteral(" underline");
            if (m_format.strike)
                style += QStringLiteral(" line-through");
            style += u';';
        }
        if (!m_format.color.isEmpty())
            style += QStringLiteral("color:%1;").arg(m_format.color);
        if (m_format.pointSize > 0)
            style += QStringLiteral("font-size:%1pt;").arg(m_format.pointSize);
        if (!m_format.font.isEmpty())
            style += QStringLiteral("font-family:'%1';").arg(m_format.font.toHtmlEscaped());
        QString run = m_text.toHtmlEscaped();
        if (!style.isEmpty())
            run = QStringLiteral("<span style=\"%1\">%2</span>").arg(style, run);
        if (!m_link.isEmpty())
            run = QStringLiteral("<a href=\"%1\">%2</a>").arg(m_link.toHtmlEscaped(), run);
        m_paragraph += run;
        m_text.clear();
    }

    void EndParagraph(const QString &align)
    {
        // An empty paragraph holds a non-breaking space rather than nothing; margin:0 keeps
        // paragraphs as close as plain lines.
        const QString content = m_paragraph.isEmpty() ? QStringLiteral("&nbsp;") : m_paragraph;
        if (align.isEmpty())
            m_html += QStringLiteral("<p style=\"margin:0\">%1</p>").arg(content);
        else
            m_html += QStringLiteral("<p align=\"%1\" style=\"margin:0\">%2</p>").arg(align, content);
        m_paragraph.clear();
    }

    TRunFormat m_format;
    TRunFormat m_savedFormat;
    QString m_link;
    QString m_text;
    QString m_paragraph;
    QString m_html;
};

// Dialogs need the GUI application and its thread.  Elsewhere (a
// command-line tool, a worker thread by mistake) a message goes to standard
// error and every question is answered as if cancelled, instead of crashing.
bool canShowDialogs(const QString &what)
{
    // Requires a QApplication, not a bare QCoreApplication, and the thread that owns it; the
    // warning is logged only when a GUI exists, since a command-line tool printing to standard
    // error is expected.
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (gui && QThread::currentThread() == QCoreApplication::instance()->thread())
        return true;
    std::fprintf(stderr, "%s\n", what.toLocal8Bit().constData());
    if (gui)
        qWarning("A dialog was requested outside the main thread; it was not shown");
    return false;
}

QWidget *dialogParent()
{
    // May be null when no window of the application is active; the dialog then has no parent.
    return QApplication::activeWindow();
}

// The filter selected first and the default suffix of a file dialog.
void prepare(QFileDialog &dialog, const TFileDialogOptions &options)
{
    const QStringList filters = dialog.nameFilters();
    if (!filters.isEmpty()) {
        // filterIndex counts from 1; zero, negative or too large values select the first filter,
        // so with three filters an index of 5 selects the first.
        const int index = options.filterIndex >= 1 && options.filterIndex <= filters.size() ? options.filterIndex : 1;
        dialog.selectNameFilter(filters.at(index - 1));
    }
    QString suffix = options.defaultSuffix;
    // A leading dot is stripped: ".txt" becomes "txt".
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
}

QString captionOr(const QString &title)
{
    if (!title.isEmpty())
        return title;
    // An empty title falls back to the display name, then to the application name.
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

// The desktop's dialogs, shown modally over the active window.  Must be called
// on the main thread.
class TQtDialogService final : public IDialogService {
public:
    void ShowMessage(const QString &text, const QString &title) override
    {
        // The message text itself is what canShowDialogs prints when no box can be shown.
        if (!canShowDialogs(text))
            return;
        QMessageBox box(QMessageBox::NoIcon, captionOr(title), MarkupToHtml(text), QMessageBox::Ok,
                        dialogParent());
        box.setTextFormat(Qt::RichText);
        // Lets the reader click the links that MarkupToHtml produced.
        box.setTextInteractionFlags(Qt::TextBrowserInteraction);
        box.exec();
    }

    bool AskYesNo(const QString &text, const QString &title) override
    {
        // A question that cannot be shown is answered No.
        if (!canShowDialogs(text))
            return false;
        QMessageBox box(QMessageBox::Question, captionOr(title), MarkupToHtml(text),
                        QMessageBox::Yes | QMessageBox::No, dialogParent());
        box.setTextFormat(Qt::RichText);
        // Enter answers Yes; Escape or closing the box answers No.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    QStringList OpenFiles(const QString &title, const QString &folder, const QString &filter,
                          bool multiSelect, const TFileDialogOptions &options) override
    {
        if (!canShowDialogs(title))
            return {};
        QFileDialog dialog(dialogParent(), title, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        prepare(dialog, options);
        // Cancelling returns an empty list, the same as when no dialog can be shown.
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles();
    }

    QString SaveFile(const QString &title, const QString &folder, const QString &filter,
                     const QString &defaultName, const TFileDialogOptions &options) override
    {
        if (!canShowDialogs(title))
            return {};
        QString start = folder;
        // A default name is joined onto the folder: folder "out" and name "a.txt" start at
        // "out/a.txt"; with no folder the name alone is the start.
        if (!defaultName.isEmpty())
            start = folder.isEmpty() ? defaultName : QDir(folder).filePath(defaultName);
        QFileDialog dialog(dialogParent(), title, start, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Callers decide themselves whether an existing file may be replaced
        // (some ask, some always or never accept), so the dialog does not ask.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        prepare(dialog, options);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // value(0) yields an empty string when nothing was selected.
        return dialog.selectedFiles().value(0);
    }

    QString PickFolder(const QString &title, const QString &folder, const TFolderOptions &options) override
    {
        if (!canShowDialogs(title))
            return {};
        // A start folder that is not an existing directory is dropped.
        const QString root = options.root.isEmpty() ? QString() : QDir::cleanPath(options.root);
        QString start = QFileInfo(folder).isDir() ? folder : QString();
        // An empty start is never within a non-empty root, so with a root the dialog then opens at
        // the root.
        if (!root.isEmpty() && !PathWithinRoot(start, root))
            start = root;
        QFileDialog dialog(dialogParent(), title, start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // Without permission to create folders the dialog is read-only.
        dialog.setOption(QFileDialog::ReadOnly, !options.mayCreateFolders);
        if (!root.isEmpty()) {
            // The desktop's own dialog cannot be held within a tree.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setSidebarUrls({QUrl::fromLocalFile(root)});
            // Entering a folder outside the root sends the dialog back to the root; the
            // connection's context is the dialog, so the captured reference never outlives it.
            QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog, root](const QString &entered) {
                if (!PathWithinRoot(entered, root))
                    dialog.setDirectory(root);
            });
        }
        if (dialog.exec() != QDialog::Accepted)
            return {};
        const QString chosen = dialog.selectedFiles().value(0);
        // The chosen folder is checked once more after the dialog closes; one outside the root is
        // returned as empty.
        return PathWithinRoot(chosen, root) ? chosen : QString();
    }

    int RunModal(QDialog &dialog) override
    {
        // Rejected stands for a dialog that could not be shown; its title is printed instead.
        if (!canShowDialogs(dialog.windowTitle()))
            return QDialog::Rejected;
        return dialog.exec();
    }
};

TQtDialogService &qtService()
{
    // Created on first use and kept until the program ends.
    static TQtDialogService service;
    return service;
}

// Not owned; null selects the Qt service.
std::atomic<IDialogService *> g_installed{nullptr};

} // namespace

QString FileFilterToQt(const QString &filter)
{
    // Reads alternating description and pattern parts; a trailing unpaired part is ignored. "Text
    // (*.txt)|*.txt;*.TXT|All|*.*" gives "Text (*.txt *.TXT);;All (*)".
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        QStringList patterns;
        for (const QString &pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (!trimmed.isEmpty())
                patterns.append(trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        // A pair whose patterns are all blank is dropped entirely.
        if (patterns.isEmpty())
            continue;
        // "Macro Files (*.txt)": the shown list gives way to the real one.
        if (description.endsWith(u')')) {
            const qsizetype open = description.lastIndexOf(u'(');
            if (open >= 0)
                description = description.left(open).trimmed();
        }
        // Duplicates are removed by exact, case-sensitive comparison.
        patterns.removeDuplicates();
        const QString list = patterns.join(u' ');
        // An empty description leaves the pattern list alone as the filter's text.
        filters.append(description.isEmpty() ? list : description + QStringLiteral(" (") + list + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

// Compares cleaned paths as text, case-sensitively: the path equals the root or begins with the
// root plus a slash, so root "a/b" holds "a/b/c" but not "a/bc". An empty root accepts every path.
bool PathWithinRoot(const QString &path, const QString &root)
{
    if (root.isEmpty())
        return true;
    const QString cleanRoot = QDir::cleanPath(root);
    const QString cleanPath = QDir::cleanPath(path);
    if (cleanPath == cleanRoot)
        return true;
    // A root already ending in a slash, such as "/", gets no second one.
    return cleanPath.startsWith(cleanRoot.endsWith(u'/') ? cleanRoot : cleanRoot + u'/');
}

QString MarkupToHtml(const QString &markup)
{
    // A fresh converter each call, as its fields are never reset.
    return TMarkupToHtml().Convert(markup);
}

QString PlainToMarkup(const QString &text)
{
    QString result = text;
    // Each "<" becomes "<<>"; all other characters pass unchanged, so "a<b" becomes "a<<>b".
    result.replace(u'<', QStringLiteral("<<>"));
    return result;
}

IDialogService &DialogService()
{
    IDialogService *installed = g_installed.load();
    // The installed service wins; without one the Qt dialogs answer.
    return installed ? *installed : qtService();
}

void SetDialogService(IDialogService *service)
{
    // Only stores the pointer: DialogService returns a reference to it, so the service must
    // outlive its installation; null restores the Qt dialogs.
    g_installed.store(service);
}

} // namespace dd
