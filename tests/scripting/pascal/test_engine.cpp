// The engine through its C++ interface: compiler messages with positions,
// run-time errors, and the host API (declarations, callables, refusals).
#include "uPasHostBuiltins.h"

#include <gtest/gtest.h>

#include <sstream>

namespace dd::pascal::test {
namespace {

// Turns each compiler message into its printed form; tests show the first or last one when an
// assertion fails.
std::vector<std::string> MessageLines(const TPascalEngine &engine)
{
    std::vector<std::string> lines;
    for (const auto &m : engine.Messages())
        lines.push_back(m.ToString());
    return lines;
}

// ---------------------------------------------------------------- compile errors

struct TErrorCase {
    // Script text compiled on its own.
    const char *source;
    // Printed form expected for the last message.
    const char *message;
};

class CompileErrorTest : public ::testing::TestWithParam<TErrorCase> {};

// Compilation must fail, its last message must match the case, the engine must report itself not
// compiled, and exactly one message of the error kind may appear.
TEST_P(CompileErrorTest, FirstErrorIsReportedAtItsPosition)
{
    TPascalEngine engine;
    engine.SetScript(GetParam().source);
    // No include file can be found there, so the include cases fail on opening.
    engine.SetIncludeDir("/nonexistent");
    EXPECT_FALSE(engine.Compile());
    ASSERT_FALSE(engine.Messages().empty());
    EXPECT_EQ(engine.Messages().back().ToString(), GetParam().message);
    EXPECT_FALSE(engine.Compiled());
    // The first error stops compilation: nothing is reported after it.
    int errors = 0;
    for (const auto &m : engine.Messages())
        errors += m.kind == TCompilerMessage::TKind::Error;
    EXPECT_EQ(errors, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CompileErrorTest,
    ::testing::Values(
        TErrorCase{"begin\n  x := 1;\n  y := 2;\nend.", "[Error] (2:3): Unknown identifier 'x'"},
        TErrorCase{"var s: string;\nbegin\n  s := 1 + 'a';\nend.", "[Error] (3:10): Type mismatch"},
        TErrorCase{"begin\n  if 1 then ;\nend.", "[Error] (2:6): Type mismatch"},
        TErrorCase{"var n: Integer;\nbegin\n  n := 1.5;\nend.", "[Error] (3:8): Type mismatch"},
        TErrorCase{"var a: Integer;\n    a: string;\nbegin end.", "[Error] (2:5): Duplicate identifier 'a'"},
        TErrorCase{"procedure P(a: Integer); begin end;\nbegin\n  P(1, 2);\nend.",
                   "[Error] (3:8): Invalid number of parameters"},
        TErrorCase{"procedure P(a: Integer); begin end;\nbegin\n  P;\nend.",
                   "[Error] (3:3): Invalid number of parameters in call to 'P'"},
        TErrorCase{"procedure P(var a: Integer); begin end;\nbegin\n  P(3);\nend.", "[Error] (3:5): Variable required"},
        TErrorCase{"const C = 1;\nbegin\n  Inc(C);\nend.", "[Error] (3:7): Variable required"},
        TErrorCase{"procedure P(const a: Integer);\nbegin\n  a := 2;\nend;\nbegin end.",
                   "[Error] (3:3): Left side cannot be assigned to"},
        TErrorCase{"var i: Integer;\nbegin\n  for i := 1 to 2 do i := 5;\nend.",
                   "[Error] (3:22): Left side cannot be assigned to"},
        TErrorCase{"begin\n  Break;\nend.", "[Error] (2:3): BREAK or CONTINUE outside of loop"},
        TErrorCase{"begin\n  showmessage('abc);\nend.", "[Error] (2:15): Unterminated string"},
        TErrorCase{"begin\n{ open comment\nend.", "[Error] (2:1): Unterminated comment"},
        TErrorCase{"{$IFDEF X}\nbegin end.", "[Error] (1:1): Missing {$ENDIF}"},
        TErrorCase{"{$ELSE}\nbegin end.", "[Error] (1:1): Misplaced {$ELSE}"},
        TErrorCase{"{$I nothere.inc}\nbegin end.", "[Error] (1:1): Cannot open include file 'nothere.inc'"},
        // Only regular files are read: a device would be read for ever.
        TErrorCase{"{$I /dev/zero}\nbegin end.", "[Error] (1:1): Cannot open include file '/dev/zero'"},
        TErrorCase{"var n: Integer;\nbegin\n  case 1 of\n    n: ;\n  end;\nend.",
                   "[Error] (4:5): Constant expression expected"},
        TErrorCase{"var s: string;\nbegin\n  for s := 1 to 2 do ;\nend.", "[Error] (3:7): Ordinal type required"},
        TErrorCase{"const Bad = 1 div 0;\nbegin end.", "[Error] (1:15): Division by zero"},
        TErrorCase{"begin\n  x := ;\nend.", "[Error] (2:3): Unknown identifier 'x'"},
        TErrorCase{"var n: Integer;\nbegin\n  n := ;\nend.", "[Error] (3:8): Expression expected but ';' found"},
        TErrorCase{"procedure P; forward;\nbegin end.", "[Error] (1:1): Unsatisfied forward declaration: 'P'"},
        TErrorCase{"begin\n  n := 1 ? 2;\nend.", "[Error] (2:10): Invalid character '?'"},
        TErrorCase{"var n: Integer;\nbegin\n  n.x := 1;\nend.", "[Error] (3:4): Record, object or class type required"},
        TErrorCase{"var n: Integer;\n", "[Error] (1:16): 'BEGIN' expected but end of file found"},
        TErrorCase{"begin\n  raise;\nend.", "[Error] (2:3): Re-raising an exception is only allowed in an exception handler"},
        TErrorCase{"var n: Integer;\nbegin\n  n = 1;\nend.", "[Error] (3:5): ':=' expected but '=' found"},
        TErrorCase{"var n: Integer;\nbegin\n  n := 1\nend", "[Error] (4:4): '.' expected but end of file found"},
        TErrorCase{"type T = array[1..2] of Integer;\nvar a: T;\nbegin\n  a[3] := 1;\nend.",
                   "[Error] (4:5): Constant expression violates subrange bounds"}));

TEST(CompileErrorTest, DeepNestingIsAnErrorNotACrash)
{
    // 100000 parentheses on each side; the compiler must stop with its own nesting message rather
    // than exhaust the stack.
    std::string expression = std::string(100000, '(') + "1" + std::string(100000, ')');
    TPascalEngine engine;
    engine.SetScript("var n: Integer;\nbegin\n  n := " + expression + ";\nend.");
    EXPECT_FALSE(engine.Compile());
    // Only the text is compared, so the position of the nesting error is not part of the check.
    EXPECT_EQ(engine.Messages().back().text, "Expression or statement nested too deeply");
}

TEST(CompileErrorTest, ErrorInIncludedFileNamesTheFile)
{
    TPascalEngine engine;
    // The included file is looked up relative to the corpus folder.
    engine.SetIncludeDir(std::string(DODIDOVE_SOURCE_DIR) + "/tests/scripting/pascal/corpus");
    engine.SetScript("begin\n{$I inc/common.inc}\nend.");
    // A function declaration inside a begin ... end block is a syntax error
    // reported in the included file.
    EXPECT_FALSE(engine.Compile());
    // The file name as written in the directive comes before the position, and (2:1) is a position
    // inside the included file.
    EXPECT_EQ(engine.Messages().back().ToString(),
              "[Error] inc/common.inc(2:1): Statement expected but 'const' found");
}

// ---------------------------------------------------------------- run-time errors

struct TRunCase {
    const char *source;
    const char *error;
    int line = 5; // where the error stopped the run
};

class RunErrorTest : public ::testing::TestWithParam<TRunCase> {};

TEST_P(RunErrorTest, StopsTheRunWithItsTextAndKeepsEarlierEffects)
{
    TPascalEngine engine;
    TScriptBuiltins builtins;
    std::vector<std::string> shown;
    builtins.showMessage = [&](const std::string &m) { shown.push_back(m); };
    engine.SetOnCompile([&](TPascalEngine &e) { builtins.Declare(e); });
    // zero is never assigned, which the division cases rely on; Down recurses with no end, which
    // is how the stack case runs out.
    engine.SetScript(std::string("var zero, i: Integer; a: array of Integer; s: string;\n"
                                 "function Down(n: Integer): Integer; begin Result := Down(n + 1); end;\n"
                                 "begin\n  showmessage('before');\n  ") +
                     GetParam().source + "\n  showmessage('after');\nend.");
    // On failure the first compiler message is printed.
    ASSERT_TRUE(engine.Compile()) << MessageLines(engine).front();
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.LastError(), GetParam().error);
    EXPECT_EQ(engine.LastErrorLine(), GetParam().line);
    // The error stops the run after "before" and before "after".
    EXPECT_EQ(shown, std::vector<std::string>{"before"});
    // The engine stays usable: the same program runs again to the same end.
    shown.clear();
    // Executing again without recompiling gives the same error and the same output.
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(shown, std::vector<std::string>{"before"});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RunErrorTest,
    ::testing::Values(TRunCase{"i := 10 div zero;", "Division by zero"},
                      TRunCase{"i := 10 mod zero;", "Division by zero"},
                      TRunCase{"showmessage(FloatToStr(1 / zero));", "Division by zero"},
                      TRunCase{"SetLength(a, 2); a[2] := 1;", "Out of range"},
                      TRunCase{"i := a[0];", "Out of range"},
                      TRunCase{"s := 'ab'; i := Ord(s[3]);", "Out of range"},
                      TRunCase{"s := ''; s[1] := 'x';", "Out of range"},
                      TRunCase{"SetLength(a, -1);", "Out of range"},
                      TRunCase{"Down(0);", "Stack overflow", 2},
                      TRunCase{"SetLength(a, 2000000000);", "Out of memory"},
                      TRunCase{"SetLength(s, 2000000000);", "Out of memory"},
                      TRunCase{"s := StringOfChar('x', 2000000000);", "Out of memory"},
                      TRunCase{"i := StrToInt('12x');", "'12x' is not a valid integer value"},
                      TRunCase{"i := StrToInt('99999999999');", "'99999999999' is not a valid integer value"},
                      TRunCase{"showmessage(FloatToStr(StrToFloat('1,5')));", "'1,5' is not a valid floating point value"},
                      TRunCase{"showmessage(FloatToStr(Sqrt(-1)));", "Invalid floating point operation"},
                      TRunCase{"showmessage(Format('%d', ['x']));", "Format '%d' invalid or incompatible with argument"},
                      TRunCase{"showmessage(Format('%s %s', ['x']));", "Format '%s %s' invalid or incompatible with argument"},
                      TRunCase{"forcedirectories('');", "Unable to create directory"},
                      TRunCase{"TCanvas(nil).TextOut(1, 2, 'x');", "'TCanvas.TextOut' is declared for compilation only and cannot run"},
                      TRunCase{"raise Exception.Create('custom');", "custom"}));

TEST(CompileErrorTest, HugeOrDeeplyNestedTypesAreRefused)
{
    TPascalEngine engine;
    // 100000 times 100000 elements is refused at (1:8), where the type begins.
    engine.SetScript("var a: array[0..99999] of array[0..99999] of Integer;\nbegin end.");
    EXPECT_FALSE(engine.Compile());
    EXPECT_EQ(engine.Messages().back().ToString(), "[Error] (1:8): Data type too large");
    std::string deep;
    // 50000 nested "array of" wrappers hit the nesting limit just as deep expressions do.
    for (int k = 0; k < 50000; ++k)
        deep += "array of ";
    engine.SetScript("var a: " + deep + "Integer;\nbegin end.");
    EXPECT_FALSE(engine.Compile());
    EXPECT_EQ(engine.Messages().back().text, "Expression or statement nested too deeply");
}

// A host function may return an empty value or a shorter array for a record type; the missing
// fields read as 0, so Origin gives x 0 and Short gives x 7 and y 0.
TEST(HostApiTest, MalformedHostRecordsAreGivenTheirShape)
{
    TPascalEngine engine;
    engine.SetOnCompile([](TPascalEngine &e) {
        e.AddType("TPoint", "record x, y: Integer; end;");
        e.AddFunction("function Origin: TPoint;", [](std::vector<TValue> &) { return TValue(); });
        e.AddFunction("function Short: TPoint;", [](std::vector<TValue> &) {
            return TValue::Array({TValue::Integer(7)});
        });
    });
    engine.SetScript("var p: TPoint;\nbegin\n  p := Origin;\n  p.y := p.x + 1;\n  p := Short;\n"
                     "  if (p.x <> 7) or (p.y <> 0) then raise Exception.Create('bad');\nend.");
    ASSERT_TRUE(engine.Compile()) << MessageLines(engine).front();
    EXPECT_TRUE(engine.Execute()) << engine.LastError();
}

TEST(RunErrorTest, GrowingStringEndsWithOutOfMemory)
{
    TPascalEngine engine;
    // The string doubles from 16 characters with no end, so only the memory error can stop the
    // run.
    engine.SetScript("var s: string;\nbegin\n  s := 'xxxxxxxxxxxxxxxx';\n  while True do s := s + s;\nend.");
    ASSERT_TRUE(engine.Compile());
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.LastError(), "Out of memory");
}

// ---------------------------------------------------------------- host API

// The declaration texts the actions give, one per action family.
const char *const kActionDeclarations[] = {
    "procedure AvanceFrame;",
    "procedure FichierExifTool(const aWidestring:widestring);",
    "procedure FileNames(ws:array of widestring);",
    "procedure InsertFont(aName:widestring;aSize:integer;aColor:TColor;isBold:Boolean;isItalic:Boolean;"
    "isUnderline:Boolean;isStrikeOut:Boolean);",
    "procedure Volume(const aInteger:integer);",
    "procedure BorderColor(const aColor:TColor);",
    "procedure InsertTransparency(const aDouble:Double);",
    "procedure InsertPosition(const x,y:integer);",
    "procedure UsePrivateFilters(const aBoolean:Boolean);",
    "procedure FormSave(const left,right,top,bottom:integer);",
    "procedure setPlay(const aBoolean:Boolean);",
    "procedure Play;",
};

// Registers every action declaration with dummy callables each time the engine compiles, keeping
// each AddFunction result in accepted and logging each call as "Name: args" in calls.
struct THostFixture {
    TPascalEngine engine;
    TScriptBuiltins builtins;
    std::vector<std::string> calls;
    std::vector<bool> accepted;

