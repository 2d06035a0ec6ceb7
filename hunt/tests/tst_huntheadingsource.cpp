// SPDX-License-Identifier: MIT
// The hunt's compass on replayed headings: the 5° filter asked of its manager, readings passed
// through the compass filter (a poor one keeps the last good heading for 4 s, then none).
#include "hunt/huntheadingsource.h"
#include "platform/replay/sensorreplay.h"

#include <QtTest>

using namespace qvn;

class TestHuntHeadingSource : public QObject
{
    Q_OBJECT
private slots:
    void filtersHeadings()
    {
        ReplayClock clock { 1000 };
        SensorReplay replay { *SensorTrace::parse(R"({"type":"header","t0":1000}
{"type":"heading","t":1001,"deg":90,"accuracy":10}
{"type":"heading","t":1002,"deg":180,"accuracy":60}
{"type":"heading","t":1006,"deg":200,"accuracy":60}
)"),
            &clock };
        HuntHeadingSource source(replay.locationManagerFactory());
        QCOMPARE(source.manager().headingFilter(), 5.0);
        QList<std::optional<double>> seen;
        source.onHeading = [&](std::optional<double> heading) { seen.append(heading); };
        source.manager().startUpdatingHeading();
        clock.advance(10);
        QCOMPARE(seen, (QList<std::optional<double>> { 90.0, 90.0, std::nullopt }));
    }
};

QTEST_GUILESS_MAIN(TestHuntHeadingSource)
#include "tst_huntheadingsource.moc"
