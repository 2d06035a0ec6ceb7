// SPDX-License-Identifier: MIT
// The result screen's queries over incomplete sources: yes voters, walks, hours and the
// destination.
#include "food/engine/lunchresultqueries.h"

#include <QtTest>

using namespace qvn;

namespace {

CanteenDTO resultCanteen(const QString &id, std::optional<QString> level = std::nullopt)
{
    CanteenDTO c;
    c.id = id;
    c.name = QStringLiteral("Canteen ") + id;
    c.building = QStringLiteral("HG");
    c.level = std::move(level);
    c.lon = 8.5;
    c.lat = 47.0;
    c.openingHours = QStringLiteral(" 11–14 h");
    return c;
}

DishDTO resultDish(const QString &id, const QString &canteenId)
{
    DishDTO d;
    d.id = id;
    d.canteenId = canteenId;
    d.name = QStringLiteral("Dish ") + id;
    return d;
}

FoodSessionExtras::Option extrasOption(const QString &canteenId)
{
    FoodSessionExtras::Option option;
    option.canteen = FoodCanteenExtra { canteenId, {}, {}, QStringLiteral("L-extras"), {} };
    return option;
}

RecommendationOptionDTO byCanteen(const QString &id)
{
    RecommendationOptionDTO option;
    option.canteenId = id;
    return option;
}

/// Today's state of a small session: canteens a and b, dishes a1, a2 (a) and b1 (b); Ada said
/// yes to a1 and a2, Bob to b1, Cy to nothing.
struct Fixture
{
    FoodSessionDTO session;
    FoodSessionExtras extras;
    QList<DishDTO> dishes { resultDish("a1", "a"), resultDish("a2", "a"), resultDish("b1", "b") };
    QHash<QString, CanteenDTO> canteens { { "a", resultCanteen("a") }, { "b", resultCanteen("b") } };
    QHash<QString, FoodCanteenExtra> canteenExtras;

    Fixture()
    {
        session.id = QStringLiteral("s");
        session.members
            = { { "u-ada", false, { "a1", "a2" } }, { "u-bob", false, { "b1" } }, { "u-cy", false, {} } };
        extras.recommendation = FoodSessionExtras::Recommendation {};
    }
    [[nodiscard]] LunchResultQueries queries(bool withSession = true) const
    {
        return LunchResultQueries(withSession ? &session : nullptr, &extras, dishes, canteens, canteenExtras);
    }
};

QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

class TestLunchResultQueries : public QObject
{
    Q_OBJECT
private slots:
    void yesUserIds()
    {
        Fixture f;
        // From the members: Ada once although two of her yes dishes are at a.
        QCOMPARE(sorted(f.queries().yesUserIds(byCanteen("a"))), (QStringList { "u-ada" }));
        RecommendationOptionDTO byDish;
        byDish.dishId = QStringLiteral("b1");
        QCOMPARE(sorted(f.queries().yesUserIds(byDish)), (QStringList { "u-bob" }));
        QVERIFY(f.queries(false).yesUserIds(byCanteen("a")).isEmpty());
        // An extras option with yes ids, even none, is the answer.
        FoodSessionExtras::Option top = extrasOption("a");
        top.yesUserIds = QList<QString> {};
        f.extras.recommendation->top = top;
        QVERIFY(f.queries().yesUserIds(byCanteen("a")).isEmpty());
        f.extras.recommendation->runnerUps = QList { extrasOption("b") };
        f.extras.recommendation->runnerUps->first().yesUserIds = QList<QString> { "u-cy" };
        QCOMPARE(sorted(f.queries().yesUserIds(byCanteen("b"))), (QStringList { "u-cy" }));
    }