    THostFixture()
    {
        engine.SetOnCompile([this](TPascalEngine &e) {
            builtins.Declare(e);
            // Cleared so that each compile records one result per declaration instead of appending
            // another set.
            accepted.clear();
            for (const char *declaration : kActionDeclarations) {
                std::string name = declaration;
                accepted.push_back(e.AddFunction(declaration, [this, name](std::vector<TValue> &args) {
                    std::ostringstream call;
                    // Offset 10 skips "procedure ", which every declaration begins with, and the
                    // name runs up to the first '(' or ';'; for example "procedure Volume(const
                    // aInteger:integer);" gives "Volume".
                    call << name.substr(10, name.find_first_of("(;") - 10) << ":";
                    for (const TValue &a : args) {
                        // Open-array arguments print each item quoted; a non-empty string prints
                        // its text; any other value prints its integer field, so booleans and
                        // colours come out as numbers.
                        if (a.box) {
                            for (size_t k = 0; k < a.Count(); ++k)
                                call << " '" << a.Item(k).AsString() << "'";
                        } else if (!a.s.empty()) {
                            call << " " << a.AsString();
                        } else {
                            call << " " << a.i;
                        }
                    }
                    calls.push_back(call.str());
                    return TValue();
                }));
            }
        });
    }
};

TEST(HostApiTest, ActionDeclarationsAreAcceptedAndCallable)
{
    THostFixture host;
    host.engine.SetScript("begin\n  setPlay(True);\n  Play;\n  Volume(50);\n  BorderColor(clRed);\n"
                          "  InsertPosition(1, 2);\n  FileNames(['a', 'b']);\n  FormSave(1, 2, 3, 4);\n"
                          "  InsertFont('Sans', 12, clBlue, True, False, False, True);\n"
                          "  FichierExifTool('/usr/bin/exiftool');\n  AvanceFrame;\n  UsePrivateFilters(False);\nend.");
    ASSERT_TRUE(host.engine.Compile()) << MessageLines(host.engine).front();
    EXPECT_EQ(host.accepted, std::vector<bool>(std::size(kActionDeclarations), true));
    ASSERT_TRUE(host.engine.Execute()) << host.engine.LastError();
    // The expected log shows True as 1, clRed as 255 and clBlue as 16711680.
    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              "setPlay: 1", "Play:", "Volume: 50", "BorderColor: 255", "InsertPosition: 1 2",
                              "FileNames: 'a' 'b'", "FormSave: 1 2 3 4",
                              "InsertFont: Sans 12 16711680 1 0 0 1", "FichierExifTool: /usr/bin/exiftool",
                              "AvanceFrame:", "UsePrivateFilters: 0"}));
}

