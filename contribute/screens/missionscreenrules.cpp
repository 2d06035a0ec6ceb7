// SPDX-License-Identifier: MIT
#include "contribute/screens/missionscreenrules.h"

#include "contribute/records/floorphrase.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Turns the state of a guided walk into the texts, numbers and status pills its screen shows. The
// functions keep no state and read no clock: the time comes in as `now`. Distances that get
// rounded or formatted first pass through finiteOrZero() and are raised to at least 0, so NaN and
// infinity don't reach an integer conversion. pills() puts the rows together and leaves the camera
// and beacon decisions to cameraPill() and beaconPill().
QString trMissionScreen(const char *text)
{
    return QCoreApplication::translate("MissionScreen", text);
}

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

/// Where the walker is along the route: the last anchor plus what was walked since.
double leftToStop(double nextCheckpointS, double lastAnchorS, double distanceSinceAnchor)
{
    // Goes negative once the walker is past the stop: metresToStop() raises that to 0, while
    // nearStop() counts it as near.
    return nextCheckpointS - (lastAnchorS + distanceSinceAnchor);
}

} // namespace

QString MissionScreenRules::title(
    const ContributeMission *mission, const ContributeCheckpoint *stop, const QString &defaultBuilding)
{
    if (!mission)
        return trMissionScreen("Improve accuracy");
    // The stop's own level name wins over the walk's label, so the title follows a walk that
    // changes floors.
    const QString floor = stop && stop->levelName ? *stop->levelName : mission->levelLabel();
    return mission->buildingCode(defaultBuilding) + QStringLiteral(" · ") + floor;
}

qint64 MissionScreenRules::done(qint64 total, qint64 nextIndex)
{
    // std::clamp needs a lower bound that is not above the upper one, so a negative total becomes
    // 0 first. done(7, 9) gives 7, done(-1, 3) gives 0.
    return std::clamp<qint64>(nextIndex, 0, std::max<qint64>(total, 0));
}

qint64 MissionScreenRules::dots(qint64 total)
{
    // 12 stops give 12 dots and 13 give 0: the row is dropped, not cut short.
    return total <= kMaxDots ? std::max<qint64>(total, 0) : 0;
}

QString MissionScreenRules::counterText(qint64 done, qint64 total)
{
    return QStringLiteral("%1/%2").arg(done).arg(total);
}

QString MissionScreenRules::counterLabel(qint64 done, qint64 total)
{
    return trMissionScreen("%1 of %2 checkpoints").arg(done).arg(total);
}

double MissionScreenRules::walkLeftM(
    const ContributeMission *mission, qint64 nextIndex, double routeLeftM, double walkedM)
{
    double metres = std::max(finiteOrZero(routeLeftM), 0.0);
    if (!mission)
        return metres;
    // Only a route given per floor keeps to the walk's floor; a flat one runs through every stop.
    const bool routeKeepsToFloor = std::any_of(mission->legs.begin(), mission->legs.end(),
        [&](const MissionLeg &leg) { return leg.levelId == mission->levelId; });
    // Adding the legs below to a flat route would count them twice. A walk without legs also
    // returns here.
    if (!routeKeepsToFloor)
        return metres;
    const std::vector<ContributeCheckpoint> &stops = mission->checkpoints;
    // Starts at 1 at the earliest because a leg needs the stop before it. With `nextIndex` past
    // the last stop nothing is added.
    for (qint64 k = std::max<qint64>(nextIndex, 1); k < qint64(stops.size()); ++k) {
        const ContributeCheckpoint &stop = stops[size_t(k)];
        // A stop without a level counts as on the walk's floor. The floor of the stop walked to
        // decides, not that of the stop before it.
        if (stop.levelId.value_or(mission->levelId) == mission->levelId)
            continue;
        const ContributeCheckpoint &before = stops[size_t(k - 1)];
        double leg = finiteOrZero(std::hypot(stop.x - before.x, stop.y - before.y));
        // Only the leg being walked is shortened, and not below 0: of a 10 m leg, 4 m walked
        // leaves 6 m and 12 m walked leaves 0.
        if (k == nextIndex)
            leg = std::max(0.0, leg - std::max(finiteOrZero(walkedM), 0.0));
        metres += leg;
    }
    return metres;
}

