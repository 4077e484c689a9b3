#include "uPreviewForm.h"

#include "uColor.h"

#include <QCloseEvent>

namespace dd {

TPreviewForm::TPreviewForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("PreviewForm"));
    QPalette p = palette();
    p.setColor(QPalette::Window, ColorToQColor(clAppWorkSpace));
    setPalette(p);
    setAutoFillBackground(true);
    PanelVideoExterne = new QWidget(this);
    PanelVideoExterne->setObjectName(QStringLiteral("PanelVideoExterne"));
    PanelVideoExterne->setAutoFillBackground(true);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (OnMoveResizeDone)
            OnMoveResizeDone();
    });
}

void TPreviewForm::closeEvent(QCloseEvent *event)
{
    // The close is let through once the window is off: an application quit
    // closes every window first and gives up when one of them refuses.
    if (OnCloseRequest)
        OnCloseRequest();
    else
        hide();
    event->accept();
}

void TPreviewForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (isVisible())
        m_settle.start();
}

void TPreviewForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PanelVideoExterne->setGeometry(rect());
    if (isVisible())
        m_settle.start();
}

} // namespace dd
