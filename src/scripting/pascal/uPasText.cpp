/*
 * Converts between UTF-8 bytes and UTF-16 script text and maps letter case. TextFromUtf8 validates
 * each non-ASCII sequence with DecodeAt and encodes it with AppendCodePoint, escaping each byte of
 * an invalid sequence on its own. TextToUtf8 reverses this with AppendUtf8 and the escape range.
 * The case functions either map each code point through the wide-character tables chosen by
 * CaseLocale, using MapCase, which keeps each character's code-unit count, or change ASCII letters
 * only.
 */
#include "uPasText.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace dd::pascal {

namespace {

// A stray byte b maps to kEscapeBase + b. For example, a lone 0xE9 byte becomes U+DCE9, and
// TextToUtf8 turns U+DC80..U+DCFF back into bytes 0x80..0xFF.
constexpr char16_t kEscapeBase = 0xDC00; // + the byte (0x80..0xFF)

// Code points past the BMP become a surrogate pair. For example, U+1F600 gives 0xF600 after the
// subtraction, so the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 =
// 0xDE00.
void AppendCodePoint(TText &out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}

// Encodes one code point in 1 to 4 bytes by its range. For example, U+00E9 becomes 0xC3 0xA9 (0xC0
// | 3 and 0x80 | 0x29).
void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at `k` and its code point; 0 when
// the bytes there are not one (overlong forms, surrogates and values past
// U+10FFFF are not).
size_t DecodeAt(std::string_view s, size_t k, char32_t &c)
{
    const auto b0 = static_cast<unsigned char>(s[k]);
    size_t n;
    char32_t min;
    // Lead bytes 0xC0, 0xC1 and 0xF5..0xFF are rejected outright, because they can only start
    // overlong or out-of-range forms. Continuation bytes are rejected here too.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        n = 2, c = b0 & 0x1F, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        n = 3, c = b0 & 0x0F, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        n = 4, c = b0 & 0x07, min = 0x10000;
    else
        return 0;
    // A sequence cut off by the end of the input is invalid.
    if (k + n > s.size())
        return 0;
    for (size_t j = 1; j < n; ++j) {
        const auto b = static_cast<unsigned char>(s[k + j]);
        if ((b & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // The minimum per length catches the remaining overlong forms. For example, E0 80 80 decodes
    // to 0, which is below 0x800.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

// The case mappings of a UTF-8 C locale (full Unicode tables); the plain C
// locale's, which know ASCII only, when the system lacks it.
locale_t CaseLocale()
{
    // The locale is created once, on first use, and then shared by every later call.
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(nullptr));
    }();
    return locale;
}

// Works on a copy and writes in place, so the output always has the input's length.
template <typename TMap> TText MapCase(std::u16string_view text, TMap map)
{
    TText out(text);
    for (size_t k = 0; k < out.size(); ++k) {
        const char16_t u = out[k];
        if (u < 0x80) {
            out[k] = char16_t(map(u));
            continue;
        }
        const bool pair = u >= 0xD800 && u <= 0xDBFF && k + 1 < out.size() && out[k + 1] >= 0xDC00 &&
                          out[k + 1] <= 0xDFFF;
        // Lone surrogates, including the escaped bytes from TextFromUtf8, are left as they are, so
        // they still turn back into their bytes.
        if (u >= 0xD800 && u <= 0xDFFF && !pair)
            continue;
        const char32_t c = pair ? 0x10000 + ((char32_t(u) - 0xD800) << 10) + (out[k + 1] - 0xDC00) : u;
        const auto m = char32_t(map(c));
        // A mapping is kept only if it needs the same number of units. A pair takes a
        // supplementary result, and a single unit takes a BMP result that is not a surrogate.
        if (pair && m >= 0x10000) {
            const char32_t v = m - 0x10000;
            out[k] = char16_t(0xD800 + (v >> 10));
            out[k + 1] = char16_t(0xDC00 + (v & 0x3FF));
        } else if (!pair && m < 0x10000 && !(m >= 0xD800 && m <= 0xDFFF)) {
            out[k] = char16_t(m);
        }
        if (pair)
            ++k;
    }
    return out;
}

} // namespace

TText TextFromUtf8(std::string_view bytes)
{
    TText out;
    // Each byte yields at most one unit, so the input length is enough capacity.
    out.reserve(bytes.size());
    size_t k = 0;
    while (k < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        if (b < 0x80) {
            out += char16_t(b);
            ++k;
            continue;
        }
        char32_t c;
        if (size_t n = DecodeAt(bytes, k, c)) {
            AppendCodePoint(out, c);
            k += n;
        } else {
            // An invalid byte is escaped on its own and decoding resumes at the next byte. For
            // example, "A\xFFB" gives 'A', U+DCFF, 'B'.
            out += char16_t(kEscapeBase + b);
            ++k;
        }
    }
    return out;
}

std::string TextToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        const char16_t u = text[k];
        if (u < 0x80) {
            out += char(u);
        } else if (u >= 0xD800 && u <= 0xDBFF && k + 1 < text.size() && text[k + 1] >= 0xDC00 &&
                   text[k + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[k + 1] - 0xDC00));
            ++k;
        } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
            out += char(u - kEscapeBase);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

TText TextUpper(std::u16string_view text)
{
    const locale_t locale = CaseLocale();
    return MapCase(text, [locale](char32_t c) { return char32_t(towupper_l(wint_t(c), locale)); });
}

TText TextLower(std::u16string_view text)
{
    const locale_t locale = CaseLocale();
    return MapCase(text, [locale](char32_t c) { return char32_t(towlower_l(wint_t(c), locale)); });
}

// Only a..z change. Every other unit, including non-ASCII letters, is copied unchanged.
TText AsciiUpper(std::u16string_view text)
{
    TText out(text);
    for (char16_t &c : out)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return out;
}

TText AsciiLower(std::u16string_view text)
{
    TText out(text);
    for (char16_t &c : out)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return out;
}

} // namespace dd::pascal
