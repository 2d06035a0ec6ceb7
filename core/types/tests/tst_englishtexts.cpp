// SPDX-License-Identifier: MIT
// Counted texts in English: the plural form for each count, as the installed translator gives it.
#include "core/types/englishtexts.h"

#include <QtTest>

using namespace qvn;

// Checks that counted English texts get the right singular or plural form, first through the
// installed translator and then without it. One EnglishTexts object is shared by the tests and
// installed once before they run. A test that removes it has to install it again for those that
// follow. The default locale is set before each test because %Ln formats its number with it.
class TestEnglishTexts : public QObject
{
    Q_OBJECT

private slots:
    // installTranslator() needs an application object, which QTEST_GUILESS_MAIN creates before the
    // tests start.
    void initTestCase() { QVERIFY(QCoreApplication::installTranslator(&m_english)); }
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void counted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one seat") << "%n seat(s)" << 1 << "1 seat";
        QTest::newRow("no seats") << "%n seat(s)" << 0 << "0 seats";
        QTest::newRow("two seats") << "%n seat(s)" << 2 << "2 seats";
        QTest::newRow("eleven") << "%n seat(s)" << 11 << "11 seats";
        QTest::newRow("both forms, one") << "%n entr(y|ies)" << 1 << "1 entry";
        QTest::newRow("both forms, other") << "%n entr(y|ies)" << 3 << "3 entries";
        // One count settles both words, as translate() takes a single number for the whole text.
        QTest::newRow("two counted words") << "%n hour(s) and %n minute(s)" << 1 << "1 hour and 1 minute";
        // A bracket that stands apart from a word is not a plural ending and stays.
        QTest::newRow("a bracket of the text stays") << "(free) %n hour(s)" << 2 << "(free) 2 hours";
        QTest::newRow("grouped by the locale") << "%Ln seat(s)" << 1234 << "1,234 seats";
    }
    void counted()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, shown);
        const QByteArray source = text.toUtf8();
        QCOMPARE(QCoreApplication::translate("Any", source.constData(), nullptr, count), shown);
    }

    // The C++ texts' way: right with the translator and without it.
    void countedWithoutTheTranslator()
    {
        QCOMPARE(EnglishTexts::counted("Any", "%Ln seat(s)", 1), QStringLiteral("1 seat"));
        QCoreApplication::removeTranslator(&m_english);
        // Without the translator Qt fills in the number but leaves "(s)" as it is, while counted()
        // still picks the form itself.
        QCOMPARE(QCoreApplication::translate("Any", "%Ln seat(s)", nullptr, 1), QStringLiteral("1 seat(s)"));
        QCOMPARE(EnglishTexts::counted("Any", "%Ln seat(s)", 1), QStringLiteral("1 seat"));
        QCOMPARE(EnglishTexts::counted("Any", "%Ln seat(s)", 2), QStringLiteral("2 seats"));
        // uncountedTextsUntouched() comes next and needs the translator in place to show anything.
        QVERIFY(QCoreApplication::installTranslator(&m_english));
    }

    // Texts without a count are not this translator's: they read as written.
    void uncountedTextsUntouched()
    {
        QCOMPARE(QCoreApplication::translate("Any", "Seat(s) free"), QStringLiteral("Seat(s) free"));
    }

private:
    EnglishTexts m_english;
};

QTEST_GUILESS_MAIN(TestEnglishTexts)
#include "tst_englishtexts.moc"
