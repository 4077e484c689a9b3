/*
 * Converts media format records between structs and little-endian byte blocks. Get and Put read
 * and write integers of any width byte by byte, and GetRect, PutRect, GetBmi and PutBmi build on
 * them. Each header type has Read, plus Write or ToBlock, using fixed offsets. The MPEG types nest
 * a video info header at offset 0 and append a variable sequence header. The wave format appends
 * extra bytes counted at offset 16. GUIDs and four-character codes get text forms.
 */
#include "uMediaTypes.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace dd {

namespace {

// Little-endian field access at fixed offsets.  Callers check the block size
// against the structure's size first, so the offsets are always in range.
template <typename T> T Get(std::span<const std::uint8_t> b, std::size_t at)
{
    using U = std::make_unsigned_t<T>;
    // The value is assembled through the unsigned type, so shifting and or-ing never touch a sign
    // bit. Example: the bytes 01 02 03 04 read as uint32 give 0x04030201.
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<U>(v | (U(b[at + i]) << (8 * i)));
    return static_cast<T>(v);
}

template <typename T> void Put(std::span<std::uint8_t> b, std::size_t at, T value)
{
    using U = std::make_unsigned_t<T>;
    // The value is cast to unsigned first, so a negative int32 such as -1 writes FF FF FF FF.
    const U v = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TRect32 GetRect(std::span<const std::uint8_t> b, std::size_t at)
{
    // The four corners are consecutive int32 values in the order left, top, right, bottom, 16
    // bytes in all.
    return {Get<std::int32_t>(b, at), Get<std::int32_t>(b, at + 4), Get<std::int32_t>(b, at + 8),
            Get<std::int32_t>(b, at + 12)};
}

void PutRect(std::span<std::uint8_t> b, std::size_t at, const TRect32 &r)
{
    Put(b, at, r.Left);
    Put(b, at + 4, r.Top);
    Put(b, at + 8, r.Right);
    Put(b, at + 12, r.Bottom);
}

TBitmapInfoHeader GetBmi(std::span<const std::uint8_t> b, std::size_t at)
{
    // The bitmap header is 40 bytes, with each field at its fixed offset from `at`.
    TBitmapInfoHeader h;
    h.Size = Get<std::uint32_t>(b, at);
    h.Width = Get<std::int32_t>(b, at + 4);
    h.Height = Get<std::int32_t>(b, at + 8);
    h.Planes = Get<std::uint16_t>(b, at + 12);
    h.BitCount = Get<std::uint16_t>(b, at + 14);
    h.Compression = Get<std::uint32_t>(b, at + 16);
    h.SizeImage = Get<std::uint32_t>(b, at + 20);
    h.XPelsPerMeter = Get<std::int32_t>(b, at + 24);
    h.YPelsPerMeter = Get<std::int32_t>(b, at + 28);
    h.ClrUsed = Get<std::uint32_t>(b, at + 32);
    h.ClrImportant = Get<std::uint32_t>(b, at + 36);
    return h;
}

void PutBmi(std::span<std::uint8_t> b, std::size_t at, const TBitmapInfoHeader &h)
{
    Put(b, at, h.Size);
    Put(b, at + 4, h.Width);
    Put(b, at + 8, h.Height);
    Put(b, at + 12, h.Planes);
    Put(b, at + 14, h.BitCount);
    Put(b, at + 16, h.Compression);
    Put(b, at + 20, h.SizeImage);
    Put(b, at + 24, h.XPelsPerMeter);
    Put(b, at + 28, h.YPelsPerMeter);
    Put(b, at + 32, h.ClrUsed);
    Put(b, at + 36, h.ClrImportant);
}

} // namespace

QString TGuid::ToString() const
{
    // Data4 is printed as two bytes, a dash, then six bytes, which gives the usual 8-4-4-4-12
    // grouping in upper-case hex.
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Data1, Data2, Data3,
                             Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6],
                             Data4[7]);
}

