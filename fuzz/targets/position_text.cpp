// The position text of the navigation: any text read back with any frame
// duration, and positions formatted then read back.
//
// Input: eight bytes of frame duration and eight of position (little end
// first), then the text as UTF-8.  The text is read with the frame duration;
// the position is formatted, read back and formatted again, which must give
// the same text, and (for frame durations whose frame field keeps to two
// digits) land less than a frame from where it started.

#include "uPositionText.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace dd;

namespace {

std::int64_t Take64(const std::uint8_t *data)
{
    std::uint64_t value = 0;
    for (int k = 7; k >= 0; --k)
        value = value << 8 | data[k];
    return static_cast<std::int64_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 16)
        return 0;
    const std::int64_t frameDuration = Take64(data);
    const std::int64_t position = Take64(data + 8);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 16), qsizetype(size - 16));

    const std::int64_t read = ParsePosition(text, frameDuration);
    if (frameDuration >= 0 && read < 0)
        std::abort(); // fields are unsigned and the sum saturates

    const QString shown = FormatPosition(frameDuration, position);
    // Frame rates from 1 to 100 per second, whose frame field keeps to two
    // digits; positions below where a second's rounding would saturate.
    if (frameDuration < 100000 || frameDuration > 10000000 || position < 0 ||
        position > std::numeric_limits<std::int64_t>::max() - 20000000)
        return 0;
    const std::int64_t back = ParsePosition(shown, frameDuration);
    if (FormatPosition(frameDuration, back) != shown)
        std::abort();
    if (back - position >= frameDuration || position - back >= frameDuration)
        std::abort();
    return 0;
}
