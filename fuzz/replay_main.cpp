// The entry point of a fuzz target outside the fuzzing build: runs the
// target's entry function once on every file given, or every file in every
// folder given (sorted by name), so that the seeds and the inputs of faults
// once found run as ordinary tests.  Each input is copied into a buffer of
// exactly its size, so a sanitizer sees a read past its end.
// Exit status: 0 when every input ran, 1 when there was none to run.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    for (int k = 1; k < argc; ++k) {
        const fs::path path = argv[k];
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<fs::path> files;
            for (const auto &entry : fs::directory_iterator(path, error))
                if (entry.is_regular_file(error))
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(path, error)) {
            inputs.push_back(path);
        }
        // A folder that does not exist (no fault saved yet) holds nothing.
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no input to run\n");
        return 1;
    }
    for (const fs::path &path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto buffer = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), buffer.get());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(buffer.get(), bytes.size());
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (ms.count() > 2000)
            std::fprintf(stderr, "replay: %s took %lld ms\n", path.c_str(), static_cast<long long>(ms.count()));
    }
    std::fprintf(stderr, "replay: %zu inputs ran\n", inputs.size());
    return 0;
}
