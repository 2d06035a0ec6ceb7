// SPDX-License-Identifier: MIT
// The presence file: its exact form, what makes a file unreadable (all of it, never part), and
// the owner's file name.
#include "sharing/presence/presencefile.h"

#include <QtTest>

using namespace qvn;

// Checks the presence file's encoding, decoding, retention and naming through its public static
// functions, with no files touched. Qt Test runs each private slot as a test and feeds a slot from
// the one with the same name plus "_data", once per row. The format tests pin exact bytes and the
// reader's tolerance, the rejection rows each spoil a small document in a particular way, and the
// limit tests sit right at or just past a boundary. The naming tests compare exact results and
// then check that similar ids stay apart.
class TestPresenceFile : public QObject
{
    Q_OBJECT
private slots:
    void goldenFile()
    {
        // Between them the entries have each optional both set and absent. The fractions .5 and
        // .25 are exact in binary, so their text form is certain.
        const PresenceFile::Contents contents {
            { { 1767261600, QStringLiteral("HG"), std::nullopt, QStringLiteral("HG.E0") },
                { 1767261660.5, std::nullopt, QStringLiteral("HG.E0.12"), std::nullopt } },
            { { QStringLiteral("u-bob"), 1767261612, QStringLiteral("CAB") },
                { QStringLiteral("u-cleo"), 1767261613.25, std::nullopt } },
        };
        const QByteArray expected
            = "{\"samples\":[{\"ts\":1767261600,\"building\":\"HG\",\"levelId\":\"HG.E0\"},"
              "{\"ts\":1767261660.5,\"roomId\":\"HG.E0.12\"}],"
              "\"friends\":[{\"userId\":\"u-bob\",\"ts\":1767261612,\"building\":\"CAB\"},"
              "{\"userId\":\"u-cleo\",\"ts\":1767261613.25}]}";
        // Compares bytes, so key order, spacing and the form of whole seconds are all part of the
        // format.
        QCOMPARE(PresenceFile::encode(contents), expected);
        QCOMPARE(PresenceFile::decode(expected), contents);
    }

    void unknownKeysAndAbsentOptionals()
    {
        // The extra keys stand at both levels and hold a number, a text and a list, so skipping
        // must work whatever the value's type.
        const auto contents
            = PresenceFile::decode("{\"version\":3,\"samples\":[{\"ts\":5,\"note\":\"x\"}],\"friends\":[{"
                                   "\"userId\":\"u\",\"ts\":6,\"extra\":[1]}]}");
        QVERIFY(contents);
        QCOMPARE(
            contents->samples, QList<PresenceSample>({ { 5, std::nullopt, std::nullopt, std::nullopt } }));
        QCOMPARE(contents->friends, QList<FriendSighting>({ { QStringLiteral("u"), 6, std::nullopt } }));
    }

    void unreadable_data()
    {
        // The column's name and type must match the QFETCH in unreadable().
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("no friends key") << QByteArray("{\"samples\":[]}");
        QTest::newRow("no samples key") << QByteArray("{\"friends\":[]}");
        // The object inside is complete; only the array around it makes the data unreadable.
        QTest::newRow("not an object") << QByteArray("[{\"samples\":[],\"friends\":[]}]");
        QTest::newRow("samples not a list") << QByteArray("{\"samples\":{},\"friends\":[]}");
        QTest::newRow("time as text") << QByteArray("{\"samples\":[{\"ts\":\"5\"}],\"friends\":[]}");
        QTest::newRow("time missing") << QByteArray("{\"samples\":[{\"building\":\"HG\"}],\"friends\":[]}");
        QTest::newRow("time negative") << QByteArray("{\"samples\":[{\"ts\":-1}],\"friends\":[]}");
        // 1e12 is an ordinary double but lies above the limit of 1e11 seconds.
        QTest::newRow("time beyond the year 5000")
            << QByteArray("{\"samples\":[{\"ts\":1e12}],\"friends\":[]}");
        QTest::newRow("time beyond double") << QByteArray("{\"samples\":[{\"ts\":1e999}],\"friends\":[]}");
        QTest::newRow("building a number")
            << QByteArray("{\"samples\":[{\"ts\":5,\"building\":7}],\"friends\":[]}");
        QTest::newRow("friend without id") << QByteArray("{\"samples\":[],\"friends\":[{\"ts\":5}]}");
        // The bad entry comes last, after two have been read, so this fails if decode ever returns
        // what it had so far.
        QTest::newRow("one bad entry among good ones")
            << QByteArray("{\"samples\":[{\"ts\":5},{\"ts\":6},{\"ts\":null}],\"friends\":[]}");
        QTest::newRow("truncated") << QByteArray("{\"samples\":[{\"ts\":5},{\"ts\":6");
        // The object's brace and 32 of these brackets already exceed the cap, so the scan stops
        // there and the parser never sees the rest.
        QTest::newRow("deep nesting") << QByteArray("{\"samples\":") + QByteArray(100000, '[');
        QTest::newRow("empty") << QByteArray();
        // The byte c3 opens a two-byte sequence, but the closing quote follows it.
        QTest::newRow("not UTF-8 in a name")
            << QByteArray("{\"samples\":[{\"ts\":5,\"building\":\"H\xc3\"}],\"friends\":[]}");
        // These bytes would encode a surrogate, which UTF-8 does not allow. The reader never looks
        // up "note", so only validation of the whole text can refuse it.
        QTest::newRow("not UTF-8 in an unknown key")
            << QByteArray("{\"samples\":[],\"friends\":[],\"note\":\"\xed\xa0\x80\"}");
        // Deeper than the reader goes, in a key it would otherwise skip: refused whole.
        QTest::newRow("nested past the cap in an unknown key")
            << QByteArray("{\"samples\":[],\"friends\":[],\"later\":")
                + QByteArray(PresenceFile::kMaxDepth, '[') + QByteArray(PresenceFile::kMaxDepth, ']') + "}";
    }

