// exiftool's default listing as the scan reads it: the output split into
// lines, the tag values looked up, the record's fields derived from them
// (recording date and its browsing fields, sizes and aspect, frame rate,
// duration, audio) and the summary and full mark-up texts of the data view.

#include "fuzz_support.h"
#include "uExifText.h"
#include "uExifTool.h"
#include "uVideoFichier.h"

using namespace dd;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList lines = SplitToolOutput(fuzz::Bytes(data, size));
    TVideoFichier record;
    record.Exif = lines;
    record.ReadExifFields();
    (void)SummaryText(lines);
    (void)FullText(lines);
    for (const QString &line : lines) {
        ReadExifInteger(line);
        ReadExifDuration(line, 0);
    }
    return 0;
}
