#pragma once
// TTextGauge: a value between MinValue and MaxValue drawn as a bar, a pie,
// a needle or text alone, with a text over it in the inverse of the colours
// beneath (exclusive-or), and in an alert colour past AlertValue.
//
// The drawing is made off screen on an RGB32 image cleared to black: the
// gauge kind is drawn on a work image, the text in white on a text image,
// and each is combined into the picture by exclusive-or of the pixels
// (QPainter::RasterOp_SourceXorDestination); the picture is then copied
// onto the control.  Rectangles follow the toolkit convention: right and
// bottom edges are exclusive, the drawing rectangle R is the client
// rectangle, inset by one pixel with a single border (the black pixels
// left there are the frame).
//
// Setters repaint when what is drawn changes; Progress repaints only when
// the percentage, the text or the alert state changed.  MinValue above
// MaxValue (or MaxValue below MinValue) raises EInvalidOperation and
// changes nothing, except while the control is being loaded
// (SetLoading(true)), when values are taken as they come.  A Caption that
// is not a format of one integer is drawn as it stands.
//
// User-interface thread only.

#include "uColor.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

namespace dd {

enum TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };
enum TTextKind { tkPercentDone, tkValueDone, tkValueRemaining, tkPercentRemaining };
enum TGaugeBorderStyle { bsNone, bsSingle };

// The colour of the filled part past the alert value: RGB EE A2 A2.
inline constexpr TColor kGaugeAlertColor = 0x00A2A2EE;

class TTextGauge : public QWidget {
    Q_OBJECT
public:
    // Created 100 x 100 pixels.
    explicit TTextGauge(QWidget *parent = nullptr);

    bool CustomText() const { return m_customText; }
    void SetCustomText(bool custom);
    TColor BackColor() const { return m_backColor; }
    void SetBackColor(TColor color);
    TColor ForeColor() const { return m_foreColor; }
    void SetForeColor(TColor color);
    // The colour around a pie or a needle.  While ParentColor is on (the
    // default) it is the parent's window colour; setting Color turns
    // ParentColor off.
    TColor Color() const;
    void SetColor(TColor color);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool parent);
    TGaugeBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TGaugeBorderStyle style);
    TGaugeKind GaugeKind() const { return m_kind; }
    void SetGaugeKind(TGaugeKind kind);
    std::int32_t MinValue() const { return m_minValue; }
    void SetMinValue(std::int32_t value);
    std::int32_t MaxValue() const { return m_maxValue; }
    void SetMaxValue(std::int32_t value);
    std::int32_t AlertValue() const { return m_alertValue; }
    void SetAlertValue(std::int32_t value);
    std::int32_t Progress() const { return m_progress; }
    // Clamped to MinValue ... MaxValue.
    void SetProgress(std::int32_t value);
    bool ShowText() const { return m_showText; }
    void SetShowText(bool show);
    // The custom text, or the format of the value texts ("%d").
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    TTextKind TextKind() const { return m_textKind; }
    void SetTextKind(TTextKind kind);

    // While true, MinValue and MaxValue are stored without the range check.
    bool Loading() const { return m_loading; }
    void SetLoading(bool loading) { m_loading = loading; }

    // Progress's place in the range in whole percent (truncated); 0 for an
    // empty range.
    int PercentDone() const;
    // The text drawn over the gauge (with ShowText).
    QString Text() const;
    // The colour the filled part is drawn in now: the alert colour past
    // AlertValue (above it for the "done" kinds, below it for the
    // "remaining" kinds), ForeColor otherwise.
    QColor CurrentForeColor() const;
    // The picture the control shows, as painted.
    QImage Picture() const;

    QSize sizeHint() const override { return QSize(100, 100); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct TLook {
        int percent;
        QString text;
        bool alert;
        bool operator==(const TLook &) const = default;
    };
    TLook Look() const;
    void DrawKind(QImage &work, const QRect &r) const;
    void DrawText(QImage &picture, const QRect &r) const;

    bool m_customText = false;
    TColor m_backColor = clWhite;
    TColor m_foreColor = clMoneyGreen;
    TColor m_color = clBtnFace;
    bool m_parentColor = true;
    TGaugeBorderStyle m_borderStyle = bsSingle;
    TGaugeKind m_kind = gkHorizontalBar;
    std::int32_t m_minValue = 0;
    std::int32_t m_maxValue = 100;
    std::int32_t m_alertValue = 80;
    std::int32_t m_progress = 0;
    bool m_showText = true;
    QString m_caption = QStringLiteral("%d");
    TTextKind m_textKind = tkValueDone;
    bool m_loading = false;
};

} // namespace dd
