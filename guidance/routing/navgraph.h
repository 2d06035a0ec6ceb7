// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/campusid.h"
#include "core/types/navlonlat.h"
#include "core/types/routedto.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qvn {

/// The campus walk graph: nodes at positions on levels, undirected edges with kind, length,
/// travel time, verification, confidence, room and access class, and everything the route
/// search and the route builder need, precomputed at load.
///
/// Built once from the graph JSON ("graph/tavrin.v2.json") by `fromJson` and immutable
/// afterwards: any number of threads may read one graph at once without locks. Positions are
/// degrees (WGS 84); lengths metres; times and search costs seconds.
///
/// Route edge identifiers ("<campus>:<idA>~<idB>") name one edge whichever way it is walked.
class NavGraph
{
public:
    /// Edge kind; the raw values are part of the format's meaning and must not change.
    enum class Kind : std::uint8_t {
        corridor = 0,
        roomAccess = 1,
        entrance = 2,
        outdoor = 3,
        ramp = 4,
        stairs = 5,
        lift = 6,
        elink = 7,
        path = 8,
        road = 9,
        stepsOut = 10,
        other = 11,
    };

    /// Access class of an edge.
    enum class Access : std::uint8_t { open = 0, publicDest = 1, studentDest = 2, staff = 3 };

    /// Stairs-or-lift preference; stored in the settings as "any", "stairs", "lift".
    enum class Vertical { any, stairs, lift };

    struct Node
    {
        std::string id;
        NavLonLat pos;
        std::string level; ///< level id; "OUT" means outdoors
    };

    /// Arguments of `search`. `avoid`, when set, holds one entry per edge (from `avoidMask`);
    /// it is borrowed for the duration of the call.
    struct SearchRequest
    {
        int start = 0;
        int goal = 0;
        bool stepFree = false;
        int tier = 1; ///< 1..3: an edge of class c > 0 is usable only when c < tier
        bool roomPassageClasses = false;
        const std::vector<bool> *avoid = nullptr;
        Vertical vertical = Vertical::any;
    };

    struct SearchResult
    {
        double cost = 0; ///< seconds
        std::vector<int> edges; ///< edge indices from start to goal
        std::vector<int> states; ///< shaft state reached after each edge
        int expanded = 0; ///< states expanded
    };

    struct SnapResult
    {
        int node = -1;
        double distanceM = 0;
    };

    /// One route segment: edges of one kind on one level (or one vertical edge).
    struct Seg
    {
        std::string level;
        std::string toLevel;
        std::string kind;
        int shaft = 0;
        bool stepsOut = false;
        std::vector<NavLonLat> coords;
        bool verified = true;
        double length = 0; ///< metres
        double time = 0; ///< seconds
        std::vector<std::optional<std::string>> edgeIds;
    };

    /// Arguments of `segments`; the functions are called on the caller's thread during the call.
    struct SegmentsRequest
    {
        const SearchResult *result = nullptr;
        int tier = 1;
        bool roomPassageClasses = false;
        int start = 0;
        int goal = 0;
        std::optional<std::string> startLevel;
        std::optional<std::string> destinationLevel;
        double startLon = 0, startLat = 0;
        double destinationLon = 0, destinationLat = 0;
        double startDistance = 0; ///< snap distance, metres
        double goalDistance = 0; ///< snap distance, metres
        std::function<std::string(const std::string &)> levelName;
        std::string destinationName;
        std::function<std::optional<std::string>(const std::string &)> roomName;
        std::function<std::optional<int>(const std::string &)> verticalOrder;
    };

    /// Loads a graph from the bytes of the graph JSON. Malformed rows are skipped or take their
    /// defaults; a document that is not usable at all (not JSON, not an object, "nodes" or
    /// "edges" missing or not an array of arrays) gives nullptr and, when `error` is given, a
    /// text saying why. `referenceLat` is the latitude used for `hx` when there are no nodes.
    static std::shared_ptr<const NavGraph> fromJson(
        std::string_view json, std::string *error = nullptr, double referenceLat = kCampusReferenceLat);

