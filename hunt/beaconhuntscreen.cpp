// SPDX-License-Identifier: MIT
#include "hunt/beaconhuntscreen.h"

#include "contribute/api/sharedcontributeapi.h"
#include "contribute/screens/contributeenvironmentholder.h"
#include "contribute/screens/contributescreen.h"
#include "hunt/beaconleaderboardmodel.h"
#include "hunt/beaconmanualplacemodel.h"
#include "hunt/engine/hunttext.h"
#include "hunt/huntitemlistmodel.h"
#include "hunt/huntmapcontent.h"
#include "hunt/huntscreenrules.h"
#include "hunt/variantmapput.h"
#include "platform/ar/arsession.h"
#include "positioning/localframe.h"
#include "ui/qmlservices.h"

namespace qvn {

// Connects the hunt page to a controller that it creates once services and an API are there.
// Visibility and the placement sheet decide when the session runs, and the controller's signals
// are turned into three value maps, for the header, the target card and the map, each announced
// only when its content differs from the last one. Until a controller exists the methods do
// nothing or give empty results, so the page can bind to them from the start. The environment has
// to be set before the controller is created, because it is read only then.
BeaconHuntScreen::BeaconHuntScreen(QObject *parent)
    : QObject(parent)
{
    updateHeader();
}

BeaconHuntScreen::BeaconHuntScreen(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
    , m_hasServices(true)
{
    // Without a controller this fills in the texts for no position and nothing heard, so the page
    // has a header from the start.
    updateHeader();
}

BeaconHuntScreen::~BeaconHuntScreen()
{
    // The waiting callback captures this object and must not fire after it is gone.
    if (m_awardWait)
        m_s.clock->cancel(m_awardWait);
    if (m_controller) {
        // The order matters: disconnecting first keeps the signals of the shutdown away from a
        // half-destroyed screen, and stop() starts the last upload before release() checks whether
        // something still needs the controller.
        disconnect(m_controller, nullptr, this, nullptr);
        m_controller->stop();
        m_controller->release();
    }
}

// The QML engine calls this before it assigns properties, so the services are there when one of
// them leads to ensureController(). Services given to the constructor take precedence.
void BeaconHuntScreen::classBegin()
{
    if (m_hasServices)
        return;
    if (const Services *services = QmlServices::required<Services>(this, "BeaconHuntScreen")) {
        m_s = *services;
        m_hasServices = true;
    }
}

void BeaconHuntScreen::setEnvironment(ContributeEnvironment environment)
{
    // The controller took its API and position source when it was made, so a later environment
    // could not reach it and is ignored. Showing the page first can therefore fix the session to
    // the shared API without a position source.
    if (m_controller)
        return;
    m_env = std::move(environment);
    ensureController();
}

// Takes the environment from either kind of entry object. Anything else, null included, leaves it
// as it is, and ensureController() then falls back to the shared API.
void BeaconHuntScreen::adoptEntry(QObject *entryScreen)
{
    if (const auto *entry = qobject_cast<ContributeScreen *>(entryScreen))
        setEnvironment({ entry->huntAPI(), entry->huntPositionSource() });
    else if (const auto *holder = qobject_cast<ContributeEnvironmentHolder *>(entryScreen))
        setEnvironment(holder->environment());
}

// May be called at any time: it does nothing once a controller exists, and returns without one
// while something is missing, so a later call can try again.
void BeaconHuntScreen::ensureController()
{
    if (m_controller || !m_hasServices || !m_s.clock || !m_s.feedback)
        return;
    auto api = m_env.api ? m_env.api : sharedContributeAPI();
    if (!api)
        return;
    BeaconHuntController::Services services { api, m_s.locationManagers, m_s.motionSensors, m_s.clock,
        m_s.feedback, m_s.defaultBuildingCode, m_env.position, m_s.venueStore };
    // Made without a parent on purpose: the controller may have to outlive the screen until its
    // last upload ends, and release() takes care of its deletion.
    m_controller = new BeaconHuntController(std::move(services));
    if (m_s.makeArSession) {
        // This session only answers whether world tracking is supported and is destroyed at the
        // end of the block; the answer is kept for the target card.
        const std::unique_ptr<ArSession> session = m_s.makeArSession();
        m_cameraAvailable = session && session->isWorldTrackingSupported();
    }
    m_items = new HuntItemListModel(m_controller, this);
    BeaconHuntController *c = m_controller;
    for (auto signal : { &BeaconHuntController::positionChanged, &BeaconHuntController::heardNowChanged,
             &BeaconHuntController::scannerStateChanged, &BeaconHuntController::loadingChanged,
             &BeaconHuntController::messageChanged, &BeaconHuntController::itemsChanged })
        connect(c, signal, this, &BeaconHuntScreen::updateHeader);
    // Signal strength and heading change often and touch only the target card, so they do not
    // rebuild the map or, by themselves, the header.
    for (auto signal : { &BeaconHuntController::selectedChanged, &BeaconHuntController::signalChanged,
             &BeaconHuntController::headingChanged })
        connect(c, signal, this, &BeaconHuntScreen::updateTarget);
    for (auto signal : { &BeaconHuntController::positionChanged, &BeaconHuntController::itemsChanged,
             &BeaconHuntController::selectedChanged })
        connect(c, signal, this, &BeaconHuntScreen::updateMap);
    connect(c, &BeaconHuntController::tipsChanged, this, &BeaconHuntScreen::tipsChanged);
    connect(c, &BeaconHuntController::awardsChanged, this, &BeaconHuntScreen::awardsChanged);
    emit readyChanged();
    // The connections report only later changes, so the first state has to be fetched by hand.
    updateHeader();
    updateTarget();
    updateMap();
    // The page may have been shown before a controller could be made; its session then starts
    // here.
    updateSession();
}

void BeaconHuntScreen::setShowing(bool showing)
{
    if (m_showing == showing)
        return;
    m_showing = showing;
    emit showingChanged();
    // The first showing creates the controller if setEnvironment() has not done so.
    ensureController();
    updateSession();
}

void BeaconHuntScreen::setPlacementOpen(bool open)
{
    if (m_placementOpen == open)
        return;
    m_placementOpen = open;
    emit placementOpenChanged();
    updateSession();
}

// A visible page starts the session, a hidden one without a sheet stops it, and a hidden one with
// a sheet leaves it as it is. The sheet must therefore be marked open before the page is marked
// hidden: opening it afterwards does not restart a stopped session.
void BeaconHuntScreen::updateSession()
{
    if (!m_controller)
        return;
    const bool before = m_controller->running();
    // A placement sheet over the page keeps the session: it reads the live signal and peak.
    if (m_showing)
        m_controller->start();
    else if (!m_placementOpen)
        m_controller->stop();
    // start() and stop() do nothing when the state already fits, so the signal depends on a
    // comparison and not on the call.
    if (m_controller->running() != before)
        emit sessionRunningChanged();
}

QStringList BeaconHuntScreen::tips() const
{
    return m_controller ? m_controller->tips() : QStringList();
}

QString BeaconHuntScreen::awardText() const
{
    if (!m_controller || m_controller->awards().isEmpty())
        return {};
    // Awards are kept oldest first, so the last one is the newest.
    return huntAwardText(m_controller->awards().last());
}

void BeaconHuntScreen::refresh()
{
    if (m_controller)
        detach(m_controller->refreshHunt(), "hunt list refresh");
}

void BeaconHuntScreen::closeTarget()
{
    if (m_controller)
        m_controller->select(std::nullopt);
}

// Needs an API but no controller, so it also works before a session exists; null when there is no
// API.
BeaconLeaderboardModel *BeaconHuntScreen::makeLeaderboard(QObject *owner)
{
    auto api = m_env.api ? m_env.api : sharedContributeAPI();
    return api ? new BeaconLeaderboardModel(api, owner) : nullptr;
}

// Null unless a beacon is selected, since the model is made for that one beacon.
BeaconManualPlaceModel *BeaconHuntScreen::makeManualPlace(QObject *owner)
{
    if (!m_controller || !m_controller->selected())
        return nullptr;
    return new BeaconManualPlaceModel(m_controller, *m_controller->selected(), owner);
}

void BeaconHuntScreen::selectKey(const QString &key)
{
    if (!m_controller)
        return;
    for (const BeaconHuntItemDTO &item : m_controller->items()) {
        if (item.key == key) {
            // select() takes its own copy of the item, and the loop is left right after it,
            // because the slots it triggers may replace the list being walked. A key that is not
            // listed leaves the selection alone.
            m_controller->select(item);
            return;
        }
    }
}

void BeaconHuntScreen::updateMap()
{
    const BeaconHuntController *c = m_controller;
    if (!c)
        return;
    const LocalFrame campus = LocalFrame::campusDefault();
    const std::optional<QString> selected = c->selected() ? std::optional(c->selected()->key) : std::nullopt;
    const HuntMapContent content
        = huntMapContent(c->position(), c->items(), selected, campus.originLat, campus.originLon);
    QVariantList markers;
    for (const HuntMapMarker &m : content.markers) {
        QVariantMap marker;
        put(marker, "key", m.key);
        put(marker, "eastM", m.eastM);
        put(marker, "northM", m.northM);
        put(marker, "tint", m.tint);
        put(marker, "selected", m.selected);
        put(marker, "opacity", m.opacity);
        put(marker, "circleM", m.circleM);
        markers.append(marker);
    }
    QVariantMap map;
    put(map, "centreLat", content.centreLat);
    put(map, "centreLon", content.centreLon);
    put(map, "spanEastM", content.spanEastM);
    put(map, "spanNorthM", content.spanNorthM);
    // Tells a missing position apart from one at 0, 0, which the two fields below also show when
    // there is none.
    put(map, "hasYou", content.you.has_value());
    put(map, "youEastM", content.you ? content.you->first : 0.0);
    put(map, "youNorthM", content.you ? content.you->second : 0.0);
    put(map, "markers", markers);
    // Small moves can yield the same content; the map is then not announced again, and
    // m_mapContent changes only together with m_map.
    if (map == m_map)
        return;
    m_map = std::move(map);
    m_mapContent = content;
    emit mapChanged();
}

void BeaconHuntScreen::updateHeader()
{
    const BeaconHuntController *c = m_controller;
    const std::optional<PositionSnapshot> position = c ? c->position() : std::nullopt;
    const bool loading = c && c->loading();
    const HuntPill where = huntPositionPill(position);
    const HuntPill heard = huntHeardPill(c ? c->heardNow().size() : 0);
    // Every key is written each time, with an empty text for a missing value, so the page never
    // reads an undefined field.
    QVariantMap header;
    put(header, "positionText", where.text);
    put(header, "positionKind", int(where.kind));
    put(header, "heardText", heard.text);
    put(header, "heardKind", int(heard.kind));
    put(header, "scannerNotice", huntScannerNotice(c ? c->scannerState() : QString()).value_or(QString()));
    put(header, "emptyText",
        huntEmptyListText(position.has_value(), !c || c->items().isEmpty(), loading).value_or(QString()));
    put(header, "loading", loading);
    put(header, "message", c && c->message() ? *c->message() : QString());
    if (header == m_header)
        return;
    m_header = std::move(header);
    emit headerChanged();
}

void BeaconHuntScreen::updateTarget()
{
    // Stays empty when nothing is selected, which is how the page sees that there is no target.
    QVariantMap target;
    const BeaconHuntController *c = m_controller;
    if (c && c->selected()) {
        const BeaconHuntItemDTO &item = *c->selected();
        const BeaconHotCold &signal = c->hotCold();
        const HuntHeat heat = huntHeat(signal);
        const HuntPill trend = huntTrendPill(signal.trend());
        // The advice depends on the current heading, which is why headingChanged also leads here.
        const BeaconHotCold::Advice advice = signal.advice(c->heading());
        put(target, "key", item.key);
        put(target, "title", huntText("Hunting %1").arg(item.key));
        put(target, "reward", huntRewardLine(item));
        put(target, "heat", heat.heat);
        put(target, "lost", heat.lost);
        put(target, "gaugeValue", huntGaugeValue(heat));
        put(target, "readout", huntReadoutNumber(signal.ema).value_or(QString()));
        put(target, "listening", huntListeningText());
        put(target, "trendText", trend.text);
        put(target, "trendKind", int(trend.kind));
        put(target, "trendSymbol", trend.symbol);
        put(target, "adviceText", advice.text());
        put(target, "adviceSymbol", advice.symbol());
        put(target, "adviceTint", huntAdviceTint(advice));
        put(target, "peakText", huntPeakText(c->peakRssi()).value_or(QString()));
        put(target, "sightingsText", huntSightingsText(item.nSightings).value_or(QString()));
        // A desktop's camera has no world tracking: the card offers the map only there.
        put(target, "cameraAvailable", m_cameraAvailable);
    }
    if (target == m_target)
        return;
    m_target = std::move(target);
    emit targetChanged();
}

void BeaconHuntScreen::awardsChanged()
{
    emit awardChanged();
    // None left: the wait that cleared them has ended. Otherwise an award came: it restarts the
    // wait, so the banner stays until 3 s after the last one. The list keeps only the newest
    // few, so its size alone does not tell that one came.
    if (!m_controller || m_controller->awards().isEmpty())
        return;
    if (m_awardWait)
        m_s.clock->cancel(m_awardWait);
    // With awards at 0 s and 2 s the first wait is cancelled and the banner goes at 5 s, when all
    // kept awards are cleared together.
    m_awardWait = m_s.clock->callAfter(kAwardShownS, [this] {
        // Reset before clearAwards(), which comes back into awardsChanged() through its signal, so
        // a wait that has already fired is not cancelled later.
        m_awardWait = 0;
        if (m_controller)
            m_controller->clearAwards();
    });
}

} // namespace qvn

#include "moc_beaconhuntscreen.cpp"