QString MissionScreenRules::timeLeftText(double remainingM, bool stopsLeft)
{
    const double seconds = std::max(finiteOrZero(remainingM), 0.0) / kWalkingSpeed;
    // 100 m take 90.9 s, cut to 90, which reads "1:30 left". 0.5 m take 0.45 s, cut to 0 and
    // raised to 1 while stops are left.
    const auto s = std::max<qint64>(qint64(std::trunc(seconds)), stopsLeft ? 1 : 0);
    return trMissionScreen("%1:%2 left").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString MissionScreenRules::briefingLine(double routeM, qint64 checkpoints)
{
    const double metres = std::max(finiteOrZero(routeM), 0.0);
    // Rounded to the nearest minute, unlike the truncated countdown: 100 m are 1.52 min and give
    // 2, 30 m are 0.45 min and are raised from 0 to 1.
    const qint64 minutes = std::max<qint64>(std::llround(metres / kWalkingSpeed / 60), 1);
    return trMissionScreen("%1 m · %2 checkpoints · about %3 min")
        .arg(std::llround(metres))
        .arg(checkpoints)
        .arg(minutes);
}

qint64 MissionScreenRules::metresToStop(
    bool canMeasure, double nextCheckpointS, double lastAnchorS, double distanceSinceAnchor)
{
    // With the stop at 12 m, the anchor at 5 m and 2.6 m walked, 4.4 m are left and 4 is returned;
    // unmeasured, the result is 7.
    const double left = canMeasure ? leftToStop(nextCheckpointS, lastAnchorS, distanceSinceAnchor)
                                   : nextCheckpointS - lastAnchorS;
    return std::llround(std::max(finiteOrZero(left), 0.0));
}

bool MissionScreenRules::nearStop(
    bool canMeasure, double nextCheckpointS, double lastAnchorS, double distanceSinceAnchor)
{
    // The limit is exclusive: exactly 2 m left is not near yet. NaN compares false, so it is not
    // near either.
    return canMeasure && leftToStop(nextCheckpointS, lastAnchorS, distanceSinceAnchor) < kNearStop;
}

bool MissionScreenRules::recentTap(std::optional<double> lastTapAt, double now)
{
    // Exactly 2 s after the tap is no longer recent. A tap time later than `now` gives a negative
    // age and counts as recent.
    return lastTapAt && now - *lastTapAt < kTapGuard;
}

QString MissionScreenRules::bigButtonLabel(bool recentTap, bool suggestsArrival, const QString &label)
{
    // Checked first, so the guard's text shows even when arrival is suggested.
    if (recentTap)
        return trMissionScreen("Hold to confirm");
    if (suggestsArrival)
        return trMissionScreen("At %1? ✓").arg(label);
    return trMissionScreen("I'm at %1").arg(label);
}

std::optional<MissionPill> MissionScreenRules::cameraPill(bool running, const QString &state)
{
    if (!running)
        return std::nullopt;
    const QString symbol = QStringLiteral("camera.viewfinder");
    if (state == u"normal")
        return MissionPill { QStringLiteral("camera"), trMissionScreen("Camera tracking ✓"),
            QStringLiteral("green"), symbol };
    if (state == u"starting" || state == u"initializing")
        return MissionPill { QStringLiteral("camera"), trMissionScreen("Camera tracking starting…"),
            QStringLiteral("neutral"), symbol };
    // Any other state, an unknown or empty one included, ends in this amber hint.
    return MissionPill { QStringLiteral("camera"),
        trMissionScreen("Move the phone up – camera can't see enough"), QStringLiteral("amber"), symbol };
}

std::optional<MissionPill> MissionScreenRules::beaconPill(std::optional<double> lastScanAt,
    qint64 beaconsInLastScan, const std::optional<QString> &rangingError, double now)
{
    // Only a scan at most 4 s old that heard something hides the pill. A ranging error doesn't
    // raise it by itself; it just replaces the text once the pill is due.
    if (lastScanAt && now - *lastScanAt <= kBeaconScanAge && beaconsInLastScan != 0)
        return std::nullopt;
    return MissionPill { QStringLiteral("beacon"),
        rangingError ? *rangingError : trMissionScreen("No beacons heard — keep the app open, Bluetooth on"),
        QStringLiteral("red"), QStringLiteral("dot.radiowaves.left.and.right") };
}

std::vector<MissionPill> MissionScreenRules::pills(const MissionPillInput &in)
{
    std::vector<MissionPill> rows;
    // The order of these blocks is the order of the rows, so moving one reorders the screen.
    if (in.message)
        rows.push_back({ QStringLiteral("message"), *in.message, QStringLiteral("tint"),
            QStringLiteral("info.circle.fill") });
    if (in.seemsLost)
        rows.push_back({ QStringLiteral("lost"),
            trMissionScreen("Lost? Tap ⚠ or go back to %1")
                .arg(in.previousLabel ? *in.previousLabel : trMissionScreen("the last stop")),
            QStringLiteral("amber"), QStringLiteral("questionmark.circle.fill") });
    if (auto camera = cameraPill(in.cameraRunning, in.cameraState))
        rows.push_back(std::move(*camera));
    if (in.arViewOn) {
        if (in.lastPlate)
            rows.push_back({ QStringLiteral("plate"), trMissionScreen("Read door sign %1").arg(*in.lastPlate),
                QStringLiteral("neutral"), QStringLiteral("text.viewfinder") });
        // Aligning needs normal tracking on the walk's own floor. Off that floor the other pill
        // shows whatever the tracking state, and on it with limited tracking neither does.
        if (in.cameraState == u"normal" && !in.aligned && in.onMissionLevel)
            rows.push_back({ QStringLiteral("align"),
                trMissionScreen("Confirm a stop and walk a few steps: the path then appears on the floor"),
                QStringLiteral("neutral"), QStringLiteral("figure.walk") });
        else if (!in.onMissionLevel)
            rows.push_back(
                { QStringLiteral("otherFloor"), trMissionScreen("AR path shows on the walk's main floor"),
                    QStringLiteral("tint"), QStringLiteral("stairs") });
    }
    if (auto beacon = beaconPill(in.lastScanAt, in.beaconsInLastScan, in.rangingError, in.now))
        rows.push_back(std::move(*beacon));
    return rows;
}

std::optional<QString> MissionScreenRules::floorChangeMessage(const std::optional<QString> &from,
    const std::optional<QString> &to, const std::optional<QString> &levelName)
{
    // The first level of a walk, coming from none, is not announced as a change.
    if (!from || !to || *from == *to)
        return std::nullopt;
    QString name;
    if (levelName) {
        name = *levelName;
    } else {
        // "A.1" gives "1", and so does "A.1." because empty parts are skipped. A level of dots
        // alone leaves the name empty.
        const QStringList parts = to->split(u'.', Qt::SkipEmptyParts);
        name = parts.isEmpty() ? QString() : parts.last();
    }
    return trMissionScreen("Now on %1").arg(floorPhrase(name));
}

} // namespace qvn
