// SPDX-License-Identifier: MIT
#include "map/navlookaroundmodel.h"

namespace qvn {

// Requests a scene whenever the coordinate or service changes and keeps only the newest answer.
// The setters and componentComplete go through restart, which clears the old state and calls load;
// load suspends on the service and stores the answer when it resumes.
NavLookAroundModel::NavLookAroundModel(QObject *parent)
    : QObject(parent)
{
}

void NavLookAroundModel::setLatitude(double latitude)
{
    if (latitude == m_latitude)
        return;
    m_latitude = latitude;
    emit coordinateChanged();
    restart();
}

void NavLookAroundModel::setLongitude(double longitude)
{
    if (longitude == m_longitude)
        return;
    m_longitude = longitude;
    emit coordinateChanged();
    restart();
}

void NavLookAroundModel::setService(LookAroundService *service)
{
    if (service == m_service)
        return;
    m_service = service;
    emit serviceChanged();
    restart();
}

void NavLookAroundModel::componentComplete()
{
    m_complete = true;
    restart();
}

void NavLookAroundModel::restart()
{
    // QML assigns properties one at a time before completion; without this gate each assignment
    // would start a request for a half-set coordinate.
    if (!m_complete)
        return;
    const bool changed = m_loaded || m_scene;
    m_loaded = false;
    m_scene.reset();
    if (changed)
        emit stateChanged();
    load();
}

QCoro::Task<> NavLookAroundModel::load()
{
    const int generation = ++m_generation;
    QPointer<NavLookAroundModel> self(this);
    LookAroundService &service = m_service ? *m_service : LookAroundService::platformDefault();
    QPointer<LookAroundService> asked(&service);
    const double latitude = m_latitude, longitude = m_longitude;
    std::optional<LookAroundScene> scene = co_await service.sceneAt(latitude, longitude);
    // self is tested first because reading m_generation needs a living object. Setting latitude
    // then longitude starts two loads, and the first one stops here.
    if (!self || generation != m_generation) {
        // The sheet went or asked again meanwhile: the answer is not shown.
        if (asked)
            asked->noteDroppedAnswer();
        co_return;
    }
    m_scene = std::move(scene);
    m_loaded = true;
    emit stateChanged();
}

} // namespace qvn

#include "moc_navlookaroundmodel.cpp"
