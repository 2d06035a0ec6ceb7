// SPDX-License-Identifier: MIT
#include "motion/motionfloorchoice.h"

#include "venue/store/venuestore.h"

#include <QCollator>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn {

namespace {

// Turns a building and its map features into the choices of the setup form: sorted floors, a start
// and target floor, labelled lifts and stairs, and a preselected unit. The functions keep no
// state; the caller passes in its current choices and the fused position and stores what comes
// back. Units go through unitsOf, then filtered, then preselect or selected. The label ties these
// together, since filtered recognises a unit's kind by the title that unitLabel puts in front.
bool hasLevel(const QList<VenueIndex::Level> &levels, const QString &id)
{
    return !id.isEmpty() && std::any_of(levels.cbegin(), levels.cend(), [&](const VenueIndex::Level &l) {
        return l.id == id;
    });
}

// Letter case is ignored. A lift must match exactly, while stairs match by prefix, so "Staircase"
// counts as stairs; other features give nothing and are left out of the unit list.
std::optional<MotionCaptureKind> unitKind(const NavFeature &feature)
{
    if (feature.kind != NavFeature::Kind::unit)
        return std::nullopt;
    const QString type = feature.typeKey.toLower();
    if (type == u"lift")
        return MotionCaptureKind::Lift;
    if (type.startsWith(u"stair"))
        return MotionCaptureKind::Stairs;
    return std::nullopt;
}

// An empty code or name counts as absent, so the id is the last resort.
QString displayCode(const NavFeature &feature)
{
    if (feature.code && !feature.code->isEmpty())
        return *feature.code;
    if (feature.name && !feature.name->isEmpty())
        return *feature.name;
    return feature.id;
}

/// The kind's title and the unit's code. Data often names a lift "Lift A" already: that name
/// is not prefixed a second time, only its first word takes the title's spelling, so the
/// label still starts with the title the kind's filter looks for.
QString unitLabel(const QString &title, const QString &code)
{
    // The size test comes first because at() needs a valid index. With the title "Lift", "lift A"
    // becomes "Lift A", but "Lifta" has no space after the title and becomes "Lift Lifta".
    if (code.size() > title.size() && code.at(title.size()) == u' '
        && code.startsWith(title, Qt::CaseInsensitive))
        return title + code.mid(title.size());
    return title + u' ' + code;
}

} // namespace

QString MotionFloorChoice::kindTitle(MotionCaptureKind kind)
{
    return kind == MotionCaptureKind::Lift ? QStringLiteral("Lift") : QStringLiteral("Stairs");
}

QString MotionFloorChoice::unitChoiceTitle(MotionCaptureKind kind)
{
    return kind == MotionCaptureKind::Lift ? QStringLiteral("Lift shaft") : QStringLiteral("Stair core");
}

MotionFloorChoice::Floors MotionFloorChoice::chooseFloors(const VenueIndex::Building &building,
    const std::optional<FusedEstimate> &fused, const QString &fromLevel, const QString &toLevel)
{
    Floors floors;
    floors.levels = building.levels;
    sortLevelsTopFirst(floors.levels);
    // The measured floor wins over the one chosen earlier, provided the building has it; the
    // ground floor is the last choice. If none applies, the start floor stays empty.
    if (fused && fused->levelId && hasLevel(floors.levels, *fused->levelId))
        floors.fromLevel = *fused->levelId;
    else if (hasLevel(floors.levels, fromLevel))
        floors.fromLevel = fromLevel;
    else if (const auto ground = VenueStore::groundLevel(building))
        floors.fromLevel = ground->id;

    if (hasLevel(floors.levels, toLevel)) {
        floors.toLevel = toLevel;
    } else {
        // The floors run from the top, so this takes the highest one that isn't the start: with 3,
        // 2, 1 a start on 3 gives 2, and a start on 1 gives 3. A building with one floor gets it
        // as both.
        const auto other = std::find_if(floors.levels.cbegin(), floors.levels.cend(),
            [&](const VenueIndex::Level &l) { return l.id != floors.fromLevel; });
        floors.toLevel = other != floors.levels.cend() ? other->id : floors.fromLevel;
    }
    return floors;
}

