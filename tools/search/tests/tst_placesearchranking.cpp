// SPDX-License-Identifier: MIT
// Place search on the generated sample campus: the venue files decode, and typical queries put
// the intended place first.
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"
#include "venue/search/navsearchdb.h"
#include "venue/search/searchtext.h"
#include "venue/store/venueindex.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <random>

using namespace qvn;
using namespace qvn::campus;

namespace {

// Checks search and venue files against the campus model they were written from. initTestCase
// generates the model, writes both files to a temporary folder and opens the search database; the
// tests then share m_model as the source of expected answers and m_db as the thing under test. The
// table from ranking_data feeds ranking, while misspeltCodeRecall makes its own typos and uses the
// two text helpers here to leave out those that no search could resolve.
QString withoutDots(QString code)
{
    return code.remove(u'.');
}

/// Letters inserted, removed or replaced to turn one text into the other.
int editDistance(const QString &a, const QString &b)
{
    // One row is enough: after round i, row[j] is the distance between the first i letters of `a`
    // and the first j of `b`. It starts as 0, 1, 2 …, the insertions needed from an empty text.
    QList<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            // Here row[j] still belongs to the round before, row[j - 1] is already new, and
            // `diagonal` keeps the old row[j - 1] that was overwritten. "E4" to "E47" gives 1; two
            // swapped letters, "AB" to "BA", give 2.
            row[j] = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

class TestPlaceSearchRanking : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CampusModel m_model;
    NavSearchDB m_db;

    // Rooms without a code are passed over because the queries are built from the code. A campus
    // with no such room aborts the whole test program, not just one test.
    const CampusRoom &firstRoom(RoomKind kind) const
    {
        for (const CampusRoom &r : m_model.rooms()) {
            if (r.kind == kind && !r.code.isEmpty())
                return r;
        }
        qFatal("sample campus without a room of the kind");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_model = CampusGenerator::generate({ 1, 1 });
        // The tests below rely on these writers placing their files under venue/ in the folder.
        for (const char *name : { "search", "venue-index" }) {
            const CampusWriter *writer = CampusWriterRegistry::find(QString::fromLatin1(name));
            QVERIFY2(writer, name);
            QString error;
            QVERIFY2(writer->write(m_model, m_dir.path(), &error), qPrintable(error));
        }
        QVERIFY(m_db.open(QUrl::fromLocalFile(m_dir.filePath("venue/search.sqlite"))));
    }

    void venueIndexDecodes()
    {
        QFile file(m_dir.filePath("venue/index.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto index = decodeVenueIndex(file.readAll());
        QVERIFY(index);
        QCOMPARE(index->version, m_model.info().version);
        QCOMPARE(index->buildings.size(), m_model.buildings().size());
        for (const auto &b : index->buildings) {
            QCOMPARE(b.levels.size(), m_model.levelsOf(b.code).size());
            QCOMPARE(b.bbox->size(), 4);
            // Every building must have a level with vertical order 0, whatever other levels it
            // has.
            QVERIFY(std::any_of(
                b.levels.begin(), b.levels.end(), [](const auto &l) { return l.verticalOrder == 0; }));
        }
        QVERIFY(index->roomTypes && index->roomTypes->contains("lecture"));
    }

    void documentsCoverCampus()
    {
        // The limit only has to exceed the number of documents; a listing cut short would fail the
        // comparison. Named points alone are subtracted, so searchableCount is expected to include
        // those and no unnamed ones.
        const auto all = m_db.allDocuments(100000);
        const qsizetype pois = std::count_if(m_model.pois().begin(), m_model.pois().end(),
            [](const CampusPoi &p) { return !p.name.isEmpty(); });
        QCOMPARE(all.size(), m_model.searchableCount() - pois); // listing holds no points of interest
    }

    // A room code typed with one wrong, missing, extra or swapped character still brings the
    // intended room into the first five hits for nearly every query of 4 or more characters
    // that is nearer the room's code than most others.
    void misspeltCodeRecall()
    {
        QSet<QString> codes;
        for (const CampusRoom &r : m_model.rooms()) {
            if (!r.code.isEmpty())
                codes.insert(QString::fromStdString(normalizeCode(r.code)));
        }
        // A fixed seed, with plain remainders instead of a standard distribution, gives the same
        // typos on every platform, since the standard fixes the output of mt19937 but not that of
        // the distributions.
        std::mt19937 rng(11);
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        int asked = 0, found = 0;
        for (const CampusRoom &r : m_model.rooms()) {
            if (r.code.isEmpty())
                continue;
            QString typed = r.code;
            // Spaces go first, so a typo always hits a character of the code itself.
            typed.remove(u' ');
            const qsizetype at = qsizetype(rng() % quint32(typed.size()));
            // Some typos change nothing: a replacement may draw the letter already there, and a
            // swap at the last position has no partner. Such a query is skipped below when its
            // normal form is one of the codes.
            switch (rng() % 4) {
            case 0:
                typed[at] = alphabet[qsizetype(rng() % 36)];
                break;
            case 1:
                typed.insert(at, alphabet[qsizetype(rng() % 36)]);
                break;
            case 2:
                typed.remove(at, 1);
                break;
            default:
                if (at + 1 < typed.size())
                    std::swap(typed[at], typed[at + 1]);
            }
            const std::string normal = normalizeCode(typed);
            QString loose = QString::fromStdString(normal);
            loose.remove(u'.');
            // Dots do not count towards the length: a normal form "E.47" has three characters and
            // is skipped.
            if (loose.size() < 4 || codes.contains(QString::fromStdString(normal)))
                continue; // too short, or the typo is itself another room's code
            // A typo as near to five other codes as to the room's own ("HGE.7" for HG E.47, with
            // HG E.70 … E.79 one letter away) cannot name the room among the first five.
            const QString own = QString::fromStdString(normalizeCode(r.code));
            const int ownDistance = editDistance(loose, withoutDots(own));
            const auto asNear = std::count_if(codes.cbegin(), codes.cend(), [&](const QString &code) {
                // Ties count as near. A swap costs two edits, so it lets in codes up to two edits
                // away and is left out more readily than a single wrong letter.
                return code != own && editDistance(loose, withoutDots(code)) <= ownDistance;
            });
            if (asNear >= 5)
                continue;
            ++asked;
            // Searched without a reference point, so distance to a place plays no part.
            const auto hits = m_db.search(typed, std::nullopt, 40);
            for (qsizetype i = 0; i < hits.size() && i < 5; ++i) {
                if (hits[i].id == r.id) {
                    ++found;
                    break;
                }
            }
        }
        // Without a minimum the recall check would pass with nothing asked, as 0 is at least 0.95
        // × 0. With 200 asked, 190 must be found.
        QVERIFY(asked >= 100);
        qInfo("misspelt codes: %d of %d in the first five", found, asked);
        QVERIFY2(found >= 0.95 * asked, qPrintable(QStringLiteral("%1 of %2").arg(found).arg(asked)));
    }

    void ranking_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QString>("firstType");

        const CampusRoom &lecture = firstRoom(RoomKind::Lecture);
        const CampusRoom &seminar = firstRoom(RoomKind::Seminar);
        QString compact = lecture.code;
        compact.remove(u' ');
        // A code such as "HG E.47" is searched as "hg e 47".
        QString spaced = seminar.code.toLower();
        spaced.replace(u'.', u' ');
        QTest::newRow("exact code") << lecture.code << lecture.id << "room";
        QTest::newRow("code without spaces") << compact << lecture.id << "room";
        QTest::newRow("code lower case, dot as space") << spaced << seminar.id << "room";

        const CampusBuilding *hg = m_model.building("HG");
        const CampusBuilding *nw = m_model.building("NW");
        // On failure this leaves the function, so neither pointer is used when null.
        QVERIFY(hg && nw);
        QTest::newRow("building code") << "nw" << nw->code << "building";
        QTest::newRow("building name") << nw->name << nw->code << "building";
        QTest::newRow("partial building name") << nw->name.left(5) << nw->code << "building";
        QString misspelt = nw->name; // "Science Centre" → "Sceince Centre"
        // Needs a name of at least four characters.
        std::swap(misspelt[2], misspelt[3]);
        QTest::newRow("misspelt building name") << misspelt << nw->code << "building";
        QTest::newRow("alias without umlaut") << "hauptgebaude" << hg->code << "building";

        for (const CampusRoom &r : m_model.rooms()) {
            if (r.kind != RoomKind::Canteen)
                continue;
            QTest::newRow(qPrintable("canteen " + r.name)) << r.name.toLower() << r.id << "canteen";
            // Decomposition splits an accented letter into the letter and a combining mark, and
            // the expression removes the marks: "café" becomes "cafe". A name without accents
            // comes out unchanged and gets no second row.
            QString plain = r.name.toLower().normalized(QString::NormalizationForm_D);
            plain.remove(QRegularExpression(QStringLiteral("\\p{Mn}")));
            if (plain != r.name.toLower())
                QTest::newRow(qPrintable("canteen without accents " + r.name)) << plain << r.id << "canteen";
        }
    }
    void ranking()
    {
        QFETCH(QString, query);
        QFETCH(QString, firstId);
        QFETCH(QString, firstType);
        const CampusBuilding *hg = m_model.building("HG");
        // Each row is searched from the centre of HG, so the rows for NW must put it first
        // although the reference point lies at another building.
        const auto hits = m_db.search(query, hg->center, 40);
        // Must come before first(), which may not be called on an empty list.
        QVERIFY2(!hits.isEmpty(), qPrintable(query));
        QVERIFY2(hits.first().id == firstId,
            qPrintable(query + " → " + hits.first().id + " " + hits.first().title));
        QCOMPARE(hits.first().type, firstType);
    }
};

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TestPlaceSearchRanking)
#include "tst_placesearchranking.moc"
