// SPDX-License-Identifier: MIT
// The navigate screen's presentation rules: layer precedence, the invite link, the detail
// sheet's height, the empty search text, hit distances, the floor switcher's numbers and the
// browse panel's header.
#include "core/appconfig.h"
#include "navigate/browselistheader.h"
#include "navigate/navscreenrules.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace qvn;

namespace {

using I = NavScreenInputs;

// Builds an input in which just the listed flags are true. Flags are named through pointers to
// members, so each table row spells out what differs from a default NavScreenInputs. It can only
// switch flags on; a field that must become false is changed by the caller afterwards. Without a
// second argument the mode stays unset.
NavScreenInputs with(std::initializer_list<bool NavScreenInputs::*> flags, std::optional<NavMode> mode = {})
{
    NavScreenInputs in;
    for (auto flag : flags)
        in.*flag = true;
    in.mode = mode;
    return in;
}

// The id and name are the same for each canteen, so rows built from this can differ only in
// openNow, which has three states: open, closed and unknown (nullopt).
CanteenDTO openCanteen(std::optional<bool> openNow)
{
    CanteenDTO c;
    c.id = QStringLiteral("c");
    c.name = QStringLiteral("Canteen");
    c.openNow = openNow;
    return c;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data runs first and fills a
// table, and the slot without the suffix is then called once per row. Renaming one of a pair
// breaks that link.
class TestNavScreenRules : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives one input and the four answers expected for it, so state, layer, list and
    // search engagement are pinned together. An empty panel means that no browse list is shown.
    void screenState_data()
    {
        QTest::addColumn<NavScreenInputs>("in");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("engaged");

        QTest::newRow("nothing") << I {} << "browse"
                                 << "browse"
                                 << "" << false;
        QTest::newRow("food") << with({}, NavMode::food) << "browseWithList"
                              << "browse"
                              << "food" << false;
        // Guidance outranks a route error and a chosen mode when both guide and routeSession are
        // set. The food mode is there to show that its list disappears.
        QTest::newRow("guiding wins")
            << with({ &I::guide, &I::routeSession, &I::routeError }, NavMode::food) << "guiding"
            << "guidance"
            << "" << false;
        // A guide session without a route session never shows the guidance layer.
        QTest::newRow("guide alone") << with({ &I::guide }) << "browse"
                                     << "browse"
                                     << "" << false;
        QTest::newRow("guide, loading") << with({ &I::guide, &I::routeLoading }) << "route"
                                        << "route"
                                        << "" << false;
        // This row and the four after it set the study mode as well, so the empty panel proves
        // that a single route flag is enough to hide a list that would otherwise show.
        QTest::newRow("session") << with({ &I::routeSession }, NavMode::study) << "route"
                                 << "route"
                                 << "" << false;
        QTest::newRow("loading") << with({ &I::routeLoading }, NavMode::study) << "route"
                                 << "route"
                                 << "" << false;
        QTest::newRow("error") << with({ &I::routeError }, NavMode::study) << "route"
                               << "route"
                               << "" << false;
        QTest::newRow("picking") << with({ &I::pickingStart }, NavMode::study) << "route"
                                 << "route"
                                 << "" << false;
        QTest::newRow("locating") << with({ &I::locatingForRoute }, NavMode::study) << "route"
                                  << "route"
                                  << "" << false;
        // Picking a start keeps the screen on the route even while its search field is in use, yet
        // the search still counts as engaged. Engagement is therefore answered separately from the
        // screen state.
        QTest::newRow("start search")
            << with({ &I::pickingStart, &I::searchActive, &I::searchFocused }) << "route"
            << "route"
            << "" << true;
        // Focus alone engages; an active search with an empty, unfocused field does not.
        QTest::newRow("focused") << with({ &I::searchActive, &I::searchFocused }, NavMode::food) << "search"
                                 << "browse"
                                 << "" << true;
        QTest::newRow("active, idle field") << with({ &I::searchActive }, NavMode::food) << "browseWithList"
                                            << "browse"
                                            << "food" << false;
        // The helper can only set flags to true, so queryEmpty is cleared by hand. Text in the
        // field then engages an active search without focus.
        NavScreenInputs typed = with({ &I::searchActive });
        typed.queryEmpty = false;
        QTest::newRow("text, unfocused") << typed << "search"
                                         << "browse"
                                         << "" << true;
        // Listening engages an active search although the field has neither focus nor text.
        QTest::newRow("listening") << with({ &I::searchActive, &I::listening }) << "search"
                                   << "browse"
                                   << "" << true;
        // Focus counts only together with searchActive; without it the food list stays.
        QTest::newRow("focused, not active") << with({ &I::searchFocused }, NavMode::food) << "browseWithList"
                                             << "browse"
                                             << "food" << false;
        // Friends: the panel only while no friend is visible.
        QTest::newRow("friends, none visible") << with({}, NavMode::friends) << "browseWithList"
                                               << "browse"
                                               << "friends" << false;
        QTest::newRow("friends, one visible") << with({ &I::friendsVisible }, NavMode::friends) << "browse"
                                              << "browse"
                                              << "" << false;
        // A visible friend hides the list in friends mode but leaves the study list alone.
        QTest::newRow("study, friends visible")
            << with({ &I::friendsVisible }, NavMode::study) << "browseWithList"
            << "browse"
            << "study" << false;
    }
    void screenState()
    {
        QFETCH(NavScreenInputs, in);
        QFETCH(QString, state);
        QFETCH(QString, layer);
        QFETCH(QString, panel);
        QFETCH(bool, engaged);
        QCOMPARE(navScreenStateName(navScreenState(in)), state);
        QCOMPARE(navModeLayerName(navModeLayer(in)), layer);
        const auto list = navBrowseListMode(in);
        // No list becomes an empty QString, which compares equal to the "" in the table.
        QCOMPARE(list ? navModeName(*list) : QString(), panel);
        QCOMPARE(navSearchEngaged(in), engaged);
    }

    // The expected heights follow content + 28, held between 190 and 330: 100 gives 128 and is
    // raised to 190, 250 gives 278, and 400 gives 428 and is cut to 330.
    void detailHeight_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("height");
        QTest::newRow("100") << 330.0 << 100.0 << 190.0;
        QTest::newRow("250") << 330.0 << 250.0 << 278.0;
        QTest::newRow("400") << 330.0 << 400.0 << 330.0;
        // The current height matters too: 250.8 + 28 = 278.8 is only 0.8 away from 278, so the old
        // height stays, while the next row moves by 1.5 and is taken.
        QTest::newRow("278 to 278.8 ignored") << 278.0 << 250.8 << 278.0;
        QTest::newRow("278 to 279.5 taken") << 278.0 << 251.5 << 279.5;
        // A content height that is not finite leaves the current height as it was, instead of
        // being clamped to a limit.
        QTest::newRow("NaN kept") << 278.0 << std::numeric_limits<double>::quiet_NaN() << 278.0;
        QTest::newRow("infinity kept") << 278.0 << std::numeric_limits<double>::infinity() << 278.0;
    }
    void detailHeight()
    {
        QFETCH(double, current);
        QFETCH(double, content);
        QFETCH(double, height);
        QCOMPARE(navDetailSheetHeight(current, content), height);
    }

