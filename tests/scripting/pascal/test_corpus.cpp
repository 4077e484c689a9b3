// Runs every script of the corpus through the engine in-process with the
// host's built-ins and compares the report and output with the script's own
// expectations.  Scripts may use TestDir, a fresh folder of their own.
#include "corpus_support.h"
#include "uPasHostBuiltins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/scoped_env.h"

namespace dd::pascal::test {
namespace {

class CorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusTest, OutputMatchesExpectation)
{
    namespace fs = std::filesystem;
    std::string script = ReadFile(CorpusDir() + "/" + GetParam());
    fs::path dir = fs::temp_directory_path() / ("dd_corpus_" + std::to_string(::getpid()) + "_" +
                                                 fs::path(GetParam()).stem().string());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // deletefiletorecyclebin moves files into this folder's trash.
    dd::test::TScopedEnv env("XDG_DATA_HOME", (dir / "data").string());

    std::ostringstream out;
    TPascalEngine engine;
    TScriptBuiltins builtins;
    builtins.showMessage = [&](const std::string &message) { out << message << '\n'; };
    engine.SetScript(script);
    engine.SetIncludeDir(CorpusDir());
    engine.SetOnCompile([&](TPascalEngine &e) {
        builtins.Declare(e);
        e.AddConstant("TestDir", "string", TValue::String((dir / "work").string()));
    });
    CompileAndRun(engine, out);
    EXPECT_EQ(Lines(out.str()), ExpectedLines(script));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Scripts, CorpusTest, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string> &paramInfo) {
                             std::string name = paramInfo.param.substr(0, paramInfo.param.size() - 4);
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace dd::pascal::test
