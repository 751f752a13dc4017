// Replays committed fuzz inputs through a target's entry point without libFuzzer, so the normal
// build checks every seed on each run. Usage: NAME DIR_OR_FILE...; each directory's regular
// files are fed in name order. Each input is copied into a heap block of exactly its size, so a
// read past its end leaves the allocation (and trips AddressSanitizer in sanitized builds).
// Exits 0 after at least one input ran; 1 when an argument cannot be read or holds no input.
// A target that finds a fault aborts, as it does under libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool replayFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    if (in.bad()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    // An empty input still gets a block of its own, so a target that reads even one byte of it
    // reads outside.
    auto block = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.get());
    std::fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(block.get(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR_OR_FILE...\n", argv[0]);
        return 1;
    }
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path root(argv[i]);
        std::error_code error;
        std::vector<fs::path> files;
        if (fs::is_directory(root, error)) {
            for (const auto& entry : fs::directory_iterator(root, error))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else if (fs::is_regular_file(root, error)) {
            files.push_back(root);
        }
        if (error || files.empty()) {
            std::fprintf(stderr, "%s: no input to replay\n", root.c_str());
            return 1;
        }
        for (const auto& file : files) {
            if (!replayFile(file)) return 1;
            ++replayed;
        }
    }
    std::fprintf(stderr, "replayed %zu inputs\n", replayed);
    return 0;
}
