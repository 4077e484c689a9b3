#pragma once
// TPreviewForm: the external window, a sizeable window captioned
// "PreviewForm" in the application-workspace colour, whose whole client area
// is the panel PanelVideoExterne that shows the picture while the external
// window is on.  When the user has finished moving or resizing it (no move
// or resize for a moment), OnMoveResizeDone is raised.  Closing it never
// destroys it: OnCloseRequest turns it off (without a handler it only hides)
// and the close goes through, so an application quit is never held up.
//
// User-interface thread only.

#include <QTimer>
#include <QWidget>

#include <functional>

namespace dd {

class TPreviewForm : public QWidget {
    Q_OBJECT
public:
    // How long the window must stay still for a move or resize to be over.
    static constexpr int kSettleMs = 250;

    explicit TPreviewForm(QWidget *parent = nullptr);

    QWidget *PanelVideoExterne = nullptr;

    std::function<void()> OnCloseRequest;
    std::function<void()> OnMoveResizeDone;

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTimer m_settle;
};

} // namespace dd
