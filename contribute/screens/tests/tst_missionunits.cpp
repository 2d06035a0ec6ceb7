// SPDX-License-Identifier: MIT
// The guided walk's rooms: which names a stop highlights, the key the rooms are reloaded on,
// and which rooms light up (by code, else by name).
#include "contribute/screens/missionunits.h"
#include "ui/themecolor.h"

#include <QtTest>

using namespace qvn;

namespace {

// Every room gets the same type and the same closed ring, its first point repeated at the end, so
// the tests' rooms differ only in id, code and name.
NavFeature room(const QString &id, std::optional<QString> code, std::optional<QString> name)
{
    NavFeature f;
    f.id = id;
    f.typeKey = QStringLiteral("office");
    f.code = std::move(code);
    f.name = std::move(name);
    f.polygons = { NavPolygon { { { 8.5, 47.3 }, { 8.6, 47.3 }, { 8.6, 47.4 }, { 8.5, 47.3 } } } };
    return f;
}

} // namespace

class TestMissionUnits : public QObject
{
    Q_OBJECT

private slots:
    // The names are those of the rooms on both sides plus the door to stop at; the label stands in
    // when there is no door. The key joins them sorted, so swapping left and right doesn't change
    // it and causes no reload.
    void highlightNames_data()
    {
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<QString>("stopAt"); // empty: none
        QTest::addColumn<QString>("key");
        QTest::newRow("rooms and the door") << QStringList { "E 12" } << QStringList { "E 11" } << "E 10"
                                            << "E 10,E 11,E 12";
        QTest::newRow("the same rooms in another order")
            << QStringList { "E 11" } << QStringList { "E 12" } << "E 10"
            << "E 10,E 11,E 12";
        QTest::newRow("no door: the label") << QStringList {} << QStringList {} << ""
                                            << "Library";
        // The empty name is dropped; kept, it would put a stray comma into the key.
        QTest::newRow("an empty name names nothing") << QStringList { "" } << QStringList {} << "E 10"
                                                     << "E 10";
    }
    void highlightNames()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, right);
        QFETCH(QStringList, left);
        ContributeCheckpoint stop;
        stop.label = QStringLiteral("Library");
        for (const QString &name : left)
            stop.leftRooms.push_back({ name, std::nullopt, std::nullopt });
        for (const QString &name : right)
            stop.rightRooms.push_back({ name, std::nullopt, std::nullopt });
        QFETCH(QString, stopAt);
        if (!stopAt.isEmpty())
            stop.stopAt = stopAt;
        QCOMPARE(MissionUnits::highlightKey(MissionUnits::highlightNames(&stop)), key);
        QVERIFY(MissionUnits::highlightNames(nullptr).isEmpty());
    }

    void highlightByCodeThenName()
    {
        // "a" and "b" match by code. "c" has the unlisted code "E 99" but matches by its name "E
        // 12", and "d" has no code and matches by name. "E 11" thus lights both "b" and "d": one
        // name may light several rooms. "e" has nothing to match, and the code of "f" isn't
        // listed.
        const QList<NavFeature> features { room("a", "E 10", "Seminar"), room("b", "E 11", "Lab"),
            room("c", "E 99", "E 12"), room("d", std::nullopt, "E 11"), room("e", std::nullopt, std::nullopt),
            room("f", "E 13", std::nullopt) };
        const QSet<QString> names { "E 10", "E 11", "E 12" };
        const QList<NavUnitShape> units = MissionUnits::build(features, false, false, names);
        // The two flags must be the same as those given to build, or the colours compared belong
        // to different themes.
        const QColor lit = ThemeColor::resolve(ThemeColor::Token::accentTintStrong, false, false);
        QStringList highlighted;
        for (const NavUnitShape &u : units) {
            if (u.fill == lit) {
                highlighted << u.id;
                QCOMPARE(u.stroke, ThemeColor::resolve(ThemeColor::Token::accent, false, false));
            }
        }
        QCOMPARE(highlighted, (QStringList { "a", "b", "c", "d" }));
        // Nothing lights up without names; labels as the walk maps give them.
        for (const NavUnitShape &u : MissionUnits::build(features, true, false, {}))
            QVERIFY(u.fill != ThemeColor::resolve(ThemeColor::Token::accentTintStrong, true, false));
        // Room "d" has no code, so its name becomes the label. The index relies on build keeping
        // the order of the features.
        QCOMPARE(units.at(3).label.value_or(QString()), QStringLiteral("E 11"));
    }
};

QTEST_GUILESS_MAIN(TestMissionUnits)
#include "tst_missionunits.moc"
