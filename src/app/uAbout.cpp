/*
 * Builds the About page as a fixed-size frame with children at absolute positions, and fills its
 * texts on demand. The constructor lays out two pictures, a shadowed title, a vertical rule
 * between two link-text columns, and a close link. WireLinks gives the two columns their web and
 * mail callbacks. The close link's callbacks are left for whoever hosts the frame. Nothing shows
 * any text until Fill is called, which writes the title and the markup built by InfosText and
 * WarningText in the link editor's own tags.
 */
#include "uAbout.h"

#include "uAppIcon.h"
#include "uColor.h"
#include "uKwAppliMan.h"
#include "uLinkEdit.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace dd {

namespace {

// The horizontal scroll bar is always off, so a column never scrolls sideways. Callers add their
// own colour, frame and font afterwards.
TLinkEdit *MakeText(QWidget *parent, const char *name, const QRect &bounds)
{
    auto *edit = new TLinkEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(bounds);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->SetUseInternalCursor(true);
    return edit;
}

void SetBackground(QWidget *widget, TColor color)
{
    // Both Base (the area an editor paints its text on) and Window (a plain widget's fill) get the
    // colour, so one helper serves the frame and the editors alike. Without setAutoFillBackground
    // a plain widget would not paint its Window colour at all.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, ColorToQColor(color));
    palette.setColor(QPalette::Window, ColorToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

TShadowLabel::TShadowLabel(QWidget *parent) : QWidget(parent)
{
    // Only the letters and their shadow are painted; the frame's colour shows through everywhere
    // else.
    setAttribute(Qt::WA_TranslucentBackground);
    QFont font;
    // Qt tries the families in the listed order, ending with the generic serif family when none of
    // the named ones is installed.
    font.setFamilies({QStringLiteral("Bookman Old Style"), QStringLiteral("URW Bookman"),
                      QStringLiteral("URW Bookman L"), QStringLiteral("serif")});
    // A pixel size rather than a point size keeps the letters in step with the label's fixed
    // 72-pixel height whatever the screen's resolution.
    font.setPixelSize(47);
    setFont(font);
}

void TShadowLabel::SetText(const QString &text)
{
    m_text = text;
    // The text is only drawn in paintEvent, so a repaint has to be requested here.
    update();
}

void TShadowLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    // The drawing rectangle loses 3 pixels on the right and bottom, so the shadow, drawn 3 pixels
    // lower and further right, stays inside the widget. For the 640 × 72 title, the letters use
    // 637 × 69 at (0,0) and the shadow the same size at (3,3).
    const QRect r = rect().adjusted(0, 0, -3, -3);
    painter.setPen(Qt::white);
    // The shadow is drawn first so the maroon letters cover it, leaving white only along the
    // offset edges.
    painter.drawText(r.translated(3, 3), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    painter.setPen(ColorToQColor(clMaroon));
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

TAboutFrame::TAboutFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("AboutFrame"));
    // The size is fixed because every child below is placed by coordinates computed from kWidth
    // and kHeight.
    setFixedSize(kWidth, kHeight);
    SetBackground(this, clBtnFace);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(15);
    setFont(arial);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 16, 128, 128);
    Image1->setPixmap(QPixmap::fromImage(AppPicture(128)));

    labTitre = new TShadowLabel(this);
    labTitre->setObjectName(QStringLiteral("labTitre"));
    labTitre->setGeometry(168, 44, 640, 72);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    // The small picture is pinned to the top-right corner with a 16-pixel margin: 920 − 16 − 64 =
    // 840.
    Image2->setGeometry(kWidth - 16 - 64, 16, 64, 64);
    Image2->setPixmap(QPixmap::fromImage(AppPicture(64)));

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::VLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    // The rule sits on the frame's middle (920 / 2 − 1 = 459), with the same top and height as the
    // two columns it separates.
    Bevel1->setGeometry(kWidth / 2 - 1, 168, 2, 340);

    // Each column is half the width less two 16-pixel margins, 920 / 2 − 32 = 428 pixels. This one
    // starts at x = 16 and the right one at 476.
    leAvertissement = MakeText(this, "leAvertissement", QRect(16, 168, kWidth / 2 - 32, 340));
    SetBackground(leAvertissement, 10930928);
    leAvertissement->setFrameShape(QFrame::Box);
    leAvertissement->setFrameShadow(QFrame::Plain);

    leInfos = MakeText(this, "leInfos", QRect(kWidth / 2 + 16, 168, kWidth / 2 - 32, 340));
    SetBackground(leInfos, clBtnFace);

    // The close link sits in the bottom-right corner with a 16-pixel margin, at (664, 516) with
    // size 240 × 48.
    leClose = MakeText(this, "leClose", QRect(kWidth - 16 - 240, kHeight - 16 - 48, 240, 48));
    SetBackground(leClose, clBtnFace);
    leClose->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont closeFont(QStringLiteral("Arial"));
    closeFont.setPixelSize(13);
    closeFont.setBold(true);
    closeFont.setItalic(true);
    leClose->setFont(closeFont);
    leClose->SetFontColor(clMaroon);
    // The link name "closeAbout" is what the host's close-link handlers compare against; the key
    // name is only shown in the text.
    leClose->SetRichText(TKwAppliMan::CloseLinkText(QStringLiteral("F11"), QStringLiteral("closeAbout")));

    // Only the two columns get web and mail handlers here; the close link's custom-link handlers
    // are assigned by the page's host.
    WireLinks(leInfos);
    WireLinks(leAvertissement);
}

void TAboutFrame::WireLinks(TLinkEdit *edit)
{
    // The hint callbacks answer through their out parameter.
    edit->OnUrlHint = [](const QString &link, QString &hint) {
        hint = QStringLiteral("Click to open the web page ") + link;
    };
    // The link's target goes to OpenAddress exactly as written in the markup.
    edit->OnUrlClick = [](const QString &link) { TKwAppliMan::OpenAddress(link); };
    edit->OnMailHint = [](const QString &, QString &hint) {
        hint = QStringLiteral("Click to send an email to Vantrel");
    };
    // The mail link ignores its own target and always opens the address MailAddress builds, which
    // adds a subject line.
    edit->OnMailClick = [](const QString &) { TKwAppliMan::OpenAddress(TKwAppliMan::MailAddress()); };
}

QString TAboutFrame::InfosText(const QString &title, const QString &date)
{
    // In each url tag the address appears twice, as the link's target and as its visible text.
    const QString home = QString::fromLatin1(TKwAppliMan::kHomePage);
    const QString doc = QString::fromLatin1(TKwAppliMan::kDocumentation);
    const QString forum = QString::fromLatin1(TKwAppliMan::kForum);
    // Markup is in the link editor's tag language, where the target is the word after the tag
    // name, as in <url target>text</url>.
    return QStringLiteral("<size 14><b>") + title + QStringLiteral("</b></size><br><br>")
           + QStringLiteral("A video player built around the catalogue of your videos.<br><br>")
           + QStringLiteral("Written by <b>Vantrel</b><br>")
           + QStringLiteral("Last update: ") + date + QStringLiteral("<br><br>")
           + QStringLiteral("Home page: <url ") + home + QLatin1Char('>') + home + QStringLiteral("</url><br>")
           + QStringLiteral("Documentation: <url ") + doc + QLatin1Char('>') + doc + QStringLiteral("</url><br>")
           + QStringLiteral("Forum: <url ") + forum + QLatin1Char('>') + forum + QStringLiteral("</url>");
}

QString TAboutFrame::WarningText()
{
    // As with the web links, the address is both the mail tag's target and its shown text.
    const QString mail = QString::fromLatin1(TKwAppliMan::kContactAddress);
    return QStringLiteral("<b><size 16><color maroon>Warning</color></size></b><br><br>")
           + QStringLiteral("This program is provided as it is, without any warranty of any kind.<br>")
           + QStringLiteral("You use it at your own risk.<br><br>")
           + QStringLiteral("If something does not work as you expect, please tell us by e-mail at <mail ")
           + mail + QLatin1Char('>') + mail + QStringLiteral("</mail>: describe what you did and what happened.");
}

void TAboutFrame::Fill(const QString &title, const QString &date)
{
    // The title goes both to the painted heading and, in bold, to the head of the info column.
    labTitre->SetText(title);
    leInfos->SetRichText(InfosText(title, date));
    leAvertissement->SetRichText(WarningText());
}

} // namespace dd