    void emptySearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("message");
        // The placeholder takes the query exactly as typed. Trimming affects the character count,
        // not the quoted text: " ab " counts as two characters but is shown with its spaces.
        const QString keep
            = QStringLiteral("Keep typing \u2014 searching needs at least 3 characters. \u201C%1\u201D "
                             "matches too much to narrow down.");
        const QString none = QStringLiteral("No results for \u201C%1\u201D. Try a room code like HG 3.04.");
        QTest::newRow("\" ab \"") << " ab "
                                  << "character.cursor.ibeam" << keep.arg(" ab ");
        QTest::newRow("abc") << "abc"
                             << "magnifyingglass" << none.arg("abc");
        QTest::newRow("tabs trimmed") << "\tab\t"
                                      << "character.cursor.ibeam" << keep.arg("\tab\t");
        // Line breaks are not trimmed: they count as characters.
        QTest::newRow("line break counts") << "ab\n"
                                           << "magnifyingglass" << none.arg("ab\n");
        QTest::newRow("qz") << "qz"
                            << "character.cursor.ibeam" << keep.arg("qz");
        // Characters as seen: two emoji are two, not four UTF-16 units.
        QTest::newRow("two emoji") << QStringLiteral("\U0001F600\U0001F600") << "character.cursor.ibeam"
                                   << keep.arg(QStringLiteral("\U0001F600\U0001F600"));
    }
    void emptySearch()
    {
        QFETCH(QString, query);
        QFETCH(QString, symbol);
        QFETCH(QString, message);
        // The example room code is an argument, and the expected text for no results contains the
        // same code, so the two must be changed together.
        const NavEmptySearch empty = navEmptySearch(query, QStringLiteral("HG 3.04"));
        QCOMPARE(empty.symbol, symbol);
        QCOMPARE(empty.message, message);
    }

    void hitDistance_data()
    {
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("metres");
        // Reference 8.5, 47.0; north: 111132 m per degree; east: cos(mean latitude) × 111320.
        QTest::newRow("north 0.001") << 8.5 << 47.001 << 111.132;
        // Both points lie at latitude 47, so the mean is 47 as well and the result is about 75.92
        // m.
        QTest::newRow("east 0.001") << 8.501 << 47.0 << 0.001 * std::cos(47.0 * M_PI / 180) * 111320;
        // The mean of 47.0 and 47.001 is 47.0005. Using the reference latitude instead would shift
        // the total of about 134.59 m by roughly 0.4 mm, which is far above the tolerance, so this
        // row tells the two formulas apart.
        const double dx = 0.001 * std::cos(47.0005 * M_PI / 180) * 111320;
        QTest::newRow("north-east") << 8.501 << 47.001 << std::sqrt(dx * dx + 111.132 * 111.132);
        QTest::newRow("same place") << 8.5 << 47.0 << 0.0;
    }
    void hitDistance()
    {
        QFETCH(double, lon);
        QFETCH(double, lat);
        QFETCH(double, metres);
        SearchHitDTO hit;
        hit.lon = lon;
        hit.lat = lat;
        const auto d = navHitDistanceM(hit, NavLonLat { 8.5, 47.0 });
        // Must come before the dereference below: a failed QVERIFY leaves the function, so an
        // empty optional is not read.
        QVERIFY(d);
        // An absolute tolerance is used because the "same place" row expects 0, where a relative
        // comparison would accept nothing but an exact zero. Nine decimals make a small miss
        // readable in the failure message.
        QVERIFY2(std::abs(*d - metres) < 1e-6, qPrintable(QString::number(*d, 'f', 9)));
    }
    void hitDistanceNeedsBothCoordinates()
    {
        SearchHitDTO hit;
        hit.lon = 8.5;
        QVERIFY(!navHitDistanceM(hit, NavLonLat { 8.5, 47.0 }));
        // The hit is reused, so the longitude is emptied before the latitude is set; otherwise
        // both would be present.
        hit.lon.reset();
        hit.lat = 47.0;
        QVERIFY(!navHitDistanceM(hit, NavLonLat { 8.5, 47.0 }));
        // The latitude is still 47.0 here, so the NaN longitude alone must cause the empty result.
        hit.lon = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!navHitDistanceM(hit, NavLonLat { 8.5, 47.0 }));
    }

    // Heights follow 6 + 38 per level up to a ceiling of 236: six levels give 6 + 228 = 234, and
    // seven would give 272 but stop at 236. A negative count is treated like zero.
    void floorSwitcher_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<double>("height");
        QTest::newRow("0") << 0 << 6.0;
        QTest::newRow("1") << 1 << 44.0;
        QTest::newRow("6") << 6 << 234.0;
        QTest::newRow("7") << 7 << 236.0;
        QTest::newRow("40") << 40 << 236.0;
        QTest::newRow("-3") << -3 << 6.0;
    }
    void floorSwitcher()
    {
        QFETCH(int, levels);
        QFETCH(double, height);
        QCOMPARE(navFloorSwitcherHeight(levels), height);
    }
    // All four combinations are covered. The first flag decides whenever it is true; the second
    // matters only when the first is false.
    void floorChipState()
    {
        QCOMPARE(navFloorChipState(true, true), NavFloorChipState::selected);
        QCOMPARE(navFloorChipState(true, false), NavFloorChipState::selected);
        QCOMPARE(navFloorChipState(false, true), NavFloorChipState::highlighted);
        QCOMPARE(navFloorChipState(false, false), NavFloorChipState::plain);
    }
    // A change of 0.4 is ignored and one of 0.6 counts as a move. NaN counts as no move.
    void searchBarHeight()
    {
        QVERIFY(navSearchBarHeightMoved(50, 80));
        QVERIFY(!navSearchBarHeightMoved(50, 50.4));
        QVERIFY(navSearchBarHeightMoved(50, 50.6));
        QVERIFY(!navSearchBarHeightMoved(50, std::numeric_limits<double>::quiet_NaN()));
    }
    void browseTitle()
    {
        // Food ignores the building code and name that are passed in; only the study titles below
        // use them.
        QCOMPARE(browseListTitle(NavMode::food, QStringLiteral("HG"), QStringLiteral("Main")), "Food nearby");
        QCOMPARE(browseListTitle(NavMode::friends, {}, {}), "Friends");
        QCOMPARE(browseListTitle(NavMode::study, QStringLiteral("HG"), QStringLiteral("Main Building")),
            "Study places in Main Building");
        // A code the venue does not know is shown as it is.
        QCOMPARE(browseListTitle(NavMode::study, QStringLiteral("ZZ"), std::nullopt), "Study places in ZZ");
    }
    void browseTrailing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QList<CanteenDTO>>("canteens");
        QTest::addColumn<QString>("trailing");
        // Three canteens, of which two are open; the name refers to the count expected in the
        // header.
        const QList<CanteenDTO> two { openCanteen(true), openCanteen(true), openCanteen(false) };
        // An unknown opening state is not counted as open.
        const QList<CanteenDTO> closed { openCanteen(false), openCanteen(std::nullopt) };
        QTest::newRow("two open") << int(NavMode::food) << false << two << "2 open now";
        QTest::newRow("closed or unknown") << int(NavMode::food) << false << closed << "0 open now";
        // Loading blanks the text even though the list already holds open canteens.
        QTest::newRow("loading") << int(NavMode::food) << true << two << "";
        // An empty list gives no text at all, unlike a list of closed canteens, which gives "0
        // open now".
        QTest::newRow("none") << int(NavMode::food) << false << QList<CanteenDTO> {} << "";
        QTest::newRow("study") << int(NavMode::study) << false << two << "";
        QTest::newRow("friends") << int(NavMode::friends) << false << two << "";
    }
    void browseTrailing()
    {
        QFETCH(int, mode);
        QFETCH(bool, loading);
        QFETCH(QList<CanteenDTO>, canteens);
        QFETCH(QString, trailing);
        // The mode travels through the table as an int and is cast back here.
        QCOMPARE(browseListTrailing(NavMode(mode), loading, canteens), trailing);
    }
};

// Runs the tests under a QCoreApplication, so the rules tested here have to work without a GUI
// application. The moc file included below is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestNavScreenRules)
#include "tst_navscreenrules.moc"
