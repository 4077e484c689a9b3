// The dodidove-script command-line runner on files of the corpus: its
// output and its exit status.
#include "corpus_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace dd::pascal::test {
namespace {

struct TRun {
    std::string output;
    int status;
};

TRun RunTool(const std::string &file)
{
    std::string command = "'" + std::string(DODIDOVE_BINARY_DIR) + "/dodidove-script' '" + file + "' 2>&1";
    TRun run{"", -1};
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Every corpus script that needs no folder of its own (TestDir is declared
// by the in-process harness only) runs through the tool as well.
TEST(RunnerTest, PrintsTheReportAndExitsWithTheOutcome)
{
    int ran = 0;
    for (const std::string &name : CorpusFiles()) {
        std::string path = CorpusDir() + "/" + name;
        std::string script = ReadFile(path);
        if (script.find("TestDir") != std::string::npos)
            continue;
        std::vector<std::string> expected = ExpectedLines(script);
        int status = expected.back() == "*** Succesfully Executed ***" ? 0
                     : expected.back() == "### Compilation Failed"    ? 1
                                                                      : 2;
        TRun run = RunTool(path);
        EXPECT_EQ(run.status, status) << name;
        EXPECT_EQ(Lines(run.output), expected) << name;
        ++ran;
    }
    EXPECT_GE(ran, 10);
}

TEST(RunnerTest, UnreadableFileIsAnErrorOfItsOwn)
{
    TRun run = RunTool("/nonexistent/script.pas");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.output.find("cannot read"), std::string::npos);
}

} // namespace
} // namespace dd::pascal::test
