// SPDX-License-Identifier: MIT
#include "navigate/navsearching.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/friendlocationsource.h"
#include "core/types/friendlocation.h"
#include "map/mapscene.h"
#include "navigate/navigatemodel.h"
#include "navigate/navsearchhits.h"
#include "venue/search/navsearchdb.h"
#include "venue/store/venuestore.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace qvn {

namespace {

// Turns the text of the search field into a hit list, and a picked hit into a map focus, a route
// start or a tab change. queryDidChange starts debounced, which sleeps, calls runSearch and stores
// the hits; runSearch opens the database, queries it through this function on a worker thread and
// then adds the server's hits. The return key goes through submitSearch to selectHit, at once or
// after a wait. The coroutines hold a weak pointer and test it after a suspension before they
// touch `m`, because this object ends with the model.
QList<SearchHitDTO> searchOnWorker(std::shared_ptr<NavSearchDB> db, QString text, NavLonLat ref, int limit)
{
    return db->search(text, ref, limit);
}

} // namespace

void NavSearching::queryDidChange()
{
    // A task still in its debounce sleep returns inside this cancel; one already waiting for hits
    // runs on and finds its token cancelled before it stores anything.
    if (m_searchTask)
        m_searchTask->cancel();
    m_searchTask.reset();
    if (navsearchhits::trimSpaces(m.query()).isEmpty()) {
        m.setResults({});
        m.setSearching(false);
        return;
    }
    m.setSearching(true);
    CancelToken token;
    m_searchTask = token;
    // The text is kept untrimmed, because debounced later compares it with m.query(): a trimmed
    // "lab" would not match a field that holds "lab " and its hits would be dropped.
    QString text = m.query();
    detach(debounced(std::move(text), std::move(token)), "search");
}

QCoro::Task<> NavSearching::debounced(QString text, CancelToken token)
{
    QPointer<NavigateModel> self(&m);
    // A cancel (a newer text, or the model's end) ends the wait early; the newer task owns
    // `searching` then.
    if (!co_await sleep(m.clock(), kDebounceS, token))
        co_return;
    if (!self || token.isCancelled())
        co_return;
    // runSearch gets its own copy of the text, so `text` is still here for the comparison below.
    const QList<SearchHitDTO> hits = co_await runSearch(text);
    if (!self || token.isCancelled())
        co_return;
    // A cancelled task may be past its last cancellation point: the text decides too.
    if (m.query() != text)
        co_return;
    m.setResults(hits);
    m.setSearching(false);
}

QCoro::Task<bool> NavSearching::openSearch()
{
    QPointer<NavigateModel> self(&m);
    if (!m.venue().searchReady())
        co_await m.venue().openSearch();
    // The weak pointer lives in the coroutine frame, so it can be read even when the model and
    // this object went during the wait. Callers must test the result before they use `m`.
    co_return bool(self);
}

QCoro::Task<QList<SearchHitDTO>> NavSearching::localHits(QString text, NavLonLat reference)
{
    // The query runs on a worker; the database is shared so it outlives a store that goes.
    QFuture<QList<SearchHitDTO>> query
        = QtConcurrent::run(searchOnWorker, m.venue().searchDatabase(), text, reference, kLocalLimit);
    co_return co_await query;
}

QCoro::Task<QList<SearchHitDTO>> NavSearching::runSearch(QString text)
{
    QPointer<NavigateModel> self(&m);
    if (!co_await openSearch())
        co_return {};
    const NavLonLat reference = m.referencePoint();
    QList<SearchHitDTO> local = co_await localHits(text, reference);
    if (!self)
        co_return {};
    // The app model can go while the server answers, so it is held weakly. Without it, or for a
    // one-character text such as "a", the device's hits are the whole answer.
    QPointer<AppModel> app = m.app();
    if (!app || navsearchhits::perceivedLength(text) < 2)
        co_return local;
    QList<SearchHitDTO> server;
    try {
        std::optional<double> lat = reference.lat;
        std::optional<double> lon = reference.lon;
        server = co_await app->api().search(text, lat, lon);
    } catch (const std::exception &) {
        // The server's part is a bonus: any failure leaves the device's hits, silently.
        co_return local;
    }
    // Nothing after the server's answer reads `m`, so the model is not tested again here;
    // debounced does that before it stores the list.
    co_return navsearchhits::merge(local, server);
}

void NavSearching::submitSearch()
{
    if (navsearchhits::trimSpacesAndLineBreaks(m.query()).isEmpty())
        return;
    // Shown hits count as the answer only when no search is running; during one they may belong to
    // an earlier text.
    if (!m.searching() && !m.results().isEmpty()) {
        selectHit(m.results().first());
        return;
    }
    QString text = m.query();
    detach(submitAfterSearch(std::move(text)), "search return key");
}

