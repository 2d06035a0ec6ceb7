// SPDX-License-Identifier: MIT
// Route builder: a search result becomes segments, legs, step texts and notices.
#include "guidance/routing/navgraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

namespace qvn {

namespace {

// Turns the edges and shaft states of a finished search into the route that is shown: legs to
// draw, step texts and warnings. buildSegments follows the edges from the start node and joins
// neighbours of the same sort; segments calls it, then follows the same edges again to collect
// what the warnings need. Legs, distances and steps are then made from the segments, with a
// running sum of lengths placing each step along the route. Both passes find the next node from
// the current one, so the edges must be in path order from the request's start node.
const std::string kOut = "OUT";

// x rounded to the nearest integer, halves away from zero, as decimal text.
std::string whole(double x)
{
    const double r = std::round(x);
    // Converting a double that does not fit into long long is undefined, so larger values take the
    // snprintf path. NaN and infinity fail this comparison too and end up there.
    if (std::abs(r) < 9.0e15)
        return std::to_string(static_cast<long long>(r));
    // The largest double has 309 digits before the point, so sign and terminator still fit.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", r);
    return buffer;
}

// The parts are views into the caller's text, which must outlive them. Empty parts are dropped:
// "a..2" gives "a" and "2".
std::vector<std::string_view> nonEmptyParts(std::string_view id)
{
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    // With the last part handled, dot equals the size and from becomes size + 1, which ends the
    // loop. An empty id takes one pass and adds nothing.
    while (from <= id.size()) {
        std::size_t dot = id.find('.', from);
        if (dot == std::string_view::npos)
            dot = id.size();
        if (dot > from)
            parts.push_back(id.substr(from, dot - from));
        from = dot + 1;
    }
    return parts;
}

// Building code as the entry rule reads it: second non-empty part of three or more, else the id.
std::string entryBuildingCode(std::string_view level)
{
    // "x.b.2" has three parts and gives "b"; "b.2" has two and stays "b.2".
    const auto parts = nonEmptyParts(level);
    return parts.size() >= 3 ? std::string(parts[1]) : std::string(level);
}

// Floor part of a level id: its last non-empty part, or the whole id.
std::string_view floorPart(std::string_view level)
{
    const auto parts = nonEmptyParts(level);
    return parts.empty() ? level : parts.back();
}

// segments compares these words to choose the step text, so a changed word must be changed there
// too.
const char *segmentKind(NavGraph::Kind kind)
{
    using K = NavGraph::Kind;
    switch (kind) {
    case K::outdoor:
    case K::path:
    case K::road:
    // Shares the word with ordinary outdoor edges; buildSegments keeps a separate stepsOut flag so
    // that the two are not merged.
    case K::stepsOut:
        return "outdoor";
    case K::ramp:
        return "ramp";
    case K::stairs:
        return "stairs";
    case K::lift:
        return "lift";
    case K::elink:
        return "elink";
    default:
        return "walk";
    }
}

// Degrees clockwise from north, in [0, 360). East goes first into atan2 for that reason: due east
// gives 90, due west gives −90 and then 270. Two equal points give 0.
double bearingDeg(const NavLonLat &a, const NavLonLat &b)
{
    const double dx = (b.lon - a.lon) * std::cos(((a.lat + b.lat) / 2) * std::numbers::pi / 180)
        * NavGraph::kMetresPerDegLon;
    const double dy = (b.lat - a.lat) * NavGraph::kMetresPerDegLat;
    double deg = std::atan2(dx, dy) * 180 / std::numbers::pi;
    if (deg < 0)
        deg += 360;
    // A tiny negative angle plus 360 can round to exactly 360, which belongs to 0.
    if (deg >= 360)
        deg -= 360;
    return deg;
}

const char *compassWord(double bearing)
{
    static const char *const names[]
        = { "north", "north-east", "east", "south-east", "south", "south-west", "west", "north-west" };
    // The half-sector shift centres each word on its direction: 350 becomes 372.5, wraps to 12.5
    // and falls in sector 0, north; 22.5 becomes 45 and is the first north-east value.
    const double shifted = std::fmod(bearing + 22.5, 360.0);
    const int sector = int(shifted / 45.0) % 8;
    return names[sector < 0 ? 0 : sector];
}

struct WalkText
{
    // The distance in the text is rounded, while the field beside it keeps the exact metres, which
    // segments adds up to place the next instruction.
    std::string text;
    double distance;
    const char *icon;
};

// Instructions for walking along a polyline: a first heading, then turns where the path bends.
std::vector<WalkText> walkInstructions(
    const std::vector<NavLonLat> &coords, bool first, const std::optional<std::string> &levelName)
{
    std::vector<WalkText> out;
    if (coords.size() < 2)
        return out;
    const std::size_t legs = coords.size() - 1;
    std::vector<double> bearing(legs), length(legs);
    for (std::size_t i = 0; i < legs; ++i) {
        bearing[i] = bearingDeg(coords[i], coords[i + 1]);
        length[i] = NavGraph::distanceM(coords[i], coords[i + 1]);
    }
    // An instruction is held back until the distance walked under it is known, so the text waits
    // here while the loop adds up lengths.
    std::string pending = first ? std::string("Head ") + compassWord(bearing[0]) : std::string("Continue");
    if (levelName)
        pending += " on floor " + *levelName;
    const char *pendingIcon = "straight";
    double running = 0;
    double previous = bearing[0];
    for (std::size_t i = 0; i < legs; ++i) {
        running += length[i];
        if (i + 1 >= legs)
            break;
        double turn = bearing[i + 1] - previous;
        // Brings the difference into −180 to 180, so that its sign tells the side: from 350 to 10
        // is −340, which becomes 20, a right turn.
        while (turn > 180)
            turn -= 360;
        while (turn < -180)
            turn += 360;
        // A bend counts only when more than 4 m follow it and more than 6 m have been walked since
        // the last instruction; otherwise its metres flow into the pending one.
        if (length[i + 1] > 4 && std::abs(turn) > 50 && running > 6) {
            out.push_back({ pending + ", " + whole(running) + " m", running, pendingIcon });
            pending = turn > 0 ? "Turn right" : "Turn left";
            pendingIcon = turn > 0 ? "right" : "left";
            running = 0;
        }
        // Updated at each point, even without a turn, so gradual bends do not add up: two bends of
        // 30 degrees give no instruction.
        previous = bearing[i + 1];
    }
    // The loop writes an instruction only when a turn ends it, so the last one is written here. A
    // line without turns yields just this one.
    if (!(running < 1 && !out.empty()))
        out.push_back({ pending + ", " + whole(running) + " m", running, pendingIcon });
    return out;
}

// Up or down from level `from` to level `to`.
bool goesUp(const std::string &from, const std::string &to,
    const std::function<std::optional<int>(const std::string &)> &verticalOrder)
{
    // A level the callback does not know counts as order 0. Equal orders give false, which callers
    // word as down.
    if (verticalOrder)
        return verticalOrder(from).value_or(0) < verticalOrder(to).value_or(0);
    // This is a comparison of text, character by character, not of numbers.
    return floorPart(from) < floorPart(to);
}

std::optional<QString> qOpt(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

} // namespace

// Stairs and lift edges each stay a segment of their own here; segments groups them into steps
// later. Other edges are joined while kind, level, shaft and the outdoor-steps flag stay the same.
std::vector<NavGraph::Seg> NavGraph::buildSegments(const SegmentsRequest &req) const
{
    std::vector<Seg> segs;
    const SearchResult &result = *req.result;
    const NavLonLat startPos { req.startLon, req.startLat };
    const NavLonLat destPos { req.destinationLon, req.destinationLat };
    // The search returns no edges when start and goal are the same node. The route is then one
    // straight line between the two real positions.
    if (result.edges.empty()) {
        Seg seg;
        seg.level = req.startLevel ? *req.startLevel : (req.destinationLevel ? *req.destinationLevel : kOut);
        seg.toLevel = seg.level;
        seg.kind = "walk";
        seg.coords = { startPos, destPos };
        seg.verified = true;
        seg.length = distanceM(startPos, destPos);
        // Walking speed in metres per second: 12 m take 10 s.
        seg.time = seg.length / 1.2;
        segs.push_back(std::move(seg));
        return segs;
    }
    // Edges have no direction of their own, so p carries the node reached so far and must advance
    // on each pass.
    int p = req.start;
    for (std::size_t i = 0; i < result.edges.size(); ++i) {
        const int e = result.edges[i];
        const int q = otherEnd(e, p);
        const Kind k = edgeKind[std::size_t(e)];
        const std::string &l1 = nodes[std::size_t(p)].level;
        const std::string &l2 = nodes[std::size_t(q)].level;
        std::string kind = segmentKind(k);
        const bool vertical = k == Kind::stairs || k == Kind::lift;
        // Stairs, lifts and ramps belong to the level they leave. Another edge that changes level
        // belongs to the one it enters, so going out through a door already counts as outdoors.
        const std::string &level = (vertical || k == Kind::ramp || l1 == l2) ? l1 : l2;
        if (level == kOut && kind == "walk")
            kind = "outdoor";
        const int shaft = edgeShaft[std::size_t(e)];
        // states[i] is the state after edge i, so the state before it is the previous entry; the
        // search starts in state 0.
        const int before = i == 0 ? 0 : result.states[i - 1];
        const bool sameStairwell = k == Kind::stairs && shaft != 0 && before == shaft;
        // Continuing in the stairwell already entered takes 2 s per metre of edge length, so 4 m
        // take 8 s. The first edge into it uses its stored time.
        const double time = sameStairwell ? 2.0 * edgeLen[std::size_t(e)] : edgeTime[std::size_t(e)];
        const bool stepsOut = k == Kind::stepsOut;
        const bool verified = edgeVerified[std::size_t(e)];
        // Fetched anew on each pass because push_back may move the segments.
        Seg *last = segs.empty() ? nullptr : &segs.back();
        if (last && !vertical && last->kind == kind && last->level == level && last->shaft == shaft
            && last->stepsOut == stepsOut) {
            last->coords.push_back(nodes[std::size_t(q)].pos);
            last->verified = last->verified && verified;
            last->length += edgeLen[std::size_t(e)];
            last->time += time;
            last->edgeIds.emplace_back(edgeId(p, q));
            // Follows the latest edge, so a ramp segment that begins with a flat piece can still
            // end on another level.
            last->toLevel = l2;
        } else {
            Seg seg;
            seg.level = level;
            seg.toLevel = l2;
            seg.kind = std::move(kind);
            seg.shaft = shaft;
            seg.stepsOut = stepsOut;
            seg.coords = { nodes[std::size_t(p)].pos, nodes[std::size_t(q)].pos };
            seg.verified = verified;
            seg.length = edgeLen[std::size_t(e)];
            seg.time = time;
            seg.edgeIds.emplace_back(edgeId(p, q));
            segs.push_back(std::move(seg));
        }
        p = q;
    }
    // Draws the gap between the real start and its node, but leaves length and time alone: they
    // cover mapped edges only.
    if (req.startDistance >= 1) {
        segs.front().coords.insert(segs.front().coords.begin(), startPos);
        // The empty id stands for the added piece, which is no edge, and keeps one id per pair of
        // neighbouring coordinates.
        segs.front().edgeIds.insert(segs.front().edgeIds.begin(), std::nullopt);
    }
    if (req.goalDistance >= 1) {
        segs.back().coords.push_back(destPos);
        segs.back().edgeIds.emplace_back(std::nullopt);
    }
    return segs;
}

RouteDTO NavGraph::segments(const SegmentsRequest &req) const
{
    const SearchResult &result = *req.result;
    const std::vector<Seg> segs = buildSegments(req);
    auto levelName
        = [&req](const std::string &level) { return req.levelName ? req.levelName(level) : level; };

    // Notes along the path for the notices.
    double minConf = 1.0, lowConfM = 0, unverifiedM = 0;
    int liftBoardings = 0;
    // Holds false for stairs and true for a lift, so a set of size two means that both changed
    // floors in that building.
    std::map<std::string, std::set<bool>> verticalByBuilding;
    std::vector<std::int32_t> roomList, staffList;
    const auto &classes = edgeClass[req.roomPassageClasses ? 1 : 0];
    const std::int32_t startRoom = nodeRoom[std::size_t(req.start)];
    const std::int32_t goalRoom = nodeRoom[std::size_t(req.goal)];
    {
        int p = req.start;
        for (std::size_t i = 0; i < result.edges.size(); ++i) {
            const auto e = std::size_t(result.edges[i]);
            const int q = otherEnd(int(e), p);
            minConf = std::min(minConf, edgeConf[e]);
            if (edgeConf[e] < 0.5)
                lowConfM += edgeLen[e];
            if (!edgeVerified[e])
                unverifiedM += edgeLen[e];
            if (const int sh = edgeShaft[e]; sh != 0) {
                const bool lift = shaftIsLift[std::size_t(sh)];
                // The state changes when a lift is entered and stays the same while riding on:
                // states 0, 5, 5 count one boarding.
                if (lift && (i == 0 || result.states[i] != result.states[i - 1]))
                    ++liftBoardings;
                const std::string &l1 = nodes[std::size_t(p)].level;
                if (l1 != nodes[std::size_t(q)].level)
                    verticalByBuilding[shaftBuildingCode(l1)].insert(lift);
            }
            const int c = classes[e];
            const std::int32_t room = edgeRoom[e];
            // Edges in the start's or goal's own room need no notice. The test for −1 must come
            // first: a start outside any room also has −1, and the comparison would otherwise hide
            // restricted edges that lie in no room.
            if (c > 0 && (room == -1 || (room != startRoom && room != goalRoom))) {
                auto &list = c == 2 ? staffList : roomList;
                if (std::find(list.begin(), list.end(), room) == list.end())
                    list.push_back(room);
            }
            p = q;
        }
    }

    RouteDTO route;
    // cum[j] is where segment j begins and cum[j + 1] where it ends: lengths 10 and 5 give 0, 10,
    // 15.
    std::vector<double> cum(segs.size() + 1, 0.0);
    double totalTime = 0;
    for (std::size_t j = 0; j < segs.size(); ++j) {
        const Seg &seg = segs[j];
        RouteLegDTO leg;
        if (seg.level != kOut)
            leg.levelId = QString::fromStdString(seg.level);
        for (const NavLonLat &c : seg.coords)
            leg.coords.append(QList<double> { c.lon, c.lat });
        leg.kind = QString::fromStdString(seg.kind);
        leg.verified = seg.verified;
        QList<std::optional<QString>> ids;
        for (const auto &id : seg.edgeIds)
            ids.append(qOpt(id));
        leg.edgeIds = ids;
        if ((seg.kind == "stairs" || seg.kind == "lift") && seg.shaft != 0)
            leg.shaft = seg.shaft;
        route.legs.append(std::move(leg));
        cum[j + 1] = cum[j] + seg.length;
        totalTime += seg.time;
    }
    route.distanceM = cum.back();
    // Each boarding adds 45 s of waiting, so two add 90 s.
    route.durationS = totalTime + 45.0 * liftBoardings;

    // Steps.
    auto addStep = [&route](std::string text, const std::optional<std::string> &level,
                       std::optional<double> distance, const char *icon, std::optional<double> startM) {
        route.steps.append(RouteStepDTO {
            QString::fromStdString(text), qOpt(level), distance, QString::fromLatin1(icon), startM });
    };
    std::vector<std::string> entryNotices;
    // The last indoor level seen, empty until the route has been indoors. A route that starts
    // outside therefore gets no "Enter" step for its first building.
    std::optional<std::string> currentIndoor;
    if (nodes[std::size_t(req.start)].level != kOut)
        currentIndoor = nodes[std::size_t(req.start)].level;
    bool wasOutside = false;
    std::size_t j = 0;
    while (j < segs.size()) {
        const Seg &seg = segs[j];
        const std::optional<std::string> stepLevel
            = seg.level == kOut ? std::nullopt : std::optional(seg.level);
        if (seg.level == kOut) {
            if (currentIndoor)
                wasOutside = true;
        } else {
            if (wasOutside && currentIndoor && *currentIndoor != seg.level) {
                const std::string code = entryBuildingCode(seg.level);
                const bool sameBuilding = code == entryBuildingCode(*currentIndoor);
                const std::string prefix = sameBuilding ? std::string() : code + " ";
                addStep(
                    "Enter " + prefix + "on floor " + levelName(seg.level), stepLevel, 0.0, "walk", cum[j]);
                if (sameBuilding)
                    entryNotices.push_back("This route leaves the building and re-enters it on floor "
                        + levelName(seg.level) + ": no indoor connection between these floors is mapped");
            }
            // A segment that ends outside keeps the level it left, so that a later re-entry can be
            // compared with it.
            currentIndoor = seg.toLevel == kOut ? seg.level : seg.toLevel;
            wasOutside = false;
        }

        if (seg.kind == "stairs" || seg.kind == "lift") {
            std::size_t end = j;
            while (end + 1 < segs.size()) {
                const Seg &further = segs[end + 1];
                if (further.kind != seg.kind || further.shaft != seg.shaft)
                    break;
                const std::string &runTo = segs[end].toLevel;
                // Splits the run where the direction reverses, so up and then down in one shaft
                // become two steps. Pieces that change no level do not split it.
                if (runTo != seg.level && further.toLevel != further.level
                    && goesUp(seg.level, runTo, req.verticalOrder)
                        != goesUp(further.level, further.toLevel, req.verticalOrder))
                    break;
                ++end;
            }
            const std::string &target = segs[end].toLevel;
            const double d = cum[end + 1] - cum[j];
            const bool lift = seg.kind == "lift";
            if (target == seg.level) {
                if (lift)
                    addStep("Take the lift (" + whole(d) + " m)", stepLevel, d, "lift", cum[j]);
                else
                    addStep("Take the few steps", stepLevel, d, "stairs", cum[j]);
            } else {
                const bool up = goesUp(seg.level, target, req.verticalOrder);
                const std::string destination = target == kOut ? "the exit" : "floor " + levelName(target);
                const std::string way = up ? "up" : "down";
                if (lift)
                    addStep("Take the lift " + way + " to " + destination, stepLevel, d, "lift", cum[j]);
                else
                    addStep("Take the stairs " + way + " to " + destination, stepLevel, d,
                        up ? "stairs-up" : "stairs-down", cum[j]);
            }
            j = end + 1;
            continue;
        }
        if (seg.kind == "ramp") {
            std::size_t end = j;
            while (end + 1 < segs.size() && segs[end + 1].kind == "ramp")
                ++end;
            const std::string &target = segs[end].toLevel;
            // The run becomes one step only when it leads from one indoor level to another.
            // Otherwise just this segment is worded as walking below, and the next ramp is tested
            // afresh.
            if (target != seg.level && target != kOut && seg.level != kOut) {
                const bool up = goesUp(seg.level, target, req.verticalOrder);
                addStep(
                    std::string("Take the ramp ") + (up ? "up" : "down") + " to floor " + levelName(target),
                    stepLevel, cum[end + 1] - cum[j], "walk", cum[j]);
                j = end + 1;
                continue;
            }
        }
        if (seg.kind == "outdoor") {
            if (seg.stepsOut)
                addStep("Take the outdoor steps (" + whole(seg.length) + " m)", std::nullopt, seg.length,
                    "walk", cum[j]);
            else
                addStep("Walk outside for " + whole(seg.length) + " m", std::nullopt, seg.length, "outdoor",
                    cum[j]);
            ++j;
            continue;
        }
        // Walking: "walk", "elink" and ramps without a change of level.
        const auto texts = walkInstructions(
            seg.coords, j == 0, stepLevel ? std::optional(levelName(*stepLevel)) : std::nullopt);
        double polyline = 0;
        for (std::size_t i = 0; i + 1 < seg.coords.size(); ++i)
            polyline += distanceM(seg.coords[i], seg.coords[i + 1]);
        // The drawn line includes the added end pieces, which seg.length does not. With 50 m drawn
        // and 40 m counted the scale is 0.8, so an instruction 25 m along the line starts 20 m
        // into the segment.
        const double scale = polyline > 0 ? seg.length / polyline : 0.0;
        double before = 0;
        for (const WalkText &t : texts) {
            addStep(t.text, stepLevel, t.distance, t.icon, std::min(cum[j] + scale * before, cum[j + 1]));
            before += t.distance;
        }
        ++j;
    }
    addStep("Arrive at " + req.destinationName, req.destinationLevel, 0.0, "arrive", route.distanceM);

    // Notices.
    for (const std::string &notice : entryNotices)
        route.warnings.append(QString::fromStdString(notice));
    if (lowConfM > 0 && unverifiedM > 0) {
        // Rounded to 5 m and never below 5: 12 becomes 10, 13 becomes 15 and 1 becomes 5.
        const double n = std::max(5.0, 5.0 * std::round(std::min(route.distanceM, lowConfM) / 5.0));
        route.warnings.append(QString::fromStdString(whole(n) + " m of this route is not verified yet"));
    }
    for (const auto &[building, kinds] : verticalByBuilding) {
        if (kinds.size() == 2) {
            route.warnings.append(
                QStringLiteral("This route combines stairs and a lift: no single stairway or "
                               "lift connects these floors without a long detour"));
            // One such building is enough; the notice names none, so it is given once.
            break;
        }
    }
    auto names = [&](const std::vector<std::int32_t> &list) {
        std::string joined;
        for (const auto r : list) {
            // Restricted edges outside any room were listed as −1. They have no name, but still
            // keep the list from being empty.
            if (r < 0)
                continue;
            std::optional<std::string> name;
            if (req.roomName)
                name = req.roomName(roomIds[std::size_t(r)]);
            if (!joined.empty())
                joined += ", ";
            joined += name ? *name : roomIds[std::size_t(r)];
        }
        return joined;
    };
    // With only staff entries on the path this notice is left out. With both lists empty it still
    // appears, without names.
    if (req.tier >= 2 && (!roomList.empty() || staffList.empty())) {
        std::string text
            = "Part of this route passes through a room (no corridor connection is mapped there)";
        if (const std::string joined = names(roomList); !joined.empty())
            text += ": " + joined;
        route.warnings.append(QString::fromStdString(text));
    }
    if (req.tier == 3) {
        const std::string joined = names(staffList);
        route.warnings.append(QString::fromStdString("This route passes through staff-only space ("
            + (joined.empty() ? std::string("a staff-only area") : joined) + "); you may need staff access"));
    }
    if (req.startDistance > 15)
        route.warnings.append(QString::fromStdString(
            "the start is " + whole(req.startDistance) + " m from the nearest mapped path"));
    if (req.goalDistance > 15)
        route.warnings.append(QString::fromStdString(
            "the destination is " + whole(req.goalDistance) + " m from the nearest mapped path"));

    route.minConfidence = minConf;
    route.lowConfidenceM = lowConfM;
    // Passing through rooms at tier 2 still counts as accessible; only tier 3 and above does not.
    route.accessOk = req.tier < 3;
    route.accessTier = req.tier;
    return route;
}

} // namespace qvn
