/*
 * Lays out and switches the video side of the main window. FitPicture computes an aspect-keeping
 * centred rectangle, and TVideoPanel is the surface for the picture that keeps its video control
 * filling it. TVideoFrame creates its children in the constructor. FrameResize, run from the
 * constructor, resizeEvent and SetPictureSize, places them: the label at the top, the status bar
 * at the bottom, the panel fitted into VideoArea, and rxVue centred there with the animation just
 * above it. The pages take their name and path from SetCurrentFile, so it must be called before
 * ShowMessagePage or ShowLoading.
 */
#include "uVideoFrame.h"

#include "uAnimatedImage.h"
#include "uColor.h"
#include "uDialogService.h"
#include "uLinkEdit.h"
#include "uShell.h"
#include "uStatusBar.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <exception>

namespace dd {

// Compares aspects by cross products in 64 bits instead of dividing. Example: a 1920×1080 picture
// in a 400×300 area gives across 432000 and down 576000, so the picture is relatively wider;
// height becomes 432000 / 1920 = 225, giving 400×225 at top offset 37.
QRect FitPicture(int w, int h, const QRect &area, bool withOffset)
{
    const int wa = area.width();
    const int ha = area.height();
    int width = wa;
    int height = ha;
    if (w == 0 && h == 0) {
        // Nothing known of the picture: it takes the whole rectangle.
    } else if (w == 0) {
        // A known height with no width gives a zero-width rectangle of the area's full height,
        // centred across it.
        width = 0;
    } else if (h == 0) {
        // Likewise a zero-height rectangle of the area's full width, centred down it.
        height = 0;
    } else {
        const qint64 across = qint64(h) * wa;
        const qint64 down = qint64(ha) * w;
        if (across < down) { // relatively wider
            height = int(across / w);
        } else if (across > down) {
            width = int(down / h);
        }
    }
    // Integer halving: an odd leftover pixel goes to the right or bottom side.
    const int left = (wa - width) / 2;
    const int top = (ha - height) / 2;
    if (withOffset)
        return QRect(area.left() + left, area.top() + top, width, height);
    return QRect(left, top, width, height);
}

// ---- TVideoPanel

TVideoPanel::TVideoPanel(QWidget *parent) : QWidget(parent)
{
    // The caption is drawn in 15-pixel Arial.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    setFont(font);
}

void TVideoPanel::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TVideoPanel::SetVideoControl(QWidget *control)
{
    // Passing null only forgets the pointer: the previous control stays a child of the panel but
    // is no longer resized with it.
    m_control = control;
    if (control) {
        control->setParent(this);
        // The control takes the panel's current size at once; resizeEvent keeps it matched
        // afterwards.
        control->setGeometry(rect());
        control->show();
    }
}

void TVideoPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorToQColor(clAppWorkSpace));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, m_caption);
}

void TVideoPanel::resizeEvent(QResizeEvent *event)
{
    // The control is resized only while it is still the panel's child, so a control given another
    // parent keeps its own size.
    if (m_control && m_control->parent() == this)
        m_control->setGeometry(rect());
    QWidget::resizeEvent(event);
}

// ---- TVideoFrame

namespace {

// The heading shared by the failed, audio-only and not-found pages.
const char *const kNoVideoHeader = "<br><br><b><i><SIZE 14>No Vidéo</size></i></b><br><br>";

// Both Base and Window are set, so the colour shows whether the widget fills from its base role,
// as text views do, or from its window role.
void SetColors(QWidget *widget, TColor background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, ColorToQColor(background));
    palette.setColor(QPalette::Window, ColorToQColor(background));
    widget->setPalette(palette);
}

} // namespace

