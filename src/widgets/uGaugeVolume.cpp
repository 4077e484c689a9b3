/*
 * Presets a borderless needle gauge over 0 ... 10,000 that shows the percentage, with its alert
 * value set above the range.
 */
#include "uGaugeVolume.h"

namespace dd {

TGaugeVolume::TGaugeVolume(QWidget *parent) : TTextGauge(parent)
{
    resize(48, 20);
    SetGaugeKind(gkNeedle);
    SetMaxValue(10000);
    SetTextKind(tkPercentDone);
    SetBorderStyle(bsNone);
    SetAlertValue(11000);
    SetBackColor(clWhite);
    SetForeColor(clBtnShadow);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(8);
    setFont(arial);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
}

} // namespace dd
