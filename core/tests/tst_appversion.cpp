// SPDX-License-Identifier: MIT
#include "core/appversion.h"

#include <QtTest>

using namespace qvn;

// Checks that a version and a build number are joined as "version (build)", with a question mark
// in place of an empty part, and that this build carries both values. The table passes its parts
// to AppVersion::text() directly, so its results do not depend on what the build wrote.
class TestAppVersion : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << "2.0"
                              << "105"
                              << "2.0 (105)";
        QTest::newRow("no build") << "2.0"
                                  << ""
                                  << "2.0 (?)";
        // Each part is replaced on its own, so two empty parts give two question marks.
        QTest::newRow("neither") << ""
                                 << ""
                                 << "? (?)";
    }

    void text()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, expected);
        QCOMPARE(AppVersion::text(version, build), expected);
    }

    void thisBuildKnowsItsVersion()
    {
        // Written by the build from the CMake project's version and the checkout.
        QVERIFY(!AppVersion::shortVersion().isEmpty());
        QVERIFY(!AppVersion::buildNumber().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppVersion)
#include "tst_appversion.moc"
