// The kept frame as a snapshot picture: real decoded frames of a fixture
// through both renderer outputs, and frames of odd sizes with padded lines in
// each raw format the renderer delivers.

#include "media_test_support.h"

#include "uDVMan.h"
#include "uGraphBuilder.h"
#include "uVideoRenderer.h"

#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace dd;

namespace {

struct TColour {
    int R, G, B;
};

// Within `tolerance` on each channel.
bool Near(QRgb pixel, TColour c, int tolerance)
{
    return std::abs(qRed(pixel) - c.R) <= tolerance && std::abs(qGreen(pixel) - c.G) <= tolerance &&
           std::abs(qBlue(pixel) - c.B) <= tolerance;
}

std::string Describe(QRgb pixel)
{
    return std::to_string(qRed(pixel)) + "," + std::to_string(qGreen(pixel)) + "," + std::to_string(qBlue(pixel));
}

TEST(FrameImage, DecodedFixtureFrameShowsTheColourBarsInBothOutputs)
{
    test::InitGStreamer();
    // The first picture of the fixture: the six colour bars of the test
    // pattern, 53 pixels wide each, clean along the bottom rows.
    const TColour bars[] = {{255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}};
    for (TVideoRenderer::TOutput output : {TVideoRenderer::TOutput::Planar, TVideoRenderer::TOutput::BGRx}) {
        SCOPED_TRACE(output == TVideoRenderer::TOutput::Planar ? "planar" : "BGRx");
        TDVMan navman;
        TGraphBuilder builder(navman, output);
        builder.UseSystemDecoders();
        ASSERT_EQ(builder.BuildGraph(test::FixturePath("h264_aac.mp4")), kBuildVideoAudio);
        EXPECT_TRUE(builder.VideoRenderer()->Snapshot().isNull()) << "no frame yet";
        navman.Pause();
        ASSERT_TRUE(builder.VideoRenderer()->WaitForFrameAfter(0, 5000));
        const QImage image = builder.VideoRenderer()->Snapshot();
        ASSERT_EQ(image.format(), QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(320, 240));
        for (int bar = 0; bar < 6; ++bar) {
            const int x = bar * 320 / 6 + 320 / 12;
            for (int y : {215, 235}) {
                const QRgb pixel = image.pixel(x, y);
                EXPECT_TRUE(Near(pixel, bars[bar], 24)) << "bar " << bar << " at " << x << "," << y << ": "
                                                        << Describe(pixel);
            }
        }
        navman.Stop();
        builder.ResetGraph();
    }
}

// A frame `width` x `height` whose pixels left of `split` are red and the
// others blue, each line `padding` bytes longer than the format needs, the
// padding filled with noise; strides and offsets in a video meta, as a
// decoder with its own buffer layout delivers them.
TGstRef<GstSample> SplitFrame(GstVideoFormat format, int width, int height, int split, int padding)
{
    GstVideoInfo info;
    gst_video_info_set_format(&info, format, guint(width), guint(height));
    const guint planes = GST_VIDEO_INFO_N_PLANES(&info);
    gsize offset[GST_VIDEO_MAX_PLANES] = {};
    gint stride[GST_VIDEO_MAX_PLANES] = {};
    int rows[GST_VIDEO_MAX_PLANES] = {};
    gsize size = 0;
    for (guint p = 0; p < planes; ++p) {
        stride[p] = GST_VIDEO_INFO_PLANE_STRIDE(&info, p) + padding;
        offset[p] = size;
        rows[p] = p == 0 ? height : (height + 1) / 2;
        size += gsize(stride[p]) * gsize(rows[p]);
    }
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    for (gsize i = 0; i < size; ++i)
        map.data[i] = std::uint8_t(i * 131 + 7); // noise, padding included
    // Limited-range BT.601: red Y 81 U 90 V 240, blue Y 41 U 240 V 110.
    const auto left = [&](int x) { return x < split; };
    for (int y = 0; y < height; ++y) {
        std::uint8_t *line = map.data + offset[0] + gsize(y) * gsize(stride[0]);
        for (int x = 0; x < width; ++x) {
            if (format == GST_VIDEO_FORMAT_BGRx) {
                const std::uint8_t bgrx[4] = {std::uint8_t(left(x) ? 0 : 255), 0, std::uint8_t(left(x) ? 255 : 0),
                                              255};
                std::memcpy(line + 4 * x, bgrx, 4);
            } else {
                line[x] = left(x) ? 81 : 41;
            }
        }
    }
    for (int y = 0; format != GST_VIDEO_FORMAT_BGRx && y < (height + 1) / 2; ++y) {
        for (int cx = 0; cx < (width + 1) / 2; ++cx) {
            const std::uint8_t u = left(2 * cx) ? 90 : 240;
            const std::uint8_t v = left(2 * cx) ? 240 : 110;
            if (format == GST_VIDEO_FORMAT_NV12) {
                std::uint8_t *uv = map.data + offset[1] + gsize(y) * gsize(stride[1]);
                uv[2 * cx] = u;
                uv[2 * cx + 1] = v;
            } else {
                map.data[offset[1] + gsize(y) * gsize(stride[1]) + gsize(cx)] = u;
                map.data[offset[2] + gsize(y) * gsize(stride[2]) + gsize(cx)] = v;
            }
        }
    }
    gst_buffer_unmap(buffer, &map);
    gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, format, guint(width), guint(height), planes,
                                   offset, stride);
    const TGstRef<GstCaps> caps = TGstRef<GstCaps>::Adopt(gst_video_info_to_caps(&info));
    GstSample *sample = gst_sample_new(buffer, caps.Get(), nullptr, nullptr);
    gst_buffer_unref(buffer);
    return TGstRef<GstSample>::Adopt(sample);
}

TEST(FrameImage, OddSizesAndPaddedLinesInEachRawFormat)
{
    test::InitGStreamer();
    struct TCase {
        GstVideoFormat Format;
        int Width, Height, Split;
    };
    const TCase cases[] = {
        {GST_VIDEO_FORMAT_I420, 33, 17, 16}, {GST_VIDEO_FORMAT_NV12, 33, 17, 16}, {GST_VIDEO_FORMAT_BGRx, 33, 17, 17},
        {GST_VIDEO_FORMAT_I420, 322, 3, 160}, {GST_VIDEO_FORMAT_NV12, 7, 9, 4},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(gst_video_format_to_string(c.Format)) + " " + std::to_string(c.Width) + "x" +
                     std::to_string(c.Height));
        const TGstRef<GstSample> sample = SplitFrame(c.Format, c.Width, c.Height, c.Split, 24);
        const QImage image = FrameToImage(sample.Get());
        ASSERT_EQ(image.size(), QSize(c.Width, c.Height));
        int wrong = 0;
        std::string first;
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                // Where the colours meet, the chroma samples of both sides
                // are blended on the way up to full resolution.
                if (c.Format != GST_VIDEO_FORMAT_BGRx && std::abs(x - c.Split) <= 1)
                    continue;
                const QRgb pixel = image.pixel(x, y);
                if (!Near(pixel, x < c.Split ? TColour{255, 0, 0} : TColour{0, 0, 255}, 12) && wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + Describe(pixel);
            }
        EXPECT_EQ(wrong, 0) << "first wrong pixel " << first;
    }
    EXPECT_TRUE(FrameToImage(nullptr).isNull());
}

} // namespace
