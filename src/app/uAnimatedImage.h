#pragma once
// TAnimatedImage: a small picture that alternates between two glyphs every
// 500 ms while it is visible (the "loading" sign of the video frame).  The
// glyphs are drawn in code: a film reel turned by half a spoke.
// User-interface thread only.

#include <QTimer>
#include <QWidget>

namespace dd {

class TAnimatedImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInterval = 500;

    explicit TAnimatedImage(QWidget *parent = nullptr);

    int GlyphNum() const { return m_glyph; }
    bool Active() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_glyph = 0;
};

} // namespace dd
