// The background load of the decoders' plugin, in a process of its own (this
// test executable) so that nothing has loaded the plugin before.

#include "media_test_support.h"

#include "uDVMan.h"
#include "uDecoderPreload.h"
#include "uDecoders.h"
#include "uGraphBuilder.h"
#include "uVideoRenderer.h"

#include <gtest/gtest.h>

using namespace dd;

namespace {

bool PluginLoaded(const char *name)
{
    GstPlugin *plugin = gst_registry_find_plugin(gst_registry_get(), name);
    const bool loaded = plugin && gst_plugin_is_loaded(plugin);
    if (plugin)
        gst_object_unref(plugin);
    return loaded;
}

TEST(DecoderPreload, LoadsOnceInTheBackgroundWhileABuildRuns)
{
    test::InitGStreamer();
    if (GstPlugin *plugin = gst_registry_find_plugin(gst_registry_get(), "libav"))
        gst_object_unref(plugin);
    else
        GTEST_SKIP() << "no libav plugin on this machine";
    ASSERT_FALSE(PluginLoaded("libav"));
    EXPECT_FALSE(WaitForDecoderPreload(0)) << "nothing started yet";

    PreloadDecoders();
    PreloadDecoders();
    // A build at once: its decoders come from the plugin being loaded.
    {
        TDVMan navman;
        TGraphBuilder builder(navman);
        builder.UseSystemDecoders();
        EXPECT_EQ(builder.BuildGraph(test::FixturePath("h264_aac.mp4")), kBuildVideoAudio)
            << builder.FailureText().toStdString();
        navman.Pause();
        EXPECT_TRUE(builder.VideoRenderer()->WaitForFrameAfter(0, 5000));
        EXPECT_EQ(TDecoderBin::FromElement(builder.VideoSlot->Instance())->DecoderName(), "avdec_h264");
        navman.Stop();
        builder.ResetGraph();
    }
    ASSERT_TRUE(WaitForDecoderPreload(10000));
    EXPECT_TRUE(PluginLoaded("libav"));
    PreloadDecoders(); // done already: nothing more
    EXPECT_TRUE(WaitForDecoderPreload(0));
}

} // namespace
