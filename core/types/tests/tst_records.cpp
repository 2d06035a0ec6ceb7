// SPDX-License-Identifier: MIT
#include "core/types/foodrecords.h"
#include "core/types/placerecords.h"
#include "core/types/profilerecords.h"
#include "core/types/routerecords.h"
#include "core/types/sharingrecords.h"
#include "core/types/timetablerecords.h"

#include <QtTest>

using namespace qvn;

namespace {

/// Every key of a JSON value, at any depth, except inside maps keyed by data.
void collectKeys(const QJsonValue &value, QStringList &keys)
{
    // Numbers, texts, booleans and null match neither branch, so they add nothing and end the
    // recursion.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            keys.append(it.key());
            if (it.key() == u"buildings") { // keyed by building code: data, not field names
                // A building code such as HPH has capitals and would fail the lowercase check in
                // roundTrips. So the codes are passed over, while the keys inside each building's
                // entry are still collected.
                for (const QJsonValue &entry : it.value().toObject())
                    collectKeys(entry, keys);
                // Skips the general descent below, which would add the building codes after all.
                continue;
            }
            collectKeys(it.value(), keys);
        }
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collectKeys(item, keys);
    }
}

/// Encodes with snake_case keys, checks that no key has a capital, decodes and compares; the
/// same with the record's own field names.
template <typename T> bool roundTrips(const T &sample, const QStringList &expectedKeys = {})
{
    // No style is passed here, so this pass holds the encoder's default to snake_case. The value
    // is only inspected for its keys; decoding starts from the bytes further down.
    const QJsonValue wire = encodeJson(sample);
    QStringList keys;
    collectKeys(wire, keys);
    for (const QString &key : keys) {
        // A key equals its own lowercase form only when it has no capital: course_number passes,
        // courseNumber ends the test.
        if (key != key.toLower()) {
            qWarning() << "not snake_case:" << key;
            return false;
        }
    }
    // Checks presence only. Extra keys do no harm, and a key counts at whatever depth it was
    // found, so room_id inside the from object of a route request is enough.
    for (const QString &key : expectedKeys) {
        if (!keys.contains(key)) {
            qWarning() << "missing wire key" << key << "in" << keys;
            return false;
        }
    }
    const QByteArray bytes = encodeJsonBytes(sample);
    // A decoder that rejects the bytes throws JsonDecodeError, which is not caught here: it leaves
    // roundTrips as an exception, not as false. False means that decoding worked but gave a
    // different record.
    if (!(decodeJsonBytes<T>(bytes) == sample)) {
        qWarning() << "snake round trip differs:" << bytes;
        return false;
    }
    const QByteArray own = encodeJsonBytes(sample, JsonKeyStyle::FieldNames);
    // The decoder is not told which style it gets, so it has to recognise both spellings of a key
    // by itself.
    if (!(decodeJsonBytes<T>(own) == sample)) {
        qWarning() << "field-name round trip differs:" << own;
        return false;
    }
    return true;
}

// Sample used by the user, me and patch records. The keys of the inner object are gathered by
// collectKeys like any others, so keep them in lowercase.
AvatarDTO avatar()
{
    return { QStringLiteral("builder"), QJsonObject { { "skin", 2 }, { "hair", "bob" } },
        QStringLiteral("p1"), QStringLiteral("/a.png") };
}

// Sample for the place and food tests. The dash in the hours is outside ASCII, so the trip through
// bytes also covers text encoding.
CanteenDTO canteen()
{
    return { QStringLiteral("c1"), QStringLiteral("Mensa"), QStringLiteral("HPH"), 8.5, 47.4,
        QStringLiteral("HPH.E"), QStringLiteral("11–14"), true,
        PlacePhotoDTO { QStringLiteral("/m.jpg"), QStringLiteral("QHV"), QStringLiteral("Hall") } };
}

