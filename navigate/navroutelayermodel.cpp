// SPDX-License-Identifier: MIT
#include "navigate/navroutelayermodel.h"

#include "core/appmodel.h"
#include "core/appsettings.h"
#include "navigate/arrivaltime.h"
#include "navigate/navigatemodel.h"
#include "navigate/navtexts.h"
#include "navigate/routepanelrules.h"
#include "navigate/routestepsymbol.h"
#include "ui/systemprefs.h"
#include "venue/location/locationservice.h"
#include "venue/store/venuestore.h"

#include <QDateTime>
#include <QVariantMap>
#include <cmath>

namespace qvn {

// Mirrors a navigation model as one `Values` snapshot for the views and passes their control
// actions on to that model. A new model, its connected signals, a new text scale and the arrival
// timer all end in `refresh()`, which has `derive()` build a whole new snapshot and stores it only
// when it differs. The actions don't write the snapshot themselves; what they change shows up once
// a connected signal leads to the next refresh.
NavRouteLayerModel::NavRouteLayerModel(QObject *parent)
    : QObject(parent)
{
    // Even without a model `derive()` fills the name and symbol of "any", which the defaults in
    // `Values` leave empty.
    m_v = derive();
}

NavRouteLayerModel::~NavRouteLayerModel()
{
    stopArrivalRefresh();
}

void NavRouteLayerModel::setModel(NavigateModel *model)
{
    if (m_model == model)
        return;
    // Must come before `m_model` changes: the token is cancelled on the clock of the model still
    // set here.
    stopArrivalRefresh();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_model = model;
    if (model) {
        for (auto signal : { &NavigateModel::routeSessionChanged, &NavigateModel::levelIdChanged,
                 &NavigateModel::routeVerticalOverrideChanged, &NavigateModel::routeLoadingChanged,
                 &NavigateModel::routeErrorChanged, &NavigateModel::pickingStartChanged,
                 &NavigateModel::locatingForRouteChanged })
            m_connections << connect(model, signal, this, &NavRouteLayerModel::refresh);
        if (LocationService *location = model->location())
            m_connections << connect(
                location, &LocationService::currentChanged, this, &NavRouteLayerModel::refresh);
        if (AppModel *app = model->app()) {
            m_connections << connect(
                &app->settings(), &AppSettings::stepFreeChanged, this, &NavRouteLayerModel::refresh);
            m_connections << connect(
                &app->settings(), &AppSettings::routeVerticalChanged, this, &NavRouteLayerModel::refresh);
        }
        // When `destroyed` is emitted the `QPointer` is already null, so this drops the token
        // without touching the clock, and `refresh()` publishes the snapshot of no model.
        m_connections << connect(model, &QObject::destroyed, this, [this] {
            stopArrivalRefresh();
            refresh();
        });
    }
    emit modelChanged();
    refresh();
}

void NavRouteLayerModel::setTextScale(double scale)
{
    // NaN never equals itself, so without the second test a repeated NaN would derive everything
    // again.
    if (m_textScale == scale || (std::isnan(scale) && std::isnan(m_textScale)))
        return;
    m_textScale = scale;
    refresh();
}

NavRouteLayerModel::Values NavRouteLayerModel::derive() const
{
    Values v;
    v.routeVerticalName = qvn::routeVerticalName(RouteVertical::any);
    v.routeVerticalSymbol = qvn::routeVerticalSymbol(RouteVertical::any);
    const NavigateModel *model = m_model.data();
    if (!model)
        return v;
    v.statusState = routeStatusStateName(routeStatusState(model->locatingForRoute(), model->routeLoading(),
        model->routeError().has_value(), model->pickingStart()));
    v.stepFree = model->stepFree();
    const RouteVertical vertical = model->routeVertical();
    v.routeVertical = routeVerticalText(vertical);
    v.routeVerticalName = qvn::routeVerticalName(vertical);
    v.routeVerticalSymbol = qvn::routeVerticalSymbol(vertical);
    v.hasVerticalOverride = model->routeVerticalOverride().has_value();
    v.hasPosition = model->currentPosition().has_value();

    const std::optional<NavRouteSession> &session = model->routeSession();
    if (!session)
        return v;
    const RouteDTO &route = session->route;
    v.hasRoute = true;
    v.destinationTitle = session->destination.title;
    v.startLabel = session->startLabel;
    v.durationText = formatDuration(route.durationS);
    v.distanceText = formatDistance(route.distanceM);
    v.viaServer = session->viaServer;
    // The clock counts seconds and `QDateTime` takes whole milliseconds: 12.3456 becomes 12345.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(model->clock().now() * 1000)));
    v.arrivalText = qvn::arrivalText(now, route.durationS);
    const RouteWarningSplit split
        = splitRouteWarnings(route.warnings, SystemPrefs::isAccessibilityTextScale(m_textScale));
    v.headerWarnings = split.header;
    v.moreWarnings = split.more;
    QList<std::optional<QString>> levels;
    for (const RouteStepDTO &step : route.steps) {
        // Steps without a level are added too, so that positions in `levels` match those in
        // `steps` and both indices derived below fit the list.
        levels << step.levelId;
        const QString levelName = step.levelId ? model->venue().levelName(*step.levelId) : QString();
        v.steps << QVariantMap { { QStringLiteral("text"), step.text },
            { QStringLiteral("symbol"), routeStepSymbol(step.icon) },
            { QStringLiteral("levelLine"), routeStepLevelLine(step.levelId, levelName) } };
    }
    v.listedStep = routeStepOnShownFloor(levels, model->levelId());
    v.summaryStep = routeSummaryStep(levels, model->levelId());
    return v;
}

void NavRouteLayerModel::refresh()
{
    Values next = derive();
    // Comes before the comparison, since an arrival text that stayed the same must still be
    // derived again later. A refresh while a timer is pending leaves it running, so frequent
    // signals don't push it back.
    if (next.hasRoute && !m_arrivalTimer)
        scheduleArrivalRefresh();
    else if (!next.hasRoute)
        stopArrivalRefresh();
    if (next == m_v)
        return;
    // Stored before the signal, because the getters that handlers call in response read `m_v`.
    m_v = std::move(next);
    emit changed();
}

void NavRouteLayerModel::scheduleArrivalRefresh()
{
    if (!m_model)
        return;
    // A token dropped without a cancel can leave the callback pending after this object is gone,
    // hence the `QPointer` check.
    QPointer<NavRouteLayerModel> self(this);
    m_arrivalTimer = m_model->clock().callAfter(kArrivalRefreshS, [self] {
        if (!self)
            return;
        // This token is spent; left set, `refresh()` would take the timer for pending and never
        // arm the next one.
        self->m_arrivalTimer.reset();
        self->refresh();
    });
}

void NavRouteLayerModel::stopArrivalRefresh()
{
    // Without a model there is no clock to cancel on; the token is reset all the same, so that a
    // later route can arm a new timer.
    if (m_arrivalTimer && m_model)
        m_model->clock().cancel(*m_arrivalTimer);
    m_arrivalTimer.reset();
}

void NavRouteLayerModel::selectStep(int index)
{
    if (!m_model || !m_model->routeSession())
        return;
    const QList<RouteStepDTO> &steps = m_model->routeSession()->route.steps;
    // With three steps 0 to 2 pass; -1, the value for no step, is dropped like an index past the
    // end.
    if (index < 0 || index >= steps.size())
        return;
    if (const std::optional<QString> level = routeStepLevelToShow(steps[index].levelId, m_model->levelId()))
        detach(m_model->selectLevel(*level), "floor of a route step");
}

void NavRouteLayerModel::setStepFree(bool on)
{
    if (m_model)
        m_model->setStepFree(on);
}

void NavRouteLayerModel::setRouteVertical(const QString &vertical)
{
    if (const std::optional<RouteVertical> value = routeVerticalFromText(vertical); value && m_model)
        m_model->setRouteVertical(*value);
}

void NavRouteLayerModel::useForAllRoutes()
{
    if (m_model)
        m_model->saveRouteVerticalAsDefault();
}

void NavRouteLayerModel::notPossibleHere()
{
    if (!m_model)
        return;
    m_model->hapticLight();
    m_model->startAvoidSpotPick();
}

void NavRouteLayerModel::reportProblem()
{
    if (!m_model)
        return;
    m_model->hapticLight();
    m_model->openReportSheet();
}

void NavRouteLayerModel::endRoute()
{
    if (!m_model)
        return;
    m_model->hapticLight();
    m_model->clearRoute();
}

// Needs a last request to exist, which both callers check first.
void NavRouteLayerModel::requestAgain(std::optional<bool> stepFree)
{
    const std::optional<NavRouteRequest> &last = m_model->lastRouteRequest();
    // Copies, so that the moves below empty these locals and not the model's own record of the
    // request.
    Destination destination = last->d;
    NavLonLat start = last->start;
    std::optional<QString> level = last->startLevel;
    QString label = last->startLabel;
    detach(m_model->requestRoute(
               std::move(destination), start, std::move(level), std::move(label), false, stepFree),
        "route request again");
}

void NavRouteLayerModel::retry()
{
    if (!m_model)
        return;
    if (!m_model->lastRouteRequest()) {
        m_model->clearRoute();
        return;
    }
    requestAgain(std::nullopt);
}

void NavRouteLayerModel::retryVenue()
{
    if (m_model)
        detach(m_model->venue().retry(), "venue load again");
}

void NavRouteLayerModel::showRouteWithStairs()
{
    if (!m_model || !m_model->lastRouteRequest())
        return;
    requestAgain(false);
}

} // namespace qvn

#include "moc_navroutelayermodel.cpp"
