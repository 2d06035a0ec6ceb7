// SPDX-License-Identifier: MIT
#include "contribute/screens/lanediagramlayout.h"

namespace qvn {

namespace {

/// A number QML handed in; undefined, null or anything else is no measurement.
std::optional<double> metresOf(const QVariant &value)
{
    bool ok = false;
    const double metres = value.isValid() && !value.isNull() ? value.toDouble(&ok) : 0;
    return ok ? std::optional<double>(metres) : std::nullopt;
}

} // namespace

template <typename T> void LaneDiagramLayout::set(T &field, const T &value)
{
    // Writing back an equal value emits nothing, so bindings settle instead of re-evaluating.
    if (field == value)
        return;
    field = value;
    emit changed();
}

void LaneDiagramLayout::setLane(const QString &lane)
{
    set(m_lane, lane);
}

void LaneDiagramLayout::setWidthM(double metres)
{
    set(m_widthM, metres);
}

void LaneDiagramLayout::setOffsetM(double metres)
{
    set(m_offsetM, metres);
}

void LaneDiagramLayout::setWallLeft(const QVariant &metres)
{
    set(m_wallLeft, metres);
}

void LaneDiagramLayout::setWallRight(const QVariant &metres)
{
    set(m_wallRight, metres);
}

void LaneDiagramLayout::setStripWidth(double points)
{
    set(m_stripWidth, points);
}

LaneDiagram LaneDiagramLayout::diagram() const
{
    // Built afresh on each call from the current inputs; nothing is cached, so there is nothing to
    // invalidate.
    return LaneDiagram::make(laneFromRaw(m_lane).value_or(Lane::middle), m_widthM, m_offsetM,
        metresOf(m_wallLeft), metresOf(m_wallRight));
}

} // namespace qvn

#include "moc_lanediagramlayout.cpp"