TEST(HostApiTest, CompilingTwiceRenewsDeclarationsWithoutAccumulating)
{
    THostFixture host;
    host.engine.SetScript("begin Volume(1); end.");
    // Compiling twice runs the compile event twice.
    ASSERT_TRUE(host.engine.Compile());
    ASSERT_TRUE(host.engine.Compile());
    // A second declaration of the same name would have been refused.
    EXPECT_EQ(host.accepted, std::vector<bool>(std::size(kActionDeclarations), true));
    // A second compile also leaves no messages behind.
    EXPECT_TRUE(host.engine.Messages().empty());
    EXPECT_TRUE(host.engine.Execute());
    EXPECT_EQ(host.calls, std::vector<std::string>{"Volume: 1"});
}

TEST(HostApiTest, RefusedDeclarationsReportFalseAndStayUndeclared)
{
    TPascalEngine engine;
    std::vector<bool> results;
    auto fn = [](std::vector<TValue> &) { return TValue(); };
    engine.SetOnCompile([&](TPascalEngine &e) {
        // Expected results in order: only "procedure Twice;", the first constant K and the
        // enumeration TOk are accepted. "twice" differs only in case, "k" clashes with K,
        // TEnumClash clashes through its member K, the second TOk repeats a type, and IntToStr
        // clashes with a library routine.
        results = {
            e.AddFunction("procedure ;", fn),
            e.AddFunction("", fn),
            e.AddFunction("procedure Twice;", fn),
            e.AddFunction("procedure twice;", fn),
            e.AddFunction("procedure Bad(a: TNoSuchType);", fn),
            e.AddFunction("function NoResult;", fn),
            e.AddFunction("procedure Trailing; junk", fn),
            e.AddFunction("procedure IntToStr;", fn), // clashes with the library
            e.AddConstant("", "Integer", TValue::Integer(1)),
            e.AddConstant("K", "NoType", TValue::Integer(1)),
            e.AddConstant("K", "Integer", TValue::Integer(1)),
            e.AddConstant("k", "Integer", TValue::Integer(2)),
            e.AddType("", "Integer"),
            e.AddType("TBad", "record a: ; end"),
            e.AddType("TEnumClash", "(K, L)"),
            e.AddType("TOk", "(okA, okB)"),
            e.AddType("TOk", "Integer"),
        };
    });
    engine.SetScript("begin Twice; end.");
    EXPECT_TRUE(engine.Compile()) << MessageLines(engine).back();
    EXPECT_EQ(results, (std::vector<bool>{false, false, true, false, false, false, false, false, false, false,
                                          true, false, false, false, false, true, false}));
    // The second compile runs the compile event again; Bad was refused there, so the script cannot
    // name it.
    engine.SetScript("begin Bad(1); end.");
    EXPECT_FALSE(engine.Compile());
    EXPECT_EQ(engine.Messages().back().ToString(), "[Error] (1:7): Unknown identifier 'Bad'");
    // Outside the compile event every declaration is refused.
    EXPECT_FALSE(engine.AddFunction("procedure Late;", fn));
    EXPECT_FALSE(engine.AddConstant("Late", "Integer", TValue::Integer(1)));
    EXPECT_FALSE(engine.AddType("TLate", "Integer"));
}

