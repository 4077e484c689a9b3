// Where the picture goes: fitting the picture rectangle, the aspect a video
// format asks for, and the place of the no-video message.

#include "uVideoGeometry.h"

#include <gtest/gtest.h>

using namespace dd;

namespace {

QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

TEST(VideoGeometry, FitRectKeepsTheAspectCentredInsideTheBorder)
{
    struct TCase {
        int aspectW, aspectH;
        QSize area;
        int border;
        QRect expected;
    };
    const TCase cases[] = {
        {4, 3, {1000, 500}, 0, Edges(167, 0, 833, 500)},
        {4, 3, {400, 600}, 0, Edges(0, 150, 400, 450)},
        // No aspect: the area less the border.
        {0, 0, {400, 300}, 10, Edges(10, 10, 390, 290)},
        {16, 0, {400, 300}, 0, Edges(0, 0, 400, 300)},
        // The border counts before fitting.
        {16, 9, {420, 420}, 10, Edges(10, 97, 410, 322)},
        // Half the area or more: an empty picture, never a negative one.
        {4, 3, {100, 80}, 40, QRect(50, 40, 0, 0)},
        {4, 3, {100, 80}, 60, QRect(50, 40, 0, 0)},
        {0, 0, {0, 0}, 0, QRect(0, 0, 0, 0)},
        // Huge aspect numbers do not overflow.
        {2000000000, 1, {1920, 1080}, 0, Edges(0, 540, 1920, 540)},
    };
    for (const TCase &c : cases) {
        const QRect rect = FitRect(c.aspectW, c.aspectH, QRect(QPoint(30, 40), c.area), c.border);
        EXPECT_EQ(rect, c.expected) << c.aspectW << "x" << c.aspectH << " in " << c.area.width() << "x"
                                    << c.area.height() << " border " << c.border;
        EXPECT_GE(rect.width(), 0);
        EXPECT_GE(rect.height(), 0);
    }
}

TEST(VideoGeometry, AspectSizeFromTheFormatsAspectCode)
{
    struct TCase {
        TAspectKind kind;
        int aspectX, aspectY, width, height;
        QSize expected;
    };
    const TCase cases[] = {
        {TAspectKind::Ratio4x3, 0, 0, 720, 576, {4, 3}},
        {TAspectKind::Ratio16x9, 0, 0, 720, 576, {16, 9}},
        {TAspectKind::Other, 40, 33, 720, 576, {40, 33}},
        {TAspectKind::None, 0, 0, 720, -576, {720, 576}},
    };
    for (const TCase &c : cases) {
        TVideoData data;
        data.AspectKind = c.kind;
        data.AspectX = c.aspectX;
        data.AspectY = c.aspectY;
        data.Width = c.width;
        data.Height = c.height;
        EXPECT_EQ(AspectSizeOf(data), c.expected) << int(c.kind);
    }
}

TEST(VideoGeometry, MessageAreaAndPictureInTheControl)
{
    const TMessageGeometry g = MessageGeometry(QSize(200, 300), 32);
    EXPECT_EQ(g.Message, QRect(8, 260, 184, 32));
    EXPECT_EQ(g.Image, QPoint(4, 34));
}

} // namespace
