// SPDX-License-Identifier: MIT
// A review row's title and number lines: the catalogue's first, then what was read.
#include "timetable/engine/reviewrowtexts.h"

#include <QtTest>

using namespace qvn::timetable;

// Feeds review rows with and without a catalogue course into reviewRowTexts() and compares the
// title, the number line and the flag that says the number line holds a note. The data rows write
// the optional fields as plain strings, which the test turns back into optionals: an empty course
// number means no course, and "-" means an absent read text. The rows step down from catalogue
// texts to read texts to fixed fallbacks.
class TestReviewRowTexts : public QObject
{
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("courseNumber");
        QTest::addColumn<QString>("courseTitle");
        QTest::addColumn<QString>("readTitle");
        QTest::addColumn<QString>("readNumber");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("numberLine");
        QTest::addColumn<bool>("note");
        // Read texts given as "-" are missing.
        QTest::newRow("catalogue wins") << "401-0131-00L"
                                        << "Linear Algebra"
                                        << "Lin Alg"
                                        << "401-0131-00"
                                        << "Linear Algebra"
                                        << "401-0131-00L" << false;
        QTest::newRow("read title and number") << ""
                                               << ""
                                               << "Physik"
                                               << "402-0043-00V"
                                               << "Physik"
                                               << "402-0043-00V" << false;
        // The read number stands in for the missing title, so it appears on both lines.
        QTest::newRow("number only") << ""
                                     << ""
                                     << "-"
                                     << "402-0043-00V"
                                     << "402-0043-00V"
                                     << "402-0043-00V" << false;
        // With no number from either source the second line carries the note, and the flag turns
        // true.
        QTest::newRow("title only") << ""
                                    << ""
                                    << "Physik"
                                    << "-"
                                    << "Physik" << notInCatalogueNote() << true;
        // Spaces and an empty string are set here rather than absent, yet they give the same texts
        // as the row below.
        QTest::newRow("blank read texts") << ""
                                          << ""
                                          << "  "
                                          << ""
                                          << "Unreadable" << notInCatalogueNote() << true;
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "-"
                                 << "-"
                                 << "Unreadable" << notInCatalogueNote() << true;
    }
    void texts()
    {
        QFETCH(QString, courseNumber);
        QFETCH(QString, courseTitle);
        QFETCH(QString, readTitle);
        QFETCH(QString, readNumber);
        ScheduleReviewRow row;
        row.id = QStringLiteral("k");
        if (!courseNumber.isEmpty())
            row.course = qvn::CourseDTO { courseNumber, courseTitle, {}, {}, {} };
        if (readTitle != u"-")
            row.readTitle = readTitle;
        if (readNumber != u"-")
            row.readNumber = readNumber;
        QFETCH(QString, title);
        QFETCH(QString, numberLine);
        QFETCH(bool, note);
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        QCOMPARE(reviewRowTexts(row), (ReviewRowTexts { title, numberLine, note }));
    }
};

QTEST_GUILESS_MAIN(TestReviewRowTexts)
#include "tst_reviewrowtexts.moc"