    /// Route edge identifier of the edge between two node indices (either order).
    [[nodiscard]] std::string edgeId(int a, int b) const;

    // Route search (navgraphsearch.cpp).
    [[nodiscard]] std::optional<SnapResult> snap(double lon, double lat,
        const std::optional<std::string> &level, const std::optional<std::string> &room) const;
    [[nodiscard]] std::optional<std::vector<bool>> avoidMask(const std::set<std::string> &ids) const;
    [[nodiscard]] bool isReachable(
        int start, int goal, int tier, bool stepFree, bool roomPassageClasses) const;
    [[nodiscard]] std::optional<SearchResult> search(const SearchRequest &request) const;

    // Route builder (navgraphsegments.cpp).
    [[nodiscard]] RouteDTO segments(const SegmentsRequest &request) const;
    /// The segments of a path before they become legs (exposed for tests and tools).
    [[nodiscard]] std::vector<Seg> buildSegments(const SegmentsRequest &request) const;

    /// Building code of a level id as shafts use it: the second part when the id split at every
    /// full stop has three or more parts (empty parts count), else "".
    [[nodiscard]] static std::string shaftBuildingCode(std::string_view level);
    /// Edge kind for a JSON kind text (`other` when unknown).
    [[nodiscard]] static Kind kindFromText(std::string_view text);
    [[nodiscard]] static const char *kindText(Kind kind);
    /// Variant index into `comp`: 6·t + 2·(limit − 1) + s.
    [[nodiscard]] static int componentVariant(bool roomPassageClasses, int limit, bool stepFree)
    {
        return 6 * (roomPassageClasses ? 1 : 0) + 2 * (limit - 1) + (stepFree ? 1 : 0);
    }

    static constexpr double kCampusReferenceLat = 48.0;
    static constexpr double kMetresPerDegLat = 111132.0; ///< graph distances
    static constexpr double kMetresPerDegLon = 111320.0; ///< at the equator
    static constexpr double kHeuristicMetresPerDegLat = 110574.0;

    /// The route search's cost model: the weights and penalties it adds, in cost seconds.
    struct Costs
    {
        /// An edge inside the start's or the goal's own room costs this much more than walking.
        static constexpr double ownRoomFactor = 1.25;
        /// An edge through a room of a passage class the route may use (below its tier).
        static constexpr double restrictedFactor = 8.0;
        /// Going through a building entrance.
        static constexpr double entrance = 15.0;
        /// Riding stairs within one shaft: twice the length, half again for unverified flights.
        static constexpr double stairsLengthFactor = 2.0;
        static constexpr double unverifiedStairsFactor = 1.5;
        /// Stepping onto a lift; with the user preferring stairs, the higher one.
        static constexpr double lift = 45.0;
        static constexpr double liftWhenStairsPreferred = 105.0;
        /// Each stairs edge while the user prefers the lift.
        static constexpr double stairsWhenLiftPreferred = 75.0;
        /// Changing from one stairwell to another.
        static constexpr double stairwellChange = 20.0;
        /// Changing between a stairwell and a lift (on top of the lift's own penalty).
        static constexpr double mix = 75.0;
        /// Leaving a shaft: a walk this far (metres) from its axis ends the shaft state.
        static constexpr double shaftRadiusM = 30.0;
    };

