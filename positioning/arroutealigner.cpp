// SPDX-License-Identifier: MIT
#include "positioning/arroutealigner.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Works out the rotation and shift from AR to map positions out of a short, rolling list of anchor
// pairs from one segment. `addAnchor` and `removeAnchor` maintain the list; `solve` copies it,
// adds the soft pair if needed and hands the copy to the static `fit`, a second time without the
// worst pair if the first result is poor. `solve` changes no state, so a dropped outlier stays in
// the list and takes part in the next call.
void ARRouteAligner::reset()
{
    m_anchors.clear();
    m_segment = -1;
}

void ARRouteAligner::addAnchor(
    const PlanarPoint &ar, const PlanarPoint &map, double t, int segment, double weight)
{
    if (segment != m_segment) {
        m_anchors.clear();
        m_segment = segment;
    }
    m_anchors.push_back({ ar, map, weight, t });
    // Clamped before the cast, since a negative limit would turn into a huge unsigned count and
    // keep everything. The oldest pairs stand at the front, so with a limit of 6 a seventh anchor
    // pushes out the first.
    const size_t keep = size_t(std::max(0, m_maxAnchors));
    if (m_anchors.size() > keep)
        m_anchors.erase(m_anchors.begin(), m_anchors.end() - ptrdiff_t(keep));
}

bool ARRouteAligner::removeAnchor(double t)
{
    // The search runs from the back to find the latest of several equal times. The comparison is
    // exact, so the caller must pass the very value it recorded.
    const auto newest
        = std::find_if(m_anchors.rbegin(), m_anchors.rend(), [t](const Pair &p) { return p.t == t; });
    if (newest == m_anchors.rend())
        return false;
    // `base()` points one element past the reverse iterator's own, hence the step before
    // converting.
    m_anchors.erase(std::next(newest).base());
    return true;
}

std::optional<ARMapAlignment> ARRouteAligner::fit(const std::vector<Pair> &pairs, double minBaseline)
{
    if (pairs.empty())
        return std::nullopt;
    double w = 0, ax = 0, ay = 0, mx = 0, my = 0;
    for (const Pair &p : pairs) {
        w += p.weight;
        ax += p.weight * p.ar.x;
        ay += p.weight * p.ar.y;
        mx += p.weight * p.map.x;
        my += p.weight * p.map.y;
    }
    // Written as a negation so that a NaN total is refused along with zero and negative ones,
    // before the divisions below.
    if (!(w > 0))
        return std::nullopt;
    ax /= w;
    ay /= w;
    mx /= w;
    my /= w;

    // Weighted cross and dot products about the two centroids; their `atan2` is the best rotation.
    // An AR offset (1, 0) matched by a map offset (0, 1) gives 1 and 0, so 90°.
    double sSin = 0, sCos = 0;
    for (const Pair &p : pairs) {
        const double dx = p.ar.x - ax, dy = p.ar.y - ay;
        const double ex = p.map.x - mx, ey = p.map.y - my;
        sSin += p.weight * (dx * ey - dy * ex);
        sCos += p.weight * (dx * ex + dy * ey);
    }

    // The largest distance between two AR points. Points close together would let small position
    // errors swing the angle widely; a single pair has baseline 0.
    double baseline = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        for (size_t j = i + 1; j < pairs.size(); ++j)
            baseline = std::max(baseline, pairs[i].ar.dist(pairs[j].ar));
    }
    if (!(minBaseline <= baseline))
        return std::nullopt;

    ARMapAlignment r;
    r.theta = std::atan2(sSin, sCos);
    const double c = std::cos(r.theta), s = std::sin(r.theta);
    // The shift puts the rotated AR centroid exactly on the map centroid.
    r.tx = mx - (c * ax - s * ay);
    r.ty = my - (s * ax + c * ay);
    r.anchors = int(pairs.size());
    if (pairs.size() >= 3) {
        double sum = 0;
        for (const Pair &p : pairs) {
            const PlanarPoint q = r.toMap(p.ar);
            const double ex = q.x - p.map.x, ey = q.y - p.map.y;
            sum += p.weight * (ex * ex + ey * ey);
        }
        r.rmsM = std::sqrt(sum / w);
    }
    return r;
}

std::optional<ARMapAlignment> ARRouteAligner::solve(int segment, const std::optional<Pair> &soft) const
{
    std::vector<Pair> pairs = segment == m_segment ? m_anchors : std::vector<Pair> {};
    const int held = int(pairs.size());
    // The soft pair can only stand in for the second anchor; with none held it is not enough
    // alone.
    if (held < 2) {
        if (!soft)
            return std::nullopt;
        pairs.push_back(*soft);
        if (pairs.size() < 2)
            return std::nullopt;
    }
    auto r = fit(pairs, m_minBaselineM);
    if (!r)
        return std::nullopt;

    // With the default 3 m, the worst pair is looked for above 1.5 m RMS and dropped only if it is
    // more than 3 m off.
    if (pairs.size() >= 3 && r->rmsM > 0.5 * m_outlierM) {
        size_t worst = 0;
        double worstResidual = -1;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const double residual = r->toMap(pairs[i].ar).dist(pairs[i].map);
            if (residual > worstResidual) {
                worstResidual = residual;
                worst = i;
            }
        }
        if (worstResidual > m_outlierM) {
            std::vector<Pair> rest = pairs;
            rest.erase(rest.begin() + ptrdiff_t(worst));
            const auto refit = fit(rest, m_minBaselineM);
            // If the remaining pairs lie too close together, the refit gives nothing and the first
            // result stands.
            if (refit && refit->rmsM < r->rmsM)
                r = refit;
        }
    }
    // Overwrites the pair count from `fit`: a soft pair is not counted, a dropped outlier still
    // is.
    r->anchors = held;
    return r;
}

} // namespace qvn