TEST(HostApiTest, HostValuesAndVarParametersCrossBothWays)
{
    TPascalEngine engine;
    engine.SetOnCompile([](TPascalEngine &e) {
        // Join receives the open array as one value with Count and Item, and the separator as the
        // second value.
        e.AddFunction("function Join(const parts: array of string; sep: string): string;", [](std::vector<TValue> &a) {
            std::string out;
            for (size_t k = 0; k < a[0].Count(); ++k)
                out += (k ? a[1].AsString() : "") + a[0].Item(k).AsString();
            return TValue::String(out);
        });
        // Changes made here to var arguments go back to the script: n goes from 21 to 42 and s
        // from 'ab' to 'abab'.
        e.AddFunction("procedure Twice(var n: Integer; var s: string);", [](std::vector<TValue> &a) {
            a[0].i *= 2;
            a[1].s += a[1].s;
            return TValue();
        });
        e.AddFunction("function Half(x: Double): Double;", [](std::vector<TValue> &a) {
            return TValue::Real(a[0].AsReal() / 2);
        });
        // A C++ exception thrown by a host function becomes the script's run-time error, with its
        // text and the script line of the call.
        e.AddFunction("procedure Boom;", [](std::vector<TValue> &) -> TValue {
            throw std::runtime_error("host failure");
        });
        e.AddConstant("Greeting", "string", TValue::String("hi"));
        e.AddType("TMode", "(mdOne, mdTwo)");
    });
    // The result is raised as an exception so that LastError carries it out: "hi-abab-42", then
    // Half(5) is 2.5 and Ord(mdTwo) is 1. "Join([out], '')" calls a function as a statement and
    // drops its result.
    engine.SetScript("var n: Integer; s, out: string; m: TMode;\nbegin\n  n := 21; s := 'ab'; m := mdTwo;\n"
                     "  Twice(n, s);\n  out := Join([Greeting, s, IntToStr(n)], '-') + ' ' + FloatToStr(Half(5)) + ' ' + IntToStr(Ord(m));\n"
                     "  Join([out], '');\n  raise Exception.Create(out);\nend.");
    ASSERT_TRUE(engine.Compile()) << MessageLines(engine).front();
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.LastError(), "hi-abab-42 2.5 1");

    engine.SetScript("begin\n  Boom;\nend.");
    ASSERT_TRUE(engine.Compile());
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.LastError(), "host failure");
    EXPECT_EQ(engine.LastErrorLine(), 2);
}

