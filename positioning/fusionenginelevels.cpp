// SPDX-License-Identifier: MIT
// FusionEngine: which level to show. Scans vote and count towards a switch; how many they
// need depends on the barometer, on whether the user was near a stair or lift landing,
// on how far the scans jump and on a recent lift exit. A clean barometric height change of
// about a storey can switch on its own and then pushes the belief onto the new level.
#include "positioning/fusionengine.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// |K − D| small enough for a height change K to match a level D metres away.
bool heightMatches(double k, double d)
{
    // The tolerance is 35 % of D but at least 1.5 m, and the limit itself does not match. For D =
    // 3.5 m, K must lie between 2.0 and 5.0 m; for D = 7 m, between 4.55 and 9.45 m. The ranges
    // overlap, so a caller comparing several levels has to pick the closest.
    return std::abs(k - d) < std::max(0.35 * std::abs(d), 1.5);
}

} // namespace

// Signed height from one slot to the other, positive upwards. Both slots must be valid indexes
// into m_levelIdList, as nothing is checked here.
double FusionEngine::levelDeltaM(int from, int to) const
{
    const auto &elevation = m_opts.levelElevationM;
    const auto ef = elevation.find(m_levelIdList[size_t(from)]);
    const auto et = elevation.find(m_levelIdList[size_t(to)]);
    if (ef != elevation.end() && et != elevation.end())
        return et->second - ef->second;
    const double d = m_levelOrder[size_t(to)] - m_levelOrder[size_t(from)];
    // Levels of equal order have no known height difference; the callers take 0 as "the barometer
    // cannot tell these apart".
    if (d == 0)
        return 0;
    // Order steps 1 and 2 are one storey, 3 and 4 two (halves rounded away from zero).
    const double storeys = std::max(1.0, std::round(std::abs(d) / 2));
    // A storey counts as 3.5 m. An order difference of −3 gives round(1.5) = 2 storeys, so −7 m.
    return (d > 0 ? 1 : -1) * 3.5 * storeys;
}

double FusionEngine::levelMass(int slot) const
{
    if (!m_engine)
        return 0;
    const auto belief = m_engine->belief();
    const auto level = m_engine->bundle().level();
    double mass = 0;
    for (size_t i = 0; i < belief.size(); ++i) {
        if (level[i] == slot)
            mass += belief[i];
    }
    return mass;
}

bool FusionEngine::nearConnector(int slot, double x, double y) const
{
    if (!m_index)
        return false;
    bool found = false;
    // The index reports point numbers, and m_isConn is indexed by the same numbers.
    m_index->within(slot, x, y, m_opts.connM, [&](int i) { found = found || m_isConn[size_t(i)]; });
    return found;
}

void FusionEngine::appendVote(int n, double levelP)
{
    // The emptiness test matters when floorRecWin is 0 or less: the size test then holds even for
    // an empty list, which must not be popped.
    if (int(m_levelVotes.size()) >= m_opts.floorRecWin && !m_levelVotes.empty())
        m_levelVotes.pop_front();
    // A weak scan votes −1 rather than being skipped, so it takes up room in the window and lowers
    // every level's share.
    m_levelVotes.push_back(levelP > m_opts.levelSwitchP ? n : -1);
}

// Gives the slot that a height change justifies by itself, or −1. The tests run from the
// barometer's own evidence to the scan's possible veto and end with a minimum of belief on the new
// level.
int FusionEngine::baroLedLevel(int n, double t, double levelP) const
{
    if (!m_opts.baroLedOn || m_shownLevel < 0 || !m_alt || !m_altRef || !baroFresh(t))
        return -1;
    const double k = *m_alt - *m_altRef;
    if (std::abs(k) < m_opts.baroChangeM)
        return -1;

    // The latest readings must be flat, which shows that the climb or ride has ended; windowStart
    // is the first reading inside the longer window.
    int recent = 0;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    std::optional<double> windowStart;
    for (const AltSample &s : m_altHist) {
        if (t - s.t <= m_opts.baroLedStableS) {
            ++recent;
            lo = std::min(lo, s.alt);
            hi = std::max(hi, s.alt);
        }
        if (!windowStart && t - s.t <= m_opts.baroLedWinS)
            windowStart = s.alt;
    }
    if (recent < 2 || hi - lo > m_opts.baroLedStableM || !windowStart)
        return -1;

    int best = -1;
    double bestDiff = 0;
    double bestD = 0;
    for (int slot = 0; slot < int(m_levelIdList.size()); ++slot) {
        if (slot == m_shownLevel)
            continue;
        const double d = levelDeltaM(m_shownLevel, slot);
        // Only levels in the direction of the change compete, and the closest wins. With levels
        // 3.5 m and 7 m up, K = 4.8 m matches both (1.3 m and 2.2 m off) and picks the nearer one.
        if (d == 0 || (d > 0) != (k > 0) || !heightMatches(k, d))
            continue;
        if (best < 0 || std::abs(k - d) < bestDiff) {
            best = slot;
            bestDiff = std::abs(k - d);
            bestD = d;
        }
    }
    if (best < 0)
        return -1;
    // Enough of the storey must have been covered within the window, so slow pressure drift adding
    // up to a storey does not switch the level.
    if (std::abs(*m_alt - *windowStart) < m_opts.baroLedFrac * std::abs(bestD))
        return -1;
    // Finds the last reading at least half a storey away from the present height. Without one,
    // crossed stays at minus infinity and the freshness test below fails.
    double crossed = kNever;
    for (const AltSample &s : m_altHist) {
        if (std::abs(s.alt - *m_alt) >= std::abs(bestD) / 2)
            crossed = s.t;
    }
    if (!(t - crossed <= m_opts.baroLedFreshS))
        return -1;
    // A scan naming another level, the shown one included, vetoes the switch only if it is
    // probable enough and heard enough beacons.
    if (best != n && levelP >= m_opts.baroLedMaxContraP && m_lastBeacons >= m_opts.baroLedVetoHeard)
        return -1;
    const double mass = levelMass(best);
    // When the scan agrees, its own probability may stand in for a belief that has not moved over
    // yet.
    const double f = best == n ? std::max(mass, levelP) : mass;
    return f >= m_opts.baroLedMinMass ? best : -1;
}

