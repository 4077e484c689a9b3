/*
 * Builds the data view from two link-edit controls stacked on the same rectangle, one holding the
 * summarized Exif and the other the full listing, with only one visible at a time. ShowRecord
 * fills both from the same record, so switching never needs a reload. ShowFullExif swaps which one
 * is visible and recolours the Exif panel. AttachShowFullExif routes panel clicks through a check
 * action whose applies call back into ShowFullExif.
 */
#include "uDataVue.h"

#include "uColor.h"
#include "uExifText.h"
#include "uLinkEdit.h"
#include "uScriptAction.h"
#include "uVideoFichier.h"

#include <QMouseEvent>

namespace dd {

namespace {

QFont ViewFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    return font;
}

void SetBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
}

} // namespace

TExifPanel::TExifPanel(QWidget *parent)
    : QLabel(QStringLiteral("Exif"), parent)
{
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setCursor(Qt::PointingHandCursor);
}

void TExifPanel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // The click counts only when the button is released over the panel, so a press dragged off it
    // does nothing; OnClick may be unset.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

TDataVue::TDataVue(QWidget *parent)
    : QFrame(parent)
    , leLimitedExif(new TLinkEdit(this))
    , leFullExif(new TLinkEdit(this))
    , ExifPanel(new TExifPanel(this))
{
    resize(kWidth, kHeight);
    for (TLinkEdit *edit : {leLimitedExif, leFullExif}) {
        edit->setFont(ViewFont());
        edit->SetFontColor(clBlack);
    }
    leLimitedExif->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leFullExif->setFrameShape(QFrame::NoFrame);
    leFullExif->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetBackground(leFullExif, QColor(240, 251, 255));
    // The click is forwarded through OnExifPanelClick as it stands at click time, so a handler set
    // later by AttachShowFullExif takes effect.
    ExifPanel->OnClick = [this] {
        if (OnExifPanelClick)
            OnExifPanelClick();
    };
    // Starts on the summary, which also sets the panel's colour and tooltip.
    ShowFullExif(false);
}

QString TDataVue::Flags(bool hasScn, bool hasSrt)
{
    return (hasScn ? QStringLiteral("scn  ") : QStringLiteral("     "))
         + (hasSrt ? QStringLiteral("srt") : QStringLiteral("   "));
}

QString TDataVue::RecordText(const QString &listName, const QString &body, const QString &flags)
{
    // Only the list name goes through MarkupLiteral; body and flags are inserted into the mark-up
    // as they are.
    return QStringLiteral("<br><b><color Black><Size 10>") + MarkupLiteral(listName)
         + QStringLiteral("</Size></b></color><br center>") + body + QStringLiteral("<br><color Gray>") + flags
         + QStringLiteral("</color><br center>");
}

void TDataVue::ShowRecord(const TVideoFichier &record)
{
    const QString flags = Flags(record.HasScn, record.HasSrt);
    leLimitedExif->SetRichText(RecordText(record.ListName, SummaryText(record.Exif), flags));
    leFullExif->SetRichText(RecordText(record.ListName, FullText(record.Exif), flags));
}

void TDataVue::Clear()
{
    leLimitedExif->SetRichText(QString());
    leFullExif->SetRichText(QString());
    leFullExif->clear();
}

void TDataVue::ShowFullExif(bool full)
{
    m_full = full;
    leFullExif->setVisible(full);
    leLimitedExif->setVisible(!full);
    SetBackground(ExifPanel, full ? ColorToQColor(clBtnFace) : QColor(166, 202, 240));
    ExifPanel->setToolTip(full ? QStringLiteral("Click to display the summarized Exif")
                               : QStringLiteral("Click to display the full Exif"));
    // Keeps the panel above the edit controls, which cover the whole frame.
    ExifPanel->raise();
}

void TDataVue::AttachShowFullExif(TCheckAction *action)
{
    action->OnAfterTrueApply = [this] { ShowFullExif(true); };
    action->OnAfterFalseApply = [this] { ShowFullExif(false); };
    // The click executes the action, which toggles it and lets its applies call ShowFullExif; the
    // action's current state chooses the initial view.
    OnExifPanelClick = [action] { action->Execute(); };
    ShowFullExif(action->Checked());
}

void TDataVue::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    leLimitedExif->setGeometry(rect());
    leFullExif->setGeometry(rect());
    // Clear of the full list's scroll bar.
    ExifPanel->setGeometry(width() - 60, height() - 24, 36, 18);
}

} // namespace dd
