// SPDX-License-Identifier: MIT
// The hunt's records: the two bodies the phone sends (keys and rounding), the answers read
// strictly, and the values derived from them.
#include "core/bracketingtranslator.h"
#include "hunt/engine/beaconhotcold.h"
#include "hunt/engine/beaconhuntrecords.h"
#include "hunt/engine/beaconplacement.h"
#include "hunt/engine/beaconsighting.h"
#include "hunt/engine/beaconstatus.h"

#include <QtTest>
#include <limits>

using namespace qvn;

namespace {

// Checks what the hunt's records write and read as JSON, and the ids, labels and point totals
// derived from them. The helpers make the fixtures: literals become JSON objects, answers are
// decoded into optionals, and one placement serves as the base that rows alter. Bodies are
// compared as parsed objects, so key order and spacing do not matter, but a missing or extra key
// fails. A malformed literal parses to an empty object here, so a typing slip in an expected body
// shows up as a mismatch.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Turns a refused answer into an empty optional, so tests can check for refusal without handling
// exceptions. Only JsonDecodeError is caught; another exception passes through to the test run.
template <typename T> std::optional<T> decoded(const char *json)
{
    try {
        return decodeJsonBytes<T>(QByteArray(json));
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

// The base leaves the method and the optional fields at their defaults; the expected text in
// placementBody_data shows what those defaults send.
BeaconPlacement placement()
{
    BeaconPlacement p;
    p.key = QStringLiteral("4:1021");
    p.levelId = QStringLiteral("Q.HG.E");
    p.lon = 7.123456789;
    p.lat = 51.5;
    return p;
}

} // namespace

// The slots share no members: rows reach a test only through its own table. The translator
// installed in textsAskTheTranslator_data is process-wide and is removed in that same slot.
class TestBeaconRecords : public QObject
{
    Q_OBJECT
private slots:
    void sightingBody_data()
    {
        QTest::addColumn<BeaconSighting>("sighting");
        QTest::addColumn<QJsonObject>("expected");
        BeaconSighting bare;
        bare.key = QStringLiteral("4:1021");
        // -71.25 and 12.0625 are exact in binary, so they are true halves at one and three
        // decimals. Rounding away from zero gives -71.3 and 12.063; rounding halves to even would
        // give -71.2 and 12.062.
        bare.rssi = -71.25;
        bare.ts = 12.0625;
        QTest::newRow("bare, halves away from zero")
            << bare << object(R"({"key":"4:1021","rssi":-71.3,"ts":12.063})");
        BeaconSighting down = bare;
        down.rssi = -71.24;
        QTest::newRow("rounds down") << down << object(R"({"key":"4:1021","rssi":-71.2,"ts":12.063})");
        BeaconSighting lonOnly = bare;
        lonOnly.lon = 7.5;
        lonOnly.spreadM = 2.25;
        // A longitude alone is left out of the body, as a position needs both coordinates. The
        // spread is still sent, 2.25 rounded to 2.3.
        QTest::newRow("lon without lat")
            << lonOnly << object(R"({"key":"4:1021","rssi":-71.3,"ts":12.063,"spread_m":2.3})");
        BeaconSighting full = bare;
        // Coordinates are sent unrounded, unlike the signal and the time: all nine decimals must
        // arrive.
        full.lon = 7.123456789;
        full.lat = 51.25;
        full.levelId = QStringLiteral("Q.HG.E");
        full.building = QStringLiteral("HG");
        QTest::newRow("full") << full << object(R"({"key":"4:1021","rssi":-71.3,"ts":12.063,"lon":7.123456789,
                                  "lat":51.25,"level_id":"Q.HG.E","building":"HG"})");
    }
    void sightingBody()
    {
        QFETCH(BeaconSighting, sighting);
        QFETCH(QJsonObject, expected);
        QCOMPARE(sighting.jsonObject(), expected);
    }

    void placementBody_data()
    {
        QTest::addColumn<BeaconPlacement>("placement");
        QTest::addColumn<QJsonObject>("expected");
        // An unset peak signal and peak distance are sent as explicit nulls, while unset x, y, z,
        // building, anchor count, alignment error and session are left out. The %1 takes the
        // quality.
        const char *base = R"({"key":"4:1021","level_id":"Q.HG.E","lon":7.123456789,"lat":51.5,
            "method":"manual","ar_alignment_quality":%1,"peak_rssi":null,"distance_to_peak_m":null})";
        // The sent quality is pasted in before parsing, so the expected body holds a number and
        // not text.
        auto quality = [&](double q, const char *sent) {
            BeaconPlacement p = placement();
            p.arAlignmentQuality = q;
            return std::pair { p, object(QString::fromLatin1(base).arg(QLatin1String(sent)).toUtf8()) };
        };
        // Quality is held to 0 to 1 and rounded to two decimals: 1.7 gives 1, -0.2 gives 0, 0.456
        // gives 0.46. JSON has no NaN, so that is sent as 0.
        for (const auto &[q, sent] : { std::pair { 1.7, "1" }, { -0.2, "0" }, { 0.456, "0.46" },
                 { std::numeric_limits<double>::quiet_NaN(), "0" } }) {
            const auto [p, expected] = quality(q, sent);
            QTest::addRow("quality %g", q) << p << expected;
        }
        BeaconPlacement full = placement();
        full.method = BeaconPlacement::Method::arkitLidar;
        // 1.005 is stored slightly below its written value, so two decimals give 1.0 and not 1.01.
        // The next value, -2.125, is an exact half and goes away from zero to -2.13.
        full.x = 1.005;
        full.y = -2.125;
        full.z = 2.5;
        full.building = QStringLiteral("HG");
        // The peak signal keeps one decimal, -61.25 becoming -61.3, while the two lengths in
        // metres below keep two: 3.456 becomes 3.46 and 0.125 becomes 0.13.
        full.peakRssi = -61.25;
        full.distanceToPeakM = 3.456;
        full.arAlignmentQuality = 0.9;
        full.arAnchorCount = 3;
        full.alignmentRmsM = 0.125;
        full.sessionId = QStringLiteral("s1");
        QTest::newRow("every field")
            << full << object(R"({"key":"4:1021","level_id":"Q.HG.E","lon":7.123456789,"lat":51.5,
                "method":"arkit_lidar","ar_alignment_quality":0.9,"peak_rssi":-61.3,"distance_to_peak_m":3.46,
                "x":1.0,"y":-2.13,"z":2.5,"building":"HG","ar_anchor_count":3,"alignment_rms_m":0.13,
                "session_id":"s1"})");
    }
    void placementBody()
    {
        QFETCH(BeaconPlacement, placement);
        QFETCH(QJsonObject, expected);
        QCOMPARE(placement.jsonObject(), expected);
    }

    void enumerationTexts()
    {
        QCOMPARE(beaconStatusFromText(QStringLiteral("confirmed")), BeaconStatus::confirmed);
        // Matching is case-sensitive, so a capital letter is enough to find no status.
        QCOMPARE(beaconStatusFromText(QStringLiteral("Placed")), std::nullopt);
        // This reading never leaves the caller without a status: text it does not know and absent
        // text both become unknown.
        QCOMPARE(beaconStatusOf(QStringLiteral("lost")), BeaconStatus::unknown);
        QCOMPARE(beaconStatusOf(std::nullopt), BeaconStatus::unknown);
        QCOMPARE(beaconPlacementMethodFromText(QStringLiteral("arkit_plane")),
            BeaconPlacement::Method::arkitPlane);
        // The whole text must match; the tail of arkit_lidar is not enough.
        QCOMPARE(beaconPlacementMethodFromText(QStringLiteral("lidar")), std::nullopt);
    }

    void answersDecodeStrictly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        // The item list is required but may be empty, and the tips may be absent.
        QTest::newRow("empty list, no tips") << QByteArray(R"({"items":[]})") << true;
        QTest::newRow("no items") << QByteArray(R"({"tips":[]})") << false;
        // A null does not stand in for a required list, whereas a null hint further down reads as
        // absent.
        QTest::newRow("null items") << QByteArray(R"({"items":null})") << false;
        // A status that is not known must not cost the user the whole list: decoding accepts it,
        // and beaconStatusOf maps it to unknown. Extra keys are ignored in the item and at the
        // top.
        QTest::newRow("unknown status, extra keys")
            << QByteArray(R"({"items":[{"key":"1:2","status":"lost","whatever":1}],"extra":{}})") << true;
        QTest::newRow("item without key") << QByteArray(R"({"items":[{"status":"heard"}]})") << false;
        // Types are not converted: text holding digits is no number, and further down a 1 is no
        // flag.
        QTest::newRow("text for a number")
            << QByteArray(R"({"items":[{"key":"1:2","distance_m":"12"}]})") << false;
        QTest::newRow("fraction for an integer")
            << QByteArray(R"({"items":[{"key":"1:2","n_sightings":1.5}]})") << false;
        // 1e300 has no fraction, so a test for whole numbers alone would let it through. It needs
        // a range check too, because converting a double that does not fit into an integer is
        // undefined in C++.
        QTest::newRow("integer out of range")
            << QByteArray(R"({"items":[{"key":"1:2","n_sightings":1e300}]})") << false;
        // The hint is optional as a whole, but one that is present must have its latitude, and its
        // failure refuses the entire answer.
        QTest::newRow("hint without lat")
            << QByteArray(R"({"items":[{"key":"1:2","hint":{"lon":7.1}}]})") << false;
        QTest::newRow("null optional") << QByteArray(R"({"items":[{"key":"1:2","hint":null}]})") << true;
        QTest::newRow("number for a flag")
            << QByteArray(R"({"items":[{"key":"1:2","same_level":1}]})") << false;
        // Checks only that these spellings leave the answer readable, not where their values end
        // up.
        QTest::newRow("camelCase keys")
            << QByteArray(R"({"items":[{"key":"1:2","levelId":"Q.HG.E","bestAt":{"lon":1,"lat":2}}]})")
            << true;
        QTest::newRow("not an object") << QByteArray("[]") << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
    }
    void answersDecodeStrictly()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        QCOMPARE(decoded<BeaconHuntDTO>(json.constData()).has_value(), reads);
    }

    // Neighbouring fields get different numbers, such as 5, 10 and 20 for the points or 7.1 and
    // 7.2 for the longitudes, so a value read into the wrong field is noticed.
    void huntItemReadsEveryField()
    {
        const auto hunt = decoded<BeaconHuntDTO>(R"({"items":[{"key":"4:1021","status":"heard","goal":"place",
            "building":"HG","level_id":"Q.HG.E","hint":{"lon":7.1,"lat":51.2,"radius_m":8,"source":"rssi"},
            "distance_m":12.5,"bearing_deg":270,"same_level":true,"best_rssi":-77,"best_at":{"lon":7.2,"lat":51.3,
            "level_id":"Q.HG.E"},"my_best_rssi":-80,"n_sightings":3,"last_heard_at":"2026-12-14T10:00:00Z",
            "points":{"place":5,"confirm":10,"building_bonus":20}}],"tips":["Look up"]})");
        // QVERIFY leaves the slot when it fails, so the dereferences below are reached only with a
        // decoded answer. The later checks on verdict and board serve the same purpose.
        QVERIFY(hunt);
        const BeaconHuntItemDTO &item = hunt->items.at(0);
        QCOMPARE(item.id(), QStringLiteral("4:1021"));
        QCOMPARE(item.hint, (BeaconHintDTO { 7.1, 51.2, 8.0, QStringLiteral("rssi") }));
        QCOMPARE(item.bestAt, (BeaconPointDTO { 7.2, 51.3, QStringLiteral("Q.HG.E") }));
        QCOMPARE(item.nSightings, 3);
        QCOMPARE(item.points, (BeaconHuntPointsDTO { 5, 10, 20 }));
        QCOMPARE(item.sameLevel, true);
        QCOMPARE(hunt->tips, QList<QString> { QStringLiteral("Look up") });

        const auto verdict = decoded<BeaconPlacementResponseDTO>(R"({"placement_id":"p1","valid":true,
            "beacon":{"key":"4:1021","status":"placed","n_placements":1,"last_rssi":-61},
            "points":[{"kind":"placement","key":"4:1021","points":5}]})");
        QVERIFY(verdict);
        QCOMPARE(verdict->beacon->nPlacements, 1);
        QCOMPARE(verdict->points->at(0).points, 5);
        // An award must carry its points; one bad element in a list refuses the whole answer.
        QVERIFY(!decoded<BeaconPlacementResponseDTO>(R"({"points":[{"kind":"placement"}]})"));

        // The user's own row under "me" reads without points, while the rows in the items list
        // need them, as the last check shows.
        const auto board = decoded<BeaconLeaderboardDTO>(R"({"items":[{"rank":1,"points":40,"is_me":true,
            "first_sightings":2}],"me":{"rank":1,"daily_cap":60},"rules":{"first_in_building":20}})");
        QVERIFY(board);
        QCOMPARE(board->items.at(0).firstSightings, 2);
        QCOMPARE(board->me->dailyCap, 60);
        QCOMPARE(board->rules->firstInBuilding, 20);
        QVERIFY(!decoded<BeaconLeaderboardDTO>(R"({"items":[{"rank":1}]})"));
    }

    void pointsOnOffer_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<qint64>("points");
        // Amounts that are missing fall back one by one: confirming counts 10 by default, and the
        // given bonus of 3 makes 13.
        QTest::newRow("confirm with only a bonus")
            << QByteArray(R"("goal":"confirm","points":{"building_bonus":3})") << qint64(13);
        QTest::newRow("place without points") << QByteArray(R"("goal":"place")") << qint64(5);
        // The goal is compared with its case, so "Confirm" does not count as confirming and earns
        // the 5 for placing.
        QTest::newRow("capital Confirm places") << QByteArray(R"("goal":"Confirm")") << qint64(5);
        QTest::newRow("confirm without points") << QByteArray(R"("goal":"confirm")") << qint64(10);
        // Without a goal the item counts as one to place: 7 plus the bonus of 20 makes 27, and the
        // confirm amount is not added.
        QTest::newRow("place with points")
            << QByteArray(R"("points":{"place":7,"confirm":1,"building_bonus":20})") << qint64(27);
    }
    void pointsOnOffer()
    {
        QFETCH(QByteArray, item);
        QFETCH(qint64, points);
        // Rows hold only the part under test; the key is added here because an item without one
        // would not decode.
        const auto hunt = decoded<BeaconHuntDTO>("{\"items\":[{\"key\":\"1:2\"," + item + "}]}");
        QVERIFY(hunt);
        QCOMPARE(hunt->items.at(0).pointsOnOffer(), points);
    }

    void awardLabels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<QString>("label");
        const std::optional<QString> key = QStringLiteral("4:1021");
        QTest::newRow("first sighting") << "first_sighting" << key << "First to hear 4:1021";
        QTest::newRow("placement, no key") << "placement" << std::optional<QString>() << "Placed a beacon";
        QTest::newRow("confirmation") << "confirmation" << key << "Confirmed 4:1021";
        QTest::newRow("building ignores key")
            << "first_in_building" << key << "First beacon in this building";
        // A kind without a text of its own is made readable: underscores become spaces and each
        // word gets one leading capital, so streak_BONUS gives Streak Bonus.
        QTest::newRow("other kind") << "streak_BONUS" << key << "Streak Bonus";
    }
    void awardLabels()
    {
        QFETCH(QString, kind);
        QFETCH(std::optional<QString>, key);
        QFETCH(QString, label);
        BeaconPointAwardDTO award;
        award.kind = kind;
        award.key = key;
        QCOMPARE(award.label(), label);
    }

    void textsAskTheTranslator_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("translated");
        // The brackets in the expected texts prove that a string went through the translator. The
        // texts must be made in this slot, while the translator is installed; the test itself only
        // compares the finished strings.
        BracketingTranslator translator("BeaconHunt");
        QCoreApplication::installTranslator(&translator);
        const auto label = [](const char *kind, std::optional<QString> key) {
            BeaconPointAwardDTO award;
            award.kind = QString::fromLatin1(kind);
            award.key = std::move(key);
            return award.label();
        };
        using Kind = BeaconHotCold::Advice::Kind;
        // The key stands inside the brackets, so it is part of the translated sentence and not
        // appended to it.
        QTest::newRow("award") << label("first_sighting", QStringLiteral("4:1021"))
                               << "[First to hear 4:1021]";
        QTest::newRow("award, no key") << label("confirmation", std::nullopt) << "[Confirmed a beacon]";
        QTest::newRow("building") << label("first_in_building", std::nullopt)
                                  << "[First beacon in this building]";
        QTest::newRow("refused") << beaconPlacementReasonText(QStringLiteral("distance_to_peak"))
                                 << "[You placed it too far from where the signal peaked (max 8 m).]";
        QTest::newRow("advice") << BeaconHotCold::Advice { Kind::lost }.text()
                                << "[Signal lost \u2014 go back to where it was warmer.]";
        // A positive angle, here 40, means a turn to the right.
        QTest::newRow("turn") << BeaconHotCold::Advice { Kind::turn, 40 }.text()
                              << "[It got warmer towards your right \u2014 turn right.]";
        // Taken out before the local translator is destroyed, so that later tests see plain texts
        // again.
        QCoreApplication::removeTranslator(&translator);
    }
    void textsAskTheTranslator()
    {
        QFETCH(QString, shown);
        // QTEST compares with the named column of the current row, so that column needs no QFETCH.
        QTEST(shown, "translated");
    }

    void leaderRowIdentity_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("id");
        // A user id is used as it stands and wins over the alias, with no rank in front.
        QTest::newRow("user id") << QByteArray(R"({"rank":3,"points":1,"user_id":"u7","alias":"fox"})")
                                 << "u7";
        // Without a user id the rank and a name make the id, and the alias goes before the
        // username: 3-fox, not 3-ann.
        QTest::newRow("alias") << QByteArray(R"({"rank":3,"points":1,"alias":"fox","username":"ann"})")
                               << "3-fox";
        QTest::newRow("username") << QByteArray(R"({"rank":2,"points":1,"username":"ann"})") << "2-ann";
        // With no name at all the rank and the dash remain, so such rows are told apart by rank
        // alone.
        QTest::newRow("neither") << QByteArray(R"({"rank":3,"points":1})") << "3-";
    }
    void leaderRowIdentity()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, id);
        const auto board = decoded<BeaconLeaderboardDTO>("{\"items\":[" + row + "]}");
        QVERIFY(board);
        QCOMPARE(board->items.at(0).id(), id);
    }

    void reasonTexts_data()
    {
        QTest::addColumn<std::optional<QString>>("reason");
        QTest::addColumn<QString>("text");
        const QString weak = QStringLiteral(
            "The signal you heard was too weak (needs at least \u221280 dBm). Get closer first.");
        const QString far
            = QStringLiteral("The spot you tapped is far from where your phone heard the beacon "
                             "loudest. Aim at the beacon near the peak.");
        QTest::newRow("absent") << std::optional<QString>() << "The placement didn't pass the signal check.";
        // A reason that is present but empty is treated like an absent one, so the user never gets
        // a blank message.
        QTest::newRow("empty") << std::optional<QString>(QString())
                               << "The placement didn't pass the signal check.";
        QTest::newRow("not heard")
            << std::optional<QString>("Not heard lately")
            << "Your phone hasn't heard this beacon in the last hour. Walk close to it "
               "with the hunt screen open, then place it.";
        // Known reasons are recognised whatever their case.
        QTest::newRow("upper case weak") << std::optional<QString>("WEAK_SIGNAL") << weak;
        QTest::newRow("far before distance") << std::optional<QString>("too_far") << far;
        // This reason also contains "peak", yet it must get the distance text and not the one
        // about a signal mismatch; keep that in mind when changing the order of the checks.
        QTest::newRow("distance to peak") << std::optional<QString>("distance_to_peak")
                                          << "You placed it too far from where the signal peaked (max 8 m).";
        QTest::newRow("peak rssi") << std::optional<QString>("peak_rssi_mismatch")
                                   << "The reported signal doesn't match what your phone uploaded.";
        // A reason not recognised is shown with spaces for underscores and its capitals untouched,
        // unlike an award label, which is recased.
        QTest::newRow("other, case kept") << std::optional<QString>("Level_Mismatch") << "Level Mismatch";
    }
    void reasonTexts()
    {
        QFETCH(std::optional<QString>, reason);
        QFETCH(QString, text);
        QCOMPARE(beaconPlacementReasonText(reason), text);
    }

    void buildingCodes_data()
    {
        QTest::addColumn<std::optional<QString>>("level");
        QTest::addColumn<std::optional<QString>>("building");
        QTest::newRow("three parts") << std::optional<QString>("Q.K1.E") << std::optional<QString>("K1");
        // Empty parts are dropped before counting: Q..K1.E leaves Q, K1 and E, and the second is
        // the building.
        QTest::newRow("empty part skipped")
            << std::optional<QString>("Q..K1.E") << std::optional<QString>("K1");
        // Two parts are too few to name a building, although the second looks like one.
        QTest::newRow("two parts") << std::optional<QString>("Q.K1") << std::optional<QString>();
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
    }
    void buildingCodes()
    {
        QFETCH(std::optional<QString>, level);
        QFETCH(std::optional<QString>, building);
        QCOMPARE(levelBuildingCode(level), building);
    }
};

// The guiless main creates a QCoreApplication, which installing a translator needs, but no GUI.
QTEST_GUILESS_MAIN(TestBeaconRecords)
#include "tst_beaconrecords.moc"
