// SPDX-License-Identifier: MIT
// roominfo/: room records and pictures in the shape of the university's room-information
// service, served by the dev server's stub at "/roominfo?path=/v2/rooms/<key>&lang=en" and
// "/roominfo?path=/v2/files/<id>":
//   roominfo/rooms/<key>.json   {"tabs": [{"title", "attachments": {"images": [...]}}]}
//   roominfo/files/<id>.png     a small generated picture
// Keys are the service's room names ("NW 3 1": building, floor, number without leading zeros).
// The lecture halls and seminar rooms of the sample take these forms in turn: one numbered
// photo; photos without a number, where the lowest version wins, after a plan that is no
// image; a first tab of plans only (no photo, although a later tab has one); a record without
// attachments. Rooms with a further part ("NW 3 1.2") have no record of their own, so their
// lookups fall back to the room's key.
#include "tools/campusgen/campuswriter.h"
#include "tools/campusgen/writers/pngimage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace qvn::campus;

/// The service's key of a sample room code ("NW 3.01" → "NW 3 1"); empty when it has none.
QString serviceKey(const CampusRoom &room)
{
    const QStringList parts = room.code.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    const QStringList floorAndNumber = parts[1].split(u'.');
    if (floorAndNumber.size() != 2 || floorAndNumber[0].size() > 2)
        return {};
    bool ok = false;
    const int number = floorAndNumber[1].toInt(&ok);
    return ok ? QStringLiteral("%1 %2 %3").arg(parts[0], floorAndNumber[0]).arg(number) : QString();
}

QJsonObject image(int id, const QString &filename, int version, const char *type, const QString &alt)
{
    QJsonObject out { { QStringLiteral("id"), id }, { QStringLiteral("filename"), filename },
        { QStringLiteral("version"), version }, { QStringLiteral("type"), QLatin1String(type) } };
    if (!alt.isEmpty())
        out.insert(QStringLiteral("altText"), alt);
    return out;
}

QJsonObject tab(const char *title, const QJsonArray &images)
{
    return { { QStringLiteral("title"), QLatin1String(title) },
        { QStringLiteral("attachments"), QJsonObject { { QStringLiteral("images"), images } } } };
}

QByteArray roomPicture(int id)
{
    const std::uint32_t wall = 0xd8cfc4 - std::uint32_t(id % 5) * 0x0a0a0a;
    return encodePng(64, 40, [wall](int x, int y) -> std::uint32_t {
        if (y > 28)
            return 0x8d6e63; // floor
        if (x % 16 < 3 && y > 12)
            return 0x5d4037; // chair backs
        return wall;
    });
}

bool writeRoomInfo(const CampusModel &model, const QString &outDir, QString *error)
{
    int form = 0;
    int nextId = 1000;
    for (const CampusRoom &room : model.rooms()) {
        if (room.kind != RoomKind::Lecture && room.kind != RoomKind::Seminar)
            continue;
        const QString key = serviceKey(room);
        if (key.isEmpty())
            continue;
        const QString stem = QString(key).replace(u' ', u'_');
        QJsonArray tabs;
        QList<int> pictures;
        switch (form++ % 4) {
        case 0:
            pictures = { nextId++ };
            tabs.append(tab("Photos",
                { image(pictures[0], stem + QStringLiteral("_01.jpg"), 1, "IMAGE",
                    QStringLiteral("Rows of seats in ") + room.name) }));
            break;
        case 1:
            pictures = { nextId++, nextId++ };
            tabs.append(tab("Photos",
                { image(nextId++, stem + QStringLiteral("_plan.pdf"), 1, "PLAN", {}),
                    image(pictures[0], stem + QStringLiteral("_2.jpg"), 3, "IMAGE", {}),
                    image(pictures[1], stem + QStringLiteral("_3.png"), 2, "IMAGE",
                        QStringLiteral("The front of ") + room.name) }));
            break;
        case 2:
            pictures = { nextId++ };
            tabs.append(tab("Plans", { image(nextId++, stem + QStringLiteral("_plan.pdf"), 1, "PLAN", {}) }));
            tabs.append(
                tab("Photos", { image(pictures[0], stem + QStringLiteral("_1.jpg"), 1, "IMAGE", {}) }));
            break;
        default:
            tabs.append(QJsonObject { { QStringLiteral("title"), QStringLiteral("Overview") } });
            break;
        }
        const QJsonObject record { { QStringLiteral("name"), room.name }, { QStringLiteral("tabs"), tabs } };
        if (!writeCampusFile(outDir, QStringLiteral("roominfo/rooms/%1.json").arg(key),
                QJsonDocument(record).toJson(QJsonDocument::Indented), error))
            return false;
        for (int id : std::as_const(pictures)) {
            if (!writeCampusFile(
                    outDir, QStringLiteral("roominfo/files/%1.png").arg(id), roomPicture(id), error))
                return false;
        }
    }
    return true;
}

} // namespace

QVN_CAMPUS_WRITER("roominfo", writeRoomInfo)
