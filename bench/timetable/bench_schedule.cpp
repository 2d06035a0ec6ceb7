// SPDX-License-Identifier: MIT
// The schedule tab:
//  - BM_DayRows/40: the selected day's rows for 40 lectures (time states, then every row's
//    texts, colours and labels) as each minute tick rebuilds them. Target: at most 50 µs.
//  - BM_WeekStripFlick: the week strip paged through a year, 14 points a frame, in a 390×844
//    window on OpenGL (Mesa's llvmpipe under xvfb-run, the basic render loop, no vsync); pages
//    are made and dropped as they pass. Counters p50/p95/max in ms. Target: p95 at most 16 ms.
#include "bench/glframes.h"
#include "timetable/engine/lecturetimestates.h"
#include "timetable/engine/timetablecalendar.h"
#include "timetable/scheduledayrows.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_TimetablePlugin)

namespace {

using namespace qvn;

QList<ScheduleEventDTO> lectures(int count, const QDateTime &day)
{
    QList<ScheduleEventDTO> events;
    for (int i = 0; i < count; ++i) {
        ScheduleEventDTO event;
        event.courseNumber = QStringLiteral("401-%1-00L").arg(1000 + i);
        event.title = QStringLiteral("Lecture number %1 of a very full day").arg(i);
        event.type = QStringLiteral("V");
        // As the server sends them: instants in UTC.
        event.start = day.addSecs(7 * 3600 + i * 15 * 60).toUTC();
        event.end = event.start.addSecs(45 * 60);
        event.building = QStringLiteral("HG");
        event.floor = QStringLiteral("E");
        event.room = QString::number(i);
        events.append(event);
    }
    return events;
}

void BM_DayRows(benchmark::State &state)
{
    const QDateTime day = QDate(2025, 3, 5).startOfDay(timetable::timetableTimeZone());
    const QList<ScheduleEventDTO> events = lectures(int(state.range(0)), day);
    ScheduleDayRows rows;
    QDateTime now = day.addSecs(12 * 3600).toUTC();
    for (auto _ : state) {
        // Each tick is a new minute: states move, the rows change in place.
        now = now.addSecs(60);
        rows.setDay(events, timetable::timeStates(events, now));
        benchmark::DoNotOptimize(rows.count());
    }
}
BENCHMARK(BM_DayRows)->Arg(40)->Unit(benchmark::kMicrosecond);

// The strip on a stand-in screen: 53 weeks, five tiles a page.
constexpr auto kStrip = R"(
import QtQuick
import Quorvane.Ui
import Quorvane.Timetable
Rectangle {
    width: 390
    height: 844
    color: AppPalette.background
    QtObject {
        id: standIn
        property int stripFirst: -26
        property int stripLast: 26
        property int stripOffset: 0
        property int revision: 0
        function pageDays(offset) {
            const days = []
            for (let i = 0; i < 5; ++i)
                days.push({ date: new Date(2025, 2, 3 + 7 * offset + i), weekday: ["Mon", "Tue", "Wed", "Thu", "Fri"][i],
                            number: String((3 + 7 * offset + i + 280) % 28 + 1), selected: i === 2, today: false,
                            hasEvents: true, label: "a day" })
            return days
        }
        function selectTile(date) {}
    }
    ScheduleWeekStrip {
        objectName: "strip"
        y: 60
        width: parent.width
        screen: standIn
    }
}
)";

void BM_WeekStripFlick(benchmark::State &state)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kStrip, QUrl(QStringLiteral("qrc:/bench.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        state.SkipWithError("the strip did not load");
        return;
    }
    QQuickWindow window;
    window.resize(390, 844);
    auto *item = qobject_cast<QQuickItem *>(root.get());
    item->setParentItem(window.contentItem());
    auto *strip = item->findChild<QQuickItem *>(QStringLiteral("strip"));
    window.show();
    double x = -1;
    double step = 14;
    qvn::bench::runFrames(state, &window, [&](int) {
        const double range = strip->property("contentWidth").toDouble() - strip->width();
        if (x < 0)
            x = strip->property("contentX").toDouble();
        if (x + step > range || x + step < 0)
            step = -step;
        x += step;
        strip->setProperty("contentX", x);
    });
}
BENCHMARK(BM_WeekStripFlick)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return qvn::bench::runGLFrameBenchmarks(argc, argv, 0);
}
