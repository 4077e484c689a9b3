// The video notifier element on the samples of a stream: the MPEG-2
// sequence header read from the first bytes of each sample, and DV frames
// analysed on the way through (type 2 and type 1), with the caps of the
// connection built from the input as well.
//
// Input: a kind byte (0 MPEG-2, 1 DV in video info, 2 interleaved DV), four
// bytes of picture size for the caps, then samples, each a length byte and
// that many bytes.  A DV sample is repeated until it fills a frame of the
// caps' system (or stays as it is when bit 7 of the kind is set).

#include "uGstRef.h"
#include "uVideoNotifier.h"

#include <gst/gst.h>

#include <cstdio>
#include <vector>

using namespace dd;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gst_init(nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 5)
        return 0;
    const int kind = data[0] & 3;
    const bool keepLength = data[0] & 0x80;
    const int width = (data[1] << 8 | data[2]) % 4096;
    const int height = (data[3] << 8 | data[4]) % 4096;
    char text[256];
    switch (kind) {
    case 0:
        std::snprintf(text, sizeof text,
                      "video/mpeg, mpegversion=(int)2, systemstream=(boolean)false, width=(int)%d, "
                      "height=(int)%d, framerate=(fraction)25/1",
                      width, height);
        break;
    case 1:
        std::snprintf(text, sizeof text,
                      "video/x-dv, systemstream=(boolean)false, format=(string)dvsd, width=(int)%d, "
                      "height=(int)%d, framerate=(fraction)25/1",
                      width, height);
        break;
    default:
        std::snprintf(text, sizeof text, "video/x-dv, systemstream=(boolean)true");
        break;
    }
    GstCaps *caps = gst_caps_from_string(text);
    if (!caps)
        return 0;

    TGstRef<GstElement> element = TVideoNotifier::Create();
    TVideoNotifier *notifier = TVideoNotifier::FromElement(element.Get());
    notifier->SetNotify(true);
    const bool accepted = notifier->SetCaps(caps, caps);
    gst_caps_unref(caps);
    if (!accepted)
        return 0;

    const std::size_t frameSize = height == 480 ? 120000 : 144000;
    std::size_t pos = 5;
    for (int sample = 0; sample < 8 && pos < size; ++sample) {
        std::size_t length = data[pos++];
        if (length > size - pos)
            length = size - pos;
        std::vector<std::uint8_t> bytes(data + pos, data + pos + length);
        pos += length;
        if (kind != 0 && !keepLength && !bytes.empty()) {
            bytes.resize(frameSize);
            for (std::size_t k = length; k < frameSize; ++k)
                bytes[k] = bytes[k % length];
        }
        GstBuffer *buffer = gst_buffer_new_allocate(nullptr, bytes.size(), nullptr);
        gst_buffer_fill(buffer, 0, bytes.data(), bytes.size());
        GST_BUFFER_PTS(buffer) = sample * 40 * GST_MSECOND;
        notifier->Transform(buffer);
        gst_buffer_unref(buffer);
    }
    (void)notifier->CurrentVideoData();
    return 0;
}
