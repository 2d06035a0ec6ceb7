// SPDX-License-Identifier: MIT
// The skip argument: only the whole argument, in its exact case, anywhere in the list.
#include "shell/launch/launcharguments.h"

#include <QtTest>

using namespace qvn;

// Feeds argument lists to LaunchArguments::skipSplash and compares its answer with the expected
// one; QtTest pairs skip_data() with skip() by name and runs skip() once per row, so a new case
// needs only a new row.
class TestLaunchArguments : public QObject
{
    Q_OBJECT

private slots:
    void skip_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("skip");
        const QString program = QStringLiteral("/usr/bin/quorvane");
        QTest::newRow("exact") << QStringList { program, "-qvn-skip-launch" } << true;
        QTest::newRow("among others")
            << QStringList { program, "--verbose", "-qvn-skip-launch", "x" } << true;
        // The flag sits at index 0 here, so an implementation that steps over the program path
        // would fail this row.
        QTest::newRow("as the program path") << QStringList { "-qvn-skip-launch" } << true;
        // The five near misses from here on would catch a prefix, substring, trimmed or
        // case-insensitive comparison.
        QTest::newRow("with a value") << QStringList { program, "-qvn-skip-launch=1" } << false;
        QTest::newRow("double dash") << QStringList { program, "--qvn-skip-launch" } << false;
        QTest::newRow("other case") << QStringList { program, "-QVN-Skip-Launch" } << false;
        QTest::newRow("inside another") << QStringList { program, "x-qvn-skip-launch" } << false;
        QTest::newRow("trailing space") << QStringList { program, "-qvn-skip-launch " } << false;
        QTest::newRow("none") << QStringList { program } << false;
    }
    void skip()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, skip);
        QCOMPARE(LaunchArguments::skipSplash(arguments), skip);
    }
};

QTEST_GUILESS_MAIN(TestLaunchArguments)
#include "tst_launcharguments.moc"
