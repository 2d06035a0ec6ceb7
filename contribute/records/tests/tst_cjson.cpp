// SPDX-License-Identifier: MIT
// The lenient JSON value: decoding and the five readers.
#include "contribute/records/cjson.h"
#include "contribute/records/tests/cjsonfixture.h"

#include <QRandomGenerator>
#include <QtTest>
#include <bit>
#include <cmath>
#include <limits>

using namespace qvn;
using namespace qvn::testing;

namespace {

// Pins down how JSON text is parsed and how the resulting value reads as text, whole number and
// double. Most fixtures go through parsedFixture, which stops the program on a parse failure, so
// the refusal cases call CJSON::parse themselves. Each slot with a _data partner runs once per
// row, and its QFETCH names and types must match the columns declared there. Absent results become
// marker texts, so one string comparison covers both outcomes.
QString orAbsent(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("<absent>");
}

} // namespace

class TestCJSON : public QObject
{
    Q_OBJECT
private slots:
    void decodesEveryCase()
    {
        const CJSON value = parsedFixture(R"([1.5, true, "a", null, {"k": [false]}])");
        // QVERIFY leaves the slot on failure, which protects the dereference in the loop below.
        QVERIFY(value.asArray());
        QList<CJSON::Kind> kinds;
        for (const CJSON &item : *value.asArray())
            kinds.append(item.kind());
        QCOMPARE(kinds,
            (QList<CJSON::Kind> { CJSON::Kind::Number, CJSON::Kind::Bool, CJSON::Kind::String,
                CJSON::Kind::Null, CJSON::Kind::Object }));
        // The second parse builds a separate value, so this checks equality by content, down to
        // the nested array.
        QCOMPARE(value, parsedFixture(R"([1.5, true, "a", null, {"k": [false]}])"));
        // NaN is unequal to itself, and values holding it follow that rule.
        QVERIFY(!(CJSON::number(NAN) == CJSON::number(NAN)));
    }

