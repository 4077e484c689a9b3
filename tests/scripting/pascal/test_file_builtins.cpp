// The file built-ins through the engine on real folders: renamefile never
// replaces a file and moves across file systems; odd names round-trip.
#include "uPasHostBuiltins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace dd::pascal {
namespace {

namespace fs = std::filesystem;

// A fresh folder under `parent`, removed at the end.
struct TFolder {
    fs::path path;
    explicit TFolder(const fs::path &parent)
    {
        path = parent / ("dd_files_" + std::to_string(::getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void Write(const fs::path &file, const std::string &text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::string Read(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `body` between begin and end with the constants A and B; returns the
// report and the messages shown.
std::string RunScript(const std::string &a, const std::string &b, const std::string &body)
{
    std::ostringstream out;
    TPascalEngine engine;
    TScriptBuiltins builtins;
    builtins.showMessage = [&](const std::string &message) { out << message << '\n'; };
    engine.SetScript("begin\n" + body + "\nend.");
    engine.SetOnCompile([&](TPascalEngine &e) {
        builtins.Declare(e);
        e.AddConstant("A", "string", TValue::String(a));
        e.AddConstant("B", "string", TValue::String(b));
    });
    CompileAndRun(engine, out);
    return out.str();
}

TEST(FileBuiltins, RenameRefusesAnExistingTargetAndKeepsBothFiles)
{
    TFolder dir(fs::temp_directory_path());
    // Names with a quote, a "$", a line break and bytes that are no UTF-8.
    for (const std::string &name : {std::string("l'été $HOME.mp4"), std::string("a\nb"), std::string("x\xff\xfe")}) {
        SCOPED_TRACE(name);
        const fs::path source = dir.path / name, target = dir.path / (name + ".old"), moved = dir.path / "moved";
        Write(source, "new");
        Write(target, "old");
        const std::string report = RunScript(source.string(), target.string(), "renamefile(A, B);");
        EXPECT_NE(report.find("### Error while executing: Unable to rename"), std::string::npos) << report;
        EXPECT_EQ(Read(source), "new");
        EXPECT_EQ(Read(target), "old");

        // To a free name the file moves, and findfirst gives its name back
        // exactly.
        EXPECT_NE(RunScript(source.string(), moved.string(),
                      "renamefile(A, B); renamefile(B, A); if findfirst(extractfilepath(A), extractfilename(A)) = A "
                      "then showmessage('same name');")
                      .find("same name\n*** Succesfully Executed ***"),
                  std::string::npos);
        EXPECT_EQ(Read(source), "new");
        fs::remove(source);
        fs::remove(target);
    }
}

TEST(FileBuiltins, RenameMovesAcrossFileSystemsByCopyThenDelete)
{
    struct stat here{}, there{};
    const fs::path shm = "/dev/shm";
    if (::stat(fs::temp_directory_path().c_str(), &here) != 0 || ::stat(shm.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev || ::access(shm.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second file system to move to";
    TFolder from(fs::temp_directory_path()), to(shm);
    Write(from.path / "clip.mp4", "data");
    fs::permissions(from.path / "clip.mp4", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(from.path / "folder/sub");
    Write(from.path / "folder/sub/f", "inner");
    Write(to.path / "taken", "kept");

    const std::string report = RunScript((from.path / "clip.mp4").string(), (to.path / "clip.mp4").string(),
                                   "renamefile(A, B);");
    EXPECT_NE(report.find("*** Succesfully Executed ***"), std::string::npos) << report;
    EXPECT_FALSE(fs::exists(from.path / "clip.mp4"));
    EXPECT_EQ(Read(to.path / "clip.mp4"), "data");

    EXPECT_NE(RunScript((from.path / "folder").string(), (to.path / "folder").string(), "renamefile(A, B);")
                  .find("*** Succesfully Executed ***"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(from.path / "folder"));
    EXPECT_EQ(Read(to.path / "folder/sub/f"), "inner");

    // Onto an existing file of the other file system: refused, nothing lost.
    Write(from.path / "again", "mine");
    EXPECT_NE(RunScript((from.path / "again").string(), (to.path / "taken").string(), "renamefile(A, B);")
                  .find("### Error while executing: Unable to rename"),
              std::string::npos);
    EXPECT_EQ(Read(from.path / "again"), "mine");
    EXPECT_EQ(Read(to.path / "taken"), "kept");
}

} // namespace
} // namespace dd::pascal
