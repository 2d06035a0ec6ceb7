// SPDX-License-Identifier: MIT
#include "map/maplibrefloorstack.h"

#include "map/mapscene.h"
#include "platform/vectormap/vectormapview.h"

namespace qvn {

MapLibreFloorStack::MapLibreFloorStack(MapScene &scene)
    : m_scene(scene)
{
}

MapLibreFloorStack::~MapLibreFloorStack() = default;

void MapLibreFloorStack::setView(vectormap::VectorMapView *view)
{
    m_view = view;
}

void MapLibreFloorStack::setPitchRule(std::function<void()> rule)
{
    m_pitchRule = std::move(rule);
}

void MapLibreFloorStack::setDark(bool dark)
{
    m_dark = dark;
}

void MapLibreFloorStack::syncIfChanged()
{
    if (!m_view || m_scene.floorStackRevision() == m_lastRevision)
        return;
    m_lastRevision = m_scene.floorStackRevision();
}

void MapLibreFloorStack::styleWillLoad()
{
    m_up = false;
    m_lastRevision = -1;
}

void MapLibreFloorStack::regionIsChanging() { }

void MapLibreFloorStack::regionDidChange() { }

bool MapLibreFloorStack::handleTap(QPointF)
{
    return m_view && m_up;
}

} // namespace qvn
