// SPDX-License-Identifier: MIT
#include "navigate/navguidancepresenter.h"

#include "core/appmodel.h"
#include "core/appsettings.h"
#include "navigate/arrivaltime.h"
#include "navigate/navigatemodel.h"
#include "navigate/navtexts.h"
#include "navigate/routestepsymbol.h"
#include "platform/clock/clock.h"
#include "venue/location/locationservice.h"
#include "venue/store/venuestore.h"

#include <QDateTime>
#include <cmath>

namespace qvn {

// Holds a snapshot of what the guidance layer draws and replaces it as a whole. Signals from the
// model, the location service and the orientation setting, and a periodic tick while a guide
// exists, all end in refresh. It reads a new snapshot, compares it with the stored one and emits
// changed only on a difference. The getters answer from the stored snapshot, so they change only
// together with that signal. The buttons go to the model, and their effect comes back by the same
// path.
NavGuidancePresenter::NavGuidancePresenter(QObject *parent)
    : QObject(parent)
{
    // The same toggle that read() gives without a model, so a refresh before a model is set finds
    // no difference and stays silent.
    m_view.heading = navHeadingToggle(true);
}

NavGuidancePresenter::~NavGuidancePresenter()
{
    cancelTick();
}

void NavGuidancePresenter::setModel(NavigateModel *model)
{
    if (m_model == model)
        return;
    // Must come before m_model changes: the tick's id is only valid on the old model's clock.
    cancelTick();
    // The list also holds connections to the location service and the settings, which
    // disconnecting from the model alone would miss.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        auto again = [this] { refresh(); };
        m_connections << connect(model, &NavigateModel::guideChanged, this, again)
                      << connect(model, &NavigateModel::routeSessionChanged, this, again)
                      << connect(model, &NavigateModel::reportPickingChanged, this, again)
                      << connect(model, &NavigateModel::levelIdChanged, this, again);
        if (LocationService *location = model->location())
            m_connections << connect(location, &LocationService::currentChanged, this, again);
        if (AppModel *app = model->app())
            m_connections << connect(&app->settings(), &AppSettings::guideOrientationChanged, this, again);
    }
    emit modelChanged();
    refresh();
}

NavGuidancePresenter::View NavGuidancePresenter::read() const
{
    View v;
    const NavigateModel *m = m_model;
    AppModel *app = m ? m->app() : nullptr;
    v.heading = navHeadingToggle(
        !app || app->settings().guideOrientation() == AppSettings::GuideOrientation::headingUp);
    // Placed after the heading, so a view without a model still has its toggle while the other
    // fields keep their defaults.
    if (!m)
        return v;
    const VenueStore &venue = m->venue();
    const auto levelName = [&venue](const QString &id) { return venue.levelName(id); };

    const std::optional<GuideSession> &session = m->guide();
    const std::optional<GuideInstruction> instruction = m->currentInstruction();
    if (instruction && session) {
        v.bannerShown = true;
        v.bannerSymbol = routeStepSymbol(instruction->icon);
        v.distanceLine = navBannerDistanceLine(instruction->distanceM);
        v.instruction = instruction->text;
        v.floorChip = navFloorChipText(session->tracker.progress().activeLevelId, levelName);
        v.thenText = instruction->thenText.value_or(QString());
        v.thenSymbol = instruction->thenText ? routeStepSymbol(instruction->thenIcon) : QString();
        v.spokenSentence = navBannerSentence(*instruction);
    }
    v.notice = navGuideNoticeCard(
        session, [m](const GuideLevelChange &change) { return m->levelChangePhrase(change); });

    const double remainingS = m->guideRemainingTime();
    v.durationText = formatDuration(remainingS);
    v.distanceText = formatDistance(session ? session->tracker.progress().remainingM : 0.0);
    const double now = m->clock().now();
    // Only a finite time can be converted to an integer; otherwise the arrival text stays empty.
    // The floor drops part milliseconds: 12.3456 s becomes 12345 ms.
    if (std::isfinite(now))
        v.arrivalText
            = qvn::arrivalText(QDateTime::fromMSecsSinceEpoch(qint64(std::floor(now * 1000))), remainingS);
    v.manualSteps = m->guideNeedsManualSteps();
    if (v.manualSteps)
        v.positionNotice = m->guidePositionNotice();
    if (const auto &route = m->routeSession()) {
        v.hasDestination = true;
        v.destinationTitle = route->destination.title;
    }
    v.arrived = session && session->state.kind() == GuideState::Kind::Arrived;
    v.panned = session && navGuidePanned(session->state);
    v.reportPicking = m->reportPicking();
    return v;
}

void NavGuidancePresenter::scheduleTick()
{
    // At most one tick is pending, so refreshes caused by signals do not push it back. Without a
    // guide none is set and the chain ends by itself; a refresh after guidance starts begins it
    // again.
    if (m_tick || !m_model || !m_model->guide())
        return;
    QPointer<NavGuidancePresenter> self(this);
    m_tick = m_model->clock().callAfter(kTickS, [self] {
        if (!self)
            return;
        // Cleared before the refresh, or scheduleTick would take this tick for a pending one and
        // the periodic reading would stop.
        self->m_tick.reset();
        self->refresh();
    });
}

void NavGuidancePresenter::cancelTick()
{
    if (m_tick && m_model)
        m_model->clock().cancel(*m_tick);
    m_tick.reset();
}

void NavGuidancePresenter::refresh()
{
    // Comes before the comparison, because the early return on an unchanged view would otherwise
    // end the ticks.
    scheduleTick();
    View next = read();
    if (next == m_view)
        return;
    const std::optional<NavNoticeCard> before = m_view.notice;
    m_view = std::move(next);
    emit changed();
    announceNewNotice(before, m_view.notice);
}

void NavGuidancePresenter::announceNewNotice(
    const std::optional<NavNoticeCard> &before, const std::optional<NavNoticeCard> &after)
{
    if (!m_model || !after || after->kind == NavNoticeCard::Kind::floorChange)
        return;
    // A card that only changes its message or busy flag is redrawn but not spoken again; a new
    // title of the same kind is.
    if (before && before->kind == after->kind && before->title == after->title)
        return;
    m_model->announce(after->title);
}

void NavGuidancePresenter::reroute()
{
    if (m_model)
        m_model->guideReroute();
}

void NavGuidancePresenter::recenter()
{
    if (m_model)
        m_model->guideRecenter();
}

void NavGuidancePresenter::nextStep()
{
    if (m_model)
        m_model->guideNextStep();
}

void NavGuidancePresenter::endRoute()
{
    if (!m_model)
        return;
    m_model->hapticLight();
    m_model->clearRoute();
}

void NavGuidancePresenter::toggleOrientation()
{
    if (m_model)
        m_model->toggleGuideOrientation();
}

void NavGuidancePresenter::reportHere()
{
    if (!m_model)
        return;
    m_model->hapticLight();
    m_model->reportProblemHere();
}

} // namespace qvn

#include "moc_navguidancepresenter.cpp"
