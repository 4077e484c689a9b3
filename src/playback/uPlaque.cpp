/*
 * Sets up the borderless full-screen window and its top banner, and passes closes and banner
 * clicks to the callbacks. The banner is hidden at construction and placed across the full width
 * at the top on every resize. Clicks on the banner reach the window through an event filter on the
 * label.
 */
#include "uPlaque.h"

#include "uColor.h"

#include <QCloseEvent>
#include <QMouseEvent>

namespace dd {

namespace {
constexpr int kBannerHeight = 32;
}

Tplaque::Tplaque(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("plaque"));
    setAutoFillBackground(true);
    // The window colour is painted only because auto-fill is turned on just above.
    SetBackColor(Qt::black);
    PanelQuit = new QLabel(QStringLiteral("Alt+Enter to exit from Full Screen mode"), this);
    PanelQuit->setObjectName(QStringLiteral("PanelQuit"));
    PanelQuit->setAlignment(Qt::AlignCenter);
    PanelQuit->setAutoFillBackground(true);
    QPalette palette = PanelQuit->palette();
    palette.setColor(QPalette::Window, ColorToQColor(clInfoBk));
    palette.setColor(QPalette::WindowText, ColorToQColor(clInfoText));
    PanelQuit->setPalette(palette);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(17);
    PanelQuit->setFont(font);
    // QLabel has no click signal, so its mouse releases are caught in eventFilter.
    PanelQuit->installEventFilter(this);
    PanelQuit->hide();
}

void Tplaque::SetBackColor(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void Tplaque::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PanelQuit->setGeometry(0, 0, width(), kBannerHeight);
}

void Tplaque::closeEvent(QCloseEvent *event)
{
    // The close is let through once the window is off: an application quit
    // closes every window first and gives up when one of them refuses.
    if (OnCloseRequest)
        OnCloseRequest();
    else
        hide();
    event->accept();
}

bool Tplaque::eventFilter(QObject *watched, QEvent *event)
{
    // Only a release on the banner while a handler is set is consumed; every other event passes
    // on.
    if (watched == PanelQuit && event->type() == QEvent::MouseButtonRelease && OnBannerClick) {
        OnBannerClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace dd