TVideoFrame::TVideoFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("VideoFrame"));
    setAutoFillBackground(true);
    SetColors(this, clAppWorkSpace);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(15);
    setFont(arial);

    labFileName = new QLabel(this);
    labFileName->setObjectName(QStringLiteral("labFileName"));
    labFileName->setAlignment(Qt::AlignCenter);
    labFileName->setAutoFillBackground(true);
    SetColors(labFileName, clInfoBk);
    // One line of the label's font plus 4 pixels; FrameResize keeps this height and changes only
    // the width.
    labFileName->setFixedHeight(labFileName->fontMetrics().height() + 4);

    PanelVideo = new TVideoPanel(this);
    PanelVideo->setObjectName(QStringLiteral("PanelVideo"));
    PanelVideo->SetCaption(QStringLiteral("DoDidove"));

    rxVue = new TLinkEdit(this);
    rxVue->setObjectName(QStringLiteral("rxVue"));
    // Fixed size: FrameResize only moves rxVue, centring this 480×180 box in the video area.
    rxVue->resize(480, 180);
    rxVue->setFrameShape(QFrame::NoFrame);
    rxVue->setContentsMargins(2, 2, 2, 2);
    rxVue->setFont(arial);
    rxVue->SetAlignment(Qt::AlignHCenter);
    rxVue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rxVue->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rxVue->SetUrlColor(clNavy);
    rxVue->SetMailColor(clNavy);
    rxVue->SetLinkColor(clNavy);
    rxVue->setAutoFillBackground(true);

    an = new TAnimatedImage(this);
    an->setObjectName(QStringLiteral("an"));
    // Hidden until ShowLoading; FrameResize keeps it just above rxVue.
    an->resize(89, 75);
    an->hide();

    sbVideo = new TStatusBar(this);
    sbVideo->setObjectName(QStringLiteral("sbVideo"));
    // FrameResize gives the first two panels a third of the bar each; the third runs to the right
    // edge.
    sbVideo->SetPanelCount(3);
    sbVideo->SetPanelText(0, QStringLiteral("Tome"));
    sbVideo->SetPanelText(1, QStringLiteral("Chapter"));
    sbVideo->SetPanelText(2, QStringLiteral("Sequence"));
    sbVideo->SetPanelAlignment(0, Qt::AlignHCenter);
    sbVideo->SetPanelAlignment(1, Qt::AlignHCenter);
    sbVideo->SetColor(ColorToQColor(clInfoBk));
    // A fixed height, which FrameResize and VideoArea subtract from the bottom.
    sbVideo->setFixedHeight(19);

    leExternalPreview = new TLinkEdit(this);
    leExternalPreview->setObjectName(QStringLiteral("leExternalPreview"));
    leExternalPreview->resize(480, 180);
    leExternalPreview->setFrameShape(QFrame::NoFrame);
    QFont note(QStringLiteral("Arial"));
    note.setPixelSize(17);
    leExternalPreview->setFont(note);
    leExternalPreview->SetFontColor(clBlack);
    leExternalPreview->SetAlignment(Qt::AlignHCenter);
    leExternalPreview->SetUseInternalCursor(true);
    leExternalPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetColors(leExternalPreview, clBtnFace);
    leExternalPreview->hide();

    // Places the children for the initial size; resizeEvent repeats this on each resize.
    FrameResize();
}

QString TVideoFrame::PageText(int kind, const QString &fileName, const QString &drive)
{
    // The name is lower-cased and escaped once, then inserted into every page that names the file.
    const QString n = PlainToMarkup(fileName.toLower());
    const QString h1 = QString::fromUtf8(kNoVideoHeader);
    switch (kind) {
    case kWelcome:
        return QStringLiteral("<br><br><br><b><i><SIZE 14>Welcome to DoDidove</size></i></b><br><br>")
               + QStringLiteral("Start by listing mp4 videos <br> then select one to view");
    case kNoSelection:
        return QStringLiteral("<br><br><br><b><i><SIZE 14>No Video has been selected</size></i></b><br><br>")
               + QStringLiteral("Select a video by clicking in the list opposite.");
    case kFailed:
        return h1 + QStringLiteral("<b><color blue>") + n + QStringLiteral("</color></b><br><br>cannot be read by ")
               + QStringLiteral("DoDidove")
               + QStringLiteral("<br>Check if all useful codecs are installed or if the video is corrupted");
    case kAudioOnly:
        return h1 + QStringLiteral("<b><color navy>") + n + QStringLiteral("</color></b><br><br>has only audio streams");
    case kLoading:
        return QStringLiteral("<br><br><b><i><SIZE 14><color Gray>Patience</color></size></i></b><br><br><color navy>")
               + n + QStringLiteral("</size></color></b><br><br><color Gray>is being loaded</color>");
    case kNotFound:
        return h1 + QStringLiteral("<b><color blue>") + n
               + QStringLiteral("</color></b><br><br>is not found on your system<br>Check if the disk ")
               + PlainToMarkup(drive) + QStringLiteral(" is connected<br>and has not changed Drive letter.");
    // Any other kind, including 0, gives an empty page.
    default:
        return QString();
    }
}

QString TVideoFrame::ExternalNoteText(const QString &fileName)
{
    // With no file yet, the note only says the external window is ready.
    if (fileName.isEmpty())
        return QStringLiteral("An external window is ready to display the videos.<br><br>You may close it with "
                              "<br><Link retour> ALT+BackSpace</Link>");
    return QStringLiteral("<i>The video </i><color Blue>%1</color><i><br>is displayed in an external window.<br><br>"
                          "You may  get it back here with <br><Link retour> ALT+BackSpace</Link>")
        .arg(PlainToMarkup(fileName));
}

