#include "uDecoderPreload.h"

#include "uGstRef.h"

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace dd {

namespace {

// The plugins whose decoders serve the usual files.
constexpr const char *kDecoderPlugins[] = {"libav"};

struct TPreload {
    std::mutex Lock;
    std::condition_variable Done;
    bool Started = false;
    bool Finished = false;
    std::thread Thread;

    // A process that ends within the load waits for it rather than unloading
    // libraries under it.
    ~TPreload()
    {
        if (Thread.joinable())
            Thread.join();
    }
};

TPreload &Preload()
{
    static TPreload preload;
    return preload;
}

void LoadPlugins()
{
    GstRegistry *registry = gst_registry_get();
    for (const char *name : kDecoderPlugins) {
        const auto plugin = TGstRef<GstPlugin>::Adopt(gst_registry_find_plugin(registry, name));
        if (!plugin)
            continue; // not installed: the builds will say so
        if (!gst_plugin_is_loaded(plugin.Get())) {
            // The plugin stays loaded for the process; only our reference goes.
            const auto loaded = TGstRef<GstPlugin>::Adopt(gst_plugin_load(plugin.Get()));
        }
    }
}

} // namespace

void PreloadDecoders()
{
    TPreload &preload = Preload();
    std::lock_guard lock(preload.Lock);
    if (preload.Started)
        return;
    preload.Started = true;
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    preload.Thread = std::thread([&preload] {
        LoadPlugins();
        {
            std::lock_guard done(preload.Lock);
            preload.Finished = true;
        }
        preload.Done.notify_all();
    });
}

bool WaitForDecoderPreload(int timeoutMs)
{
    TPreload &preload = Preload();
    std::unique_lock lock(preload.Lock);
    return preload.Started &&
           preload.Done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return preload.Finished; });
}

} // namespace dd
