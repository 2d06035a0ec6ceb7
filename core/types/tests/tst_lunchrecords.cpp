// SPDX-License-Identifier: MIT
// Group lunch answers: what each answer reads to, strictly here and tolerantly there.
#include "core/types/itemsorarray.h"
#include "core/types/lunchrecords.h"

#include <QJsonDocument>
#include <QUuid>
#include <QtTest>

using namespace qvn;

namespace {

// Checks how group lunch answers are decoded, above all where a bad value fails the whole answer
// and where it only loses a part. outcome() picks a decoder by the row's kind and turns the
// result, or the error, into one short text, so very different records fit one table. This helper
// does the last step for results by writing compact JSON. The tests after the table look at single
// fields, identity and hashing, size, and wrapped lists.
QString text(const QJsonValue &value)
{
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // A QJsonObject keeps its keys sorted, so expected texts list them alphabetically, whatever
    // order outcome() inserts them in.
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Keeps a missing text (null) apart from an empty one (""), a difference the opening-hours rows
// depend on.
QJsonValue optionalText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

/// What an answer read to, in a form one table can compare; "error: <type>" when it failed.
QString outcome(const QString &kind, const QByteArray &body)
{
    try {
        // Parsing happens inside the try, so a body that is not JSON also ends up as an "error:"
        // text.
        const QJsonValue json = parseJsonBytes(body);
        if (kind == u"canteens") {
            const FoodCanteensAnswer answer = decodeFoodCanteens(json);
            // The ids come from the canteen list, which keeps repeats, while extras has one entry
            // for an id.
            QJsonArray ids;
            for (const CanteenDTO &canteen : answer.canteens)
                ids.append(canteen.id);
            QJsonObject extras;
            for (auto it = answer.extras.cbegin(); it != answer.extras.cend(); ++it)
                extras.insert(it.key(),
                    QJsonObject { { "open_now", it->openNow ? QJsonValue(*it->openNow) : QJsonValue() },
                        { "hours", optionalText(it->todayHoursText()) } });
            return text(QJsonObject { { "canteens", ids }, { "extras", extras } });
        }
        if (kind == u"dishes") {
            const FoodDishesAnswer answer = decodeFoodDishes(json);
            QJsonObject compatible;
            for (auto it = answer.compatible.cbegin(); it != answer.compatible.cend(); ++it)
                compatible.insert(it.key(), it.value());
            return text(
                QJsonObject { { "dishes", int(answer.dishes.size()) }, { "compatible", compatible } });
        }
        if (kind == u"groups") {
            QStringList ids = decodeSoloGroupIds(json).values();
            // Sorted so that the expected text does not depend on the order values() returns.
            ids.sort();
            return text(QJsonArray::fromStringList(ids));
        }
        if (kind == u"snapshot") {
            const FoodSessionSnapshot snapshot = decodeFoodSessionSnapshot(json);
            const auto &extras = snapshot.extras;
            // For me and top only their presence is shown; their contents are checked in
            // oneMemberAndOneOptionReadBothWays().
            return text(QJsonObject { { "id", snapshot.dto.id }, { "me", bool(extras.me) },
                { "top", bool(extras.recommendation && extras.recommendation->top) } });
        }
        if (kind == u"liked") {
            const auto liked = decodeJson<FoodSessionExtras::Liked>(json);
            return text(QJsonObject { { "yes", liked.yes }, { "of", liked.of } });
        }
        if (kind == u"destination") {
            const auto destination = decodeJson<FoodDestinationDTO>(json);
            const auto place = destination.destination();
            return text(QJsonObject { { "name", optionalText(destination.displayName()) },
                { "destination", place ? QJsonValue(place->title) : QJsonValue() } });
        }
        if (kind == u"lunch") {
            const auto lunch = decodeJson<FoodLunchDTO>(json);
            // A lunch without an id gets a random UUID, which no table could name, so any UUID is
            // shown as a fixed mark. An id like 42 is not a UUID and is shown as read.
            const bool uuid = !QUuid::fromString(lunch.id).isNull();
            return text(QJsonObject { { "id", uuid ? QStringLiteral("<uuid>") : lunch.id },
                { "yes", QJsonArray::fromStringList(lunch.yesUserIds) } });
        }
        // A mistyped kind gives this text, which matches no expected outcome, so the row fails.
        return QStringLiteral("unknown kind");
    } catch (const JsonDecodeError &error) {
        // The type that failed, without the place inside it.
        return QStringLiteral("error: ")
            + error.message().section(u':', 0, 0).section(QStringLiteral(" ("), 0, 0);
    }
}

} // namespace

class TestLunchRecords : public QObject
{
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        // The canteen list accepts the number 7 as the text "7", but the extras do not. They are
        // dropped without an error, and open_now is lost with them.
        QTest::newRow("numeric canteen ids: canteens, no extras, no error")
            << "canteens" << QByteArray(R"({"canteens":[{"id":7,"name":"A","open_now":true}]})")
            << R"({"canteens":["7"],"extras":{}})";
        // The first of two entries with the same id sets the extras here, whereas for dishes the
        // last flag wins.
        QTest::newRow("repeated canteen: the first one's opening data")
            << "canteens" << QByteArray(R"([{"id":"a","open_now":true},{"id":"a","open_now":false}])")
            << R"({"canteens":["a","a"],"extras":{"a":{"hours":null,"open_now":true}}})";
        QTest::newRow("today's hours: two intervals")
            << "canteens" << QByteArray(R"([{"id":"a","today_hours":[["11:00","14:00"],["17:30","19:30"]]}])")
            << QString::fromUtf8(
                   R"({"canteens":["a"],"extras":{"a":{"hours":"11:00–14:00, 17:30–19:30","open_now":null}}})");
        // An interval needs both ends to be shown. With only one the text is empty but present,
        // unlike the null of the next row.
        QTest::newRow("today's hours: one-item interval gives the empty text")
            << "canteens" << QByteArray(R"([{"id":"a","today_hours":[["11:00"]]}])")
            << R"({"canteens":["a"],"extras":{"a":{"hours":"","open_now":null}}})";
        QTest::newRow("today's hours: empty list or missing give none")
            << "canteens" << QByteArray(R"([{"id":"a","today_hours":[]},{"id":"b"}])")
            << R"({"canteens":["a","b"],"extras":{"a":{"hours":null,"open_now":null},"b":{"hours":null,"open_now":null}}})";
        QTest::newRow("canteens that do not read fail the answer")
            << "canteens" << QByteArray(R"([{"id":"a"},3])") << "error: list of CanteenDTO";

