// SPDX-License-Identifier: MIT
#include "tools/campusgen/beaconsignalmodel.h"

#include "tools/campusgen/campusrandom.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace qvn::campus {

namespace {

// FNV-1a over UTF-8: a hash that is the same in every process (qHash is seeded per run). The
// signal model hashes a beacon and a level for every sample of every walk, so neither hashes
// through a temporary string.
constexpr quint64 kFnvOffset = 0xcbf29ce484222325ULL;

// One FNV-1a step: xor first, then multiply. The product wraps modulo 2^64, which is defined for
// unsigned numbers and part of the hash.
quint64 fnvByte(quint64 h, quint8 byte)
{
    return (h ^ byte) * 0x100000001b3ULL;
}

// Passing an earlier result as h continues that hash as if the texts were joined. No separator or
// length is mixed in.
quint64 stableHash(std::string_view bytes, quint64 h = kFnvOffset)
{
    for (const char c : bytes)
        h = fnvByte(h, quint8(c));
    return h;
}

quint64 stableHash(QStringView text, quint64 h = kFnvOffset)
{
    // Ids are ASCII, whose UTF-8 bytes are their UTF-16 units: hashed as they stand.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        for (const QChar c : text)
            h = fnvByte(h, quint8(c.unicode()));
        return h;
    }
    // Other text takes the slower way through a temporary, and gives the same value as hashing its
    // UTF-8 bytes directly.
    const QByteArray utf8 = text.toUtf8();
    return stableHash(std::string_view(utf8.constData(), size_t(utf8.size())), h);
}

// The hash of CampusBeacon::key(), "major:minor", written into a buffer on the stack.
quint64 beaconKeyHash(const CampusBeacon &beacon, quint64 h)
{
    // Two 32-bit numbers and the colon need at most 11 + 1 + 11 = 23 characters. to_chars writes
    // no terminator, so the length comes from end: major 101 and minor 3 give the 5 bytes "101:3".
    std::array<char, 32> text {};
    char *end = std::to_chars(text.data(), text.data() + text.size(), beacon.major).ptr;
    *end++ = ':';
    end = std::to_chars(end, text.data() + text.size(), beacon.minor).ptr;
    return stableHash(std::string_view(text.data(), std::size_t(end - text.data())), h);
}

} // namespace

BeaconSignalModel::BeaconSignalModel(const CampusModel &model)
    : BeaconSignalModel(model, Params {})
{
}

// Reduces each room outline to its bounding box once, so that roomAt and wallsBetween need no
// further frame conversions. Rooms added to the model afterwards would be missing from these
// boxes.
BeaconSignalModel::BeaconSignalModel(const CampusModel &model, Params params)
    : m_model(model)
    , m_params(params)
{
    const CampusFrame frame = model.frame();
    for (const CampusRoom &room : model.rooms()) {
        if (room.footprint.isEmpty())
            continue;
        // The bounds start inverted, so the first corner sets all four. The values follow the
        // order of the fields in Box; reordering those would silently mix up the edges.
        Box box { room.id, room.kind == RoomKind::Corridor, INFINITY, INFINITY, -INFINITY, -INFINITY };
        for (const NavLonLat &p : room.footprint) {
            const CampusXY q = frame.toXY(p);
            box.x0 = std::min(box.x0, q.x), box.y0 = std::min(box.y0, q.y);
            box.x1 = std::max(box.x1, q.x), box.y1 = std::max(box.y1, q.y);
        }
        // Appending keeps the order of model.rooms(), which settles which room roomAt returns for
        // a point on a wall between two rooms.
        m_boxes[room.levelId].append(box);
    }
}

QString BeaconSignalModel::roomAt(const QString &levelId, CampusXY p) const
{
    // Rooms are axis-aligned rectangles; a point on a shared wall belongs to the first
    // non-corridor area, so doorways count as the room they lead into.
    const auto boxes = m_boxes.constFind(levelId);
    if (boxes == m_boxes.constEnd())
        return {};
    QString corridor;
    for (const Box &box : *boxes) {
        if (p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1) {
            if (!box.corridor)
                return box.roomId;
            // A corridor is only remembered while the search goes on, so a room touching the same
            // point still wins.
            corridor = box.roomId;
        }
    }
    return corridor;
}

// An unknown or empty id is not a corridor, so surveyWalls treats a phone outside all areas as if
// it stood in a room.
bool BeaconSignalModel::isCorridor(const QString &roomId) const
{
    const CampusRoom *room = m_model.room(roomId);
    return room && room->kind == RoomKind::Corridor;
}