    // Stored properties, all constant after load (names as the format's documentation uses).
    std::vector<Node> nodes;
    std::unordered_map<std::string, int> nodeIndex;
    int schema = 1;
    std::vector<std::int32_t> edgeA;
    std::vector<std::int32_t> edgeB;
    std::vector<double> edgeLen;
    std::vector<Kind> edgeKind;
    std::vector<bool> edgeVerified;
    std::vector<double> edgeConf;
    std::vector<std::int32_t> edgeRoom;
    std::vector<Access> edgeAccess;
    std::vector<double> edgeCost;
    std::vector<double> edgeTime;
    std::vector<std::int32_t> edgeShaft;
    std::vector<bool> shaftIsLift;
    std::vector<std::string> shaftBld;
    std::vector<std::string> roomIds;
    std::unordered_map<std::string, std::int32_t> roomIndex;
    std::vector<std::int32_t> adjStart;
    std::vector<std::int32_t> adjEdge;
    std::unordered_map<std::string, std::vector<int>> byLevel;
    std::vector<std::int32_t> nodeRoom;
    std::vector<std::vector<int>> roomNodes;
    bool hasElink = false;
    std::string campus { kCampusId };
    double vmax = 1.339;
    double hx = 0;
    std::array<std::vector<std::int32_t>, 12> comp;
    std::array<std::vector<std::int8_t>, 2> edgeClass;
    std::vector<double> shaftLon;
    std::vector<double> shaftLat;

    // Derived per-node data for the search's hot loop (same facts as above, no lookups).
    std::vector<std::uint8_t> nodeOutdoor; ///< level is "OUT"
    std::vector<std::int32_t> nodeShaftBld; ///< index of the level's shaft building code
    std::vector<std::int32_t> shaftBldIndex; ///< per shaft: index of its `shaftBld` text
    std::vector<NavLonLat> nodePos; ///< positions, packed for the heuristic

    /// One entry of `adjEdge` with what the search reads of its edge and far end for every
    /// relaxation, side by side, so that relaxing an edge touches one cache line instead of a
    /// dozen arrays. The shaft, length and verification of stairs and lift edges, needed only for
    /// them, are read from `edgeShaft`, `edgeLen` and `edgeVerified`.
    struct Arc
    {
        double cost; ///< `edgeCost`
        NavLonLat otherPos; ///< position of the other end (heuristic, shaft distance)
        std::int32_t edge; ///< edge index
        std::int32_t other; ///< the edge's other end
        std::int32_t room; ///< `edgeRoom`
        Kind kind;
        std::int8_t class0; ///< `edgeClass[0]`
        std::int8_t class1; ///< `edgeClass[1]`
    };
    std::vector<Arc> arcs; ///< parallel to `adjEdge`

    [[nodiscard]] int nodeCount() const { return int(nodes.size()); }
    [[nodiscard]] int edgeCount() const { return int(edgeA.size()); }
    [[nodiscard]] int shaftSlots() const { return int(shaftIsLift.size()); }
    [[nodiscard]] int otherEnd(int edge, int node) const
    {
        return edgeA[std::size_t(edge)] == node ? edgeB[std::size_t(edge)] : edgeA[std::size_t(edge)];
    }
    /// Graph distance in metres between two positions (111320·cos(mean lat), 111132).
    [[nodiscard]] static double distanceM(const NavLonLat &a, const NavLonLat &b);

private:
    /// Working memory of one search (navgraphsearch.cpp).
    struct SearchScratch;
    /// Working memory of finished searches, handed to later ones so that a search neither
    /// allocates nor clears per-node arrays. Shared by all threads; each search holds its own.
    class SearchScratchPool
    {
    public:
        SearchScratchPool();
        ~SearchScratchPool();
        SearchScratchPool(const SearchScratchPool &) = delete;
        SearchScratchPool &operator=(const SearchScratchPool &) = delete;
        [[nodiscard]] std::unique_ptr<SearchScratch> take();
        void give(std::unique_ptr<SearchScratch> scratch);

    private:
        std::mutex m_mutex;
        std::vector<std::unique_ptr<SearchScratch>> m_free;
    };
    mutable SearchScratchPool m_searchScratch;

    NavGraph() = default;
    void buildDerived();
    void buildShafts();
    void buildRooms();
    void buildComponents();
};

/// Text of a stairs-or-lift preference and back ("any", "stairs", "lift"; other text: nothing).
[[nodiscard]] const char *verticalText(NavGraph::Vertical vertical);
[[nodiscard]] std::optional<NavGraph::Vertical> verticalFromText(std::string_view text);

} // namespace qvn
