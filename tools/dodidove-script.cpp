// dodidove-script FILE: compiles and runs a script with the host's built-ins
// that need no actions.  Prints the report lines (compiler messages,
// compilation and execution results); showmessage prints its text.  Exit
// status 0 on success, 1 when compilation failed, 2 when the run failed, 3
// when the file cannot be read.
#include "uPasHostBuiltins.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: dodidove-script FILE\n";
        return 3;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "dodidove-script: cannot read '" << argv[1] << "'\n";
        return 3;
    }
    std::ostringstream text;
    text << in.rdbuf();

    dd::pascal::TPascalEngine engine;
    dd::pascal::TScriptBuiltins builtins;
    builtins.showMessage = [](const std::string &message) { std::cout << message << std::endl; };
    engine.SetScript(text.str());
    engine.SetIncludeDir(std::filesystem::path(argv[1]).parent_path().string());
    engine.SetOnCompile([&](dd::pascal::TPascalEngine &e) { builtins.Declare(e); });
    return dd::pascal::CompileAndRun(engine, std::cout);
}
