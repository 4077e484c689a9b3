#pragma once
// TStatusBar: a one-line bar of panels at the bottom of a window.  Each
// panel has a text, a width and an alignment; the last panel reaches the
// bar's right edge.  A panel is drawn by OnDrawPanel when the bar has one
// (owner draw), otherwise its text is drawn in the bar's font.
// User-interface thread only.

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

namespace dd {

class TStatusBar : public QWidget {
    Q_OBJECT
public:
    struct TPanel {
        QString Text;
        int Width = 50;
        Qt::Alignment Alignment = Qt::AlignLeft;
    };

    explicit TStatusBar(QWidget *parent = nullptr);

    int PanelCount() const { return int(m_panels.size()); }
    void SetPanelCount(int count);
    QString PanelText(int index) const;
    // Repaints the panel when its text changes.
    void SetPanelText(int index, const QString &text);
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);
    void SetPanelAlignment(int index, Qt::Alignment alignment);
    // The panel's rectangle inside its border, in the bar's coordinates.
    QRect PanelRect(int index) const;

    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

    // Owner draw: the painter already has the bar's font; the handler fills
    // and writes the panel rectangle.
    std::function<void(QPainter &painter, int index, const QRect &rect)> OnDrawPanel;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TPanel> m_panels;
    QColor m_color;
};

} // namespace dd