    void refusesWhatIsNotJSON_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("trailing") << QByteArray("{} x");
        // The byte 0xFF cannot occur in UTF-8, so the text is refused rather than repaired.
        QTest::newRow("bad utf-8") << QByteArray("\"\xff\"");
        QTest::newRow("huge number") << QByteArray("1e400");
        // The largest double is about 1.8e308, so this overflows by a small factor only, where
        // 1e400 is far outside.
        QTest::newRow("just past the largest double") << QByteArray("[2e308]");
        // The brackets balance, so nesting depth is the only reason to refuse this.
        QTest::newRow("too deep") << (QByteArray(300, '[') + QByteArray(300, ']'));
        QTest::newRow("nan") << QByteArray("NaN");
    }
    void refusesWhatIsNotJSON()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!CJSON::parse(text));
    }

    void memberSkipsNullAndNonObjects()
    {
        // A member holding null reads the same as a missing one, which lets firstMember pass over
        // a null "id" and reach "mission_id" below.
        QVERIFY(!parsedFixture(R"({"x": null})").member("x"));
        QVERIFY(!parsedFixture(R"({})").member("x"));
        const CJSON both = parsedFixture(R"({"id": null, "mission_id": "m7"})");
        QCOMPARE(orAbsent(textOf(both.firstMember({ "id", "mission_id" }))), QStringLiteral("m7"));
        // An array is not searched for objects inside it, so the "x" in its first element stays
        // unseen.
        for (const char *text : { R"([{"x": 1}])", R"("x")", "3" }) {
            QVERIFY(!parsedFixture(text).member("x"));
            QVERIFY(!parsedFixture(text).firstMember({ "x" }));
        }
    }

    void stringValue_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << QByteArray("3.0") << "3";
        // The sign of zero is lost in the text form.
        QTest::newRow("minus zero") << QByteArray("-0.0") << "0";
        QTest::newRow("negative whole") << QByteArray("-42") << "-42";
        QTest::newRow("fraction") << QByteArray("2.5") << "2.5";
        // Text comes back with its spaces, although the numeric readers refuse text that has them.
        QTest::newRow("text") << QByteArray(R"(" 7 ")") << " 7 ";
        QTest::newRow("bool") << QByteArray("true") << "<absent>";
        QTest::newRow("null") << QByteArray("null") << "<absent>";
        QTest::newRow("array") << QByteArray("[1]") << "<absent>";
        // Beyond the 64-bit range: the shortest text of the double (here its plain digits).
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << "9223372036854775808";
        // The signed 64-bit range is lopsided: it includes -2^63 but stops one short of 2^63.
        QTest::newRow("-2^63 fits") << QByteArray("-9223372036854775808") << "-9223372036854775808";
        QTest::newRow("1e300") << QByteArray("1e300") << "1e+300";
    }
    void stringValue()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(orAbsent(parsedFixture(json).stringValue()), expected);
    }

    void nonFiniteNumbers()
    {
        // Parsing refuses numbers this large, so infinity and NaN have to be built directly.
        QCOMPARE(orAbsent(CJSON::number(INFINITY).stringValue()), QStringLiteral("inf"));
        QCOMPARE(orAbsent(CJSON::number(NAN).stringValue()), QStringLiteral("nan"));
        QVERIFY(!CJSON::number(INFINITY).intValue());
        QVERIFY(!CJSON::number(NAN).intValue());
    }

    void intAndDoubleValue_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("number");
        // Whole numbers are cut toward zero: 12.9 gives 12 and -2.5 gives -2, not -3.
        QTest::newRow("text 12.9") << QByteArray(R"("12.9")") << "12"
                                   << "12.9";
        QTest::newRow("text -2.5") << QByteArray(R"("-2.5")") << "-2"
                                   << "-2.5";
        QTest::newRow("number -2.5") << QByteArray("-2.5") << "-2"
                                     << "-2.5";
        QTest::newRow("text 1e3") << QByteArray(R"("1e3")") << "1000"
                                  << "1000";
        QTest::newRow("plus") << QByteArray(R"("+4")") << "4"
                              << "4";
        QTest::newRow("leading space") << QByteArray(R"(" 1")") << "-"
                                       << "-";
        QTest::newRow("trailing space") << QByteArray(R"("1 ")") << "-"
                                        << "-";
        QTest::newRow("empty") << QByteArray(R"("")") << "-"
                               << "-";
        QTest::newRow("word") << QByteArray(R"("abc")") << "-"
                              << "-";
        // The words "inf" and "nan" are refused as numeric text, although stringValue produces
        // exactly these for such numbers.
        QTest::newRow("inf text") << QByteArray(R"("inf")") << "-"
                                  << "-";
        QTest::newRow("nan text") << QByteArray(R"("nan")") << "-"
                                  << "-";
        QTest::newRow("hex") << QByteArray(R"("0x10")") << "-"
                             << "-";
        QTest::newRow("two signs") << QByteArray(R"("+-1")") << "-"
                                   << "-";
        QTest::newRow("bool") << QByteArray("false") << "-"
                              << "-";
        QTest::newRow("object") << QByteArray("{}") << "-"
                                << "-";
        // 1e19 is above 2^63, about 9.22e18, so the whole number is absent while the double still
        // reads.
        QTest::newRow("beyond 2^63") << QByteArray("1e19") << "-"
                                     << "1e+19";
        QTest::newRow("text beyond 2^63") << QByteArray(R"("-1e19")") << "-"
                                          << "-1e+19";
        // Doubles just below 2^63 are 1024 apart, so 2^63 - 1024 is the largest one that fits.
        QTest::newRow("just below 2^63") << QByteArray("9223372036854774784") << "9223372036854774784"
                                         << "9223372036854774784";
    }
    void intAndDoubleValue()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, whole);
        QFETCH(QString, number);
        const CJSON value = parsedFixture(json);
        const auto i = value.intValue();
        const auto d = value.doubleValue();
        QCOMPARE(i ? QString::number(*i) : QStringLiteral("-"), whole);
        QCOMPARE(d ? CJSON::shortestText(*d) : QStringLiteral("-"), number);
    }

    /// The shortest text reads back as the same double, for doubles of every magnitude.
    void shortestTextReadsBack()
    {
        // The fixed seed gives the same sequence on every run, so a failure can be repeated.
        QRandomGenerator random(20261214);
        for (int n = 0; n < 100000; ++n) {
            // Random bit patterns spread over all exponents, which a uniform range would not.
            // About one in 2048 is an infinity or NaN and is skipped.
            double x = std::bit_cast<double>(random.generate64());
            if (!std::isfinite(x))
                continue;
            const QString text = *CJSON::number(x).stringValue();
            const auto back = CJSON::parseNumber(text);
            // Minus zero written as "0" passes here, because the two zeros compare equal.
            if (!back || *back != x)
                QFAIL(qPrintable(
                    QStringLiteral("%1 read back as %2").arg(text, back ? CJSON::shortestText(*back) : "-")));
        }
    }
};

// Runs without a display. Q_OBJECT in a .cpp file needs the generated moc source included after
// the class.
QTEST_GUILESS_MAIN(TestCJSON)
#include "tst_cjson.moc"