        // All three dishes are counted. d has true and then false, so false remains, and e gets no
        // entry because a missing flag is not the same as false.
        QTest::newRow("repeated dish: the last flag; no flag, no entry")
            << "dishes"
            << QByteArray(
                   R"({"dishes":[{"id":"d","compatible":true},{"id":"d","compatible":false},{"id":"e"}]})")
            << R"({"compatible":{"d":false},"dishes":3})";
        // A flag that is a text costs the compatibility map but not the dishes.
        QTest::newRow("unreadable flags: no compatibility, dishes kept")
            << "dishes" << QByteArray(R"([{"id":"d","compatible":"yes"}])")
            << R"({"compatible":{},"dishes":1})";

        // Only an explicit true makes a group solo; a missing flag counts like false.
        QTest::newRow("solo true, false, missing")
            << "groups"
            << QByteArray(R"({"groups":[{"id":"a","solo":true},{"id":"b","solo":false},{"id":"c"}]})")
            << R"(["a"])";
        // Group entries take their id as text only, so the number 1 fails the answer; wrapping the
        // list, as in the next row, must not hide that.
        QTest::newRow("bare array with a numeric id fails")
            << "groups" << QByteArray(R"([{"id":1,"solo":true}])") << "error: list of FoodGroupEntry";
        QTest::newRow("the same entries wrapped fail the same way")
            << "groups" << QByteArray(R"({"groups":[{"id":1,"solo":true}]})")
            << "error: list of FoodGroupEntry";

