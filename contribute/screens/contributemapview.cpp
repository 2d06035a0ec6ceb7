// SPDX-License-Identifier: MIT
#include "contribute/screens/contributemapview.h"

#include "platform/vectormap/vectormapitem.h"
#include "ui/qmlservices.h"

#include <QTimer>

namespace qvn {

// Hosts the vector map inside a QML item and feeds it through the coordinator. Apart from the tap
// switch, a changed property is stored in one inputs struct, announced, and followed by a queued
// sync that hands the whole struct over on a later turn of the event loop. Requests are dropped
// until start has run, so values bound during creation reach the map together through setMap. The
// coordinator's callbacks go the other way: a user's gesture clears follow, a tap becomes a
// signal, and a new shown revision updates its property.
ContributeMapView::ContributeMapView(QQuickItem *parent)
    : QQuickItem(parent)
    , m_map(new vectormap::VectorMapItem(this))
{
    setClip(true);
    connect(
        m_map, &vectormap::VectorMapItem::styleLoadedChanged, this, &ContributeMapView::styleLoadedChanged);
}

ContributeMapView::~ContributeMapView()
{
    // The coordinator lets go of the map before either goes.
    if (m_coordinator)
        m_coordinator->setMap(nullptr, {}, false);
}

void ContributeMapView::classBegin()
{
    QQuickItem::classBegin();
    if (const Services *services = QmlServices::of<Services>(this))
        m_services = *services;
}

void ContributeMapView::componentComplete()
{
    QQuickItem::componentComplete();
    start();
}

void ContributeMapView::start()
{
    // A second start changes nothing: the item keeps its one coordinator.
    if (m_coordinator)
        return;
    m_complete = true;
    if (m_services.clock)
        m_map->setClock(m_services.clock);
    m_coordinator = new ContributeMapCoordinator(m_services.prefs, m_services.headings, this);
    // Goes through the setter, so QML hears of it and the next sync carries the cleared flag back.
    m_coordinator->onUserMovedMap = [this] { setFollow(false); };
    m_coordinator->onMapTap = [this](double lon, double lat) {
        if (m_tapEnabled)
            emit mapTapped(lon, lat);
    };
    m_coordinator->onUnitsShown = [this](int revision) {
        if (revision == m_shownUnitsRevision)
            return;
        m_shownUnitsRevision = revision;
        emit shownUnitsRevisionChanged();
    };
    m_coordinator->setMap(m_map, m_inputs, m_tapEnabled);
}

bool ContributeMapView::styleLoaded() const
{
    return m_map->hasStyle() && m_coordinator && m_coordinator->styleLoaded();
}

QVariant ContributeMapView::content() const
{
    return m_inputs.content ? QVariant::fromValue(*m_inputs.content) : QVariant();
}

void ContributeMapView::setContent(const QVariant &content)
{
    std::optional<WalkMapContent> next;
    // The exact type is required because canConvert alone also accepts convertible types; anything
    // else counts as no content.
    if (content.canConvert<WalkMapContent>() && content.metaType() == QMetaType::fromType<WalkMapContent>())
        next = content.value<WalkMapContent>();
    if (next == m_inputs.content)
        return;
    m_inputs.content = std::move(next);
    emit contentChanged();
    scheduleSync();
}

QVariant ContributeMapView::units() const
{
    return QVariant::fromValue(m_inputs.units);
}

// A value of another type empties the list. Units and revision may be set in either order within
// one turn, since the sync runs after both.
void ContributeMapView::setUnits(const QVariant &units)
{
    // Units have no equality: the revision says when they are new.
    m_inputs.units = units.metaType() == QMetaType::fromType<QList<NavUnitShape>>()
        ? units.value<QList<NavUnitShape>>()
        : QList<NavUnitShape> {};
    emit unitsChanged();
    scheduleSync();
}

void ContributeMapView::setUnitsRevision(int revision)
{
    if (revision == m_inputs.unitsRevision)
        return;
    m_inputs.unitsRevision = revision;
    emit unitsRevisionChanged();
    scheduleSync();
}

void ContributeMapView::setFollow(bool follow)
{
    if (follow == m_inputs.follow)
        return;
    m_inputs.follow = follow;
    emit followChanged();
    scheduleSync();
}

void ContributeMapView::setOverviewRequest(int request)
{
    if (request == m_inputs.overviewRequest)
        return;
    m_inputs.overviewRequest = request;
    emit overviewRequestChanged();
    scheduleSync();
}

void ContributeMapView::setTapEnabled(bool enabled)
{
    if (enabled == m_tapEnabled)
        return;
    m_tapEnabled = enabled;
    emit tapEnabledChanged();
}

void ContributeMapView::setDark(bool dark)
{
    if (dark == m_inputs.dark)
        return;
    m_inputs.dark = dark;
    emit darkChanged();
    scheduleSync();
}

void ContributeMapView::setParchment(bool parchment)
{
    if (parchment == m_inputs.parchment)
        return;
    m_inputs.parchment = parchment;
    emit parchmentChanged();
    scheduleSync();
}

void ContributeMapView::scheduleSync()
{
    // Two setters in one turn: the first queues the timer, the second returns here, and one update
    // carries both changes.
    if (!m_complete || m_syncQueued)
        return;
    m_syncQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the sync, so a change made during the update can queue another pass.
        m_syncQueued = false;
        sync();
    });
}

void ContributeMapView::sync()
{
    if (m_coordinator)
        m_coordinator->update(m_inputs);
}

void ContributeMapView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    m_map->setSize(newGeometry.size());
    // The follow camera's top inset is a share of the height (0.38 of 800 is 304), so a resize
    // needs a new pass.
    scheduleSync();
}

} // namespace qvn

#include "moc_contributemapview.cpp"