TEST(HostApiTest, AHostCallInsideTheArgumentsOfTheSameCallKeepsBothArgumentLists)
{
    TPascalEngine engine;
    engine.SetOnCompile([](TPascalEngine &e) {
        e.AddFunction("function Add(a: Integer; const s: string; b: Integer): Integer;", [](std::vector<TValue> &a) {
            return TValue::Integer(a[0].i + int64_t(a[1].s.size()) + a[2].i);
        });
    });
    // The second argument list of the node is filled while its first one
    // waits for f(n - 1).
    engine.SetScript("var r: Integer;\nfunction f(n: Integer): Integer;\nbegin\n"
                     "  if n > 0 then Result := Add(n * 10, 'é😀', f(n - 1)) else Result := 0;\nend;\n"
                     "begin r := f(4) + Add(1, '', 2); if r <> 100 + 12 + 3 then raise Exception.Create(IntToStr(r)); end.");
    ASSERT_TRUE(engine.Compile());
    EXPECT_TRUE(engine.Execute()) << engine.LastError();
}

TEST(HostApiTest, ExecuteAfterFailedCompileDoesNotRunTheOldProgram)
{
    TPascalEngine engine;
    engine.SetScript("begin\nend.");
    ASSERT_TRUE(engine.Compile());
    EXPECT_TRUE(engine.Messages().empty());
    EXPECT_TRUE(engine.Execute());
    engine.SetScript("begin\n  oops\nend.");
    EXPECT_FALSE(engine.Compile());
    // A failed compile drops the earlier compiled program, so nothing runs.
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(engine.LastError(), "Script is not compiled");
}

