// SPDX-License-Identifier: MIT
// Runs fuzz targets' seed corpora in builds without libFuzzer (qvn_add_fuzz):
//   fuzz_corpora <target> <file or folder>...
// feeds every file named, or found under a folder named, to the target's entry point once.
// Each target's LLVMFuzzerTestOneInput is compiled as qvn_fuzz_entry_<target>; fuzzlist.inc,
// written by CMake, names them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#define QVN_FUZZ_ENTRY(target) extern "C" int qvn_fuzz_entry_##target(const uint8_t *, size_t);
#include "fuzzlist.inc"
#undef QVN_FUZZ_ENTRY

namespace {

using Entry = int (*)(const uint8_t *, size_t);

struct FuzzTarget
{
    const char *name;
    Entry entry;
};

#define QVN_FUZZ_ENTRY(target) { #target, &qvn_fuzz_entry_##target },
const FuzzTarget targets[] = {
#include "fuzzlist.inc"
};
#undef QVN_FUZZ_ENTRY

int runFile(Entry entry, const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return 0;
}

int runCorpus(Entry entry, int argc, char **argv)
{
    int inputs = 0;
    int failures = 0;
    for (int i = 0; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto &found : std::filesystem::recursive_directory_iterator(arg)) {
                if (found.is_regular_file()) {
                    failures += runFile(entry, found.path());
                    ++inputs;
                }
            }
        } else {
            failures += runFile(entry, arg);
            ++inputs;
        }
    }
    std::printf("%d inputs run\n", inputs);
    return (failures == 0 && inputs > 0) ? 0 : 1;
}

int usage(const char *program)
{
    std::fprintf(
        stderr, "usage: %s <fuzz target> <file or folder>...\nfuzz targets in this program:\n", program);
    for (const FuzzTarget &target : targets)
        std::fprintf(stderr, "  %s\n", target.name);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage(argv[0]);
    for (const FuzzTarget &target : targets) {
        if (std::strcmp(target.name, argv[1]) == 0)
            return runCorpus(target.entry, argc - 2, argv + 2);
    }
    std::fprintf(stderr, "%s: no fuzz target %s\n", argv[0], argv[1]);
    return usage(argv[0]);
}
