/*
 * Finds the Pascal corpus under the source tree, lists its .pas files, reads a file whole and
 * splits text into lines. ExpectedLines takes the body of the last "{ expect:" block and passes it
 * through the same Lines normalisation used for a run's output, so both sides compare with
 * trailing spaces, tabs and carriage returns stripped and trailing empty lines removed.
 */
#include "corpus_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace dd::pascal::test {

std::string CorpusDir() { return std::string(DODIDOVE_SOURCE_DIR) + "/tests/scripting/pascal/corpus"; }

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(CorpusDir()))
        if (entry.path().extension() == ".pas")
            names.push_back(entry.path().filename().string());
    // directory_iterator yields entries in no fixed order; sorting keeps the list of parameterised
    // tests stable from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const std::string &path)
{
    // Binary mode keeps any carriage returns, which Lines strips later.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
            line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::vector<std::string> ExpectedLines(const std::string &script)
{
    // Both markers are searched from the end, so the expectation block has to be the script's last
    // brace-delimited text.
    size_t start = script.rfind("{ expect:");
    size_t end = script.rfind('}');
    // A missing or misordered block yields a placeholder line that no real output equals, so the
    // comparison fails instead of passing on an empty expectation.
    if (start == std::string::npos || end == std::string::npos || end < start)
        return {"<no expect block>"};
    // Skips the rest of the "{ expect:" line, so only the lines below it are expected.
    start = script.find('\n', start);
    return Lines(script.substr(start + 1, end - start - 1));
}

} // namespace dd::pascal::test
