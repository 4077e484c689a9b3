#pragma once
// Media types: what a stream carries, described by three GUIDs (major type,
// subtype, format type) and a format block.  The format blocks are our own
// little-endian structures with the historic layouts and sizes, so the format
// naming reads exactly the bytes it expects:
//   video info        88 bytes    video info 2      112 bytes
//   MPEG-1 video     104 bytes    MPEG-2 video      136 bytes
//   wave format       18 bytes (plus extra bytes)   DV info 32 bytes
// Each structure reads from and writes to a byte block; reading a block that
// is too short is the caller's check (see TMediaType::HasFormat).

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dd {

struct TGuid {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    bool IsNull() const { return *this == TGuid{}; }
    // The registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper case.
    QString ToString() const;
    // Accepts the registry form with or without braces, any case.
    static std::optional<TGuid> FromString(const QString &text);
    // The FourCC subtype XXXXXXXX-0000-0010-8000-00AA00389B71.
    static constexpr TGuid FromFourCC(std::uint32_t fourCC);
    static constexpr TGuid FromFourCC(const char (&text)[5]);
    constexpr bool IsFourCC() const;

    friend constexpr bool operator==(const TGuid &, const TGuid &) = default;
};

// The 32-bit value of a four-character code, first character in the low byte.
constexpr std::uint32_t MakeFourCC(const char (&text)[5])
{
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

// The tail shared by every FourCC subtype: -0000-0010-8000-00AA00389B71.
inline constexpr std::array<std::uint8_t, 8> kFourCCTail{0x80, 0x00, 0x00, 0xAA,
                                                         0x00, 0x38, 0x9B, 0x71};

constexpr TGuid TGuid::FromFourCC(std::uint32_t fourCC)
{
    return TGuid{fourCC, 0x0000, 0x0010, kFourCCTail};
}

constexpr TGuid TGuid::FromFourCC(const char (&text)[5])
{
    return FromFourCC(MakeFourCC(text));
}

constexpr bool TGuid::IsFourCC() const
{
    return Data2 == 0x0000 && Data3 == 0x0010 && Data4 == kFourCCTail;
}

// The four bytes of a FourCC as characters, low byte first; a byte below 32
// becomes a blank.
QString FourCCText(std::uint32_t fourCC);

namespace guids {
namespace tails {
inline constexpr std::array<std::uint8_t, 8> kFormat{0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A};
inline constexpr std::array<std::uint8_t, 8> kMpeg2{0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA};
inline constexpr std::array<std::uint8_t, 8> kMpeg1{0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70};
} // namespace tails
// Major types.
inline constexpr TGuid MediaTypeVideo = TGuid::FromFourCC("vids");
inline constexpr TGuid MediaTypeAudio = TGuid::FromFourCC("auds");
inline constexpr TGuid MediaTypeInterleaved = TGuid::FromFourCC("iavs"); // DV type 1
// Format types.
inline constexpr TGuid FormatVideoInfo{0x05589F80, 0xC356, 0x11CE, tails::kFormat};
inline constexpr TGuid FormatWaveFormatEx{0x05589F81, 0xC356, 0x11CE, tails::kFormat};
inline constexpr TGuid FormatMpegVideo{0x05589F82, 0xC356, 0x11CE, tails::kFormat};
inline constexpr TGuid FormatDvInfo{0x05589F84, 0xC356, 0x11CE, tails::kFormat};
inline constexpr TGuid FormatVideoInfo2{0xF72A76A0, 0xEB0A, 0x11D0,
                                        {0xAC, 0xE4, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr TGuid FormatMpeg2Video{0xE06D80E3, 0xDB46, 0x11CF, tails::kMpeg2};
// Subtypes that are not FourCC subtypes.
inline constexpr TGuid SubtypeMpeg2Video{0xE06D8026, 0xDB46, 0x11CF, tails::kMpeg2};
inline constexpr TGuid SubtypeMpeg2Audio{0xE06D802B, 0xDB46, 0x11CF, tails::kMpeg2};
inline constexpr TGuid SubtypeDolbyAc3{0xE06D802C, 0xDB46, 0x11CF, tails::kMpeg2};
inline constexpr TGuid SubtypeMpeg1Payload{0xE436EB81, 0x524F, 0x11CE, tails::kMpeg1};
inline constexpr TGuid SubtypeRgb1{0xE436EB78, 0x524F, 0x11CE, tails::kMpeg1};
inline constexpr TGuid SubtypeRgb4{0xE436EB79, 0x524F, 0x11CE, tails::kMpeg1};
inline constexpr TGuid SubtypeRgb8{0xE436EB7A, 0x524F, 0x11CE, tails::kMpeg1};
inline constexpr TGuid SubtypeRgb565{0xE436EB7B, 0x524F, 0x11CE, tails::kMpeg1};
inline constexpr TGuid SubtypeRgb555{0xE436EB7C, 0x524F, 0x11CE, tails::kMpeg1};
inline constexpr TGuid SubtypeRgb24{0xE436EB7D, 0x524F, 0x11CE, tails::kMpeg1};
inline constexpr TGuid SubtypeRgb32{0xE436EB7E, 0x524F, 0x11CE, tails::kMpeg1};
} // namespace guids

struct TRect32 {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TBitmapInfoHeader {
    static constexpr std::size_t kSize = 40;
    std::uint32_t Size = kSize;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint16_t Planes = 1;
    std::uint16_t BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t SizeImage = 0;
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    std::uint32_t ClrUsed = 0;
    std::uint32_t ClrImportant = 0;
};

struct TVideoInfoHeader {
    static constexpr std::size_t kSize = 88;
    TRect32 Source, Target;
    std::uint32_t BitRate = 0;
    std::uint32_t BitErrorRate = 0;
    std::int64_t AvgTimePerFrame = 0; // 100-ns units
    TBitmapInfoHeader Bmi;

    static TVideoInfoHeader Read(std::span<const std::uint8_t> block);
    void Write(std::span<std::uint8_t> block) const;
};

struct TVideoInfoHeader2 {
    static constexpr std::size_t kSize = 112;
    TRect32 Source, Target;
    std::uint32_t BitRate = 0;
    std::uint32_t BitErrorRate = 0;
    std::int64_t AvgTimePerFrame = 0;
    std::uint32_t InterlaceFlags = 0;
    std::uint32_t CopyProtectFlags = 0;
    std::uint32_t PictAspectRatioX = 0;
    std::uint32_t PictAspectRatioY = 0;
    std::uint32_t ControlFlags = 0;
    std::uint32_t Reserved2 = 0;
    TBitmapInfoHeader Bmi;

    static TVideoInfoHeader2 Read(std::span<const std::uint8_t> block);
    void Write(std::span<std::uint8_t> block) const;
};

// MPEG-1 video: a video info header, then the start time code and the
// sequence header (its bytes follow the fixed part).
struct TMpeg1VideoInfo {
    static constexpr std::size_t kSize = 104;
    static constexpr std::size_t kSequenceHeaderOffset = 96;
    TVideoInfoHeader Header;
    std::uint32_t StartTimeCode = 0;
    std::vector<std::uint8_t> SequenceHeader;

    static TMpeg1VideoInfo Read(std::span<const std::uint8_t> block);
    std::vector<std::uint8_t> ToBlock() const;
};

// MPEG-2 video: a video info 2 header, then time code, sequence header
// length, profile, level, flags and the sequence header bytes.
struct TMpeg2VideoInfo {
    static constexpr std::size_t kSize = 136;
    static constexpr std::size_t kSequenceHeaderOffset = 132;
    TVideoInfoHeader2 Header;
    std::uint32_t StartTimeCode = 0;
    std::uint32_t Profile = 0;
    std::uint32_t Level = 0;
    std::uint32_t Flags = 0;
    std::vector<std::uint8_t> SequenceHeader;

    static TMpeg2VideoInfo Read(std::span<const std::uint8_t> block);
    std::vector<std::uint8_t> ToBlock() const;
};

struct TWaveFormatEx {
    static constexpr std::size_t kSize = 18;
    std::uint16_t FormatTag = 0;
    std::uint16_t Channels = 0;
    std::uint32_t SamplesPerSec = 0;
    std::uint32_t AvgBytesPerSec = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
    std::vector<std::uint8_t> Extra; // cbSize bytes after the fixed part

    static TWaveFormatEx Read(std::span<const std::uint8_t> block);
    std::vector<std::uint8_t> ToBlock() const;
};

// Wave format tags used by the caps mapping.
enum : std::uint16_t {
    WAVE_FORMAT_PCM = 0x0001,
    WAVE_FORMAT_IEEE_FLOAT = 0x0003,
    WAVE_FORMAT_MPEG = 0x0050,
    WAVE_FORMAT_MPEGLAYER3 = 0x0055,
    WAVE_FORMAT_AAC = 0x00FF,
    WAVE_FORMAT_DOLBY_AC3 = 0x2000,
};

struct TDvInfo {
    static constexpr std::size_t kSize = 32;
    std::array<std::uint32_t, 8> Values{};
    std::vector<std::uint8_t> ToBlock() const;
};

struct TMediaType {
    TGuid MajorType;
    TGuid SubType;
    TGuid FormatType;
    std::vector<std::uint8_t> Format;

    // True when the format type is `formatType` and the block holds at least
    // `minSize` bytes.
    bool HasFormat(const TGuid &formatType, std::size_t minSize) const
    {
        return FormatType == formatType && Format.size() >= minSize;
    }
    friend bool operator==(const TMediaType &, const TMediaType &) = default;
};

} // namespace dd
