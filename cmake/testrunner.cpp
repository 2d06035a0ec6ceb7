// SPDX-License-Identifier: MIT
// main() of a program that holds several QtTest classes (qvn_add_qtest GROUP). Each test file's
// QTEST_MAIN wrote a function registered under the file's base name (cmake/testmainregistry.h).
// Each ctest entry runs one test in a process of its own:
//   <program> <test file base name> <test name> [QtTest options...]
// The test name becomes argv[0], so the application name, and with it QStandardPaths' folders,
// are what they were when every test was a program of its own.
#include "cmake/testmainregistry.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TestEntry
{
    std::string name;
    qvn::testmain::TestMain main;
};

// Filled by the tests' static initialisers; a function's static, so that it exists before the
// first of them runs, whatever order the objects were linked in.
std::vector<TestEntry> &registeredTests()
{
    static std::vector<TestEntry> tests;
    return tests;
}

// "…/navigate/tests/withserver/tst_navroute.cpp" -> "tst_navroute"
std::string baseName(const char *path)
{
    std::string name = path;
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

int usage(const char *program)
{
    std::fprintf(stderr, "usage: %s <test> <name> [QtTest options]\ntests in this program:\n", program);
    for (const TestEntry &test : registeredTests())
        std::fprintf(stderr, "  %s\n", test.name.c_str());
    return 2;
}

} // namespace

bool qvn::testmain::registerTestMain(const char *sourceFile, TestMain main)
{
    registeredTests().push_back({ baseName(sourceFile), main });
    return true;
}

int main(int argc, char *argv[])
{
    if (argc < 3)
        return usage(argv[0]);
    for (const TestEntry &test : registeredTests()) {
        if (test.name != argv[1])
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