TEST(HostApiTest, ReportLinesOfCompileAndRun)
{
    TPascalEngine engine;
    std::ostringstream out;
    engine.SetScript("begin\nend.");
    // CompileAndRun returns 0 for success, 2 for a run-time error and 1 for a failed compile, and
    // writes the matching report lines.
    EXPECT_EQ(CompileAndRun(engine, out), 0);
    EXPECT_EQ(out.str(), "*** Compilation succeeded ***\n*** Succesfully Executed ***\n");
    out.str("");
    engine.SetScript("begin\n  raise Exception.Create('stop');\nend.");
    EXPECT_EQ(CompileAndRun(engine, out), 2);
    EXPECT_EQ(out.str(), "*** Compilation succeeded ***\n### Error while executing: stop\n");
    out.str("");
    engine.SetScript("begin\n  x;\nend.");
    EXPECT_EQ(CompileAndRun(engine, out), 1);
    EXPECT_EQ(out.str(), "[Error] (2:3): Unknown identifier 'x'\n### Compilation Failed\n");
}

TEST(HostApiTest, EnginesAreIndependent)
{
    TPascalEngine first, second;
    // The constant is declared only in the first engine's compile event.
    first.SetOnCompile([](TPascalEngine &e) { e.AddConstant("Only", "Integer", TValue::Integer(1)); });
    first.SetScript("var g: Integer;\nbegin\n  g := Only;\n  if g <> 1 then raise Exception.Create('first');\nend.");
    second.SetScript("var g: string;\nbegin\n  g := 'x';\n  if g <> 'x' then raise Exception.Create('second');\nend.");
    ASSERT_TRUE(first.Compile());
    ASSERT_TRUE(second.Compile());
    EXPECT_TRUE(first.Execute());
    EXPECT_TRUE(second.Execute());
    second.SetScript("begin Only; end.");
    // The second engine never declared Only, so its compile fails.
    EXPECT_FALSE(second.Compile());
}