    void unreadable()
    {
        QFETCH(QByteArray, data);
        QVERIFY(!PresenceFile::decode(data));
    }

    // Nesting up to the cap is read, brackets inside texts do not count.
    void nestingWithinTheCap()
    {
        // One object and 31 arrays reach exactly 32. If the four brackets in the building's text
        // counted, the depth would come to 36 and the file would be refused.
        const QByteArray deep
            = QByteArray("{\"samples\":[{\"ts\":5,\"building\":\"[[[[\"}],\"friends\":[],\"later\":")
            + QByteArray(PresenceFile::kMaxDepth - 1, '[') + QByteArray(PresenceFile::kMaxDepth - 1, ']')
            + "}";
        const auto contents = PresenceFile::decode(deep);
        QVERIFY(contents);
        // value(0) gives a default sample for an empty list, so a failure shows up as a mismatch
        // and not as an access out of range.
        QCOMPARE(contents->samples.value(0).building, std::optional<QString>("[[[["));
    }

    // The log as the app holds it once loaded: entries older than 60 days go, in file order.
    void withinRetention()
    {
        constexpr double now = 1797321600;
        constexpr double day = 86400;
        // The second sample lies exactly on the cutoff and must stay; the 61-day sample and the
        // 70-day sighting must go. Both stand first in their lists, which is why mid(1) is the
        // expected rest.
        const PresenceFile::Contents log {
            { { now - 61 * day, QStringLiteral("OLD"), std::nullopt, std::nullopt },
                { now - 60 * day, QStringLiteral("EDGE"), std::nullopt, std::nullopt },
                { now - day, QStringLiteral("HG"), std::nullopt, std::nullopt } },
            { { QStringLiteral("u-bob"), now - 70 * day, std::nullopt },
                { QStringLiteral("u-eve"), now, std::nullopt } },
        };
        const PresenceFile::Contents kept = PresenceFile::withinRetention(log, now);
        QCOMPARE(kept.samples, log.samples.mid(1));
        QCOMPARE(kept.friends, log.friends.mid(1));
    }

    void tooLarge()
    {
        // Valid JSON, but bigger than any log of ours can be.
        QByteArray data = "{\"samples\":[],\"friends\":[],\"pad\":\"";
        // The padding alone fills kMaxBytes, so the text around it takes the data past the limit.
        data.append(QByteArray(PresenceFile::kMaxBytes, 'x'));
        data.append("\"}");
        QVERIFY(!PresenceFile::decode(data));
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "u-ada"
                               << "presence-u-ada.json";
        QTest::newRow("dot and slash") << "u.1/x"
                                       << "presence-u_2e_1_2f_x.json";
        QTest::newRow("underscores are escaped too") << "u_1_x"
                                                     << "presence-u_5f_1_5f_x.json";
        // U+0308 is a combining mark, not a letter, and is kept through the isMark test. The name
        // is not normalized: the mark stays separate from its e.
        QTest::newRow("letters and marks of any script") << QStringLiteral(
            "Zoe\u0308-\u00E9\u4E2D") << QStringLiteral("presence-Zoe\u0308-\u00E9\u4E2D.json");
        // The character takes two UTF-16 units but must give a single escape with its full code
        // point.
        QTest::newRow("outside the basic plane") << QStringLiteral("a\U0001F600") << "presence-a_1f600_.json";
        // Dots become 2e and slashes 2f, so the result holds neither a separator nor a parent
        // directory step.
        QTest::newRow("path tricks") << "../../etc"
                                     << "presence-_2e__2e__2f__2e__2e__2f_etc.json";
    }

    void fileName()
    {
        QFETCH(QString, owner);
        QFETCH(QString, file);
        QCOMPARE(PresenceFile::fileName(owner), file);
    }

    void distinctOwnersNeverShareAFile()
    {
        // The last id looks like the escaped form of the first. It stays distinct because its own
        // underscores are escaped, giving "u_5f_2e_5f_1_5f_2f_5f_x".
        const QStringList owners { "u.1/x", "u_1_x", "u/1.x", "u-1-x", "u 1 x", "u_2e_1_2f_x" };
        QSet<QString> files;
        for (const QString &owner : owners)
            files.insert(PresenceFile::fileName(owner));
        // A set drops duplicates, so any two ids with the same file name would make it smaller
        // than the list.
        QCOMPARE(files.size(), owners.size());
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPresenceFile)
#include "tst_presencefile.moc"