// Names c1 as its canteen, the id that canteen() carries, so the two fit together in the food
// session sample.
DishDTO dish()
{
    return { QStringLiteral("d1"), QStringLiteral("c1"), QStringLiteral("Rösti"), QStringLiteral("with egg"),
        6.5, QStringLiteral("/d.jpg"), QStringLiteral("potato"), true, false,
        { QStringLiteral("egg"), QStringLiteral("milk") } };
}

} // namespace

// Holds the records to their JSON form. Some slots build filled samples and pass them to
// roundTrips, others decode handwritten bodies to pin the fallbacks for missing or odd values, and
// others check texts derived from a record. The slots share no state, so each can run alone; one
// ending in _data supplies the rows for the slot of the same name.
class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    // The expected keys are mainly those of several words, because only there do the two key
    // styles differ. A key of one lowercase word would look the same even if the conversion did
    // nothing.
    void profileRecords()
    {
        const UserDTO user { QStringLiteral("u1"), QStringLiteral("ada"), QStringLiteral("Ada"), avatar(),
            QStringLiteral("/u.jpg") };
        QVERIFY(roundTrips(user, { "display_name", "photo_url", "preset_id" }));
        MeDTO me { QStringLiteral("u1"), QStringLiteral("ada"), QStringLiteral("Ada"), avatar(),
            QStringLiteral("/u.jpg"), true, QStringLiteral("D-INFK"), QStringLiteral("5"),
            DietDTO { true, false }, QList<QString> { QStringLiteral("nuts") }, 9.0, true,
            QStringLiteral("lift") };
        QVERIFY(roundTrips(me, { "price_cap_chf", "route_vertical" }));
        // The typed empty list, unlike a bare pair of braces, means a list without entries even
        // where the field is optional, and it must come back equal.
        MePatch patch { QStringLiteral("Ada"), avatar(), DietDTO { false, true }, QList<QString> {}, 8.0,
            false, QStringLiteral("tok"), true, QStringLiteral("stairs") };
        QVERIFY(roundTrips(patch, { "apns_token" }));
        const GroupDTO group { QStringLiteral("g1"), QStringLiteral("Lunch"), { user },
            { QStringLiteral("u1") }, QStringLiteral("u1") };
        QVERIFY(roundTrips(group, { "member_ids", "owner_id" }));
        QVERIFY(roundTrips(RegisterResponse { QStringLiteral("u1"), QStringLiteral("t") }, { "user_id" }));
        QVERIFY(
            roundTrips(LoginBody { QStringLiteral("ada"), QStringLiteral("a2V5"), QStringLiteral("cHVi") },
                { "auth_key", "device_pubkey_b64" }));
        QVERIFY(roundTrips(
            InviteDTO { QStringLiteral("X1"), QStringLiteral("/i/X1"), QStringLiteral("2025-01-01") },
            { "expires_at" }));
        QVERIFY(roundTrips(AcceptInviteBody { QStringLiteral("X1") }));
        QVERIFY(roundTrips(FriendBody { QStringLiteral("u2") }, { "user_id" }));
        QVERIFY(
            roundTrips(GroupBody { QStringLiteral("Lunch"), { QStringLiteral("u1") } }, { "member_ids" }));
        // The second value is unset and must still be unset after decoding, or the comparison
        // fails.
        QVERIFY(roundTrips(PhotoUploadResponse { QStringLiteral("/p.jpg"), std::nullopt }));
    }

    void placeRecords()
    {
        QVERIFY(roundTrips(
            SearchHitDTO { QStringLiteral("room"), QStringLiteral("r1"), QStringLiteral("HPH G 1"),
                QStringLiteral("Lab"), QStringLiteral("HPH"), QStringLiteral("HPH.G"), 8.5, 47.4, 0.7 },
            { "level_id" }));
        QVERIFY(roundTrips(Destination { QStringLiteral("Lab"), QStringLiteral("HPH"), QStringLiteral("r1"),
                               QStringLiteral("p1"), QStringLiteral("G1"), QStringLiteral("HPH"),
                               QStringLiteral("HPH.G"), 8.5, 47.4 },
            { "room_id", "poi_id", "room_code" }));
        QVERIFY(roundTrips(canteen(), { "opening_hours", "open_now" }));
        QVERIFY(roundTrips(dish(), { "canteen_id", "price_student_chf", "image_url", "icon_key" }));
        // One value is left at nullopt among many that are set, so a single round trip covers both
        // cases.
        OccupancyDTO occupancy { QStringLiteral("r1"), QStringLiteral("quiet"), QStringLiteral("high"),
            QStringLiteral("wifi"), QStringLiteral("14:00"), 3, 4, 2, 6, false, std::nullopt,
            QStringLiteral("2025-01-01T10:00:00Z"), true, false, QStringLiteral("15:00"), true,
            QList<QString> { QStringLiteral("8-12") } };
        QVERIFY(roundTrips(occupancy, { "people_est", "few_devices", "wifi_as_of", "hours_today" }));
        // The map key HPH is data with capitals. It gets past the lowercase check because
        // collectKeys skips the keys directly under buildings; the field names inside the entry
        // are still checked.
        ManifestDTO manifest { QStringLiteral("7"),
            QMap<QString, ManifestDTO::Building> {
                { QStringLiteral("HPH"), { QStringLiteral("/b/HPH/3"), QStringLiteral("12") } } },
            ManifestDTO::Venue { QStringLiteral("/venue/index.json") },
            QStringLiteral("/venue/search.sqlite") };
        QVERIFY(roundTrips(manifest, { "search_sqlite", "venue_version" }));
    }

    void routeRecords()
    {
        // The edge list has a gap as its second entry. The gap must keep its place in the array:
        // if it were dropped, the list would shrink from two entries to one and the comparison
        // would fail.
        RouteLegDTO leg { QStringLiteral("HPH.G"), { { 8.5, 47.4 }, { 8.51, 47.41 } }, QStringLiteral("path"),
            true, QList<std::optional<QString>> { QStringLiteral("tavrin:1~2"), std::nullopt },
            QStringLiteral("u1"), QStringLiteral("u2"), 3 };
        RouteStepDTO step { QStringLiteral("Turn left"), QStringLiteral("HPH.G"), 12.5,
            QStringLiteral("left"), 0.0 };
        RouteDTO route { { leg }, { step }, 120.0, 95.0, { QStringLiteral("Stairs ahead") }, 0.4, 10.0, true,
            1 };
        // These keys come from several levels. collectKeys walks through the arrays of legs and
        // steps, so this one check on the route covers the nested records too.
        QVERIFY(roundTrips(route,
            { "distance_m", "duration_s", "min_confidence", "low_confidence_m", "access_ok", "access_tier",
                "edge_ids", "unit_from", "level_id", "start_m" }));
        // The two ends are given in different ways, one by room and one by point, so each leaves
        // the other's field unset.
        RouteRequestBody request;
        request.from.roomId = QStringLiteral("r1");
        request.to.point = RouteRequestPoint { 8.5, 47.4, QStringLiteral("HPH.G") };
        request.stepFree = true;
        request.vertical = QStringLiteral("lift");
        QVERIFY(roundTrips(request, { "step_free", "room_id", "level_id" }));
        // Unset fields must be left out altogether, not written as null: from holds room_id and
        // nothing else.
        QCOMPARE(encodeJson(request).toObject().value("from").toObject().keys(), QStringList { "room_id" });
        RouteReportBody report { QStringLiteral("edge"), { QStringLiteral("tavrin:1~2") },
            QStringLiteral("HPH.G"), 8.5, 47.4, jsonEnumText(RouteReportReason::lockedDoor),
            QStringLiteral("closed"),
            RouteReportBody::RouteInfo { QStringLiteral("A"), QStringLiteral("B"), 50.0 },
            QStringLiteral("tavrin"), QStringLiteral("guiding") };
        QVERIFY(roundTrips(report, { "edge_ids", "from_label" }));
        // The record keeps the reason as text, so the round trip would pass with any spelling.
        // This line pins the one made from the enumerator: lockedDoor becomes locked_door, in the
        // same manner as the keys.
        QCOMPARE(report.reason, QStringLiteral("locked_door"));
        QVERIFY(roundTrips(RouteReportResponse { true, QStringLiteral("tavrin:1~2"), false,
                               RouteReportResponse::Flag { QStringLiteral("open") } },
            { "avoided_for_you", "primary_edge_id" }));
        // One list has an entry and the other is empty; both must come back as given.
        QVERIFY(roundTrips(RouteAvoidDTO { QList<QString> { QStringLiteral("a") }, QList<QString> {}, 30.0 },
            { "refresh_s" }));
    }

    void sharingRecords()
    {
        // Each target sets one of its two ids and leaves the other empty. The two samples are then
        // used apart and, in the update body, side by side in one list.
        const SharingTarget user { QStringLiteral("u1"), std::nullopt };
        const SharingTarget group { std::nullopt, QStringLiteral("g1") };
        QVERIFY(roundTrips(SharingDTO { true, QList<SharingTarget> { user }, QList<SharingTarget> { group } },
            { "disabled_targets", "group_id" }));
        QVERIFY(roundTrips(SharingUpdateBody { { user, group }, true }));
        // A target for a user must not mention group_id, not even with a null value.
        QCOMPARE(encodeJson(user).toObject().keys(), QStringList { "user_id" });
        QVERIFY(roundTrips(InboxItemDTO { QStringLiteral("u1"), QStringLiteral("d1"), QStringLiteral("d2"),
                               QStringLiteral("Y3Q="), QStringLiteral("2025-01-01T10:00:00Z") },
            { "sender_user_id", "ciphertext_b64" }));
        QVERIFY(roundTrips(BlobsBody { { BlobItem { QStringLiteral("d2"), QStringLiteral("Y3Q=") } } },
            { "recipient_device_id" }));
        QVERIFY(roundTrips(DeviceKeyDTO { QStringLiteral("d1"), QStringLiteral("cHVi") }, { "pubkey_b64" }));
        QVERIFY(
            roundTrips(DeviceKeyBody { QStringLiteral("d1"), QStringLiteral("cHVi"), QStringLiteral("c2ln") },
                { "signature_b64" }));
        const KeyBlobDTO blob { 1, QStringLiteral("AES-256-GCM"), QStringLiteral("bm9uY2U="),
            QStringLiteral("Y3Q=") };
        // The keys v and alg read the same in both styles, so listing them pins the names
        // themselves rather than the conversion.
        QVERIFY(roundTrips(blob, { "nonce_b64", "ct_b64", "v", "alg" }));
        QVERIFY(roundTrips(AccountKeyDTO { QStringLiteral("cHVi"), blob }, { "key_blob" }));
        QVERIFY(roundTrips(AccountKeyBody { QStringLiteral("cHVi"), blob, true }, { "replace" }));
        QVERIFY(roundTrips(
            VismoPlaintext { 8.5, 47.4, QStringLiteral("HPH.G"), QStringLiteral("HPH"), QStringLiteral("r1"),
                4.0, QStringLiteral("p1"), 1700000000.5, QStringLiteral("arrive") },
            { "accuracy_m", "pose_id" }));
        // With nothing set, the object has no keys at all, which shows that no field is written
        // with a default value.
        QCOMPARE(encodeJson(VismoPlaintext {}).toObject().size(), 0);
    }

    // Each row gives the sender under a different key. The time comes as ts, as created_at or not
    // at all, and an empty ts column stands for a time that is absent.
    void inboxAlternateKeys_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("ts");
        QTest::newRow("sender_user_id")
            << QByteArray("{\"sender_user_id\":\"a\",\"ciphertext_b64\":\"x\",\"ts\":\"t1\"}") << "a"
            << "t1";
        QTest::newRow("sender_id") << QByteArray(
            "{\"sender_id\":\"b\",\"ciphertext_b64\":\"x\",\"created_at\":\"t2\"}")
                                   << "b"
                                   << "t2";
        QTest::newRow("from_user_id")
            << QByteArray("{\"from_user_id\":\"c\",\"ciphertext_b64\":\"x\"}") << "c" << QString();
    }
    void inboxAlternateKeys()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, sender);
        QFETCH(QString, ts);
        const auto item = decodeJsonBytes<InboxItemDTO>(body);
        // value_or turns an absent value into a null QString, which compares equal to an empty
        // one. A missing sender therefore fails against the letters in the rows, while a missing
        // time matches the last row.
        QCOMPARE(item.senderUserId.value_or(QString()), sender);
        QCOMPARE(item.ts.value_or(QString()), ts);
        // A sender alone is not enough: without ciphertext_b64 the item is refused. The check does
        // not depend on the row, so it repeats for each of the three.
        QVERIFY_THROWS_EXCEPTION(
            JsonDecodeError, (void)decodeJsonBytes<InboxItemDTO>("{\"sender_id\":\"b\"}"));
    }

    void foodRecords()
    {
        // The same option serves as the top choice and as the only runner-up, so the nested
        // canteen and dish are encoded in both places.
        RecommendationOptionDTO top { canteen(), QStringLiteral("c1"), dish(), QStringLiteral("d1"), 0.9,
            QStringLiteral("compromise"), 120.0, 90.0 };
        FoodSessionDTO session { QStringLiteral("s1"), QStringLiteral("g1"), QStringLiteral("decided"),
            QStringLiteral("u1"),
            { FoodSessionMemberDTO { QStringLiteral("u1"), true, { QStringLiteral("d1") } } },
            RecommendationDTO { top, { top } } };
        QVERIFY(
            roundTrips(session, { "group_id", "created_by", "yes_dish_ids", "runner_ups", "distance_m" }));
        // Asked of the sample, whose status is the text decided, and not of a decoded copy.
        QVERIFY(session.isDecided());
        QVERIFY(roundTrips(FoodSessionBody { QStringLiteral("g1") }, { "group_id" }));
        // Without a group the key is left out. Comparing bytes also holds the writer to a compact
        // form, with no spaces or line breaks.
        QCOMPARE(encodeJsonBytes(FoodSessionBody {}), QByteArray("{}"));
        QVERIFY(roundTrips(SwipeBatchBody { { SwipeBody { QStringLiteral("d1"), true } }, true },
            { "keep_existing", "dish_id" }));
        QVERIFY(roundTrips(DestinationBody { QStringLiteral("c1") }, { "canteen_id" }));
    }

    void foodSessionReadsTolerantly()
    {
        // One body gathers several deviations: ids given as numbers, starter_id in place of
        // created_by, no status, a member that is no object, and a canteen given as a bare number.
        const auto session
            = decodeJsonBytes<FoodSessionDTO>("{\"id\":12,\"starter_id\":7,\"members\":[{\"user_id\":3,"
                                              "\"done\":true,\"yes_dish_ids\":[1,\"d2\"]},5],"
                                              "\"recommendation\":{\"top\":{\"canteen\":9,\"dish\":{\"id\":"
                                              "\"d1\",\"canteen_id\":9,\"name\":\"X\"}}}}");
        QCOMPARE(session.id, QStringLiteral("12"));
        // The body has no status, so open is the fallback.
        QCOMPARE(session.status, QStringLiteral("open"));
        QCOMPARE(session.createdBy, std::optional<QString>(QStringLiteral("7")));
        // The bare 5 is not an object and is dropped, while the member before it is kept: one
        // unreadable entry does not cost the whole list.
        QCOMPARE(session.members.size(), 1);
        QCOMPARE(session.members[0].yesDishIds, (QList<QString> { "1", "d2" }));
        // The option holds the number 9 where a canteen object could stand. The number is kept as
        // the canteen's id, in text form.
        QCOMPARE(session.recommendation->top->canteenId, std::optional<QString>(QStringLiteral("9")));
        QCOMPARE(session.recommendation->top->dish->canteenId, QStringLiteral("9"));
        // The tolerance ends at the outermost value: an array in place of the session throws.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, (void)decodeJsonBytes<FoodSessionDTO>("[]"));
    }

    void timetableRecords()
    {
        CourseDTO course { QStringLiteral("252-0027"), QStringLiteral("Programming"), QStringLiteral("V"),
            { QStringLiteral("Prof. A") },
            { CourseSlotDTO { QStringLiteral("HPH"), QStringLiteral("G"), QStringLiteral("1") } } };
        // No expected keys are listed because those of a course and its slots are single lowercase
        // words, alike in both styles.
        QVERIFY(roundTrips(course));
        // The number arrives under its alternate key, the lecturers as one text instead of a list,
        // and the slots as a number, which is no array and is passed over.
        const auto tolerant = decodeJsonBytes<CourseDTO>(
            "{\"course_number\":\"1\",\"lecturers\":\"Solo\",\"slots\":7,\"type\":3}");
        QCOMPARE(tolerant.number, QStringLiteral("1"));
        // The body has no title, so the course number stands in for it.
        QCOMPARE(tolerant.title, QStringLiteral("1"));
        QCOMPARE(tolerant.lecturers, QList<QString> { QStringLiteral("Solo") });
        QVERIFY(tolerant.courseSlots.isEmpty());
        // A number is not accepted as the type: 3 leaves it unset, whereas the numeric session id
        // 12 above was turned into text.
        QCOMPARE(tolerant.type, std::nullopt);
        // Nothing in the body replaces the number a CourseDTO starts with, so the question mark
        // remains.
        QCOMPARE(decodeJsonBytes<CourseDTO>("{}").number, QStringLiteral("?"));

        // The values are chosen for the derived texts below. The start is a whole second, the end
        // lies 6300 s later, which is 105 minutes, and the floor is present but empty, so the
        // location must skip it without leaving a double space.
        ScheduleEventDTO event { QStringLiteral("252-0027"), QStringLiteral("Programming"),
            QStringLiteral("V"), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC),
            QDateTime::fromSecsSinceEpoch(1700006300, Qt::UTC), QStringLiteral("HPH"), QString(),
            QStringLiteral("1"), QStringLiteral("r1") };
        QVERIFY(roundTrips(event, { "course_number", "room_id" }));
        QCOMPARE(event.id(), QStringLiteral("252-0027-1700000000.0"));
        QCOMPARE(event.locationText(), QStringLiteral("HPH 1"));
        QCOMPARE(event.durationText(), QStringLiteral("1\u00A0h\u00A045\u00A0min"));
    }

    void derivedTexts_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        // Zero counts as a whole number of hours and so reads as 0 h, not 0 min.
        QTest::newRow("zero") << 0 << "0\u00A0h";
        QTest::newRow("45") << 45 << "45\u00A0min";
        QTest::newRow("60") << 60 << "1\u00A0h";
        // The shortest duration that needs both parts, one minute past the plain hour above.
        QTest::newRow("61") << 61 << "1\u00A0h\u00A01\u00A0min";
        QTest::newRow("120") << 120 << "2\u00A0h";
    }
    void derivedTexts()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        ScheduleEventDTO event;
        event.start = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        // The extra 59 seconds must be cut off, not rounded up: the row for 45 spans 2759 s and
        // still has to read 45 min.
        event.end = event.start.addSecs(minutes * 60 + 59);
        QCOMPARE(event.durationText(), text);
    }

    void occupancySummary_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line"); // empty: none
        // The figures would be enough for a line about people, but a summary in the body takes
        // precedence.
        QTest::newRow("summary wins")
            << QByteArray("{\"summary\":\"Quiet now\",\"devices\":3,\"people_est\":4}") << "Quiet now";
        // Both conditions hold in this body, so the row fixes their order: few devices come before
        // the note about an estimate.
        QTest::newRow("few devices") << QByteArray("{\"few_devices\":true,\"source\":\"estimate\"}")
                                     << "Almost empty";
        QTest::newRow("estimate") << QByteArray("{\"source\":\"estimate\",\"devices\":2}")
                                  << "Estimate (no live data)";
        // The source is not an estimate and there is no figure to show, so no line is expected.
        QTest::newRow("nothing") << QByteArray("{\"source\":\"wifi\"}") << QString();
        QTest::newRow("range") << QByteArray(
            "{\"devices\":3,\"people_est\":4,\"people_low\":2,\"people_high\":6}")
                               << "~4 people (2\u20136)";
        // Both bounds are 4, so the range would say nothing new and is left out.
        QTest::newRow("equal range") << QByteArray(
            "{\"devices\":3,\"people_est\":4,\"people_low\":4,\"people_high\":4}")
                                     << "~4 people";
    }
    void occupancySummary()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        // An absent line and an empty one look alike after value_or; the row without a line
        // accepts either.
        QCOMPARE(decodeJsonBytes<OccupancyDTO>(body).summaryLine().value_or(QString()), line);
    }

    void tolerantReaders()
    {
        // User records: identifier from user_id, else id, numbers become text, username "?".
        QCOMPARE(decodeJsonBytes<UserDTO>("{\"user_id\":5,\"id\":\"x\"}").id, QStringLiteral("5"));
        const auto anonymous = decodeJsonBytes<UserDTO>("{}");
        QCOMPARE(anonymous.username, QStringLiteral("?"));
        // The body has no identifier, yet the id is not empty. Its 36 characters are the length of
        // a UUID written with hyphens and without braces; only the length is checked.
        QCOMPARE(anonymous.id.size(), 36);
        // An empty object still gives a user, but a bare text is no record and throws.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, (void)decodeJsonBytes<UserDTO>("\"ada\""));
        // Groups: member ids come from the members when the answer has none.
        const auto group = decodeJsonBytes<GroupDTO>(
            "{\"id\":1,\"name\":\"G\",\"members\":[{\"id\":\"a\"},{\"id\":\"b\"}]}");
        QCOMPARE(group.memberIds, (QList<QString> { "a", "b" }));
        // Manifest: each field on its own.
        const auto manifest = decodeJsonBytes<ManifestDTO>(
            "{\"version\":3,\"buildings\":[1],\"venue\":{\"index\":5},\"search_sqlite\":\"/s\"}");
        QCOMPARE(manifest.version, std::optional<QString>(QStringLiteral("3")));
        // An array where a map is expected leaves only this field unset; version and search_sqlite
        // from the same body are still read.
        QCOMPARE(manifest.buildings, std::nullopt);
        // The index 5 is not turned into text as the version 3 was, and without a usable index the
        // venue as a whole is unset.
        QCOMPARE(manifest.venue, std::nullopt);
        QCOMPARE(manifest.searchSqlite, std::optional<QString>(QStringLiteral("/s")));
        // Canteens read whatever is readable.
        const auto mensa = decodeJsonBytes<CanteenDTO>("{\"id\":4,\"name\":[],\"lon\":\"x\",\"lat\":47.1}");
        QCOMPARE(mensa.id, QStringLiteral("4"));
        // The text x is no number, so lon is unset, while lat next to it keeps its value.
        QCOMPARE(mensa.lon, std::nullopt);
        QCOMPARE(mensa.lat, std::optional<double>(47.1));
    }

    void searchHitSymbols()
    {
        SearchHitDTO hit;
        hit.type = QStringLiteral("canteen");
        QCOMPARE(symbolName(hit), QStringLiteral("fork.knife"));
        hit.type = QStringLiteral("unknown");
        // A type that has no symbol of its own falls back to the general pin.
        QCOMPARE(symbolName(hit), QStringLiteral("mappin"));
        Destination destination;
        destination.title = QStringLiteral("Here");
        destination.lon = 8.5;
        // Without a room code the id is put together from title, lon and lat. The latitude was not
        // set here and appears as 0.
        QCOMPARE(destination.id(), QStringLiteral("Here-8.5-0"));
        destination.roomCode = QStringLiteral("G1");
        // Once there is a room code it is the whole id; title and coordinates no longer take part.
        QCOMPARE(destination.id(), QStringLiteral("G1"));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
