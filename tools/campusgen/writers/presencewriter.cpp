// SPDX-License-Identifier: MIT
// presence/presence-u-ada.json: 60 days of the demo user's campus presence, in the presence
// log's file format, ending on a fixed date (Friday 3 April 2026, in Zurich), so it crosses the
// spring clock change of 29 March. Weekdays on campus, mornings in the first building and
// afternoons in the second (Wednesdays the other way round), no weekends but one Saturday
// morning; a room id on the samples of the first lecture hour; the demo friends (u-grace,
// u-linus) seen at lunch and in the afternoons. Deterministic: the same campus gives the same
// bytes. `qvn-presence shift` moves it to the present for a fresh demo profile; tests read it
// with a fixed `--now`.
#include "tools/campusgen/campuswriter.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

using namespace qvn::campus;

const QDate kLastDay(2026, 4, 3);
constexpr int kDays = 60;

QTimeZone zurich()
{
    return QTimeZone(QByteArrayLiteral("Europe/Zurich"));
}

double at(const QDate &day, int hour, int minute)
{
    return double(QDateTime(day, QTime(hour, minute), zurich()).toSecsSinceEpoch());
}

// The first lecture hall (or any room with a code) of a building, for the room ids.
QString roomOf(const CampusModel &model, const QString &building)
{
    for (const CampusRoom &room : model.rooms()) {
        if (room.building == building && !room.code.isEmpty())
            return room.id;
    }
    return {};
}

void addSamples(QJsonArray &samples, const QDate &day, int fromHour, int toHour,
    const CampusBuilding &building, const QString &room)
{
    const QString level = building.levelIds.isEmpty()
        ? QString()
        : building.levelIds.value(building.levelIds.size() > 1 ? 1 : 0);
    for (double ts = at(day, fromHour, 0); ts < at(day, toHour, 0); ts += 60) {
        QJsonObject sample { { "ts", ts }, { "building", building.code } };
        if (!level.isEmpty())
            sample.insert("levelId", level);
        if (!room.isEmpty() && ts < at(day, fromHour + 1, 0))
            sample.insert("roomId", room);
        samples.append(sample);
    }
}

void addSightings(
    QJsonArray &friends, const QDate &day, const char *userId, int hour, int minutes, const QString &building)
{
    // One sighting a minute, as the log throttles them.
    for (int m = 0; m < minutes; ++m)
        friends.append(
            QJsonObject { { "userId", userId }, { "ts", at(day, hour, m) + 7 }, { "building", building } });
}

bool writePresence(const CampusModel &model, const QString &outDir, QString *error)
{
    const QList<CampusBuilding> &buildings = model.buildings();
    if (buildings.size() < 2)
        return true;
    const CampusBuilding &first = buildings[0];
    const CampusBuilding &second = buildings[1];
    const QString lectureRoom = roomOf(model, first.code);
    QJsonArray samples, friends;
    for (int i = kDays - 1; i >= 0; --i) {
        const QDate day = kLastDay.addDays(-i);
        const int weekday = day.dayOfWeek();
        if (weekday == 7 || (weekday == 6 && i % 14 != 6))
            continue; // Sundays, and all Saturdays but one every other week
        if (weekday == 6) {
            addSamples(samples, day, 10, 12, second, {});
            continue;
        }
        const bool swapped = weekday == 3;
        addSamples(samples, day, 9, 12, swapped ? second : first, swapped ? QString() : lectureRoom);
        addSamples(samples, day, 13, weekday == 5 ? 15 : 17, swapped ? first : second, {});
        addSightings(friends, day, "u-grace", 12, 30 + weekday * 3, first.code);
        if (weekday % 2 == 0)
            addSightings(friends, day, "u-linus", 14, 45, second.code);
    }
    const QJsonObject file { { "samples", samples }, { "friends", friends } };
    return writeCampusFile(outDir, QStringLiteral("presence/presence-u-ada.json"),
        QJsonDocument(file).toJson(QJsonDocument::Compact), error);
}

} // namespace

QVN_CAMPUS_WRITER("presence", writePresence)
