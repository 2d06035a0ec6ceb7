// SPDX-License-Identifier: MIT
// The profile header's texts and the About section's rows.
#include "profile/aboutinfo.h"
#include "profile/profileheadertext.h"

#include <QtTest>

using namespace qvn;

// Feeds profile data, server addresses and licence JSON to plain functions and compares the
// strings they return. The header and host cases are table driven: a data function supplies the
// rows, and the function of the same name runs once per row. Much of the input is partial or
// malformed, since the rules of interest are what is shown in place of a missing value. Nothing
// here draws.
class TestProfileTexts : public QObject
{
    Q_OBJECT

private slots:
    void header_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QVariant>("department");
        QTest::addColumn<QVariant>("semester");
        QTest::addColumn<QStringList>("expected"); // title, shown name, username line, detail
        // An invalid QVariant stands for a field that is absent, while QVariant("") is valid and
        // stands for one that is present but empty. Both must lead to the same text.
        const QVariant none;
        // Without a display name the username takes its place in the title and the shown name.
        QTest::newRow("empty display name")
            << ""
            << "ada" << none << none << QStringList({ "ada", "ada", "@ada", "" });
        QTest::newRow("department and semester")
            << "Ada L."
            << "ada" << QVariant("Informatik") << QVariant("3")
            << QStringList({ "Ada L.", "Ada L.", "@ada", "Informatik \u00B7 Semester 3" });
        QTest::newRow("only semester")
            << "Ada"
            << "ada" << none << QVariant("5") << QStringList({ "Ada", "Ada", "@ada", "Semester 5" });
        QTest::newRow("empty department")
            << "Ada"
            << "ada" << QVariant("") << none << QStringList({ "Ada", "Ada", "@ada", "" });
        // The separator appears only between two non-empty parts, so no dot is left in front of
        // "Semester 2".
        QTest::newRow("empty department, a semester")
            << "Ada"
            << "ada" << QVariant("") << QVariant("2") << QStringList({ "Ada", "Ada", "@ada", "Semester 2" });
        // An empty username gives an empty line, not a lone "@".
        QTest::newRow("empty username") << "Ada"
                                        << "" << none << none << QStringList({ "Ada", "Ada", "", "" });
    }

    void header()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, username);
        QFETCH(QVariant, department);
        QFETCH(QVariant, semester);
        QFETCH(QStringList, expected);
        MeDTO me;
        me.username = username;
        me.displayName = displayName;
        // Runs only for valid variants, so absent fields keep the DTO's default.
        if (department.isValid())
            me.department = department.toString();
        if (semester.isValid())
            me.semester = semester.toString();
        const ProfileHeaderText text = ProfileHeaderText::of(me);
        QCOMPARE(QStringList({ text.title, text.shownName, text.usernameLine, text.detail }), expected);
    }

    void noProfileIsYou()
    {
        // With no profile only the shown name is filled; the title stays empty.
        QCOMPARE(
            ProfileHeaderText::of(std::nullopt), (ProfileHeaderText { {}, QStringLiteral("You"), {}, {} }));
    }

    void serverHost_data()
    {
        QTest::addColumn<QString>("baseURL");
        QTest::addColumn<QString>("host");
        QTest::newRow("host with path") << "https://api.campus.example/v2/"
                                        << "api.campus.example";
        // The host must stay in its ASCII form and not be turned into Unicode.
        QTest::newRow("encoded host kept") << "https://xn--mnchen-3ya.example/"
                                           << "xn--mnchen-3ya.example";
        // A URL without a host is shown whole, so the row is never blank.
        QTest::newRow("no host") << "qvn:local-server"
                                 << "qvn:local-server";
    }

    void serverHost()
    {
        QFETCH(QString, baseURL);
        QFETCH(QString, host);
        QCOMPARE(AboutInfo::serverHost(QUrl(baseURL)), host);
    }

    // The build's list first, then the data credits; what is not a named row is left out.
    void licenceRows()
    {
        const QByteArray json = R"([{"name":"Qt","text":"LGPL-3 \u2014 \u00a9 The Qt Company Ltd."},
            {"name":"","text":"x"}, 7, {"name":"Qt","text":"again"}])";
        const QList<AboutInfo::Row> rows = AboutInfo::licenceRows(json);
        QStringList names;
        for (const AboutInfo::Row &row : rows)
            names << row.name;
        // The nameless entry, the number and the second "Qt" are dropped, and the two data credits
        // follow the list.
        QCOMPARE(names, QStringList({ "Qt", "Map data", "Dish photos" }));
        QCOMPARE(rows.first().text, QStringLiteral("LGPL-3 \u2014 \u00A9 The Qt Company Ltd."));
        // Unreadable JSON costs only the build's list; the two credits remain.
        QCOMPARE(AboutInfo::licenceRows("not json").size(), 2);
    }
};

// No GUI application is needed, as only texts are compared.
QTEST_GUILESS_MAIN(TestProfileTexts)
#include "tst_profiletexts.moc"