// Builds prefixes from the root and returns the first one that is not an existing folder. Example:
// for /mnt/disk/films/a.mp4 with /mnt present and /mnt/disk absent, the prefixes tried are /mnt
// and then /mnt/disk, which is returned. When every folder exists, it returns the mount point of
// the file's folder, or that folder when MountPointOf gives nothing.
QString TVideoFrame::DriveOf(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const QStringList parts = clean.split(QLatin1Char('/'));
    // parts[0] is empty for an absolute path; the last part is the file.
    QString prefix;
    // Stopping one short of the end leaves out the file name itself.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (i == 0 && parts[0].isEmpty())
            continue;
        prefix += QLatin1Char('/') + parts[i];
        if (!QFileInfo(prefix).isDir())
            return prefix;
    }
    const QString folder = QFileInfo(clean).absolutePath();
    const QString mount = MountPointOf(folder);
    return mount.isEmpty() ? folder : mount;
}

void TVideoFrame::SetCurrentFile(const QString &listName, const QString &path)
{
    m_listName = listName;
    m_path = path;
}

void TVideoFrame::SetPictureSize(int width, int height)
{
    m_pictureWidth = width;
    m_pictureHeight = height;
    // Refits the video panel to the new aspect at once.
    FrameResize();
}

void TVideoFrame::ShowMessagePage(int kind)
{
    try {
        // Only the not-found page needs the drive, and finding it queries the file system.
        const QString drive = kind == kNotFound ? DriveOf(m_path) : QString();
        SetColors(rxVue, clCream);
        rxVue->SetRichText(PageText(kind, m_listName, drive));
        // Set only after SetRichText returns, so a throw there leaves m_page naming the page still
        // shown.
        m_page = kind;
        // The message page takes the picture's place: the panel is hidden, rxVue is raised, and
        // the animation is hidden because it belongs only to the loading page.
        PanelVideo->hide();
        rxVue->show();
        rxVue->raise();
        an->hide();
        update();
    } catch (const std::exception &) {
        // The page stays as it was.
    } catch (...) {
    }
}

void TVideoFrame::ShowLoading()
{
    // Runs without the try block; the loading page uses the workspace colour instead of cream.
    SetColors(rxVue, clAppWorkSpace);
    rxVue->SetRichText(PageText(kLoading, m_listName, QString()));
    m_page = kLoading;
    PanelVideo->hide();
    rxVue->show();
    rxVue->raise();
    // Raised so it stays above rxVue, which it sits just over.
    an->show();
    an->raise();
}

void TVideoFrame::PaintBackground(QWidget *panel)
{
    if (!panel)
        return;
    // The panel paints its background itself; make it repaint now.
    panel->update();
}

QRect TVideoFrame::VideoArea() const
{
    const int fw = width();
    const int fh = height();
    // A 16-pixel margin, with the top margin below the label band and the bottom one above the
    // status bar. Example: a 640×480 frame with the 19-pixel bar gives corners (16, 66) and (623,
    // 444), an area of 608×379.
    return QRect(QPoint(16, 16 + kLabelBand), QPoint(fw - 16 - 1, fh - sbVideo->height() - 16 - 1));
}

void TVideoFrame::FrameResize()
{
    labFileName->setGeometry(0, 0, width(), labFileName->height());
    sbVideo->setGeometry(0, height() - sbVideo->height(), width(), sbVideo->height());
    // Example: a 640-pixel bar gives 213 and 213; the third panel starts at 430 and takes the
    // rest.
    const int third = sbVideo->width() / 3;
    sbVideo->SetPanelWidth(0, third);
    sbVideo->SetPanelWidth(1, third);

    const QRect area = VideoArea();
    // While the picture size is 0×0, FitPicture gives the panel the whole area.
    PanelVideo->setGeometry(FitPicture(m_pictureWidth, m_pictureHeight, area));
    // The area's centre minus half of rxVue's size, summed so the sum is halved only once.
    // Example: left 16, width 608, rxVue 480 wide: (16 + 16 + 608 − 480) / 2 = 80.
    rxVue->move((area.left() + area.left() + area.width() - rxVue->width()) / 2,
                (area.top() + area.top() + area.height() - rxVue->height()) / 2);
    // Centred over rxVue, with its bottom edge touching rxVue's top.
    an->move(rxVue->x() + (rxVue->width() - an->width()) / 2, rxVue->y() - an->height());
}

void TVideoFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    FrameResize();
}

} // namespace dd
