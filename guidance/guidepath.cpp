// SPDX-License-Identifier: MIT
#include "guidance/guidepath.h"

#include "core/geo/metresperdegree.h"

#include <algorithm>

namespace qvn {

namespace {

using geo::MetresPerDegree;
// Turns route legs into one polyline with running distances, places the steps on it and answers
// queries by distance. The constructor fills a Data in a fixed order (origin, cosine, vertices
// with leg bounds, step anchors), since each stage reads what the earlier ones stored. Only then
// is it handed to `d`, so the building helpers must use the Data passed to them and not `length()`
// or `xy()`, which read `d`. Queries clamp the distance, find its segment through segmentIndex and
// interpolate in the flat metric frame; bearing and slice build on point.
constexpr double kPathEps = 1e-6;

bool isFinite(GuideCoord c)
{
    return std::isfinite(c.lon) && std::isfinite(c.lat);
}

double dist(GuideXY a, GuideXY b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Distances that are not a number are read as the start of the path.
double sanitised(double s)
{
    return std::isnan(s) ? 0.0 : s;
}

} // namespace

GuidePath::GuidePath()
    : d(std::make_shared<Data>())
{
}

GuidePath::GuidePath(
    std::vector<GuideLeg> legs, std::vector<GuideStep> steps, std::optional<double> distanceM)
{
    auto data = std::make_shared<Data>();
    data->legs = std::move(legs);
    data->steps = std::move(steps);
    // The origin is the first finite coordinate of any leg, so a leg that is empty or broken
    // throughout does not decide the frame. If none is found, the default origin stays.
    for (const GuideLeg &leg : data->legs) {
        const auto first = std::find_if(leg.coords.begin(), leg.coords.end(), isFinite);
        if (first != leg.coords.end()) {
            data->origin = *first;
            break;
        }
    }
    // Must follow the origin search and precede buildVertices, because xyIn scales every longitude
    // by this cosine.
    data->cosLat0 = std::cos(geo::radians(data->origin.lat));
    buildVertices(*data);
    anchorSteps(*data, distanceM);
    d = std::move(data);
}

GuideXY GuidePath::xyIn(const Data &data, GuideCoord c) const
{
    return { MetresPerDegree::eastCosLast(c.lon - data.origin.lon, data.cosLat0),
        geo::kMeanScale.north(c.lat - data.origin.lat) };
}

GuideXY GuidePath::xy(GuideCoord c) const
{
    return xyIn(*d, c);
}

// Expects a point from this path's own frame; one taken from a path with another origin would land
// elsewhere.
GuideCoord GuidePath::coord(GuideXY p) const
{
    return { d->origin.lon + p.x / MetresPerDegree::longitudeAtCos(d->cosLat0),
        d->origin.lat + geo::kMeanScale.dLat(p.y) };
}

void GuidePath::appendVertex(Data &data, GuideXY p, double cumulative, int leg) const
{
    data.points.push_back(p);
    data.cumulative.push_back(cumulative);
    data.vertexLeg.push_back(leg);
}

// Walks the legs once, measuring from the last vertex so far. A gap between two legs is therefore
// bridged by a straight segment, and its length counts towards the later leg.
void GuidePath::buildVertices(Data &data) const
{
    const int legCount = int(data.legs.size());
    std::vector<GuideXY> xs;
    for (int i = 0; i < legCount; ++i) {
        const GuideLeg &leg = data.legs[size_t(i)];
        xs.clear();
        for (const GuideCoord &c : leg.coords) {
            if (isFinite(c)) // a broken coordinate is left out rather than poisoning the path
                xs.push_back(xyIn(data, c));
        }
        // Bounds are stored even for a leg without usable coordinates, which gets start equal to
        // end, so legStart and legEnd stay parallel to legs.
        const double start = data.cumulative.empty() ? 0.0 : data.cumulative.back();
        data.legStart.push_back(start);
        if (!xs.empty()) {
            if (data.points.empty())
                appendVertex(data, xs.front(), 0.0, i);
            if (leg.isVertical()) {
                // Only where the lift or stairs arrive is a vertex; the ride counts at least 3 m.
                double m = dist(data.points.back(), xs.front());
                for (size_t k = 1; k < xs.size(); ++k)
                    m += dist(xs[k - 1], xs[k]);
                // A lift whose coordinates all coincide has m = 0 and still advances the path by 3
                // m, so the ride owns a range of distances that legIndex can find.
                appendVertex(data, xs.back(), data.cumulative.back() + std::max(m, minVerticalLegM), i);
            } else {
                for (const GuideXY &p : xs) {
                    const double step = dist(data.points.back(), p);
                    // Drops repeated points, such as the shared one where two legs meet, so that
                    // no segment here has zero length.
                    if (step >= kPathEps)
                        appendVertex(data, p, data.cumulative.back() + step, i);
                }
            }
        }
        data.legEnd.push_back(data.cumulative.empty() ? 0.0 : data.cumulative.back());
    }
    // A lone point is doubled into a segment of length 0, so that project and slice, which need
    // two vertices, still work.
    if (data.points.size() == 1)
        appendVertex(data, data.points.front(), 0.0, data.vertexLeg.front());
    data.vertexLevel.reserve(data.vertexLeg.size());
    for (int leg : data.vertexLeg)
        data.vertexLevel.push_back(data.legs[size_t(leg)].levelId);
}

void GuidePath::anchorSteps(Data &data, std::optional<double> distanceM) const
{
    // One missing or non-finite start sends all steps to anchorByLegs, as the two methods are not
    // mixed. Without steps this is true and nothing gets anchored.
    const bool allStarts = std::all_of(data.steps.begin(), data.steps.end(),
        [](const GuideStep &s) { return s.startM && std::isfinite(*s.startM); });
    if (allStarts)
        anchorByStart(data, distanceM);
    else
        anchorByLegs(data);
    anchorPastVerticalRuns(data);
}

void GuidePath::anchorPastVerticalRuns(Data &data)
{
    // Start distances may count stairs and lifts shorter than the path does; a step after one
    // anchored inside the run would be read while the path is still on the floor left behind,
    // and the banner would name one floor while the map shows another.
    const size_t legCount = data.legs.size();
    const double length = data.cumulative.empty() ? 0.0 : data.cumulative.back();
    for (size_t i = 1; i < data.steps.size(); ++i) {
        const std::vector<QString> kinds = anchorKinds(data.steps[i - 1].icon);
        if (legCount > 0 && !kinds.empty() && GuideLeg::isVerticalKind(kinds.front())) {
            // The leg the vertical step starts in, the run it begins, the leg after the run.
            size_t leg = 0;
            // With legs walk 0–20, lift 20–23 and walk 23–50, a lift step at 20 selects the lift
            // here. The next loops leave the run at the last walk, so a following step at 21 is
            // moved to 23.
            while (leg + 1 < legCount && data.legStart[leg + 1] <= data.stepAnchors[i - 1] + kPathEps)
                ++leg;
            while (leg < legCount && !data.legs[leg].isVertical())
                ++leg;
            while (leg < legCount && data.legs[leg].isVertical())
                ++leg;
            // A run that ends the route has no leg after it, and the next step then keeps its own
            // anchor.
            if (leg < legCount)
                data.stepAnchors[i] = std::max(data.stepAnchors[i], std::min(data.legStart[leg], length));
        }
        // Raising one anchor may overtake the following ones, so order is restored step by step;
        // the next round reads this corrected value.
        data.stepAnchors[i] = std::max(data.stepAnchors[i], data.stepAnchors[i - 1]);
    }
}

void GuidePath::anchorByStart(Data &data, std::optional<double> distanceM) const
{
    const double length = data.cumulative.empty() ? 0.0 : data.cumulative.back();
    double g = 0;
    if (distanceM && std::isfinite(*distanceM) && *distanceM > 0) {
        g = *distanceM;
    } else {
        // Without a usable route length the largest start stands in for it. On a 100 m path,
        // starts 0, 40 and 80 give a scale of 1.25 and anchors 0, 50 and 100.
        for (const GuideStep &step : data.steps)
            g = std::max(g, *step.startM);
    }
    const double scale = (length > 0 && g > 0) ? length / g : 1.0;
    double previous = 0;
    for (const GuideStep &step : data.steps) {
        // Negative starts become 0, a start smaller than its predecessor takes the predecessor's
        // anchor, and nothing passes the end of the path.
        previous = std::min(std::max(previous, std::max(0.0, scale * *step.startM)), length);
        data.stepAnchors.push_back(previous);
    }
}

void GuidePath::anchorByLegs(Data &data) const
{
    const double length = data.cumulative.empty() ? 0.0 : data.cumulative.back();
    const size_t legCount = data.legs.size();
    double running = 0;
    size_t cursor = 0;
    double previous = 0;
    for (const GuideStep &step : data.steps) {
        double candidate = 0;
        if (step.icon == QLatin1String("arrive")) {
            candidate = length;
        } else {
            const std::vector<QString> kinds = anchorKinds(step.icon);
            // The search starts at the cursor, so a leg already claimed by a step is not matched
            // again. If no later leg fits, the cursor stays and the step is placed by running
            // distance.
            size_t j = cursor;
            while (!kinds.empty() && j < legCount
                && std::find(kinds.begin(), kinds.end(), data.legs[j].kind) == kinds.end())
                ++j;
            if (!kinds.empty() && j < legCount) {
                // Neighbouring legs of the same kind belong to one step, so two lift legs in a row
                // are used up together and the next step starts after both.
                size_t k = j;
                while (k + 1 < legCount && data.legs[k + 1].kind == data.legs[j].kind)
                    ++k;
                candidate = data.legStart[j];
                running = data.legEnd[k];
                cursor = k + 1;
            } else {
                candidate = running;
                // Skips legs that end at or before the running distance, so a later icon cannot
                // match a leg already passed. It runs before this step's own length is added.
                while (cursor < legCount && data.legEnd[cursor] <= running + kPathEps
                    && data.legStart[cursor] < data.legEnd[cursor])
                    ++cursor;
                if (step.distanceM && *step.distanceM >= 0 && std::isfinite(*step.distanceM))
                    running += *step.distanceM;
            }
        }
        previous = std::min(std::max(candidate, previous), length);
        data.stepAnchors.push_back(previous);
    }
}

// An empty result means the icon names no leg kind. anchorPastVerticalRuns tests just the first
// entry, so one list must not mix vertical and level kinds.
std::vector<QString> GuidePath::anchorKinds(const std::optional<QString> &icon)
{
    if (!icon)
        return {};
    if (icon->startsWith(QLatin1String("stairs")) || icon->startsWith(QLatin1String("escalator")))
        return { QStringLiteral("stairs"), QStringLiteral("escalator") };
    if (*icon == QLatin1String("lift") || *icon == QLatin1String("elevator"))
        return { QStringLiteral("lift"), QStringLiteral("elevator") };
    if (*icon == QLatin1String("outdoor"))
        return { QStringLiteral("outdoor") };
    if (*icon == QLatin1String("elink") || *icon == QLatin1String("bus"))
        return { QStringLiteral("elink") };
    return {};
}

// With cumulative distances 0, 20, 23 and 50, s = 20 gives 1, s = 21 gives 2 and s = 60 gives 3.
// The result is 1 even for an empty path, so callers check the vertex count before indexing.
int GuidePath::segmentIndex(double s) const
{
    const auto &cum = d->cumulative;
    const int count = int(cum.size());
    if (count < 3)
        return 1;
    // First i in [1, count-1] with cum[i] >= s; past the end the last segment.
    const auto it = std::lower_bound(cum.begin() + 1, cum.end(), s);
    return it == cum.end() ? count - 1 : int(it - cum.begin());
}

GuideXY GuidePath::point(double s) const
{
    s = sanitised(s);
    const auto &pts = d->points;
    const auto &cum = d->cumulative;
    if (pts.size() < 2 || s <= 0)
        return pts.empty() ? GuideXY {} : pts.front();
    if (s >= length())
        return pts.back();
    const int i = segmentIndex(s);
    const double span = cum[size_t(i)] - cum[size_t(i) - 1];
    // At s = 21.5 in a segment from 20 to 23, t is 0.5.
    const double t = span > 0 ? (s - cum[size_t(i) - 1]) / span : 0.0;
    const GuideXY a = pts[size_t(i) - 1];
    const GuideXY b = pts[size_t(i)];
    return { a.x + t * (b.x - a.x), a.y + t * (b.y - a.y) };
}

int GuidePath::legIndex(double s) const
{
    s = sanitised(s);
    const int count = int(d->legs.size());
    // Searching from the back lets the later leg win at a boundary and passes over zero-length
    // legs before the last. The last leg has no upper bound, so distances past the end belong to
    // it.
    for (int i = count - 1; i >= 0; --i) {
        if (s + kPathEps >= d->legStart[size_t(i)] && (i == count - 1 || s + kPathEps < d->legEnd[size_t(i)]))
            return i;
    }
    return 0;
}

std::optional<QString> GuidePath::levelId(double s) const
{
    // Needed because legIndex returns 0 even when there is no leg to index.
    if (d->legs.empty())
        return std::nullopt;
    return d->legs[size_t(legIndex(s))].levelId;
}

double GuidePath::bearing(double s, double lookAhead) const
{
    s = sanitised(s);
    const GuideXY a = point(s);
    const GuideXY b = point(std::min(s + lookAhead, length()));
    GuideXY v { b.x - a.x, b.y - a.y };
    // Less than half a metre of movement gives no steady direction. This happens at the end and on
    // a lift whose points coincide, so the way already travelled is used.
    if (std::hypot(v.x, v.y) < 0.5) {
        const GuideXY behind = point(std::max(s - lookAhead, 0.0));
        v = { a.x - behind.x, a.y - behind.y };
    }
    const auto &pts = d->points;
    if (std::hypot(v.x, v.y) < 1e-6 && pts.size() >= 2) {
        v = { 0, 0 };
        // If that fails too, the direction comes from the last segment longer than 0.1 m, wherever
        // it lies; without one the bearing is 0.
        for (size_t i = pts.size() - 1; i >= 1; --i) {
            if (dist(pts[i - 1], pts[i]) > 0.1) {
                v = { pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y };
                break;
            }
        }
        if (v.x == 0 && v.y == 0)
            return 0;
    }
    // East goes in first, so angles run clockwise from north: due east gives 90, and due west
    // gives -90, which becomes 270.
    double deg = std::atan2(v.x, v.y) * 180.0 / std::numbers::pi;
    if (deg < 0)
        deg += 360;
    return deg;
}

std::vector<GuidePath::Slice> GuidePath::slice(double from, double to) const
{
    std::vector<Slice> out;
    const auto &cum = d->cumulative;
    if (cum.size() < 2)
        return out;
    const double len = length();
    const double a0 = std::max(std::min(sanitised(from), len), 0.0);
    // A reversed range collapses to its start, which yields one piece with the same coordinate
    // twice.
    const double b0 = std::max(std::min(sanitised(to), len), a0);
    std::optional<Slice> current;
    for (size_t r = size_t(segmentIndex(a0)); r < cum.size(); ++r) {
        // Stops before a segment that only touches the end: a range up to 20 does not add a piece
        // for a lift starting at 20.
        if (current && cum[r - 1] >= b0)
            break;
        const int leg = d->vertexLeg[r];
        const double a = std::max(cum[r - 1], a0);
        const double b = std::min(cum[r], b0);
        if (!current || current->legIndex != leg) {
            if (current)
                out.push_back(std::move(*current));
            current = Slice {};
            current->legIndex = leg;
            if (d->legs.empty()) {
                current->kind = QStringLiteral("walk");
            } else {
                current->levelId = d->legs[size_t(leg)].levelId;
                current->kind = d->legs[size_t(leg)].kind;
            }
            // A new piece repeats the point where the previous one ended, so the pieces join
            // without a gap.
            current->coords.push_back(coordAt(a));
        }
        current->coords.push_back(coordAt(b));
    }
    if (current)
        out.push_back(std::move(*current));
    return out;
}

} // namespace qvn
