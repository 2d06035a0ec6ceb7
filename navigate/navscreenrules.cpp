// SPDX-License-Identifier: MIT
#include "navigate/navscreenrules.h"

#include "core/appconfig.h"
#include "core/geo/metresperdegree.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Derives what the navigate screen shows from plain input values, keeping no state of its own. The
// layer is decided first, guidance before route before browsing, and search and the browse list
// count only once the layer is browsing. The remaining functions work out sizes, texts and
// distances, and those that take measured numbers guard against non-finite ones so that these
// never reach the layout.
bool navSearchEngaged(const NavScreenInputs &in)
{
    return in.searchActive && (in.searchFocused || !in.queryEmpty || in.listening);
}

bool navRouteShown(const NavScreenInputs &in)
{
    return in.routeSession || in.routeLoading || in.routeError || in.pickingStart || in.locatingForRoute;
}

NavModeLayer navModeLayer(const NavScreenInputs &in)
{
    if (in.guide && in.routeSession)
        return NavModeLayer::guidance;
    if (navRouteShown(in))
        return NavModeLayer::route;
    return NavModeLayer::browse;
}

std::optional<NavMode> navBrowseListMode(const NavScreenInputs &in)
{
    if (navRouteShown(in) || navSearchEngaged(in) || !in.mode)
        return std::nullopt;
    // The list gives way to friends already visible on the map; other modes do not look at that
    // flag.
    if (*in.mode == NavMode::friends && in.friendsVisible)
        return std::nullopt;
    return in.mode;
}

NavScreenState navScreenState(const NavScreenInputs &in)
{
    switch (navModeLayer(in)) {
    case NavModeLayer::guidance:
        return NavScreenState::guiding;
    case NavModeLayer::route:
        return NavScreenState::route;
    case NavModeLayer::browse:
        break;
    }
    // Reached only in the browse layer, so an engaged search during a route still reports the
    // route state.
    if (navSearchEngaged(in))
        return NavScreenState::search;
    return navBrowseListMode(in) ? NavScreenState::browseWithList : NavScreenState::browse;
}

QString navScreenStateName(NavScreenState state)
{
    switch (state) {
    case NavScreenState::guiding:
        return QStringLiteral("guiding");
    case NavScreenState::route:
        return QStringLiteral("route");
    case NavScreenState::search:
        return QStringLiteral("search");
    case NavScreenState::browseWithList:
        return QStringLiteral("browseWithList");
    case NavScreenState::browse:
        break;
    }
    return QStringLiteral("browse");
}

QString navModeLayerName(NavModeLayer layer)
{
    switch (layer) {
    case NavModeLayer::guidance:
        return QStringLiteral("guidance");
    case NavModeLayer::route:
        return QStringLiteral("route");
    case NavModeLayer::browse:
        break;
    }
    return QStringLiteral("browse");
}

double navDetailSheetHeight(double current, double contentHeight)
{
    if (!std::isfinite(contentHeight))
        return current;
    // Content of 200 gives 228, 100 gives 128 raised to 190, and 400 gives 428 cut to 330. With a
    // current height of 229, the target 228 is exactly 1 away and the height stays 229.
    const double target = std::clamp(contentHeight + 28, 190.0, kNavDetailSheetDefaultH);
    return std::abs(target - current) > 1 ? target : current;
}

NavEmptySearch navEmptySearch(const QString &query, const QString &sampleRoomCode)
{
    qsizetype first = 0;
    qsizetype last = query.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(query.at(first)))
        ++first;
    while (last > first && blank(query.at(last - 1)))
        --last;
    // Characters as the user sees them: a pair of UTF-16 surrogates is one.
    const QString trimmed = query.mid(first, last - first);
    // Counts code points, not perceived characters: an "e" followed by a combining accent counts
    // as two here.
    const qsizetype n = trimmed.toUcs4().size();
    const QString quoted = QStringLiteral("\u201C") + query + QStringLiteral("\u201D");
    if (n >= 3)
        return { QStringLiteral("magnifyingglass"),
            QStringLiteral("No results for ") + quoted + QStringLiteral(". Try a room code like ")
                + sampleRoomCode + QStringLiteral(".") };
    return { QStringLiteral("character.cursor.ibeam"),
        QStringLiteral("Keep typing \u2014 searching needs at least 3 characters. ") + quoted
            + QStringLiteral(" matches too much to narrow down.") };
}

std::optional<double> navHitDistanceM(const SearchHitDTO &hit, NavLonLat ref)
{
    if (!hit.lon || !hit.lat)
        return std::nullopt;
    // East-west degrees shrink with latitude, so the cosine is taken halfway between the two
    // points: latitudes 50 and 52 use 51.
    const double meanLat = (*hit.lat + ref.lat) / 2;
    const double dx = geo::MetresPerDegree::eastCosFirst(*hit.lon - ref.lon, std::cos(geo::radians(meanLat)));
    const double dy = geo::kMeanScale.north(*hit.lat - ref.lat);
    const double d = std::sqrt(dx * dx + dy * dy);
    // One test at the end is enough, since a NaN or infinite coordinate carries through to the
    // distance.
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

double navFloorSwitcherHeight(int levels)
{
    // Three floors give 120 and six give 234; seven would need 272 and are held at 236. A negative
    // count is treated as zero and gives 6.
    return std::min(std::max(levels, 0) * 38.0 + 6, 236.0);
}

NavFloorChipState navFloorChipState(bool selected, bool highlighted)
{
    if (selected)
        return NavFloorChipState::selected;
    return highlighted ? NavFloorChipState::highlighted : NavFloorChipState::plain;
}

bool navSearchBarHeightMoved(double current, double measured)
{
    // Exactly half a point does not count: from 52 to 52.5 is no move.
    return std::isfinite(measured) && std::abs(current - measured) > 0.5;
}

} // namespace qvn
