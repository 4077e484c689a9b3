#pragma once
// TGaugeVolume: the text gauge preset that shows the sound volume, a needle
// over 0 ... 10,000 with the percentage as text, never in the alert colour.

#include "uTextGauges.h"

namespace dd {

class TGaugeVolume : public TTextGauge {
    Q_OBJECT
public:
    // 48 x 20 pixels, gkNeedle, range 0 ... 10,000, tkPercentDone, no
    // border, alert value 11,000, white back, button-shadow fore colour,
    // Arial 8 points in black.
    explicit TGaugeVolume(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(48, 20); }
};

} // namespace dd