QCoro::Task<> NavSearching::submitAfterSearch(QString text)
{
    QPointer<NavigateModel> self(&m);
    // A copy in the coroutine frame, because m_lifetime itself is destroyed with this object.
    const CancelToken lifetime = m_lifetime;
    // Polls up to 15 times 0.1 s, that is 1.5 s. The text is compared before each sleep, so typing
    // on ends the wait within about one round.
    for (int round = 0; round < kSubmitRounds; ++round) {
        if (!self || m.query() != text)
            co_return;
        if (!m.searching())
            break;
        if (!co_await sleep(m.clock(), kSubmitRoundS, lifetime))
            co_return;
    }
    // The loop can end right after a sleep, so the model and the text are tested once more.
    if (!self || m.query() != text)
        co_return;
    std::optional<SearchHitDTO> first;
    if (m.searching()) {
        // The search is still out (a slow server): the device's own answer will do.
        if (!co_await openSearch() || lifetime.isCancelled())
            co_return;
        const QList<SearchHitDTO> hits = co_await localHits(text, m.referencePoint());
        if (!self || lifetime.isCancelled() || m.query() != text)
            co_return;
        if (!hits.isEmpty())
            first = hits.first();
    } else if (!m.results().isEmpty()) {
        first = m.results().first();
    }
    // A search that ended without hits leaves `first` empty, and the return key then does nothing.
    if (first)
        selectHit(*first);
}

void NavSearching::selectHit(SearchHitDTO hit)
{
    m.hapticLight();
    m.setSearchActive(false);
    const bool located = hit.lon && hit.lat;
    // While a route start is being picked, a hit of any type serves as the start, people and
    // groups included, as long as it has coordinates. Without them picking goes on and the query
    // stays, so another hit can be chosen.
    if (m.pickingStart()) {
        if (!located) {
            m.setToast(hit.title + QLatin1String(kNoLocation));
            return;
        }
        m.setPickingStart(false);
        m.setQuery(QString());
        if (m.pendingRouteDestination()) {
            // A copy, so that moving it into the request leaves the model's pending destination
            // intact.
            Destination destination = *m.pendingRouteDestination();
            NavLonLat start { *hit.lon, *hit.lat };
            std::optional<QString> level = hit.levelId;
            QString label = hit.title;
            std::optional<bool> stepFree;
            detach(m.requestRoute(
                       std::move(destination), start, std::move(level), std::move(label), false, stepFree),
                "route from a picked start");
        }
        return;
    }
    m.setQuery(QString());
    if (hit.type == u"person") {
        selectPerson(hit);
    } else if (hit.type == u"group") {
        selectGroup(hit);
    } else {
        detach(m.focusDestination(hit), "search hit focus");
    }
}

void NavSearching::selectPerson(const SearchHitDTO &hit)
{
    // Looks the friend up afresh on each call and returns a copy, so no iterator into the hash
    // outlives the lookup.
    auto position = [this, &hit]() -> std::optional<FriendLocation> {
        if (!m.app() || !m.friendSource())
            return std::nullopt;
        const QHash<QString, FriendLocation> all = m.friendSource()->friendLocations();
        const auto it = all.constFind(hit.id);
        return it == all.constEnd() ? std::nullopt : std::optional(*it);
    };
    if (!position()) {
        m.setToast(hit.title + QLatin1String(kNotSharing));
        return;
    }
    m.setMode(NavMode::friends);
    // The selection is written after the mode, because a mode change clears it. Renewing the focus
    // ticket stops a focusDestination still under way from replacing it.
    m.supersedeFocus();
    m.setSelection(NavSelection::friendUser(hit.id));
    // Framing the friends may have changed what the source holds: look again.
    const std::optional<FriendLocation> again = position();
    // The friend stays selected even when the position has gone; the camera just does not move.
    if (!again)
        return;
    m.scene().stopFollowing();
    NavCameraCommand camera;
    // A fresh id tells this command from an earlier one with the same centre and zoom.
    camera.id = QUuid::createUuid();
    camera.center = NavLonLat { again->lon, again->lat };
    camera.zoom = kFriendZoom;
    camera.animated = true;
    m.scene().setCamera(camera);
}

void NavSearching::selectGroup(const SearchHitDTO &hit)
{
    AppModel *app = m.app();
    if (!app)
        return;
    // The group id is set before the tab changes, so it is already in place when the socials tab
    // comes up.
    app->setPendingGroupId(hit.id);
    if (app->selectedTab() != AppTab::socials)
        app->setSelectedTab(AppTab::socials);
}

void NavSearching::cancelPendingSearch()
{
    if (m_searchTask)
        m_searchTask->cancel();
}

} // namespace qvn
