// The time and memory limits of a run: runaway scripts end with the limit's
// message whatever they do (loops, recursion, try..except around the work),
// their finally blocks still run, and scripts that stay inside the limits
// are not stopped.
#include "uPasHostBuiltins.h"

#include <gtest/gtest.h>

#include <chrono>

namespace dd::pascal::test {
namespace {

constexpr int kTimeLimitMs = 200;
constexpr std::size_t kMemoryLimit = 32u << 20;

struct TLimitCase {
    const char *name;
    const char *body; // statements of the main block
    const char *error;
    int timeLimitMs = kTimeLimitMs; // 0 for the memory cases: nothing else may stop them
};

class LimitTest : public ::testing::TestWithParam<TLimitCase> {
protected:
    // Runs `body` with both limits set; the messages shown land in m_shown.
    bool Run(const std::string &body, int timeLimitMs = kTimeLimitMs)
    {
        m_engine.SetOnCompile([this](TPascalEngine &e) { m_builtins.Declare(e); });
        m_engine.SetScript("var i, n: Integer; s: string; a: array of Integer;\n"
                           "    b: array of string; c: array of array of Integer;\n"
                           "function Twice(n: Integer): Integer;\n"
                           "begin if n = 0 then Result := 0 else Result := Twice(n - 1) + Twice(n - 1); end;\n"
                           "begin\n" + body + "\nend.");
        m_builtins.showMessage = [this](const std::string &m) { m_shown.push_back(m); };
        EXPECT_TRUE(m_engine.Compile()) << m_engine.Messages().front().ToString();
        m_engine.SetTimeLimit(timeLimitMs);
        m_engine.SetMemoryLimit(kMemoryLimit);
        return m_engine.Execute();
    }

    TPascalEngine m_engine;
    TScriptBuiltins m_builtins;
    std::vector<std::string> m_shown;
};

TEST_P(LimitTest, RunawayScriptEndsWithTheLimitsMessage)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Run(std::string("try\n") + GetParam().body + "\nfinally showmessage('finally'); end;",
                     GetParam().timeLimitMs));
    EXPECT_EQ(m_engine.LastError(), GetParam().error);
    EXPECT_EQ(m_shown, std::vector<std::string>{"finally"});
    // Far longer than the limit: a loaded machine under a sanitizer still
    // ends well within it, a limit that does not work never does.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The engine stays usable and the next run is limited afresh.
    m_shown.clear();
    EXPECT_FALSE(m_engine.Execute());
    EXPECT_EQ(m_engine.LastError(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, LimitTest,
    ::testing::Values(
        TLimitCase{"While", "while True do ;", "Time limit exceeded"},
        TLimitCase{"Repeat", "repeat until False;", "Time limit exceeded"},
        TLimitCase{"LongFor", "for i := 1 to 2000000000 do n := n + 1;", "Time limit exceeded"},
        TLimitCase{"RecursionWithoutLoops", "n := Twice(60);", "Time limit exceeded"},
        TLimitCase{"CaughtInALoop", "while True do try while True do ; except end;", "Time limit exceeded"},
        TLimitCase{"OneLargeArray", "try SetLength(a, 4000000); except end;", "Memory limit exceeded", 0},
        TLimitCase{"ArraysOfArrays", "SetLength(c, 1000); for i := 0 to 999 do SetLength(c[i], 100000);",
                   "Memory limit exceeded", 0},
        TLimitCase{"ManyStrings",
                   "SetLength(b, 20000); for i := 0 to 19999 do b[i] := StringOfChar('x', 50000);",
                   "Memory limit exceeded", 0},
        // Copies of a string: no single allocation is checked, the growth is.
        TLimitCase{"SmallPieces",
                   "s := StringOfChar('x', 500); SetLength(b, 200000);\n"
                   "for i := 0 to 199999 do b[i] := s;",
                   "Memory limit exceeded", 0}),
    [](const ::testing::TestParamInfo<TLimitCase> &paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(LimitTest, ScriptsInsideTheLimitsRun)
{
    // Much more memory passes through than the limit allows at once, but
    // little is held at any time.
    EXPECT_TRUE(Run("for i := 1 to 100 do s := StringOfChar('x', 1000000);\n"
                    "for i := 1 to 50 do SetLength(a, 100000);\n"
                    "for i := 1 to 100000 do n := n + 1;\n"
                    "showmessage(IntToStr(n + Length(s) + Length(a)));",
                    60000))
        << m_engine.LastError();
    EXPECT_EQ(m_shown, std::vector<std::string>{"1200000"});
}

TEST(LimitDefaultsTest, NoLimitsUnlessSet)
{
    // Without limits a run is only bounded by what it does.
    TPascalEngine engine;
    engine.SetScript("var i, n: Integer; a: array of Integer;\n"
                     "begin for i := 1 to 3000000 do n := n + 1; SetLength(a, 1000000); end.");
    ASSERT_TRUE(engine.Compile());
    EXPECT_TRUE(engine.Execute()) << engine.LastError();
}

} // namespace
} // namespace dd::pascal::test