std::optional<TGuid> TGuid::FromString(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\{?([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-"
                       "([0-9A-Fa-f]{12})\\}?$"));
    // Leading and trailing spaces are trimmed, and the braces are optional, each on its own. Any
    // other form returns nullopt.
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    TGuid g;
    g.Data1 = m.captured(1).toUInt(nullptr, 16);
    g.Data2 = static_cast<std::uint16_t>(m.captured(2).toUInt(nullptr, 16));
    g.Data3 = static_cast<std::uint16_t>(m.captured(3).toUInt(nullptr, 16));
    // The fourth and fifth groups together give 16 hex digits, which are read two at a time into
    // the eight Data4 bytes.
    const QString tail = m.captured(4) + m.captured(5);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = static_cast<std::uint8_t>(tail.mid(i * 2, 2).toUInt(nullptr, 16));
    return g;
}

QString FourCCText(std::uint32_t fourCC)
{
    QString text;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<std::uint8_t>(fourCC >> (8 * i));
        // The low byte comes first. Example: 0x00414243 gives "CBA ", because the zero top byte,
        // like any byte below 32, becomes a space.
        text += c < 32 ? QChar(u' ') : QChar::fromLatin1(static_cast<char>(c));
    }
    return text;
}

TVideoInfoHeader TVideoInfoHeader::Read(std::span<const std::uint8_t> b)
{
    TVideoInfoHeader h;
    h.Source = GetRect(b, 0);
    // Source and target rectangles take 16 bytes each, then two 32-bit rates, the 64-bit frame
    // time at 40 and the bitmap header at 48.
    h.Target = GetRect(b, 16);
    h.BitRate = Get<std::uint32_t>(b, 32);
    h.BitErrorRate = Get<std::uint32_t>(b, 36);
    h.AvgTimePerFrame = Get<std::int64_t>(b, 40);
    h.Bmi = GetBmi(b, 48);
    return h;
}

void TVideoInfoHeader::Write(std::span<std::uint8_t> b) const
{
    PutRect(b, 0, Source);
    PutRect(b, 16, Target);
    Put(b, 32, BitRate);
    Put(b, 36, BitErrorRate);
    Put(b, 40, AvgTimePerFrame);
    PutBmi(b, 48, Bmi);
}

TVideoInfoHeader2 TVideoInfoHeader2::Read(std::span<const std::uint8_t> b)
{
    TVideoInfoHeader2 h;
    h.Source = GetRect(b, 0);
    h.Target = GetRect(b, 16);
    h.BitRate = Get<std::uint32_t>(b, 32);
    h.BitErrorRate = Get<std::uint32_t>(b, 36);
    h.AvgTimePerFrame = Get<std::int64_t>(b, 40);
    // The version-2 layout inserts six 32-bit fields after the frame time, which moves the bitmap
    // header from 48 to 72.
    h.InterlaceFlags = Get<std::uint32_t>(b, 48);
    h.CopyProtectFlags = Get<std::uint32_t>(b, 52);
    h.PictAspectRatioX = Get<std::uint32_t>(b, 56);
    h.PictAspectRatioY = Get<std::uint32_t>(b, 60);
    h.ControlFlags = Get<std::uint32_t>(b, 64);
    h.Reserved2 = Get<std::uint32_t>(b, 68);
    h.Bmi = GetBmi(b, 72);
    return h;
}

void TVideoInfoHeader2::Write(std::span<std::uint8_t> b) const
{
    PutRect(b, 0, Source);
    PutRect(b, 16, Target);
    Put(b, 32, BitRate);
    Put(b, 36, BitErrorRate);
    Put(b, 40, AvgTimePerFrame);
    Put(b, 48, InterlaceFlags);
    Put(b, 52, CopyProtectFlags);
    Put(b, 56, PictAspectRatioX);
    Put(b, 60, PictAspectRatioY);
    Put(b, 64, ControlFlags);
    Put(b, 68, Reserved2);
    PutBmi(b, 72, Bmi);
}

TMpeg1VideoInfo TMpeg1VideoInfo::Read(std::span<const std::uint8_t> b)
{
    TMpeg1VideoInfo info;
    info.Header = TVideoInfoHeader::Read(b);
    // These offsets follow the embedded TVideoInfoHeader: its 48 bytes plus the 40-byte bitmap
    // header end at 88.
    info.StartTimeCode = Get<std::uint32_t>(b, 88);
    const std::uint32_t length = Get<std::uint32_t>(b, 92);
    // A stated length past the end of the block is cut to what is there.
    const std::size_t available = b.size() - kSequenceHeaderOffset;
    const auto sequence = b.subspan(kSequenceHeaderOffset, std::min<std::size_t>(length, available));
    // The copy holds only the bytes actually present, so a later ToBlock writes the trimmed
    // length, not the stated one.
    info.SequenceHeader.assign(sequence.begin(), sequence.end());
    return info;
}