    void walk()
    {
        Fixture f;
        RecommendationOptionDTO option = byCanteen("a");
        option.distanceM = 650;
        // An extras option without minutes does not stop the fallback to the option's distance.
        f.extras.recommendation->top = extrasOption("a");
        QCOMPARE(f.queries().walk(option, std::nullopt), (LunchWalk { 650, 500 }));
        f.extras.recommendation->top->walkMin = 4;
        QCOMPARE(f.queries().walk(option, std::nullopt), (LunchWalk { 288, 240 }));
        // No server data: the straight line from a position, else nothing.
        const RecommendationOptionDTO bare = byCanteen("b");
        QVERIFY(f.queries().walk(bare, NavLonLat { 8.5, 47.01 }));
        QVERIFY(!f.queries().walk(bare, std::nullopt));
        f.canteens["b"].lat.reset();
        QVERIFY(!f.queries().walk(bare, NavLonLat { 8.5, 47.01 }));
        // A broken server value is no walk.
        option.distanceM = 1e300;
        f.extras.recommendation->top->walkMin.reset();
        QVERIFY(!f.queries().walk(option, std::nullopt));
    }

    void hoursText()
    {
        Fixture f;
        QCOMPARE(f.queries().hoursText(byCanteen("a")), std::optional<QString>(" 11–14 h")); // as given
        FoodSessionExtras::Option top = extrasOption("a");
        top.canteen->todayHours = QList<QList<QString>> { { "11:00", "13:30" } };
        f.extras.recommendation->top = top;
        QCOMPARE(f.queries().hoursText(byCanteen("a")), std::optional<QString>("11:00–13:30"));
        f.canteenExtras.insert(
            "a", FoodCanteenExtra { "a", {}, {}, {}, QList<QList<QString>> { { "11", "14" } } });
        QCOMPARE(f.queries().hoursText(byCanteen("a")), std::optional<QString>("11–14"));
        QVERIFY(!f.queries().hoursText(byCanteen("zz")));
    }

    void destination()
    {
        Fixture f;
        auto plain = f.queries().destination(byCanteen("a"));
        QVERIFY(plain);
        QCOMPARE(plain->title, QStringLiteral("Canteen a")); // no dish named, still titled
        QVERIFY(!plain->subtitle);
        QVERIFY(!plain->levelId);
        QCOMPARE(plain->building, std::optional<QString>("HG"));
        QCOMPARE(plain->lat, std::optional(47.0));
        // Level: the extras option's canteen, then the opening data, then the canteen's own.
        f.extras.recommendation->top = extrasOption("a");
        QCOMPARE(f.queries().destination(byCanteen("a"))->levelId, std::optional<QString>("L-extras"));
        f.canteenExtras.insert("a", FoodCanteenExtra { "a", {}, {}, QStringLiteral("L-open"), {} });
        QCOMPARE(f.queries().destination(byCanteen("a"))->levelId, std::optional<QString>("L-open"));
        f.canteens["a"].level = QStringLiteral("L-own");
        RecommendationOptionDTO withDish;
        withDish.dishId = QStringLiteral("a2");
        const auto full = f.queries().destination(withDish);
        QCOMPARE(full->levelId, std::optional<QString>("L-own"));
        QCOMPARE(full->subtitle, std::optional<QString>("Dish a2"));
        QVERIFY(!f.queries().destination(byCanteen("zz")));
    }

    void canteenLookupOrder()
    {
        Fixture f;
        RecommendationOptionDTO option;
        option.dishId = QStringLiteral("b1");
        QCOMPARE(f.queries().canteen(option)->id, QStringLiteral("b")); // through today's dish
        option.dish = resultDish("x", "a");
        QCOMPARE(f.queries().canteen(option)->id, QStringLiteral("a")); // the option's dish first
        option.canteenId = QStringLiteral("b");
        QCOMPARE(f.queries().canteen(option)->id, QStringLiteral("b")); // the canteen id first
        option.canteen = resultCanteen("own");
        QCOMPARE(f.queries().canteen(option)->id, QStringLiteral("own"));
        f.dishes.prepend(resultDish("b1", "a")); // equal ids: the first wins
        RecommendationOptionDTO first;
        first.dishId = QStringLiteral("b1");
        QCOMPARE(f.queries().dish(first)->canteenId, QStringLiteral("a"));
    }
};

QTEST_GUILESS_MAIN(TestLunchResultQueries)
#include "tst_lunchresultqueries.moc"
