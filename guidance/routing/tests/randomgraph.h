// SPDX-License-Identifier: MIT
#pragma once

// Random walk graphs for property tests: a few buildings with floors, stairwells and lifts,
// outdoor paths and entrances, rooms and access classes. Every edge length is at least the
// straight-line distance the search heuristic measures, so A* must find optimal routes.

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace qvn::test {

// Generates a seeded campus and returns it as the JSON text that the graph loader reads. Nodes are
// created first and edges are kept as pairs of node indices; lengths are computed at the end, once
// the mean latitude is known, and indices are then replaced by ids. All random choices draw from
// one generator, so adding or moving a draw changes everything generated after it.
struct RandomGraphOptions
{
    int buildings = 2;
    // At least 1 when there are buildings, because the entrances use the ground and top floors.
    int floors = 3;
    // At least 6 when there are buildings, because the links between floors and the entrances use
    // node indices up to 5.
    int nodesPerFloor = 8;
    // At least 1 when there are buildings, because entrances pick an outdoor node modulo this
    // count.
    int outdoorNodes = 6;
    bool elink = false;
};

inline std::string randomGraphJson(std::uint32_t seed, const RandomGraphOptions &options = {})
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto chance = [&](double p) { return unit(rng) < p; };
    const double lat0 = 48.1, lon0 = 11.5;

    struct N
    {
        std::string id;
        double lon, lat;
        std::string level;
    };
    std::vector<N> nodes;
    auto addNode = [&](double x, double y, const std::string &level) {
        // Mix numeric and text ids; "~" in some ids exercises the identifier rules.
        std::string id;
        // The first matching rule wins: node 3 becomes "n~3", node 6 becomes "06", and node 31,
        // which fits both rules, becomes "n~31". The ids stay distinct.
        const int i = int(nodes.size());
        if (i % 7 == 3)
            id = "n~" + std::to_string(i);
        else if (i % 5 == 1)
            id = "0" + std::to_string(i);
        else
            id = std::to_string(i);
        // x and y are roughly metres east and north of the base point; a degree of longitude is
        // shorter at this latitude, hence the smaller divisor.
        nodes.push_back({ id, lon0 + x / 74000.0, lat0 + y / 111000.0, level });
        return i;
    };

    nlohmann::json edges = nlohmann::json::array();
    double latSum = 0;
    // Lengths are set after all nodes exist (the heuristic uses the mean latitude).
    struct E
    {
        int a, b;
        std::string kind;
        nlohmann::json verified, conf, room, access;
    };
    std::vector<E> es;
    const char *accessTexts[] = { "", "public_dest", "student_dest", "staff" };
    auto addEdge = [&](int a, int b, const std::string &kind) {
        // Room and access start as JSON null, which is also what the row holds when neither draw
        // below sets them.
        E e { a, b, kind, chance(0.7), unit(rng), nullptr, nullptr };
        if (chance(0.2))
            e.room = "R" + std::to_string(int(unit(rng) * 4));
        // The empty text is one of the choices; the modulo keeps the index in range should the
        // draw round up to 1.
        if (chance(0.25))
            e.access = accessTexts[int(unit(rng) * 4) % 4];
        es.push_back(e);
    };

    std::vector<int> outdoor;
    for (int i = 0; i < options.outdoorNodes; ++i)
        outdoor.push_back(addNode(unit(rng) * 300, unit(rng) * 300, "OUT"));
    // A chain through the outdoor nodes keeps them connected, though steps_out links can cut it
    // for step-free routes.
    for (int i = 1; i < int(outdoor.size()); ++i)
        addEdge(outdoor[std::size_t(i - 1)], outdoor[std::size_t(i)],
            chance(0.2) ? "steps_out" : (chance(0.5) ? "path" : "road"));

    for (int b = 0; b < options.buildings; ++b) {
        // Buildings are 120 apart in x and their nodes spread over 60, so they do not overlap: the
        // first spans 60 to 120, the second 180 to 240.
        const double bx = 60 + 120 * b, by = 60 + 40 * b;
        std::vector<std::vector<int>> floorNodes(std::size_t(options.floors));
        for (int f = 0; f < options.floors; ++f) {
            const std::string level = "tavrin.B" + std::to_string(b) + "." + std::to_string(f);
            auto &list = floorNodes[std::size_t(f)];
            for (int i = 0; i < options.nodesPerFloor; ++i)
                list.push_back(addNode(bx + unit(rng) * 60, by + unit(rng) * 60, level));
            for (int i = 1; i < int(list.size()); ++i) {
                // Linking each node to an earlier one builds a tree, so a floor is connected
                // before any kind or access rule applies.
                const int j = int(unit(rng) * i);
                const double r = unit(rng);
                addEdge(list[std::size_t(j)], list[std::size_t(i)],
                    r < 0.55       ? "corridor"
                        : r < 0.7  ? "room_access"
                        : r < 0.8  ? "ramp"
                        : r < 0.88 ? "stairs"
                        : r < 0.95 ? "weird"
                                   : "other");
            }
            // Adds cycles, two per floor with the default 8 nodes; a link may repeat a pair or
            // join a node to itself.
            for (int extra = 0; extra < options.nodesPerFloor / 3; ++extra)
                addEdge(list[std::size_t(int(unit(rng) * list.size()))],
                    list[std::size_t(int(unit(rng) * list.size()))], "corridor");
        }
        // Two stairwells and one lift through the floors, at the first nodes of each floor.
        for (int f = 1; f < options.floors; ++f) {
            // Using the same index on each floor makes consecutive flights share a landing node.
            addEdge(floorNodes[std::size_t(f - 1)][0], floorNodes[std::size_t(f)][0], "stairs");
            addEdge(floorNodes[std::size_t(f - 1)][1], floorNodes[std::size_t(f)][1], "stairs");
            addEdge(floorNodes[std::size_t(f - 1)][2], floorNodes[std::size_t(f)][2], "lift");
            if (chance(0.3))
                addEdge(floorNodes[std::size_t(f - 1)][3], floorNodes[std::size_t(f)][3], "ramp");
        }
        // Entrances from outdoors to the ground floor and sometimes to an upper floor.
        addEdge(outdoor[std::size_t(b) % outdoor.size()], floorNodes[0][4], "entrance");
        // Uses the next outdoor node, wrapping round at the end of the list.
        if (chance(0.6))
            addEdge(outdoor[std::size_t(b + 1) % outdoor.size()],
                floorNodes[std::size_t(options.floors - 1)][5], "entrance");
    }
    if (options.elink && options.buildings > 1)
        addEdge(nodes.size() > 20 ? 10 : 0, int(nodes.size()) - 1, "elink");

    for (const N &n : nodes)
        latSum += n.lat;
    const double hx = 111320.0 * std::cos(latSum / double(nodes.size()) * M_PI / 180);
    nlohmann::json nodeRows = nlohmann::json::array();
    for (const N &n : nodes)
        nodeRows.push_back({ n.id, n.lon, n.lat, n.level });
    for (const E &e : es) {
        const N &a = nodes[std::size_t(e.a)], &b = nodes[std::size_t(e.b)];
        const double dx = (b.lon - a.lon) * std::cos((a.lat + b.lat) / 2 * M_PI / 180) * 111320.0;
        const double dy = (b.lat - a.lat) * 111132.0;
        const double hdx = (b.lon - a.lon) * hx, hdy = (b.lat - a.lat) * 110574.0;
        // Two slightly different metre scales are in use, one with the edge's own latitude and one
        // with the graph's mean; taking the larger keeps the length from falling below either.
        const double straight = std::max(std::hypot(dx, dy), std::hypot(hdx, hdy));
        // For a straight distance of 10, stairs and lifts get 14 to 20 and other kinds 10 to 14.
        const double len = e.kind == "stairs" || e.kind == "lift" ? straight + 4 + 6 * unit(rng)
                                                                  : straight * (1.0 + 0.4 * unit(rng));
        // The loader reads rows by position, so this order must not change.
        edges.push_back({ a.id, b.id, len, e.kind, e.verified, e.conf, e.room, e.access });
    }
    return nlohmann::json {
        { "nodes", nodeRows }, { "edges", edges }, { "campus", "tavrin" }, { "schema", 2 }
    }.dump();
}

} // namespace qvn::test
