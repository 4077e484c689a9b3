// A playlist file as the scan reads it (every byte-order mark, or none).
// The lines it gives, written back as a playlist with a title and slogan of
// several lines, must read back as the same lines.

#include "fuzz_support.h"
#include "uPlayList.h"

#include <cstdlib>

using namespace dd;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString file = fuzz::WriteTempFile(QStringLiteral("list.m3u"), fuzz::Bytes(data, size));
    QStringList lines;
    if (!ReadPlayList(file, lines))
        std::abort();
    const QString copy = fuzz::TempDir() + QStringLiteral("/copy.m3u");
    if (!WritePlayList(copy, QStringLiteral("DoDidove\r\nsecond line"), QStringLiteral("# not a path\n"), lines))
        std::abort();
    QStringList again;
    if (!ReadPlayList(copy, again) || again != lines)
        std::abort();
    return 0;
}