std::vector<std::uint8_t> TMpeg1VideoInfo::ToBlock() const
{
    // A block is never shorter than kSize, even with an empty sequence header; the bytes not
    // written stay zero.
    std::vector<std::uint8_t> block(
        std::max(kSize, kSequenceHeaderOffset + SequenceHeader.size()), 0);
    Header.Write(block);
    Put(std::span(block), 88, StartTimeCode);
    Put(std::span(block), 92, static_cast<std::uint32_t>(SequenceHeader.size()));
    std::copy(SequenceHeader.begin(), SequenceHeader.end(), block.begin() + kSequenceHeaderOffset);
    return block;
}

TMpeg2VideoInfo TMpeg2VideoInfo::Read(std::span<const std::uint8_t> b)
{
    TMpeg2VideoInfo info;
    info.Header = TVideoInfoHeader2::Read(b);
    // These offsets follow the version-2 header, which ends at 112 (72 plus the 40-byte bitmap
    // header).
    info.StartTimeCode = Get<std::uint32_t>(b, 112);
    const std::uint32_t length = Get<std::uint32_t>(b, 116);
    info.Profile = Get<std::uint32_t>(b, 120);
    info.Level = Get<std::uint32_t>(b, 124);
    info.Flags = Get<std::uint32_t>(b, 128);
    const std::size_t available = b.size() - kSequenceHeaderOffset;
    const auto sequence = b.subspan(kSequenceHeaderOffset, std::min<std::size_t>(length, available));
    info.SequenceHeader.assign(sequence.begin(), sequence.end());
    return info;
}

std::vector<std::uint8_t> TMpeg2VideoInfo::ToBlock() const
{
    // The sequence header is stored in whole 32-bit words.
    const std::size_t padded = (SequenceHeader.size() + 3) / 4 * 4;
    std::vector<std::uint8_t> block(std::max(kSize, kSequenceHeaderOffset + padded), 0);
    Header.Write(block);
    Put(std::span(block), 112, StartTimeCode);
    Put(std::span(block), 116, static_cast<std::uint32_t>(SequenceHeader.size()));
    Put(std::span(block), 120, Profile);
    Put(std::span(block), 124, Level);
    Put(std::span(block), 128, Flags);
    std::copy(SequenceHeader.begin(), SequenceHeader.end(), block.begin() + kSequenceHeaderOffset);
    return block;
}

TWaveFormatEx TWaveFormatEx::Read(std::span<const std::uint8_t> b)
{
    TWaveFormatEx w;
    w.FormatTag = Get<std::uint16_t>(b, 0);
    w.Channels = Get<std::uint16_t>(b, 2);
    w.SamplesPerSec = Get<std::uint32_t>(b, 4);
    w.AvgBytesPerSec = Get<std::uint32_t>(b, 8);
    w.BlockAlign = Get<std::uint16_t>(b, 12);
    w.BitsPerSample = Get<std::uint16_t>(b, 14);
    const std::uint16_t extra = Get<std::uint16_t>(b, 16);
    // The extra bytes begin right after the fixed part, and a count larger than what remains is
    // cut to the remaining bytes.
    const auto bytes = b.subspan(kSize, std::min<std::size_t>(extra, b.size() - kSize));
    w.Extra.assign(bytes.begin(), bytes.end());
    return w;
}

std::vector<std::uint8_t> TWaveFormatEx::ToBlock() const
{
    std::vector<std::uint8_t> block(kSize + Extra.size(), 0);
    std::span b(block);
    Put(b, 0, FormatTag);
    Put(b, 2, Channels);
    Put(b, 4, SamplesPerSec);
    Put(b, 8, AvgBytesPerSec);
    Put(b, 12, BlockAlign);
    Put(b, 14, BitsPerSample);
    // The extra count is stored as 16 bits, so the length written is Extra.size() modulo 65536.
    Put(b, 16, static_cast<std::uint16_t>(Extra.size()));
    std::copy(Extra.begin(), Extra.end(), block.begin() + kSize);
    return block;
}

std::vector<std::uint8_t> TDvInfo::ToBlock() const
{
    std::vector<std::uint8_t> block(kSize, 0);
    // Values are placed one after another, 4 bytes apart from offset 0, and the rest of the kSize
    // block stays zero.
    for (std::size_t i = 0; i < Values.size(); ++i)
        Put(std::span(block), i * 4, Values[i]);
    return block;
}

} // namespace dd
