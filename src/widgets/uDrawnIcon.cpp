/*
 * Builds icons whose engine, at each paint, draws an optional rounded highlight, then the named
 * theme picture when the current theme has one, else the program's drawer scaled into the rect.
 * pixmap renders through paint onto a transparent pixmap. clone copies the three settings, so
 * every copy decides between theme and drawer again each time it is painted.
 */
#include "uDrawnIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dd {

namespace {

constexpr qreal kCanvas = 24.0;
const QColor kHighlightFill(114, 159, 207, 110);
const QColor kHighlightLine(52, 101, 164);

class TDrawnIconEngine final : public QIconEngine {
public:
    TDrawnIconEngine(const QString &themeName, TPictureDrawer drawer, bool active)
        : m_themeName(themeName), m_drawer(drawer), m_active(active)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        if (m_active) {
            // The half-pixel inset keeps the outline's stroke inside rect; radius and pen width
            // grow with the icon, e.g. a 48-pixel rect gives radius 8 and a 2-pixel pen.
            const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
            const qreal radius = rect.width() / 6.0;
            painter->setPen(QPen(kHighlightLine, qMax(1.0, rect.width() / 24.0)));
            painter->setBrush(kHighlightFill);
            painter->drawRoundedRect(box, radius, radius);
        }
        if (!m_themeName.isEmpty() && QIcon::hasThemeIcon(m_themeName)) {
            // A theme picture keeps a small margin inside the highlight.
            const int inset = m_active ? rect.width() / 8 : 0;
            QIcon::fromTheme(m_themeName)
                .paint(painter, rect.adjusted(inset, inset, -inset, -inset), Qt::AlignCenter,
                       mode == QIcon::Disabled ? QIcon::Disabled : QIcon::Normal, state);
        } else if (m_drawer) {
            // The drawer's 24-unit canvas is centred on the shorter side: a 48 x 32 rect gives
            // side 32, an x offset of 8 and a scale of 32/24.
            const qreal side = qMin(rect.width(), rect.height());
            painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
            painter->scale(side / kCanvas, side / kCanvas);
            m_drawer(*painter);
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        // Starts transparent so only what paint draws shows.
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new TDrawnIconEngine(m_themeName, m_drawer, m_active); }
    QString key() const override { return QStringLiteral("dodidove-drawn"); }
    QString iconName() override { return m_themeName; }
    // Null only when neither a drawer nor a theme name was given.
    bool isNull() override { return !m_drawer && m_themeName.isEmpty(); }

private:
    QString m_themeName;
    TPictureDrawer m_drawer;
    bool m_active;
};

} // namespace

QIcon DrawnIcon(const QString &themeName, TPictureDrawer drawer, bool active)
{
    return QIcon(new TDrawnIconEngine(themeName, drawer, active));
}

} // namespace dd
