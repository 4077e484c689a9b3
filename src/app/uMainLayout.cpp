/*
 * Turns the client size, the bar heights and the list width into positions for the list frame, the
 * tile view, the video frame, the navigation bar, the volume gauge and the mute button, keeping
 * 2-pixel margins at the window's edges.
 */
#include "uMainLayout.h"

namespace dd {

TMainLayout ComputeMainLayout(const TMainLayoutInput &in)
{
    TMainLayout out;
    int videoLeft = 0;
    int videoWidth = 0;
    if (in.VideoRight) {
        out.DataFrame.setX(2);
        out.BframeLeft = 2;
        // Example: ClientWidth 1000 and DataFrameWidth 300 give videoLeft 304 and videoWidth 694,
        // so the video ends at 998 and the gap after the list is 2.
        videoLeft = in.DataFrameWidth + 4;
        videoWidth = in.ClientWidth - videoLeft - 2;
    } else {
        // With the same sizes the list starts at 698 and the video spans 2 to 694, leaving a
        // 4-pixel gap before the list.
        out.DataFrame.setX(in.ClientWidth - in.DataFrameWidth - 2);
        out.BframeLeft = out.DataFrame.x();
        videoLeft = 2;
        videoWidth = in.ClientWidth - in.DataFrameWidth - 6;
    }
    const int videoTop = in.ViewBarHeight + 2;
    out.DataFrame.setY(videoTop);
    out.BframeHeight = in.ClientHeight - in.BframeTop - in.StatusBarHeight - 2;
    // The navigation bar's height is taken off the video so that the bar can sit directly below
    // it.
    const int videoHeight = in.ClientHeight - videoTop - in.StatusBarHeight - in.NavBarHeight;
    out.VideoFrame = QRect(videoLeft, videoTop, videoWidth, videoHeight);
    out.NavBar = QPoint(videoLeft + (videoWidth - in.NavBarWidth) / 2, videoTop + videoHeight);
    out.GaugeVolume = QPoint(out.NavBar.x() - 60, out.NavBar.y() + 48);
    // The gauge is 48 x 20, the button 32 x 32: it ends inside the bar's
    // height (115).
    out.MuteBox = out.GaugeVolume + QPoint((48 - 32) / 2, 20 + 2);
    return out;
}

} // namespace dd