// Draws one normal value with deviation sigma (Box-Muller) from a generator seeded by beacon,
// salt, level and cell. Nothing is stored: the same arguments give the same value in any call
// order. A different salt gives a separate shadow field over the same cells.
double BeaconSignalModel::shadow(
    const CampusBeacon &beacon, const QString &levelId, CampusXY p, quint64 salt, double sigma) const
{
    // floor keeps the cells beside zero apart: with 2 m cells, x = -0.5 falls in cell -1 and x =
    // 0.5 in cell 0. Truncation would merge them into one 4 m cell.
    const auto cx = qint64(std::floor(p.x / m_params.shadowCellM));
    const auto cy = qint64(std::floor(p.y / m_params.shadowCellM));
    quint64 h = beaconKeyHash(beacon, kFnvOffset ^ salt);
    h = stableHash(levelId, h);
    // Each axis has its own multiplier, so cells (1, 2) and (2, 1) get different seeds. Negative
    // cells wrap to large unsigned values, which is well defined.
    h ^= quint64(cx) * 0x9E3779B97F4A7C15ULL;
    h ^= quint64(cy) * 0xC2B2AE3D27D4EB4FULL;
    CampusRandom rng(h);
    // The lower bound keeps log away from zero and limits the result to about 7.4 sigma. The two
    // draws are separate statements because their order must be fixed for repeatable values.
    const double u1 = std::max(rng.unit(), 1e-12);
    const double u2 = rng.unit();
    return sigma * std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

double BeaconSignalModel::meanRssi(
    const CampusBeacon &beacon, const QString &levelId, CampusXY p, const QString &roomId) const
{
    const CampusLevel *phoneLevel = m_model.level(levelId);
    const CampusLevel *beaconLevel = m_model.level(beacon.levelId);
    // An unknown level yields a strength so low that detectionProbability falls to its lower bound
    // pMin.
    if (!phoneLevel || !beaconLevel)
        return -200;
    return meanRssi(beacon, *beaconLevel, *phoneLevel, p, roomId);
}

double BeaconSignalModel::meanRssi(const CampusBeacon &beacon, const CampusLevel &beaconLevel,
    const CampusLevel &phoneLevel, CampusXY p, const QString &roomId) const
{
    const QString &levelId = phoneLevel.id;
    const CampusXY b = m_model.frame().toXY(beacon.pos);
    const double dz
        = (beaconLevel.elevationM + beacon.mountHeightM) - (phoneLevel.elevationM + m_params.phoneHeightM);
    const double d = std::sqrt((b.x - p.x) * (b.x - p.x) + (b.y - p.y) * (b.y - p.y) + dz * dz);
    // With the default exponent, 10 m costs 22 dB and 1 m costs nothing, so txPowerDbm is the
    // strength at 1 m. The 0.5 m floor caps the gain close to the beacon at about 6.6 dB.
    double rssi = beacon.txPowerDbm - 10 * m_params.pathLossExponent * std::log10(std::max(d, 0.5));

    if (beacon.building != phoneLevel.building) {
        rssi -= m_params.buildingLossDb;
        // Level indices are compared only within one building; here storeys come from the height
        // difference. With dz = 7 m and levels of 3.5 m that is 2 floors, or 30 dB by default. The
        // 2.5 m minimum guards the division against a missing height.
        rssi -= m_params.floorLossDb * std::round(std::fabs(dz) / std::max(phoneLevel.heightM, 2.5));
    } else {
        rssi -= m_params.floorLossDb * std::abs(beaconLevel.index - phoneLevel.index);
        // Compares addresses, not ids: a caller must pass the same CampusLevel object twice for a
        // shared level, or the wall loss is left out.
        if (&beaconLevel == &phoneLevel)
            rssi -= m_params.wallLossDb
                * surveyWalls(beacon, levelId, roomId.isEmpty() ? roomAt(levelId, p) : roomId);
    }
    return rssi + shadow(beacon, levelId, p, 0, m_params.shadowSigmaDb);
}

// Counts by kind of area, not by geometry: room to corridor is 1, room to another room is 2
// however far apart they are.
int BeaconSignalModel::surveyWalls(
    const CampusBeacon &beacon, const QString &levelId, const QString &here) const
{
    if (beacon.levelId != levelId || here == beacon.roomId)
        return 0;
    return (isCorridor(here) || isCorridor(beacon.roomId)) ? 1 : 2;
}

int BeaconSignalModel::wallsBetween(const QString &levelId, CampusXY a, CampusXY b) const
{
    const auto it = m_boxes.constFind(levelId);
    if (it == m_boxes.constEnd())
        return 0;
    const double sx0 = std::min(a.x, b.x), sx1 = std::max(a.x, b.x);
    const double sy0 = std::min(a.y, b.y), sy1 = std::max(a.y, b.y);
    // Crossings of a vertical (x = c, y in [lo, hi]) or horizontal outline edge.
    auto crossesX = [&](double c, double lo, double hi) {
        // A product of zero or more means both ends lie on one side or one end touches the line:
        // no crossing. Past this test a.x and b.x differ, so the division is sound. From x = 1 to
        // x = 5 with c = 3, the product is -4 and y is taken halfway.
        if ((a.x - c) * (b.x - c) >= 0)
            return 0;
        const double y = a.y + (c - a.x) / (b.x - a.x) * (b.y - a.y);
        return y >= lo && y <= hi ? 1 : 0;
    };
    auto crossesY = [&](double c, double lo, double hi) {
        if ((a.y - c) * (b.y - c) >= 0)
            return 0;
        const double x = a.x + (c - a.y) / (b.y - a.y) * (b.x - a.x);
        return x >= lo && x <= hi ? 1 : 0;
    };
    int crossings = 0;
    for (const Box &box : *it) {
        // A box that misses the bounding box of the line cannot be crossed, so skipping it leaves
        // the count unchanged.
        if (box.x1 < sx0 || box.x0 > sx1 || box.y1 < sy0 || box.y0 > sy1)
            continue;
        crossings += crossesX(box.x0, box.y0, box.y1) + crossesX(box.x1, box.y0, box.y1)
            + crossesY(box.y0, box.x0, box.x1) + crossesY(box.y1, box.x0, box.x1);
    }
    // Areas tile the floor: leaving one area through a shared wall enters the next, two
    // crossings for one wall; the outer wall is crossed once.
    return (crossings + 1) / 2;
}

double BeaconSignalModel::harderMeanRssi(const CampusBeacon &beacon, const QString &levelId, CampusXY p,
    const QString &roomId, double headingDeg, const Harder &harder) const
{
    // Resolved once, so that meanRssi and the correction below charge walls for the same area.
    const QString here = roomId.isEmpty() ? roomAt(levelId, p) : roomId;
    double rssi = meanRssi(beacon, levelId, p, here) + harder.deviceOffsetDb - harder.extraLossDb
        + shadow(beacon, levelId, p, 0x756e6d6170ULL /* "unmap" */, m_params.unmappedSigmaDb);
    const CampusXY b = m_model.frame().toXY(beacon.pos);
    const CampusLevel *level = m_model.level(levelId);
    if (level && beacon.levelId == levelId && beacon.building == level->building) {
        // Gives back the wall loss meanRssi took off, then charges the walls really crossed. From
        // room to room across a corridor, the defaults return 10 dB and take 2 × 4.5 = 9 dB.
        rssi += m_params.wallLossDb * surveyWalls(beacon, levelId, here);
        rssi -= harder.wallLossDb * wallsBetween(levelId, p, b);
    }
    if (std::isfinite(headingDeg)) {
        // East comes first in atan2, which makes the angle clockwise from north: a beacon due east
        // is at 90.
        const double bearing = std::atan2(b.x - p.x, b.y - p.y) * 180 / M_PI;
        // remainder folds the difference into -180..180: bearing -170 and heading 170 differ by 20
        // degrees, not 340.
        const double off = std::fabs(std::remainder(bearing - headingDeg, 360.0));
        // At 120 degrees off, (120 - 60) / 120 takes half of the body loss.
        rssi -= harder.bodyLossDb * std::clamp((off - 60) / 120, 0.0, 1.0);
    }
    return rssi;
}

double BeaconSignalModel::observedMeanRssi(const CampusBeacon &beacon, const QString &levelId, CampusXY p,
    const QString &roomId, double headingDeg) const
{
    // The salt matches the one in harderMeanRssi, so both see the same unmapped shadowing at a
    // spot.
    double rssi = meanRssi(beacon, levelId, p, roomId) + m_params.deviceOffsetDb
        + shadow(beacon, levelId, p, 0x756e6d6170ULL /* "unmap" */, m_params.unmappedSigmaDb);
    if (std::isfinite(headingDeg)) {
        const CampusXY b = m_model.frame().toXY(beacon.pos);
        const double bearing = std::atan2(b.x - p.x, b.y - p.y) * 180 / M_PI;
        const double off = std::fabs(std::remainder(bearing - headingDeg, 360.0));
        // A step, not a slope: 110 degrees off costs nothing, anything above it the full loss.
        if (off > 110)
            rssi -= m_params.bodyLossDb;
    }
    return rssi;
}

QStringList BeaconSignalModel::positioningBuildings(const CampusModel &model)
{
    QStringList codes;
    for (const CampusBuilding &building : model.buildings()) {
        if (codes.size() < 3 || model.info().scale <= 1)
            codes.append(building.code);
    }
    return codes;
}

double BeaconSignalModel::detectionProbability(double meanRssi) const
{
    // With the defaults, -94 dBm gives 0.5 and -91.5 dBm about 0.73. The upper bound of 0.97 takes
    // over from about -85 dBm.
    const double p = 1 / (1 + std::exp(-(meanRssi - m_params.sensitivityDbm) / m_params.detectionSlopeDb));
    return std::clamp(p, m_params.pMin, m_params.pMax);
}

} // namespace qvn::campus
