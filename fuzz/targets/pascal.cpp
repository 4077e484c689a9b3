// A script through the Pascal engine: preprocessor, lexer, compiler and,
// when it compiles, a run under small time, memory and depth limits.  The
// host declares what the program's script host declares, bound to routines
// that touch nothing (no file is created, moved or deleted), and an include
// folder with one file.

#include "uPascalEngine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace dd::pascal;

namespace {

const char *const kHostDeclarations[] = {
    "procedure showmessage(z:string);",
    "procedure sleep(milli:Cardinal);",
    "procedure processmessages;",
    "function findfirst(dossier:widestring;masque:widestring):widestring;",
    "function findnext:widestring;",
    "procedure findclose;",
    "procedure forcedirectories(dir:widestring);",
    "function deletefiletorecyclebin(fichier:widestring):Boolean;",
    "procedure renamefile(oldfile,newname:widestring);",
    "function extractfilename(fichier:widestring):widestring;",
    // One declaration of each action family, as the actions give them.
    "procedure AvanceFrame;",
    "procedure FichierExifTool(const aWidestring:widestring);",
    "procedure FileNames(ws:array of widestring);",
    ("procedure InsertFont(aName:widestring;aSize:integer;aColor:TColor;isBold:Boolean;isItalic:Boolean;"
     "isUnderline:Boolean;isStrikeOut:Boolean);"),
    "procedure Volume(const aInteger:integer);",
    "procedure BorderColor(const aColor:TColor);",
    "procedure InsertTransparency(const aDouble:Double);",
    "procedure InsertPosition(const x,y:integer);",
    "procedure UsePrivateFilters(const aBoolean:Boolean);",
    "procedure FormSave(const left,right,top,bottom:integer);",
    "procedure setPlay(const aBoolean:Boolean);",
};

std::string g_includeDir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    namespace fs = std::filesystem;
    char folder[] = "/tmp/dodidove-fuzz-pascal-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    g_includeDir = folder;
    // The same file under both names the seeds include it by: "common.inc"
    // and, as the engine's test corpus does, "inc/common.inc".
    const char *const include = "const IncludedValue = 7;\n{$DEFINE FROM_INCLUDE}\n"
                                "function Twice(n: Integer): Integer;\n"
                                "begin Result := n * 2; end;\n";
    std::ofstream(g_includeDir + "/common.inc") << include;
    fs::create_directory(g_includeDir + "/inc");
    std::ofstream(g_includeDir + "/inc/common.inc") << include;
    std::atexit([] { std::filesystem::remove_all(g_includeDir); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 16384)
        return 0; // compile time grows with the text, not the coverage
    TPascalEngine engine;
    engine.SetScript(std::string(reinterpret_cast<const char *>(data), size));
    engine.SetIncludeDir(g_includeDir);
    engine.SetDefines({"FUZZ"});
    engine.SetOnCompile([](TPascalEngine &e) {
        e.AddGraphicsDeclarations();
        e.AddType("TPoint", "record x,y: Longint; end;");
        for (const char *declaration : kHostDeclarations)
            e.AddFunction(declaration, [](std::vector<TValue> &) { return TValue(); });
    });
    if (!engine.Compile()) {
        for (const TCompilerMessage &m : engine.Messages())
            (void)m.ToString();
        return 0;
    }
    engine.SetTimeLimit(300);
    engine.SetMemoryLimit(64u << 20);
    engine.SetMaxDepth(1000);
    engine.Execute();
    return 0;
}
