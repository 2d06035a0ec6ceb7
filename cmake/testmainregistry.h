// SPDX-License-Identifier: MIT
// Included first by the generated sources that compile several QtTest files of a shared test
// program as one unit (qvn_add_qtest GROUP). Where QtTest's QTEST_MAIN, QTEST_GUILESS_MAIN and
// QTEST_APPLESS_MAIN write main(), each file now gets a function of its own, with the same
// body, registered under the file's base name ("tst_navroute"); cmake/testrunner.cpp runs the
// one its command line names. The registry lives in the runner, which every such program links.
// The generated sources include <QtTest> before this header; the runner includes it without.
#pragma once

namespace qvn::testmain {

using TestMain = int (*)(int argc, char *argv[]);

// Registers <main> under the base name of <sourceFile> (the test file's __FILE__, in any
// folder). Called by static initialisers, before the runner's main(); returns true so that it
// can initialise one.
bool registerTestMain(const char *sourceFile, TestMain main);

} // namespace qvn::testmain

// The names of a file's function and its registration take a number of their own
// (__COUNTER__), which stays unique however many files a unit holds.
#ifdef QTEST_MAIN_WRAPPER
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) QVN_TEST_MAIN_NUMBERED(__COUNTER__, TestObject, __VA_ARGS__)
#define QVN_TEST_MAIN_NUMBERED(number, TestObject, ...) QVN_TEST_MAIN_AT(number, TestObject, __VA_ARGS__)
#define QVN_TEST_MAIN_AT(number, TestObject, ...)                                                            \
    static int qvnTestMain##number(int argc, char *argv[])                                                   \
    {                                                                                                        \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    [[maybe_unused]] static const bool qvnTestRegistered##number                                             \
        = qvn::testmain::registerTestMain(__FILE__, &qvnTestMain##number);
#endif