        // The rows below put the part under test in place of %1. The rest is a session that reads,
        // so a failure comes from that part.
        const QByteArray session = R"({"id":"s1","status":"open","members":[],%1})";
        const auto withSession = [&session](const char *extra) {
            return QString::fromLatin1(session).arg(QLatin1String(extra)).toUtf8();
        };
        // me may be missing altogether, as the next row shows, but once it is there it must hold
        // done.
        QTest::newRow("me without done fails")
            << "snapshot" << withSession(R"("me":{"swiped_dish_ids":[],"liked_dish_ids":[]})")
            << "error: FoodSessionExtras";
        QTest::newRow("without me it reads")
            << "snapshot" << withSession(R"("decided_by":"u1")") << R"({"id":"s1","me":false,"top":false})";
        // An option may leave its canteen out, but a canteen that is given has to be an object.
        QTest::newRow("an option's canteen as a bare id fails")
            << "snapshot" << withSession(R"("recommendation":{"top":{"canteen":"c1"}})")
            << "error: FoodSessionExtras";
        QTest::newRow("an option without canteen reads")
            << "snapshot" << withSession(R"("recommendation":{"top":{"walk_min":3}})")
            << R"({"id":"s1","me":false,"top":true})";
        QTest::newRow("decided_by as a number fails")
            << "snapshot" << withSession(R"("decided_by":42)") << "error: FoodSessionExtras";
        // The extras accept only texts in this list, unlike a lunch, whose yes ids may be numbers.
        QTest::newRow("numbers in an option's yes list fail")
            << "snapshot" << withSession(R"("recommendation":{"top":{"yes_user_ids":[1,2]}})")
            << "error: FoodSessionExtras";
        // The error names FoodSessionDTO, so the plain session is read before the extras.
        QTest::newRow("a session that is not an object fails the first reading")
            << "snapshot" << QByteArray("[1]") << "error: FoodSessionDTO";

        // With no yes given, the two ids are counted; a missing of becomes 0.
        QTest::newRow("liked: yes counted from the ids, no of")
            << "liked" << QByteArray(R"({"yes_user_ids":["a","b"]})") << R"({"of":0,"yes":2})";
        // A yes that arrives as text does not fail the record, and of is still taken from the
        // body.
        QTest::newRow("liked: yes as a text is counted too")
            << "liked" << QByteArray(R"({"yes_user_ids":["a","b"],"yes":"2","of":3})")
            << R"({"of":3,"yes":2})";

        // An empty canteen_name is treated like a missing one, so the name of the nested canteen
        // is used.
        QTest::newRow("destination: empty name takes the canteen's")
            << "destination" << QByteArray(R"({"canteen_name":"","canteen":{"id":"c","name":"Mensa"}})")
            << R"({"destination":"Mensa","name":"Mensa"})";
        // An id without any name is not enough to make a destination.
        QTest::newRow("destination: neither name, no destination")
            << "destination" << QByteArray(R"({"canteen_id":5})") << R"({"destination":null,"name":null})";

        QTest::newRow("lunch without id: a random UUID")
            << "lunch" << QByteArray(R"({"yes_user_ids":[]})") << R"({"id":"<uuid>","yes":[]})";
        QTest::newRow("lunch id 42 and mixed yes ids")
            << "lunch" << QByteArray(R"({"id":42,"yes_user_ids":[1,"a"]})")
            << R"({"id":"42","yes":["1","a"]})";
        // Numbers are accepted here, but a boolean empties the whole list, including the good "a".
        QTest::newRow("a boolean among the yes ids empties them")
            << "lunch" << QByteArray(R"({"id":"l","yes_user_ids":["a",true]})") << R"({"id":"l","yes":[]})";

