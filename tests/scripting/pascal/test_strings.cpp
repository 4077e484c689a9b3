// Script strings are UTF-16 code units: the string routines on accented
// text and on characters outside the Basic Multilingual Plane, and the
// round trips through UTF-8 at the host boundary (sources, messages, file
// names, including names that are not UTF-8).
#include "uPasHostBuiltins.h"
#include "uPasText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace dd::pascal {
namespace {

namespace fs = std::filesystem;

// Runs `body` between begin and end (with the string constant A) and returns
// what it showed, one message a line, or the failure report.
std::string Shown(const std::string &body, const std::string &a = {})
{
    std::ostringstream shown, report;
    TPascalEngine engine;
    TScriptBuiltins builtins;
    builtins.showMessage = [&](const std::string &message) { shown << message << '\n'; };
    engine.SetScript("var s, r: string; c: Char; i: Integer;\nbegin\n" + body + "\nend.");
    engine.SetOnCompile([&](TPascalEngine &e) {
        builtins.Declare(e);
        e.AddConstant("A", "string", TValue::String(a));
    });
    if (CompileAndRun(engine, report) != 0)
        return report.str();
    return shown.str();
}

struct TCase {
    const char *body;
    const char *shown;
};

class StringRoutinesTest : public ::testing::TestWithParam<TCase> {};

TEST_P(StringRoutinesTest, CountCodeUnits)
{
    EXPECT_EQ(Shown(GetParam().body), GetParam().shown) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(
    Text, StringRoutinesTest,
    ::testing::Values(
        TCase{"showmessage(IntToStr(Length('été')));", "3\n"},
        TCase{"showmessage(IntToStr(Length('😀')) + ' ' + IntToStr(Length('a😀b')));", "2 4\n"},
        TCase{"showmessage(Copy('l''été', 3, 2) + '|' + Copy('été', 3, 10));", "ét|é\n"},
        TCase{"showmessage(IntToStr(Pos('é', 'l''été')) + ' ' + IntToStr(Pos('b', 'a😀b')));", "3 4\n"},
        TCase{"s := 'été'; c := s[1]; showmessage(c + ' ' + IntToStr(Ord(c)) + ' ' + IntToStr(Ord(s[2])));",
              "é 233 116\n"},
        TCase{"showmessage(Chr(233) + Chr($20AC) + ' ' + IntToStr(Ord('€')));", "é€ 8364\n"},
        TCase{"showmessage(AnsiUpperCase('l''été à Noël') + ' ' + AnsiLowerCase('ÉTÉ Ω'));", "L'ÉTÉ À NOËL été ω\n"},
        // UpperCase and LowerCase change ASCII letters only.
        TCase{"showmessage(UpperCase('été') + ' ' + LowerCase('ÉTÉ'));", "éTé ÉtÉ\n"},
        // Deseret: both cases lie outside the Basic Multilingual Plane.
        TCase{"showmessage(AnsiUpperCase('𐐨x') + AnsiLowerCase('𐐀'));", "𐐀X𐐨\n"},
        TCase{"showmessage(#$1F600 + #$D83D#$DE00 + #233);", "😀😀é\n"},
        // The halves of a surrogate pair put together again.
        TCase{"s := '😀'; showmessage(Copy(s, 1, 1) + Copy(s, 2, 1) + ' ' + IntToStr(Ord(s[1])));", "😀 55357\n"},
        TCase{"s := 'été'; s[1] := 'É'; Delete(s, 2, 1); Insert('ô', s, 2); showmessage(s);", "Éôé\n"},
        TCase{"s := 'aé😀'; r := ''; for i := Length(s) downto 1 do r := r + s[i]; "
              "showmessage(IntToStr(Length(r)) + ' ' + Copy(r, 3, 2) + ' ' + IntToStr(Ord(r[1])));",
              "4 éa 56832\n"},
        TCase{"showmessage(StringReplace('Été été', 'É', 'e', [rfReplaceAll, rfIgnoreCase]));", "ete ete\n"},
        TCase{"showmessage(Format('[%-4s][%3s][%.2s]', ['été', 'ô', 'été']) + StringOfChar('é', 3));",
              "[été ][  ô][ét]ééé\n"},
        TCase{"showmessage(QuotedStr('l''été') + ' ' + IntToStr(CompareText('ÉTÉ', 'ÉtÉ')) + ' ' + "
              "BoolToStr(SameText('été', 'ÉTÉ'), True));",
              "'l''été' 0 False\n"},
        TCase{"s := 'été'; case s of 'ete': showmessage('no'); 'été': showmessage('yes'); end;", "yes\n"},
        TCase{"try raise Exception.Create('l''été ☃'); except on E: Exception do showmessage(E.Message); end;",
              "l'été ☃\n"},
        // A set of Char holds the first 256 characters; a later one is in none.
        TCase{"c := 'é'; if c in ['à'..'ÿ'] then showmessage('in'); c := 'ā'; "
              "if not (c in ['a'..'z', 'à'..'ÿ']) then showmessage('out');",
              "in\nout\n"},
        TCase{"showmessage(IntToStr(Length(IntToStr(-12) + FloatToStr(1.5) + DateToStr(0))));", "16\n"}));

TEST(StringConversion, Utf8RoundTripsLosslesslyEvenWhenItIsNotUtf8)
{
    // Valid UTF-8 of every length, and bytes that are not UTF-8: a lone
    // continuation byte, a truncated sequence, an overlong form, an encoded
    // surrogate and a byte past U+10FFFF.
    for (const std::string &bytes :
         {std::string("plain"), std::string("l'été ☃ 😀"), std::string("x\xff\xfe"), std::string("\x80"),
          std::string("\xc3"), std::string("a\xe2\x82"), std::string("\xc0\xaf"), std::string("\xed\xa0\x80"),
          std::string("\xf5\x80\x80\x80"), std::string("\xc3\xa9\xe9")}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(TextToUtf8(TextFromUtf8(bytes)), bytes);
    }
    EXPECT_EQ(TextFromUtf8("été😀"), u"été😀");
    EXPECT_EQ(TextFromUtf8("x\xff").size(), 2u);
    // A lone surrogate that stands for no byte is written as U+FFFD.
    EXPECT_EQ(TextToUtf8(u"a\xD800"), "a\xEF\xBF\xBD");
}

TEST(StringConversion, FileNamesRoundTripThroughTheFileRoutines)
{
    const fs::path dir = fs::temp_directory_path() / ("dd_strings_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Accents, a character outside the plane, and bytes that are not UTF-8.
    for (const std::string &name : {std::string("été ☃ 😀.txt"), std::string("x\xff\xe9.txt")}) {
        SCOPED_TRACE(name);
        std::ofstream(dir / name) << "x";
        const std::string folder = dir.string() + "/";
        EXPECT_EQ(Shown("s := findfirst(ExtractFileDir(A), '*.txt'); findclose;\n"
                        "if (s = A) and FileExists(s) then showmessage(IntToStr(Length(ExtractFileName(s))));\n"
                        "renamefile(s, s + '.old'); if FileExists(A + '.old') then showmessage('moved');",
                        folder + name),
                  std::to_string(TextFromUtf8(name).size()) + "\nmoved\n");
        EXPECT_TRUE(fs::exists(dir / (name + ".old")));
        fs::remove(dir / (name + ".old"));
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace dd::pascal
