#pragma once
// The main window's layout rules as plain arithmetic, so that they can be
// checked for any window size without a window.

#include <QPoint>
#include <QRect>

namespace dd {

struct TMainLayoutInput {
    int ClientWidth = 0;  // W
    int ClientHeight = 0; // H
    bool VideoRight = true;
    int ViewBarHeight = 0;
    int StatusBarHeight = 0;
    int DataFrameWidth = 0;
    int BframeTop = 0;
    int NavBarWidth = 0;
    int NavBarHeight = 0;
};

struct TMainLayout {
    QPoint DataFrame;   // left, top (its size is its own)
    int BframeLeft = 0; // the tile view keeps its top and width
    int BframeHeight = 0;
    QRect VideoFrame;
    QPoint NavBar;      // left, top
    QPoint GaugeVolume; // left, top
    QPoint MuteBox;     // left, top
};

// Video on the right of the list (VideoRight) or on its left; the navigation
// bar centred under the video, the volume gauge 60 pixels left of the bar and
// 48 below its top, the mute button centred under the gauge.  Integer divisions truncate toward zero.
TMainLayout ComputeMainLayout(const TMainLayoutInput &in);

} // namespace dd
