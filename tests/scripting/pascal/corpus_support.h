// Runs the script files of the corpus: each file carries its expected
// output in a trailing "{ expect: ... }" comment block.
#pragma once

#include <string>
#include <vector>

namespace dd::pascal::test {

// The corpus folder in the source tree.
std::string CorpusDir();
// Every corpus file name, sorted.
std::vector<std::string> CorpusFiles();
std::string ReadFile(const std::string &path);
// The text between "{ expect:" and the last "}" of `script`, one entry per line.
std::vector<std::string> ExpectedLines(const std::string &script);
// Splits text into lines, dropping trailing white space and a final empty line.
std::vector<std::string> Lines(const std::string &text);

} // namespace dd::pascal::test
