#pragma once
// Tplaque: the full-screen window.  A borderless window in the background
// colour that the video surface covers while full screen is on, with the
// banner PanelQuit ("Alt+Enter to exit from Full Screen mode", light-yellow
// info colour, Arial 17 pixels) across its top.  Closing it (the window
// manager's close, Alt+F4, an application quit) never destroys it:
// OnCloseRequest turns it off (without a handler the window only hides) and
// the close goes through.
//
// User-interface thread only.

#include <QLabel>
#include <QWidget>

#include <functional>

namespace dd {

class Tplaque : public QWidget {
    Q_OBJECT
public:
    explicit Tplaque(QWidget *parent = nullptr);

    void SetBackColor(const QColor &colour);

    QLabel *PanelQuit = nullptr;

    std::function<void()> OnCloseRequest;
    std::function<void()> OnBannerClick;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace dd
