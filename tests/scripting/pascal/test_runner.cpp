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

TEST(RunnerTest, PrintsTheReportAndExitsWithTheOutcome)
{
    struct {
        const char *file;
        int status;
    } cases[] = {
        {"statements.pas", 0},
        {"preprocessor.pas", 0}, // relative {$I} from the script's folder
        {"error_unknown_identifier.pas", 1},
        {"runtime_stack_overflow.pas", 2},
    };
    for (const auto &c : cases) {
        std::string path = CorpusDir() + "/" + c.file;
        TRun run = RunTool(path);
        EXPECT_EQ(run.status, c.status) << c.file;
        EXPECT_EQ(Lines(run.output), ExpectedLines(ReadFile(path))) << c.file;
    }
}

TEST(RunnerTest, UnreadableFileIsAnErrorOfItsOwn)
{
    TRun run = RunTool("/nonexistent/script.pas");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.output.find("cannot read"), std::string::npos);
}

} // namespace
} // namespace dd::pascal::test
