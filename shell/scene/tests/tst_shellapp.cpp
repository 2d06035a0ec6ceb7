// SPDX-License-Identifier: MIT
// The header's name for the signed-in user's profile.
#include "core/types/profilerecords.h"
#include "shell/scene/shellapp.h"

#include <QtTest>

using namespace qvn;

// Checks how ShellApp::headerNameOf picks a name from an optional profile. The _data slot supplies
// the rows, and Qt Test runs the slot of the same name once for each row, building a fresh profile
// from its flags.
class TestShellApp : public QObject
{
    Q_OBJECT

private slots:
    void headerName_data()
    {
        QTest::addColumn<bool>("hasProfile");
        QTest::addColumn<bool>("hasDisplayName");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no profile") << false << false << QString() << QString();
        QTest::newRow("display name") << true << true << "Ada Lovelace"
                                      << "Ada Lovelace";
        QTest::newRow("no display name") << true << false << QString() << "ada";
        // A display name that is set but empty gives the same result as an unset one: the
        // username.
        QTest::newRow("empty display name") << true << true << QString() << "ada";
        // A single space is not empty, so it is expected back untrimmed instead of the username.
        QTest::newRow("blank display name kept") << true << true << " "
                                                 << " ";
    }
    void headerName()
    {
        QFETCH(bool, hasProfile);
        QFETCH(bool, hasDisplayName);
        QFETCH(QString, displayName);
        QFETCH(QString, expected);
        // Stays without a value for the "no profile" row, whose expected name is empty.
        std::optional<MeDTO> me;
        if (hasProfile) {
            me = MeDTO {};
            me->id = QStringLiteral("u-ada");
            me->username = QStringLiteral("ada");
            if (hasDisplayName)
                me->displayName = displayName;
        }
        QCOMPARE(ShellApp::headerNameOf(me), expected);
    }
};

QTEST_GUILESS_MAIN(TestShellApp)
#include "tst_shellapp.moc"
