// SPDX-License-Identifier: MIT
#include "contribute/screens/lanediagram.h"

#include "contribute/screens/stopcard.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Converts a lane given in metres into positions in points on a strip of any width, and words the
// walker's distance to the walls. `make` replaces non-finite input first, as the later arithmetic
// relies on finite numbers. Positions then combine the strip's width between its walls, the
// corridor width as divisor and the lane's centre measured from the left wall.
constexpr double kWall = 4; ///< points
constexpr double kBandM = 0.8;
constexpr double kMinBand = 14; ///< points
constexpr double kDot = 14; ///< points
constexpr double kMinFromWallM = 0.3;

QString trLaneDiagram(const char *text)
{
    return QCoreApplication::translate("LaneDiagram", text);
}

// A non-finite reading becomes no reading, so later code need only test for presence.
std::optional<double> measured(std::optional<double> metres)
{
    return metres && std::isfinite(*metres) ? metres : std::nullopt;
}

} // namespace

LaneDiagram LaneDiagram::make(
    Lane lane, double widthM, double offsetM, std::optional<double> wallLeft, std::optional<double> wallRight)
{
    // NaN passes neither "≤ 0.5" nor any clamp below and would turn every position into NaN.
    return { lane, std::isfinite(widthM) ? widthM : StopCard::kDefaultWidthM,
        std::isfinite(offsetM) ? offsetM : StopCard::kDefaultOffsetM, measured(wallLeft),
        measured(wallRight) };
}

// Takes a wall off each side: 100 points leave 92. The lower limit of 1 keeps very narrow strips
// from going negative.
double LaneDiagram::innerWidth(double stripWidth)
{
    return std::max(stripWidth - 2 * kWall, 1.0);
}

// Used as a divisor, so it never drops below 0.5, even for a zero or negative width.
double LaneDiagram::scaleWidth() const
{
    return widthM <= 0.5 ? 0.5 : widthM;
}

double LaneDiagram::laneMetres() const
{
    switch (lane) {
    case Lane::left:
        // Keeps the lane's centre 0.3 m off the far wall: width 2 and offset 3 give 1.7, and the
        // right lane gives 0.3.
        return std::min(offsetM, widthM - kMinFromWallM);
    case Lane::right:
        return std::max(widthM - offsetM, kMinFromWallM);
    case Lane::middle:
    case Lane::hall:
    case Lane::line:
        break;
    }
    return widthM * 0.5;
}

double LaneDiagram::laneX(double stripWidth) const
{
    // With a 100-point strip, width 4 and a left offset of 1: 92 × 1 / 4 + 4 = 27.
    return innerWidth(stripWidth) * laneMetres() / scaleWidth() + kWall;
}

double LaneDiagram::bandWidth(double stripWidth) const
{
    // At width 4 this is 18.4 points; at width 8 it would be 9.2, so the minimum of 14 applies.
    return std::max(innerWidth(stripWidth) * kBandM / scaleWidth(), kMinBand);
}

double LaneDiagram::bandLeft(double stripWidth) const
{
    // Subtracts half of `bandWidth`, minimum included, so the band stays centred on the lane: 27 −
    // 9.2 = 17.8.
    return laneX(stripWidth) - std::max(innerWidth(stripWidth) * kBandM / 2 / scaleWidth(), kMinBand / 2);
}

std::optional<double> LaneDiagram::dotLeft(double stripWidth) const
{
    if (!wallLeft || !wallRight || *wallLeft + *wallRight <= 0.5)
        return std::nullopt;
    // The share is of the two readings' sum, not of `widthM`, so they need not add up to the
    // nominal width. Readings of 1 and 3 give 0.25.
    const double p = *wallLeft / (*wallLeft + *wallRight);
    return innerWidth(stripWidth) * p + kWall - kDot / 2;
}

QString LaneDiagram::widthText() const
{
    return trLaneDiagram("%1 m wide").arg(widthM, 0, 'f', 0);
}

std::optional<QString> LaneDiagram::distanceText() const
{
    // Both readings are required, even for a side lane that names only one.
    if (!wallLeft || !wallRight)
        return std::nullopt;
    QString text;
    bool inLane = false;
    switch (lane) {
    case Lane::left:
        text = trLaneDiagram("You are %1 m from the left wall").arg(*wallLeft, 0, 'f', 1);
        // With an offset of 1 m, a reading of 1.5 earns the tick and 1.7 does not.
        inLane = std::abs(*wallLeft - offsetM) < 0.6;
        break;
    case Lane::right:
        text = trLaneDiagram("You are %1 m from the right wall").arg(*wallRight, 0, 'f', 1);
        inLane = std::abs(*wallRight - offsetM) < 0.6;
        break;
    case Lane::middle:
    case Lane::hall:
    case Lane::line:
        text = trLaneDiagram("%1 m left · %2 m right")
                   .arg(QString::number(*wallLeft, 'f', 1), QString::number(*wallRight, 'f', 1));
        // A difference of 0.8 m between the sides means standing 0.4 m off the centre.
        inLane = std::abs(*wallLeft - *wallRight) < 0.8;
        break;
    }
    return inLane ? text + QStringLiteral(" ✓") : text;
}

QString LaneDiagram::accessibilityLabel() const
{
    const QString instruction = StopCard::laneText(lane);
    const std::optional<QString> distance = distanceText();
    return distance ? instruction + QStringLiteral(". ") + *distance : instruction;
}

} // namespace qvn
