// SPDX-License-Identifier: MIT
#include "sharing/service/friends/friendboard.h"

#include <algorithm>

namespace qvn {

namespace {

// Holds friends' fixes and moves their drawn markers between them. Four hashes keyed by user id
// are kept in step: accept() fills them, glideStep() moves the drawn positions, and pruneStale()
// drops old friends through remove(). The accepted fixes decide who is held; a glide without one
// is discarded. Glides are planned and run in seconds as doubles, which this helper supplies,
// while staleness is compared in whole milliseconds.
double secondsOf(const QDateTime &time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0;
}

ShareFix shareFixOf(const FriendLocation &location)
{
    return { location.lon, location.lat, location.levelId, location.building };
}

} // namespace

bool FriendBoard::accept(const FriendLocation &fix, const QDateTime &now)
{
    const auto previous = m_locations.constFind(fix.userId);
    if (previous != m_locations.cend() && previous->timestamp > fix.timestamp)
        return false;
    std::optional<FriendLocation> shown;
    // Starting from the drawn position keeps a marker from leaping when a new fix comes in the
    // middle of a glide.
    if (const auto drawn = m_display.constFind(fix.userId); drawn != m_display.cend())
        shown = *drawn;
    else if (previous != m_locations.cend())
        shown = *previous;
    const std::optional<double> shownFixTime
        = previous != m_locations.cend() ? std::optional(secondsOf(previous->timestamp)) : std::nullopt;
    const auto lastReceived = m_lastReceived.constFind(fix.userId);
    const std::optional<FriendGlide> glide = FriendGlide::plan(
        shown ? std::optional(shareFixOf(*shown)) : std::nullopt, shownFixTime, shareFixOf(fix),
        secondsOf(fix.timestamp),
        lastReceived != m_lastReceived.cend() ? std::optional(*lastReceived) : std::nullopt, secondsOf(now));

    // Written after the plan, which needs the previous fix and its receipt time; the inserts
    // replace both.
    m_lastReceived.insert(fix.userId, secondsOf(now));
    m_locations.insert(fix.userId, fix);
    FriendLocation drawn = fix;
    if (glide) {
        m_glides.insert(fix.userId, *glide);
        // The new fix's other fields show at once, but the old position stays until glideStep()
        // moves it.
        if (shown) {
            drawn.lon = shown->lon;
            drawn.lat = shown->lat;
        }
    } else {
        // A glide left from an earlier fix would pull the marker away from the new one on the next
        // step.
        m_glides.remove(fix.userId);
    }
    m_display.insert(fix.userId, drawn);
    return true;
}

bool FriendBoard::glideStep(const QDateTime &now)
{
    const double t = secondsOf(now);
    // Worked on as a copy so that the comparison below can tell whether anything moved.
    QHash<QString, FriendLocation> display = m_display;
    for (auto it = m_glides.begin(); it != m_glides.end();) {
        const auto location = m_locations.constFind(it.key());
        if (location == m_locations.cend()) {
            it = m_glides.erase(it);
            continue;
        }
        FriendLocation drawn = *location;
        const ShareFix at = it->position(t);
        drawn.lon = at.lon;
        drawn.lat = at.lat;
        display.insert(it.key(), drawn);
        // The position is stored before the glide is erased, so the last pass still places the
        // marker.
        it = it->isDone(t) ? m_glides.erase(it) : std::next(it);
    }
    if (display == m_display)
        return false;
    m_display = std::move(display);
    return true;
}

QStringList FriendBoard::pruneStale(const QDateTime &now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    QStringList stale;
    for (auto it = m_locations.cbegin(); it != m_locations.cend(); ++it) {
        // Exactly 900,000 ms is kept and 900,001 ms is dropped; a fix from the future has a
        // negative age and stays.
        if (nowMs - it->timestamp.toMSecsSinceEpoch() > kStaleAfterMs)
            stale.append(it.key());
    }
    // QHash has no fixed order, so sorting makes the result repeatable. Ids are collected first
    // because remove() changes the hash being walked.
    std::sort(stale.begin(), stale.end());
    for (const QString &userId : std::as_const(stale))
        remove(userId);
    return stale;
}

bool FriendBoard::remove(const QString &userId)
{
    m_display.remove(userId);
    m_glides.remove(userId);
    m_lastReceived.remove(userId);
    return m_locations.remove(userId);
}

void FriendBoard::clear()
{
    m_locations.clear();
    m_display.clear();
    m_glides.clear();
    m_lastReceived.clear();
}

} // namespace qvn
