// SPDX-License-Identifier: MIT
#include "core/types/bundleidentifier.h"
#include "core/types/navlonlat.h"
#include "core/types/routedto.h"

#include <QtTest>

// Checks that coordinates and route legs compare by their contents, and pins the text of the
// bundle identifier. The equality rows each feed one lon/lat pair into the same comparison with a
// fixed point, and no row changes more than one axis, so a failure shows which one was ignored.
class TestNavLonLat : public QObject
{
    Q_OBJECT
private slots:
    void equality_data()
    {
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("lat");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << 8.5 << 47.3 << true;
        QTest::newRow("other lon") << 8.6 << 47.3 << false;
        QTest::newRow("other lat") << 8.5 << 47.4 << false;
    }
    void equality()
    {
        QFETCH(double, lon);
        QFETCH(double, lat);
        QFETCH(bool, equal);
        const qvn::NavLonLat reference { 8.5, 47.3 };
        QCOMPARE(reference == (qvn::NavLonLat { lon, lat }), equal);
    }
    void routeLegsCompareByValue()
    {
        qvn::RouteLegDTO a;
        a.coords = { { 8.5, 47.3 } };
        qvn::RouteLegDTO b = a;
        QCOMPARE(a, b);
        // Without this unequal case, a comparison that ignored shaft would still pass.
        b.shaft = 2;
        QVERIFY(!(a == b));
    }
    void bundleIdentifier() { QCOMPARE(QString(qvn::kBundleIdentifier), QStringLiteral("app.quorvane")); }
};

QTEST_GUILESS_MAIN(TestNavLonLat)
#include "tst_navlonlat.moc"
