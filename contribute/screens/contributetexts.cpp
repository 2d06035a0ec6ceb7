// SPDX-License-Identifier: MIT
#include "contribute/screens/contributetexts.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace qvn::contributetexts {

namespace {

QString trContributeTexts(const char *text)
{
    return QCoreApplication::translate("ContributeTexts", text);
}

bool authorized(int authStatus)
{
    return authStatus == 3 || authStatus == 4;
}

} // namespace

CheckRow locationRow(int authStatus, bool preciseLocation)
{
    if (authorized(authStatus)) {
        return preciseLocation ? CheckRow { true, trContributeTexts("Precise location on") }
                               : CheckRow { false, trContributeTexts("Turn on Precise Location") };
    }
    if (authStatus == 0)
        return { false, trContributeTexts("Location permission needed") };
    return { false, trContributeTexts("Location is off for Quorvane") };
}

CheckRow bluetoothRow(std::optional<bool> bluetoothOn)
{
    if (bluetoothOn.value_or(true))
        return { true, trContributeTexts("Bluetooth on") };
    return { false, trContributeTexts("Bluetooth is off") };
}

QString bluetoothActionTitle(std::optional<bool> bluetoothOn)
{
    return bluetoothRow(bluetoothOn).ok ? QString() : trContributeTexts("Open Settings");
}

CheckRow beaconRow(qint64 beaconsInLastScan)
{
    if (beaconsInLastScan == 1)
        return { true, trContributeTexts("1 QHV beacon heard") };
    if (beaconsInLastScan > 1)
        return { true, trContributeTexts("%1 QHV beacons heard").arg(beaconsInLastScan) };
    return { false, trContributeTexts("No QHV beacons heard yet (go inside a building)") };
}

SensorAction sensorAction(int authStatus, bool preciseLocation)
{
    if (authorized(authStatus) && !preciseLocation)
        return SensorAction::allowPreciseLocation;
    if (authStatus == 1 || authStatus == 2)
        return SensorAction::openSettings;
    return SensorAction::none;
}

QString sensorActionTitle(SensorAction action)
{
    switch (action) {
    case SensorAction::allowPreciseLocation:
        return trContributeTexts("Allow precise location");
    case SensorAction::openSettings:
        return trContributeTexts("Open Settings");
    case SensorAction::none:
        break;
    }
    return {};
}

QString pendingPartsText(qint64 count)
{
    if (count < 1)
        return {};
    if (count == 1)
        return trContributeTexts("1 part of earlier walks still uploading");
    return trContributeTexts("%1 parts of earlier walks still uploading").arg(count);
}

QString elapsedText(std::optional<double> startedAt, double now)
{
    if (!startedAt)
        return QStringLiteral("–");
    const double elapsed = now - *startedAt;
    // A clock set back would give a negative time; the walk has simply just begun.
    const qint64 seconds = std::isfinite(elapsed) && elapsed > 0 ? qint64(elapsed) : 0;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString firstTileLabel(bool freeScan, qint64 count)
{
    if (count == 1)
        return freeScan ? trContributeTexts("tap") : trContributeTexts("checkpoint");
    return freeScan ? trContributeTexts("taps") : trContributeTexts("checkpoints");
}

QString summaryLine(const QString &headline, const QString &note)
{
    if (!headline.isEmpty())
        return headline;
    if (!note.isEmpty())
        return note;
    return trContributeTexts("Your walk is saved.");
}

QString coverageText(std::optional<double> metres)
{
    if (!metres || !std::isfinite(*metres))
        return {};
    return trContributeTexts("%1 m").arg(qint64(std::round(*metres)));
}

QString walksText(std::optional<qint64> missions)
{
    if (!missions)
        return {};
    return *missions == 1 ? trContributeTexts("1 walk") : trContributeTexts("%1 walks").arg(*missions);
}

QString floorChipSubtitle(qint64 pct, qint64 openM)
{
    if (openM < 1)
        return trContributeTexts("%1% · done").arg(pct);
    return trContributeTexts("%1% · %2 m open").arg(pct).arg(openM);
}

QString autoChipSubtitle(const std::optional<QString> &autoLevelName)
{
    if (!autoLevelName)
        return trContributeTexts("your floor");
    return trContributeTexts("most needed: %1").arg(*autoLevelName);
}

double coverageFill(qint64 pct)
{
    return double(std::clamp<qint64>(pct, 0, 100)) / 100.0;
}

QString floorName(const QString &levelId)
{
    const QStringList parts = levelId.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? levelId : parts.last();
}

QString freeScanFloorLabel(const QString &building, const QString &levelId)
{
    return building + QLatin1Char(' ') + floorName(levelId);
}

QString freeScanButtonTitle(const QString &building, const QString &levelId)
{
    return trContributeTexts("Start free scan on %1").arg(freeScanFloorLabel(building, levelId));
}

bool noteCanBeSent(const QString &text)
{
    const QString note = text.trimmed();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, note);
    int clusters = 0;
    while (finder.toNextBoundary() != -1 && clusters < 2)
        ++clusters;
    return clusters >= 2;
}

QString checkpointText(std::optional<qint64> index)
{
    if (!index)
        return {};
    return trContributeTexts("About checkpoint %1").arg(*index + 1);
}

} // namespace qvn::contributetexts
