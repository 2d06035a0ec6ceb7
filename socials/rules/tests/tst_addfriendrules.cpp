// SPDX-License-Identifier: MIT
// The add-a-friend page's texts: which e-mail addresses an invite may go to, the mail it
// drafts, and the search text.
#include "socials/rules/addfriendrules.h"

#include <QtTest>

using namespace qvn;

// Checks the add-friend page's text helpers against fixed inputs: the address an invite may go to,
// the mailto link and the search text. Qt Test feeds the address table row by row into the slot of
// the same name, and an empty expected value there stands for a refusal.
class TestAddFriendRules : public QObject
{
    Q_OBJECT
private slots:
    void normalizedEmail_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // empty: refused
        // Without an @ the given domain is appended.
        QTest::newRow("bare local part") << "ada"
                                         << "ada@qhv.example";
        QTest::newRow("subdomain, capitals, spaces") << "  Ada.L@Student.QHV.example \n"
                                                     << "ada.l@student.qhv.example";
        QTest::newRow("the domain itself") << "ada@qhv.example"
                                           << "ada@qhv.example";
        QTest::newRow("another domain") << "ada@gmail.example"
                                        << "";
        // Catches a plain "ends with" test: xqhv.example ends in qhv.example, but no dot separates
        // the two.
        QTest::newRow("a domain that merely ends alike") << "ada@xqhv.example"
                                                         << "";
        QTest::newRow("empty local part") << "@qhv.example"
                                          << "";
        QTest::newRow("three pieces") << "a@b@qhv.example"
                                      << "";
        QTest::newRow("doubled @") << "a@@qhv.example"
                                   << "";
        QTest::newRow("trailing @") << "a@qhv.example@"
                                    << "";
        QTest::newRow("space inside") << "a da@qhv.example"
                                      << "";
        // This does end in .qhv.example, so only a check for empty labels refuses it.
        QTest::newRow("empty label") << "ada@x..qhv.example"
                                     << "";
        QTest::newRow("nothing") << "   "
                                 << "";
    }
    void normalizedEmail()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // The qualifier is needed because the plain name would find this slot instead of the
        // function under test.
        const auto got = qvn::normalizedEmail(typed, QStringLiteral("qhv.example"));
        QCOMPARE(got.value_or(QString()), expected);
    }

    void theMailtoLinkEscapesSpacesLineBreaksAndTheLinksOwnDelimiters()
    {
        const QUrl link(QStringLiteral("https://qhv.example/invite?code=AB&x=1"));
        // The link's own ? & and = have to be escaped, or a mail program would read &x=1 as
        // another field of the mailto link.
        QCOMPARE(inviteMailtoURL(QStringLiteral("ada@qhv.example"), link).toString(QUrl::FullyEncoded),
            QStringLiteral(
                "mailto:ada@qhv.example?subject=Join%20me%20on%20Quorvane"
                "&body=Add%20me%20on%20Quorvane%20so%20we%20can%20find%20each%20other%20and%20food%20on"
                "%20campus%3A%0A%0Ahttps%3A%2F%2Fqhv.example%2Finvite%3Fcode%3DAB%26x%3D1%0A"));
    }

    void searchTextTrimsAndKeepsCase()
    {
        QCOMPARE(searchText(QStringLiteral(" \t@Em\n")), QStringLiteral("@Em"));
    }
};

// Runs without an application object.
QTEST_APPLESS_MAIN(TestAddFriendRules)
#include "tst_addfriendrules.moc"