QList<MotionCaptureUnit> MotionFloorChoice::unitsOf(const QList<NavFeature> &features, const QString &levelId)
{
    QList<MotionCaptureUnit> units;
    for (const NavFeature &feature : features) {
        const auto kind = unitKind(feature);
        if (!kind)
            continue;
        const auto center = feature.center();
        // Without a centre a unit has no position for preselect to measure, so it is left out.
        if (!center)
            continue;
        const QString code = displayCode(feature);
        units.append(
            { feature.id, code, levelId, center->lon, center->lat, unitLabel(kindTitle(*kind), code) });
    }
    // Sort keys once per unit: comparing keys is a byte compare, a collator compare is not.
    // The "C" locale's collator compares code points and knows no numbers; people do.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    // Numeric mode puts "Lift 2" before "Lift 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(units.size());
    // Each key carries the index of its unit, so sorting the keys gives the order in which to copy
    // the units. The stable sort keeps equal labels in feature order.
    for (qsizetype i = 0; i < units.size(); ++i)
        keys.append({ collator.sortKey(units.at(i).label), i });
    std::stable_sort(
        keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    QList<MotionCaptureUnit> sorted;
    sorted.reserve(units.size());
    for (const auto &key : std::as_const(keys))
        sorted.append(units.at(key.second));
    return sorted;
}

QList<MotionCaptureUnit> MotionFloorChoice::filtered(
    const QList<MotionCaptureUnit> &units, MotionCaptureKind kind)
{
    const QString prefix = kindTitle(kind);
    QList<MotionCaptureUnit> out;
    for (const MotionCaptureUnit &unit : units) {
        // Case-sensitive on purpose of the label format: unitLabel writes the title in exactly
        // this spelling, and neither title is a prefix of the other. Changing one side alone would
        // empty the list.
        if (unit.label.startsWith(prefix))
            out.append(unit);
    }
    return out;
}

std::optional<MotionCaptureUnit> MotionFloorChoice::selected(
    const QList<MotionCaptureUnit> &units, const QString &unitId)
{
    if (unitId.isEmpty())
        return std::nullopt;
    const auto at = std::find_if(
        units.cbegin(), units.cend(), [&](const MotionCaptureUnit &u) { return u.id == unitId; });
    // An id that isn't in this list, such as one from another floor, gives no unit.
    return at != units.cend() ? std::optional(*at) : std::nullopt;
}

QString MotionFloorChoice::preselect(const QList<MotionCaptureUnit> &filtered, const QString &unitId,
    const std::optional<FusedEstimate> &fused, const QString &fromLevel)
{
    // A choice that is still listed stays, even if another unit is nearer.
    if (!unitId.isEmpty() && std::any_of(filtered.cbegin(), filtered.cend(), [&](const MotionCaptureUnit &u) {
            return u.id == unitId;
        }))
        return unitId;
    // A position on another floor says nothing about nearness here. The empty result stands for no
    // unit.
    if (!fused || !fused->levelId || *fused->levelId != fromLevel || filtered.isEmpty())
        return {};
    // Degrees with the longitude shrunk to the latitude: enough to rank units on one floor.
    const double k = std::cos(fused->lat * std::numbers::pi / 180.0);
    const auto distance = [&](const MotionCaptureUnit &u) {
        return std::hypot(k * (u.lon - fused->lon), u.lat - fused->lat);
    };
    // The list is known not to be empty here. Only a strictly smaller distance replaces the best,
    // so a tie goes to the earlier unit.
    const MotionCaptureUnit *best = &filtered.first();
    double bestDistance = distance(*best);
    for (const MotionCaptureUnit &unit : filtered) {
        const double d = distance(unit);
        if (d < bestDistance) {
            best = &unit;
            bestDistance = d;
        }
    }
    return best->id;
}

} // namespace qvn
