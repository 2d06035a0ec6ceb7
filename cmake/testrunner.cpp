// SPDX-License-Identifier: MIT
// main() of a program that holds several QtTest classes (qvn_add_qtest GROUP). Each test file
// keeps the main() its QTEST_MAIN wrote, renamed to qvn_test_main_<file base name> in the
// object; testlist.inc, written by CMake, names them. Each ctest entry runs one test in a
// process of its own:
//   <program> <test file base name> <test name> [QtTest options...]
// The test name becomes argv[0], so the application name, and with it QStandardPaths' folders,
// are what they were when every test was a program of its own.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define QVN_TEST(key) extern "C" int qvn_test_main_##key(int, char **);
#include "testlist.inc"
#undef QVN_TEST

namespace {

struct TestEntry
{
    const char *name;
    int (*main)(int, char **);
};

#define QVN_TEST(key) { #key, &qvn_test_main_##key },
const TestEntry tests[] = {
#include "testlist.inc"
};
#undef QVN_TEST

int usage(const char *program)
{
    std::fprintf(stderr, "usage: %s <test> <name> [QtTest options]\ntests in this program:\n", program);
    for (const TestEntry &test : tests)
        std::fprintf(stderr, "  %s\n", test.name);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return usage(argv[0]);
    for (const TestEntry &test : tests) {
        if (std::strcmp(test.name, argv[1]) != 0)
            continue;
        const std::string program = argv[0];
        const auto slash = program.find_last_of('/');
        std::string shownName
            = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + argv[2];
        std::vector<char *> args { shownName.data() };
        for (int i = 3; i <= argc; ++i) // argv[argc] is the terminating null
            args.push_back(argv[i]);
        return test.main(argc - 2, args.data());
    }
    std::fprintf(stderr, "%s: no test %s\n", argv[0], argv[1]);
    return usage(argv[0]);
}
