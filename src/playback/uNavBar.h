#pragma once
// TNavBar: the navigation bar, a frame of 394 x 115 pixels without behaviour
// of its own: the position slider `tb` on top, the panel `Panel` with nine
// image speed buttons (ReculeTrackBtn, ReculeHighBtn, ReculeMediumBtn,
// ReculeLowBtn, PlayBtn, AvanceLowBtn, AvanceMediumBtn, AvanceHighBtn,
// AvanceTrackBtn), the position edit `CurrentEdit` and the duration label
// `DureeLab`.  The navigation manager binds them (TTimerNavman::SetNavBar).
//
// User-interface thread only.

#include "uKwButtons.h"
#include "uRxSlider.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace dd {

class TNavBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 394;
    static constexpr int kHeight = 115;

    explicit TNavBar(QWidget *parent = nullptr);

    TRxSlider *tb;
    QWidget *Panel;
    TKwImgSpeedButton *ReculeTrackBtn;
    TKwImgSpeedButton *ReculeHighBtn;
    TKwImgSpeedButton *ReculeMediumBtn;
    TKwImgSpeedButton *ReculeLowBtn;
    TKwImgSpeedButton *PlayBtn;
    TKwImgSpeedButton *AvanceLowBtn;
    TKwImgSpeedButton *AvanceMediumBtn;
    TKwImgSpeedButton *AvanceHighBtn;
    TKwImgSpeedButton *AvanceTrackBtn;
    QLineEdit *CurrentEdit;
    QLabel *DureeLab;

    // The buttons from left to right.
    QList<TKwImgSpeedButton *> Buttons() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace dd
