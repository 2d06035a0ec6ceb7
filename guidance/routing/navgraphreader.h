// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/routing/navgraph.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn {

/// Reads the rows of a walk graph JSON document in one streaming pass (no document tree, no
/// recursion, so neither the size nor the nesting of a hostile file can exhaust the stack).
///
/// Node rows get their row rules here (too short, non-numeric or off-globe position, repeated
/// id: skipped); edge rows of four or more elements are kept with their optional elements
/// decoded, to be matched to nodes by `NavGraph::fromJson`. Of repeated top-level keys the last
/// one counts, as in a document tree.
class NavGraphReader
{
public:
    struct EdgeRow
    {
        std::string a;
        std::string b;
        std::optional<double> len; ///< a usable (non-negative) length, else computed
        NavGraph::Kind kind = NavGraph::Kind::corridor;
        bool verified = false;
        std::optional<double> conf;
        std::string room; ///< empty: none
        NavGraph::Access access = NavGraph::Access::open;
    };

    /// An edge row matched to its nodes, with its length known and its room numbered.
    struct Edge
    {
        std::int32_t a;
        std::int32_t b;
        double len;
        NavGraph::Kind kind;
        bool verified;
        double conf;
        std::int32_t room;
        NavGraph::Access access;
    };

    /// Parses `json`; false and `error()` when the document is not usable as a walk graph.
    bool read(std::string_view json);

    [[nodiscard]] const std::string &error() const { return m_error; }
    [[nodiscard]] std::vector<NavGraph::Node> &nodes() { return m_nodes; }
    [[nodiscard]] std::unordered_map<std::string, int> &nodeIndex() { return m_nodeIndex; }
    /// Accepted edges in row order (rows naming unknown nodes dropped).
    [[nodiscard]] const std::vector<Edge> &edges() const { return m_resolved; }
    [[nodiscard]] std::vector<std::string> &roomIds() { return m_roomIds; }
    [[nodiscard]] std::unordered_map<std::string, std::int32_t> &roomIndex() { return m_roomIndex; }
    [[nodiscard]] int schema() const { return m_schema; }
    [[nodiscard]] const std::optional<std::string> &campus() const { return m_campus; }

    // Filled by the streaming parser.
    struct Element
    {
        enum Type : unsigned char { kNull, kBool, kNumber, kText, kContainer } type = kNull;
        bool flag = false;
        double value = 0;
        std::string text; ///< text, or the decimal text of a number, or "<array>"/"<object>"
    };
    void nodeRow(std::vector<Element> &row);
    void edgeRow(std::vector<Element> &row);
    void startNodes();
    void endNodes() { m_nodesDone = true; }
    void startEdges();
    void setSchema(const std::optional<double> &schema, const std::optional<double> &version);
    void setCampus(std::optional<std::string> campus) { m_campus = std::move(campus); }

private:
    bool parse(std::string_view json);
    void resolve(EdgeRow &row);

    std::string m_error;
    std::vector<NavGraph::Node> m_nodes;
    std::unordered_map<std::string, int> m_nodeIndex;
    std::vector<EdgeRow> m_edges; ///< rows read before the node list was complete
    std::vector<Edge> m_resolved;
    std::vector<std::string> m_roomIds;
    std::unordered_map<std::string, std::int32_t> m_roomIndex;
    bool m_directAllowed = true; ///< match edge rows as they come when the nodes are known
    bool m_nodesDone = false;
    bool m_edgesDirect = false;
    bool m_retry = false; ///< nodes changed after edges were matched: read again, buffered
    int m_schema = 1;
    std::optional<std::string> m_campus;
};

} // namespace qvn