bool FusionEngine::switchLevel(int slot)
{
    if (!m_engine)
        return false;
    const auto level = m_engine->bundle().level();
    const double boost = m_opts.baroLedBoost;
    m_engine->transformBelief([&](std::span<double> belief) {
        for (size_t i = 0; i < belief.size(); ++i) {
            if (level[i] == slot)
                belief[i] *= boost;
        }
    });
    m_shownLevel = slot;
    m_candLevel = -1;
    m_candCount = 0;
    m_shownConfirmed = 0;
    // The next height change is measured from the new level.
    m_altRef = m_alt;
    return true;
}

// Returns true only when the shown level changes. A scan without a level (n < 0) leaves all counts
// as they were.
bool FusionEngine::decideLevel(int n, bool far, double t, double levelP)
{
    const double p = levelP;
    if (n < 0)
        return false;
    if (m_shownLevel < 0) {
        m_shownLevel = n;
        m_altRef = m_alt;
        m_candLevel = -1;
        m_candCount = 0;
        m_shownConfirmed = 0;
        return true;
    }
    const bool fresh = baroFresh(t);
    // Picks up a reference after a start or switch made while the barometer was silent.
    if (fresh && !m_altRef)
        m_altRef = m_alt;
    const double k = fresh ? *m_alt - *m_altRef : 0.0;

    if (n == m_shownLevel) {
        m_candCount = 0;
        m_candLevel = -1;
        if (p > m_opts.levelStrictP)
            ++m_shownConfirmed;
        // The reference follows slow pressure drift while the user stays on the level.
        if (fresh && std::abs(k) < 0.8)
            *m_altRef += 0.02 * k;
        return false;
    }

    if (n != m_candLevel) {
        m_candLevel = n;
        m_candCount = 0;
    }
    const bool confirmed = m_shownConfirmed >= 3;
    int need = m_opts.levelSwitchN;
    double prob = m_opts.levelSwitchP;
    if (fresh) {
        const double d = levelDeltaM(m_shownLevel, n);
        // A matching height change lets one scan above 0.5 switch the level.
        if (std::abs(k) >= m_opts.baroChangeM && d != 0 && (k > 0) == (d > 0) && heightMatches(k, d)) {
            need = 1;
            prob = 0.5;
        } else if (confirmed) {
            if (std::abs(k) < m_opts.baroNoChangeM) {
                need = m_opts.levelStrictN;
                prob = m_opts.levelStrictP;
            } else {
                need = m_opts.levelSwitchN;
                prob = m_opts.levelSwitchP;
            }
        }
    }
    // Far jumps need more scans, but a switch backed by the barometer (need of 1) is exempt.
    int m = confirmed && far && need > 1 ? std::max(m_opts.levelFarN, need) : need;
    // Relies on exitLift leaving m_liftShaft set after the ride.
    const bool grace = t < m_liftGraceUntil && liftStop(m_liftShaft, n) != nullptr;
    if (grace)
        m = need;
    else if (confirmed && t - m_lastNearConnT >= m_opts.connMemS && m > 1) {
        // Away from stairs and lifts the bars are only ever raised, hence the max.
        m = std::max(m, m_opts.noConnN);
        prob = std::max(prob, m_opts.noConnP);
    }

    // Recovery needs a full window. With a window of 10 and a fraction of 0.7, seven votes for n
    // let this scan switch regardless of the probability bar.
    const int votes = int(std::count(m_levelVotes.begin(), m_levelVotes.end(), n));
    const bool recovery = int(m_levelVotes.size()) >= m_opts.floorRecWin
        && double(votes) >= m_opts.floorRecFrac * double(m_opts.floorRecWin);
    bool switchNow = false;
    if (recovery) {
        if (p <= 0) {
            m_candCount = 0;
            return false;
        }
        m = 1;
    } else if (p <= prob) {
        // A weak scan breaks the run, so the scans counted for a candidate are consecutive.
        m_candCount = 0;
        if (m > 0)
            return false;
        switchNow = true;
    }
    if (!switchNow) {
        ++m_candCount;
        if (m_candCount < m)
            return false;
    }
    m_shownLevel = n;
    m_candLevel = -1;
    m_candCount = 0;
    m_shownConfirmed = 0;
    // A stale height would be a false reference; left empty, it is set by the next fresh reading.
    m_altRef = fresh ? m_alt : std::nullopt;
    return true;
}

} // namespace qvn