TEST(PathTest, HelpersUseTheSlashAsDelimiter)
{
    // The cases show a dot in a directory name is not an extension ("/a/b.c/noext" has none), only
    // the last suffix counts ("plain.tar.gz" gives ".gz"), a path ending in '/' has an empty name,
    // and ".hidden" is treated entirely as its extension, so changing it leaves just ".txt".
    struct {
        const char *file, *name, *path, *ext, *changed;
    } cases[] = {
        {"/a/b.c/d.mp4", "d.mp4", "/a/b.c/", ".mp4", "/a/b.c/d.txt"},
        {"/a/b.c/noext", "noext", "/a/b.c/", "", "/a/b.c/noext.txt"},
        {"plain.tar.gz", "plain.tar.gz", "", ".gz", "plain.tar.txt"},
        {"/dir/", "", "/dir/", "", "/dir/.txt"},
        {".hidden", ".hidden", "", ".hidden", ".txt"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TScriptBuiltins::ExtractFileName(c.file), c.name) << c.file;
        EXPECT_EQ(TScriptBuiltins::ExtractFilePath(c.file), c.path) << c.file;
        EXPECT_EQ(TScriptBuiltins::ExtractFileExt(c.file), c.ext) << c.file;
        EXPECT_EQ(TScriptBuiltins::ChangeFileExt(c.file, ".txt"), c.changed) << c.file;
    }
}

} // namespace
} // namespace dd::pascal::test

namespace dd::pascal::test {
namespace {

TEST(RunErrorTest, DeepRecursionOnASmallThreadStackIsAnError)
{
    // A thread with a 512 KiB stack: the limit follows the stack, not a
    // fixed depth.
    std::string error;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Stack size is fixed through the thread attributes before the thread is created.
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    struct TArgs {
        std::string *error;
    } args{&error};
    // The lambda captures nothing, so it converts to the plain function pointer pthread_create
    // expects; the result comes back through args.
    auto body = [](void *p) -> void * {
        TPascalEngine engine;
        engine.SetScript("function Down(n: Integer): Integer;\nbegin\n  Result := Down(n + 1) + 1;\nend;\n"
                         "begin\n  Down(0);\nend.");
        // The error is recorded only when compilation succeeded and the run failed; otherwise
        // error stays empty and the check below fails.
        if (engine.Compile() && !engine.Execute())
            *static_cast<TArgs *>(p)->error = engine.LastError();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &args), 0);
    // Joining first means error is complete before it is read.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(error, "Stack overflow");
}

} // namespace
} // namespace dd::pascal::test