        // Hostile bodies: a default or the decoding error, never a crash.
        QTest::newRow("html page") << "canteens" << QByteArray("<html>sign in</html>") << "error: not JSON";
        // 2000 opening brackets and no closing one: the parser has to give up with an error.
        QTest::newRow("deep nesting") << "snapshot" << QByteArray(2000, '[') << "error: not JSON";
        // A null reads like a missing key, so the id becomes empty and the optional parts stay
        // unset.
        QTest::newRow("nulls everywhere")
            << "snapshot"
            << QByteArray(R"({"id":null,"me":null,"members":null,"recommendation":null,"destination":null})")
            << R"({"id":"","me":false,"top":false})";
    }
    void answers()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QCOMPARE(outcome(kind, body), expected);
    }

    // The same member and option are decoded twice from one body, once into the plain session and
    // once into the extras, and both readings must agree on what they share.
    void oneMemberAndOneOptionReadBothWays()
    {
        const QByteArray body
            = R"({"id":"s1","members":[{"user_id":"u1","username":"ada","done":true,"swiped":3,
            "total":5,"yes_dish_ids":["d1",2]}],"recommendation":{"top":{"canteen":{"id":"c1","name":"Forum",
            "open_today":true,"today_hours":[["11:00","14:00"]]},"dish":{"id":"d1","name":"Curry"},"score":0.5,
            "kind":"compromise","distance_m":120,"duration_s":92,"walk_min":1.5,"yes_user_ids":["u1"]}}})";
        const FoodSessionSnapshot snapshot = decodeFoodSessionSnapshot(parseJsonBytes(body));

        QCOMPARE(snapshot.dto.members.size(), 1);
        QCOMPARE(snapshot.dto.members[0].userId, QStringLiteral("u1"));
        QVERIFY(snapshot.dto.members[0].done);
        // The plain session is the tolerant side: the number 2 becomes the text "2".
        QCOMPARE(snapshot.dto.members[0].yesDishIds, (QList<QString> { "d1", "2" }));
        QCOMPARE(snapshot.extras.members->size(), 1);
        const auto &member = snapshot.extras.members->at(0);
        // The body has user_id and username directly on the member; the extras gather them into a
        // nested user.
        QCOMPARE(member.user.id, QStringLiteral("u1"));
        QCOMPARE(member.user.username, QStringLiteral("ada"));
        QVERIFY(member.done);
        QCOMPARE(member.swiped, std::optional(3));
        QCOMPARE(member.total, std::optional(5));

        const auto &top = *snapshot.dto.recommendation->top;
        QCOMPARE(top.canteen->name, QStringLiteral("Forum"));
        // The body has no canteen_id or dish_id, so both ids are taken from the nested canteen and
        // dish objects.
        QCOMPARE(top.canteenId, std::optional<QString>("c1"));
        QCOMPARE(top.dishId, std::optional<QString>("d1"));
        QCOMPARE(top.score, std::optional(0.5));
        QCOMPARE(top.distanceM, std::optional(120.0));
        const auto &extra = *snapshot.extras.recommendation->top;
        QCOMPARE(extra.canteen->id, QStringLiteral("c1"));
        QCOMPARE(extra.canteen->todayHoursText(), std::optional<QString>(QString::fromUtf8("11:00–14:00")));
        QCOMPARE(extra.walkMin, std::optional(1.5));
        QCOMPARE(extra.yesUserIds, std::optional(QList<QString> { "u1" }));
    }

    // An entry takes its dish's id when it has one and otherwise its position in the list. The
    // first and third have no dish and become liked#0 and liked#2, so positions count every entry,
    // not only those without a dish.
    void likedEntriesKeepTheirIdentityAcrossPolls()
    {
        const QByteArray body
            = R"({"id":"s1","liked_together":[{"yes_user_ids":["a"]},{"dish":{"id":"d2"}},{"of":2}]})";
        // The list is copied out of a temporary snapshot that is gone at the end of the statement,
        // so a reference here would dangle.
        const auto first = decodeFoodSessionSnapshot(parseJsonBytes(body)).extras.likedTogether.value();
        const auto second = decodeFoodSessionSnapshot(parseJsonBytes(body)).extras.likedTogether.value();
        QCOMPARE(first, second); // a poll that changed nothing reads as the same rows
        QStringList ids;
        for (const auto &liked : first)
            ids.append(liked.id());
        QCOMPARE(ids, (QStringList { "liked#0", "d2", "liked#2" }));
        // Asking twice must give the same id; one made up on each call would fail here.
        QCOMPARE(first[0].id(), first[0].id());
    }

    // Equal records must have equal hashes, or a QSet would keep both copies of the same lunch.
    void equalLunchesHashAlike()
    {
        const QByteArray body
            = R"({"id":"l1","group_id":7,"date":"2026-03-16","result":{"canteen_id":"c","canteen_name":"Forum"},
            "yes_user_ids":["a"],"member_ids":["a","b"]})";
        const auto first = decodeJson<FoodLunchDTO>(parseJsonBytes(body));
        const auto second = decodeJson<FoodLunchDTO>(parseJsonBytes(body));
        QCOMPARE(first, second);
        QCOMPARE(qHash(first), qHash(second));
        QCOMPARE((QSet<FoodLunchDTO> { first, second }).size(), 1);
        const auto destination = decodeJson<FoodDestinationDTO>(
            parseJsonBytes(R"({"canteen_id":1,"canteen":{"id":"c","name":"F"}})"));
        // The number 1 and the text "1" read as the same id, so the two destinations must hash
        // alike.
        QCOMPARE(qHash(destination),
            qHash(decodeJson<FoodDestinationDTO>(
                parseJsonBytes(R"({"canteen_id":"1","canteen":{"id":"c","name":"F"}})"))));
    }

    // Also checks the map near its end: 9998 is even, so d9998 was marked compatible.
    void tenThousandDishesRead()
    {
        QJsonArray dishes;
        for (int i = 0; i < 10'000; ++i)
            dishes.append(
                QJsonObject { { "id", QStringLiteral("d%1").arg(i) }, { "compatible", i % 2 == 0 } });
        const FoodDishesAnswer answer = decodeFoodDishes(QJsonObject { { "dishes", dishes } });
        QCOMPARE(answer.dishes.size(), 10'000);
        QCOMPARE(answer.compatible.value("d9998"), true);
    }

    // A wrapped list fails only when a known key is present and none of them reads. With items
    // unreadable but data good, data is used; with no known key at all, the result is an empty
    // list and no error.
    void wrappedListsFailLikeBareOnes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fails");
        QTest::newRow("bare, malformed entry") << QByteArray(R"([{"id":"a"},{"id":2}])") << true;
        QTest::newRow("wrapped, malformed entry") << QByteArray(R"({"items":[{"id":"a"},{"id":2}]})") << true;
        QTest::newRow("wrapped, a later key reads")
            << QByteArray(R"({"items":[{"id":2}],"data":[{"id":"d"}]})") << false;
        QTest::newRow("wrapped, no list key") << QByteArray(R"({"other":[{"id":2}]})") << false;
    }
    void wrappedListsFailLikeBareOnes()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, fails);
        bool failed = false;
        try {
            (void)decodeJsonBytes<ItemsOrArray<FoodGroupEntry>>(body);
        } catch (const JsonDecodeError &) {
            failed = true;
        }
        // Compared after the catch, so a body that should fail but reads is reported as well.
        QCOMPARE(failed, fails);
    }
};

QTEST_GUILESS_MAIN(TestLunchRecords)
#include "tst_lunchrecords.moc"
