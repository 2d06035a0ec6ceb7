// SPDX-License-Identifier: MIT
#include "navigate/navreportpresenter.h"

#include "core/async.h"
#include "navigate/navigatemodel.h"
#include "navigate/reportsheetrules.h"
#include "venue/store/venuestore.h"

#include <QVariantMap>

namespace qvn {

// Mirrors the model's report state into one cached `View` that the getters serve, and forwards the
// sheet's controls to the model. Control and display form a loop: a control changes the model, a
// model signal runs `refresh`, and that reads a whole new view and raises `changed` when it
// differs. The constructor reads once, so the getters already answer with the empty full form's
// texts before a model is set.
NavReportPresenter::NavReportPresenter(QObject *parent)
    : QObject(parent)
{
    m_view = read();
}

void NavReportPresenter::setModel(NavigateModel *model)
{
    if (m_model == model)
        return;
    // The old model is let go first; otherwise its signals would go on triggering refreshes here,
    // and the list would grow with each change of model.
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        auto again = [this] { refresh(); };
        // One handler serves all of them because `read` rebuilds the whole view. The braced list
        // needs every signal to have the same pointer type, so a signal with parameters needs a
        // `connect` of its own.
        for (auto signal : { &NavigateModel::reportQuickChanged, &NavigateModel::reportScopeChanged,
                 &NavigateModel::reportReasonChanged, &NavigateModel::reportNoteChanged,
                 &NavigateModel::reportSegmentChanged, &NavigateModel::reportSendingChanged,
                 &NavigateModel::reportErrorChanged, &NavigateModel::reportPhaseChanged,
                 &NavigateModel::routeSessionChanged })
            m_connections << connect(model, signal, this, again);
    }
    emit modelChanged();
    refresh();
}

QVariantList NavReportPresenter::reasons() const
{
    QVariantList out;
    for (const NavReportReasonRow &row : navReportReasonRows())
        out << QVariantMap { { QStringLiteral("raw"), row.raw }, { QStringLiteral("title"), row.title },
            { QStringLiteral("symbol"), row.symbol } };
    return out;
}

NavReportPresenter::View NavReportPresenter::read() const
{
    View v;
    const NavigateModel *m = m_model;
    v.quick = m && m->reportQuick();
    v.title = v.quick ? QStringLiteral("Not possible here") : QStringLiteral("Report a problem");
    v.sending = m && m->reportSending();
    v.sendLabel = navReportSendLabel(v.quick, v.sending);
    // Without a model the reason, note and error stay empty and `canSend` stays false; only the
    // texts that the sheet shows in any case are filled in.
    if (!m) {
        v.scope = QStringLiteral("route");
        v.spotTitle = navReportSpotTitle(NavReportPhase::preview);
        v.spotDetail = v.segmentText = navReportSpotDetail(std::nullopt, {});
        return v;
    }
    const VenueStore &venue = m->venue();
    const auto levelName = [&venue](const QString &id) { return venue.levelName(id); };
    v.scope
        = m->reportScope() == NavReportScope::segment ? QStringLiteral("segment") : QStringLiteral("route");
    v.reason = navReportReasonRaw(m->reportReason());
    v.note = m->reportNote();
    v.error = m->reportErrorText();
    v.canSend = m->canSendReport();
    v.spotTitle = navReportSpotTitle(m->reportPhase());
    v.spotDetail = navReportSpotDetail(m->reportSegment(), levelName);
    v.segmentText = navReportSegmentText(m->reportSegment(), levelName);
    return v;
}

void NavReportPresenter::refresh()
{
    View next = read();
    // One action can raise several model signals; those that arrive once the view has caught up
    // end here and notify nobody.
    if (next == m_view)
        return;
    // Stored before the signal goes out, so a slot that calls a getter sees the new values.
    m_view = std::move(next);
    emit changed();
}

void NavReportPresenter::setNote(const QString &note)
{
    if (m_model)
        m_model->setReportNote(note);
}

void NavReportPresenter::chooseReason(const QString &raw, bool haptic)
{
    // Parsed before anything else happens, so an unknown name gives no haptic either.
    const std::optional<RouteReportReason> reason = navReportReasonFromRaw(raw);
    if (!m_model || !reason)
        return;
    if (haptic)
        m_model->hapticLight();
    m_model->setReportReason(reason);
}

void NavReportPresenter::chooseWholeRoute()
{
    if (!m_model)
        return;
    m_model->hapticLight();
    // Tapping the scope already chosen still gives the haptic but leaves the model alone.
    if (m_model->reportScope() != NavReportScope::route)
        m_model->setReportScope(NavReportScope::route);
}

void NavReportPresenter::pickSpot()
{
    if (!m_model)
        return;
    m_model->hapticLight();
    m_model->startReportSpotPick();
}

void NavReportPresenter::cancelPick()
{
    if (m_model)
        m_model->cancelReportPick();
}

void NavReportPresenter::cancel()
{
    if (m_model)
        m_model->resetReport();
}

void NavReportPresenter::dismissedByUser()
{
    if (!m_model)
        return;
    // A quick report dragged away is abandoned like its Cancel; left in place it would open the
    // next report in the quick form with the old spot and reason.
    if (m_model->reportQuick())
        m_model->resetReport();
    else
        m_model->setReportSheet(false);
}

void NavReportPresenter::send()
{
    // A refused send ends without `sent` or `failed`; those two follow only a send that was
    // started.
    if (!m_model || !m_model->canSendReport())
        return;
    detach(sendTask(), "route report");
}

QCoro::Task<> NavReportPresenter::sendTask()
{
    // The presenter can be destroyed while the send is awaited, and the coroutine's `this` would
    // then dangle. The guarded pointer turns null in that case, and the task ends without touching
    // a member or raising a signal.
    QPointer<NavReportPresenter> self(this);
    QPointer<NavigateModel> model = m_model;
    const bool accepted = co_await model->sendReport();
    if (!self)
        co_return;
    if (accepted)
        emit sent();
    else
        emit failed();
}

} // namespace qvn

#include "moc_navreportpresenter.cpp"
