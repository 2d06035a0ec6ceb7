// SPDX-License-Identifier: MIT
#include "hunt/beaconknownpointmodel.h"

#include "hunt/beaconplacemodel.h"
#include "hunt/beaconplacerules.h"

#include <QVariantMap>

namespace qvn {

// Feeds a sheet that lists the named doors near a given position and passes the chosen one to the
// placement model. A search waits for the floor, fills the door list, then signals the change; the
// rows and the empty text are both derived from that list and the loading flag. A pick finds its
// door again by row index and asks for the sheet to close.
BeaconKnownPointModel::BeaconKnownPointModel(
    BeaconPlaceModel *model, std::optional<PositionSnapshot> near, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_near(std::move(near))
{
}

void BeaconKnownPointModel::search()
{
    if (m_searched)
        return;
    m_searched = true;
    detach(run(), "known-door search");
}

QCoro::Task<> BeaconKnownPointModel::run()
{
    QPointer<BeaconKnownPointModel> self(this);
    if (m_model && m_model->levelId()) {
        QPointer<BeaconPlaceModel> model = m_model;
        // Not loaded: the placement model is going, and its finder with it.
        const bool loaded = co_await model->doors().load(*model->levelId());
        // The sheet may be destroyed during the wait, so none of its members is touched before
        // this test.
        if (!self || !loaded)
            co_return;
    }
    if (m_model && m_near)
        m_doors = m_model->doors().nearbyDoors(m_near->lon, m_near->lat, kRadiusM, kLimit);
    m_loading = false;
    emit changed();
}

QVariantList BeaconKnownPointModel::doorRows() const
{
    QVariantList rows;
    for (const BeaconDoorTarget &door : m_doors) {
        rows.append(QVariantMap { { QStringLiteral("id"), door.id() }, { QStringLiteral("room"), door.room },
            { QStringLiteral("distanceText"), placeDoorDistanceText(door.distanceM) } });
    }
    return rows;
}

QString BeaconKnownPointModel::emptyText() const
{
    if (m_loading || !m_doors.isEmpty())
        return {};
    return placeDoorsEmptyText(m_near.has_value());
}

void BeaconKnownPointModel::pick(int index)
{
    // An index outside the current list does nothing, not even close the sheet.
    if (index < 0 || index >= m_doors.size())
        return;
    if (m_model)
        m_model->anchorKnownPoint(m_doors.at(index));
    emit doneRequested();
}

} // namespace qvn

#include "moc_beaconknownpointmodel.cpp"
