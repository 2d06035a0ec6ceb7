// SPDX-License-Identifier: MIT
#include "guidance/routing/navgraphreader.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace qvn {

namespace {

using Json = nlohmann::json;

// SAX handler: tracks where in the document the parser is and hands complete rows over.
class RowHandler : public nlohmann::json_sax<Json>
{
public:
    explicit RowHandler(NavGraphReader &reader)
        : m_reader(reader)
    {
    }

    // A structural problem is recorded here while the handler keeps returning true, so the parse
    // runs on to the end and a syntax error further down takes precedence in the reported text.
    std::string problem; ///< why the document is unusable (checked after a clean parse)
    std::string parseError;
    std::optional<double> schema, version;
    // Also set when the key holds something other than an array, so that `parse` reports "is not
    // an array" instead of "is missing".
    bool sawNodes = false, sawEdges = false;

    bool null() override { return scalar(NavGraphReader::Element::kNull, false, 0, "null"); }
    bool boolean(bool val) override
    {
        return scalar(NavGraphReader::Element::kBool, val, 0, val ? "true" : "false");
    }
    bool number_integer(number_integer_t val) override
    {
        return number(double(val), [&] { return std::to_string(val); });
    }
    bool number_unsigned(number_unsigned_t val) override
    {
        return number(double(val), [&] { return std::to_string(val); });
    }
    bool number_float(number_float_t val, const string_t &) override
    {
        // `to_chars` writes the shortest text that reads back as the same double, so a node id
        // given as 1.0 becomes "1" and matches an edge end given as 1 or "1". 64 characters are
        // ample for that form.
        return number(val, [&] {
            char buffer[64];
            const auto r = std::to_chars(buffer, buffer + sizeof buffer, val);
            return std::string(buffer, r.ptr);
        });
    }
    bool string(string_t &val) override
    {
        return scalar(NavGraphReader::Element::kText, false, 0, std::move(val));
    }
    // JSON text has no binary values; the override exists because the SAX interface is abstract,
    // and it treats such a value as null.
    bool binary(binary_t &) override { return scalar(NavGraphReader::Element::kNull, false, 0, "null"); }

    bool start_object(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }

    // Remembers the name under which the next top-level value is filed. Keys deeper down lie
    // inside skipped values, since rows are positional arrays.
    bool key(string_t &val) override
    {
        if (m_skip == 0 && m_depth == 1)
            m_key = val;
        return true;
    }

    // The one callback that returns false, which makes `sax_parse` stop and return false. `parse`
    // relies on this to read a false result as "not JSON".
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &ex) override
    {
        parseError = ex.what();
        return false;
    }

private:
    enum class List { none, nodes, edges };

    // Takes the text as a function so that formatting happens just for the first two elements of a
    // row: a node's id is element 0, an edge's ends are elements 0 and 1. Coordinates, lengths and
    // confidences are read from `value` and get an empty text.
    template <typename TextFn> bool number(double value, TextFn &&text)
    {
        // Only row elements need a text form (ids); skip the formatting elsewhere.
        const bool inRow = m_skip == 0 && m_depth == 3 && m_list != List::none;
        return scalar(NavGraphReader::Element::kNumber, false, value,
            inRow && m_row.size() < 2 ? text() : std::string());
    }

    // Files a value by depth: at 1 it may be a known top-level key, at 2 it stands where a row
    // should be, at 3 it is a row element. Unknown top-level keys are ignored.
    bool scalar(NavGraphReader::Element::Type type, bool flag, double value, std::string text)
    {
        if (m_skip > 0)
            return true;
        if (m_depth == 0) {
            problem = "the top level is not an object";
        } else if (m_depth == 1) {
            if (m_key == "nodes" || m_key == "edges")
                notAnArray();
            // Of repeated keys the last counts; a value of the wrong type reads as absent.
            else if (m_key == "schema")
                schema = type == NavGraphReader::Element::kNumber ? std::optional(value) : std::nullopt;
            else if (m_key == "version")
                version = type == NavGraphReader::Element::kNumber ? std::optional(value) : std::nullopt;
            else if (m_key == "campus")
                campus = type == NavGraphReader::Element::kText ? std::optional(text) : std::nullopt;
        } else if (m_depth == 2 && m_list != List::none) {
            elementNotRow();
        } else if (m_depth == 3 && m_list != List::none) {
            append(type, flag, value, std::move(text));
        }
        return true;
    }

    // Moves one level down for a container that matters, or starts skipping one that does not. For
    // {"nodes":[["a",1,2,"L"]]} the depth goes 0, 1, 2, 3; the closing brackets then hand over the
    // row (3 to 2), finish the list (2 to 1) and leave the object (1 to 0).
    bool open(bool array)
    {
        if (m_skip > 0) {
            // Counting the nesting lets `close` find the matching end without a stack: for [[5]]
            // inside a row the count goes 1, 2, 1, 0, and depth 3 resumes.
            ++m_skip;
            return true;
        }
        if (m_depth == 0) {
            if (array)
                problem = "the top level is not an object";
            m_depth = 1;
            if (array)
                m_skip = 1; // contents do not matter
            return true;
        }
        if (m_depth == 1) {
            const bool isList = m_key == "nodes" || m_key == "edges";
            if (isList && array) {
                m_list = m_key == "nodes" ? List::nodes : List::edges;
                if (m_list == List::nodes) {
                    sawNodes = true;
                    m_reader.startNodes();
                    // A proper array makes up for an earlier value of the wrong type under the
                    // same key, because the last occurrence counts.
                    m_nodesProblem.clear();
                } else {
                    sawEdges = true;
                    m_reader.startEdges();
                    m_edgesProblem.clear();
                }
                m_depth = 2;
                return true;
            }
            if (isList)
                notAnArray();
            // A container is the wrong type for these keys, so it also wipes a value read from an
            // earlier occurrence.
            if (m_key == "schema")
                schema.reset();
            else if (m_key == "version")
                version.reset();
            else if (m_key == "campus")
                campus.reset();
            m_skip = 1;
            return true;
        }
        if (m_depth == 2) {
            if (!array) {
                elementNotRow();
                m_skip = 1;
                return true;
            }
            // One buffer serves each row in turn; the reader may move texts out of it, so nothing
            // in it may be relied on after the row has been handed over.
            m_row.clear();
            m_depth = 3;
            return true;
        }
        // An array or object inside a row: one element, its contents skipped.
        append(NavGraphReader::Element::kContainer, false, 0, array ? "<array>" : "<object>");
        m_skip = 1;
        return true;
    }

    bool close()
    {
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        if (m_depth == 3) {
            if (m_list == List::nodes)
                m_reader.nodeRow(m_row);
            else
                m_reader.edgeRow(m_row);
            m_depth = 2;
        } else if (m_depth == 2) {
            // Tells the reader that the nodes are complete, which allows a following edge list to
            // be matched row by row.
            if (m_list == List::nodes)
                m_reader.endNodes();
            m_list = List::none;
            m_depth = 1;
        } else if (m_depth == 1) {
            m_depth = 0;
        }
        return true;
    }

    void append(NavGraphReader::Element::Type type, bool flag, double value, std::string text)
    {
        // Elements past the eighth are never read.
        if (m_row.size() >= 8) {
            // An empty element keeps the row's size growing without storing the value.
            m_row.emplace_back();
            return;
        }
        NavGraphReader::Element e;
        e.type = type;
        e.flag = flag;
        e.value = value;
        e.text = std::move(text);
        m_row.push_back(std::move(e));
    }

    void notAnArray()
    {
        std::string &slot = m_key == "nodes" ? m_nodesProblem : m_edgesProblem;
        (m_key == "nodes" ? sawNodes : sawEdges) = true;
        // Overwrites without a check, so a wrong type after a good array still makes the document
        // unusable.
        slot = "\"" + m_key + "\" is not an array";
    }

    void elementNotRow()
    {
        const bool nodes = m_list == List::nodes;
        std::string &slot = nodes ? m_nodesProblem : m_edgesProblem;
        // Keeps the first message, including one already set for this list.
        if (slot.empty())
            slot = std::string("\"") + (nodes ? "nodes" : "edges") + "\" has an element that is not an array";
    }

public:
    std::optional<std::string> campus;
    const std::string &nodesProblem() const { return m_nodesProblem; }
    const std::string &edgesProblem() const { return m_edgesProblem; }

private:
    NavGraphReader &m_reader;
    int m_depth = 0; ///< 0 outside, 1 top-level object, 2 in "nodes"/"edges", 3 in a row
    int m_skip = 0; ///< > 0 while inside a value whose contents do not matter
    List m_list = List::none;
    std::string m_key;
    std::string m_nodesProblem, m_edgesProblem;
    std::vector<NavGraphReader::Element> m_row;
};

bool isPosition(const NavGraphReader::Element &e, double limit)
{
    return e.type == NavGraphReader::Element::kNumber && std::abs(e.value) <= limit;
}

} // namespace

// Starts the node list afresh, dropping nodes of an earlier "nodes" key. If the latest edge list
// was matched directly, its edges hold indices into the dropped list, so a second pass is
// requested.
void NavGraphReader::startNodes()
{
    m_nodes.clear();
    m_nodeIndex.clear();
    m_nodesDone = false;
    if (m_edgesDirect)
        m_retry = true;
}

void NavGraphReader::startEdges()
{
    // Room numbers go together with the edges: they are given out while edges are matched, so a
    // repeated "edges" key must restart them too.
    m_edges.clear();
    m_resolved.clear();
    m_roomIds.clear();
    m_roomIndex.clear();
    // Direct matching needs a node list that has already ended. With "edges" before "nodes" the
    // rows are buffered in `m_edges` and matched at the end of `read`.
    m_edgesDirect = m_directAllowed && m_nodesDone;
}

// Turns a row into an `Edge`, or drops it when either end is unknown. Both lookups come before the
// room is numbered, so a room named only by dropped edges gets no number. Rooms count from 0 in
// order of first accepted use; -1 means none.
void NavGraphReader::resolve(EdgeRow &row)
{
    const auto ia = m_nodeIndex.find(row.a);
    if (ia == m_nodeIndex.end())
        return;
    const auto ib = m_nodeIndex.find(row.b);
    if (ib == m_nodeIndex.end())
        return;
    const int a = ia->second;
    const int b = ib->second;
    std::int32_t room = -1;
    if (!row.room.empty()) {
        // `emplace` copies the key, which leaves `row.room` intact to be moved into `m_roomIds`.
        // The number is the list's size before the push, so `m_roomIds[number]` is the room's id.
        auto [it, inserted] = m_roomIndex.emplace(row.room, std::int32_t(m_roomIds.size()));
        if (inserted)
            m_roomIds.push_back(std::move(row.room));
        room = it->second;
    }
    const double len
        = row.len ? *row.len : NavGraph::distanceM(m_nodes[std::size_t(a)].pos, m_nodes[std::size_t(b)].pos);
    // A verified edge has confidence 1.0 whatever the row says; an unverified one takes the row's
    // value, or 0.5 without one.
    m_resolved.push_back(Edge {
        a, b, len, row.kind, row.verified, row.verified ? 1.0 : row.conf.value_or(0.5), room, row.access });
}

void NavGraphReader::nodeRow(std::vector<Element> &row)
{
    // Too short or without a numeric position: skipped. A position off the globe is as unusable
    // as a missing one (it would poison distances, the mean latitude and the heuristic).
    if (row.size() < 4 || !isPosition(row[1], 180.0) || !isPosition(row[2], 90.0))
        return;
    // The index is the position the node is about to take in `m_nodes`, so map and vector must
    // grow together. The first row with an id wins; a later one is dropped whole.
    const auto [it, inserted] = m_nodeIndex.emplace(row[0].text, int(m_nodes.size()));
    if (!inserted)
        return;
    m_nodes.push_back(NavGraph::Node { std::move(row[0].text), NavLonLat { row[1].value, row[2].value },
        row[3].type == Element::kText ? std::move(row[3].text) : std::string("OUT") });
}

void NavGraphReader::edgeRow(std::vector<Element> &row)
{
    if (row.size() < 4)
        return;
    EdgeRow scratch;
    // `emplace_back` runs just in the buffered case; a directly matched row lives in `scratch` and
    // leaves nothing behind.
    EdgeRow &edge = m_edgesDirect ? scratch : m_edges.emplace_back();
    edge.a = std::move(row[0].text);
    edge.b = std::move(row[1].text);
    // A negative length would make the search cycle for ever; it counts as missing.
    if (row[2].type == Element::kNumber && row[2].value >= 0.0)
        edge.len = row[2].value;
    // A kind that is not text falls back to corridor, whereas an unknown text gets whatever
    // `kindFromText` gives for it.
    edge.kind
        = row[3].type == Element::kText ? NavGraph::kindFromText(row[3].text) : NavGraph::Kind::corridor;
    if (row.size() > 4) {
        const Element &v = row[4];
        // Accepts true or any non-zero number; text, null and containers count as unverified.
        edge.verified = v.type == Element::kBool ? v.flag : (v.type == Element::kNumber && v.value != 0.0);
    }
    if (row.size() > 5 && row[5].type == Element::kNumber)
        edge.conf = row[5].value;
    if (row.size() > 6 && row[6].type == Element::kText)
        edge.room = std::move(row[6].text);
    // Other texts leave the edge at the default, `open`.
    if (row.size() > 7 && row[7].type == Element::kText) {
        const std::string &text = row[7].text;
        if (text == "public_dest")
            edge.access = NavGraph::Access::publicDest;
        else if (text == "student_dest")
            edge.access = NavGraph::Access::studentDest;
        else if (text == "staff")
            edge.access = NavGraph::Access::staff;
    }
    if (m_edgesDirect)
        resolve(edge);
}

void NavGraphReader::setSchema(const std::optional<double> &schema, const std::optional<double> &version)
{
    // "version" matters only when "schema" is absent or not a number: schema 1 with version 2
    // gives 1. Any value other than exactly 2 also reads as 1.
    const std::optional<double> &value = schema ? schema : version;
    m_schema = (value && *value == 2.0) ? 2 : 1;
}

// `json` may be parsed twice, so its bytes must stay unchanged until the call returns. After
// false, the containers may still hold rows from the failed pass.
bool NavGraphReader::read(std::string_view json)
{
    if (!parse(json))
        return false;
    if (m_retry) {
        // A later "nodes" list replaced the nodes that edges were matched to: read again and
        // match only at the end.
        *this = NavGraphReader();
        // Must follow the reset, which sets the flag back to true. With it off, the second pass
        // buffers its edges and cannot ask for another retry.
        m_directAllowed = false;
        if (!parse(json))
            return false;
    }
    // Here the node list is final, so the indices stored in the edges stay valid. Matching in
    // buffer order keeps edges and room numbers as direct matching would give them.
    if (!m_edgesDirect) {
        m_resolved.reserve(m_edges.size());
        for (EdgeRow &row : m_edges)
            resolve(row);
        m_edges.clear();
    }
    return true;
}

bool NavGraphReader::parse(std::string_view json)
{
    // Rough row counts from the size (rows take 40-100 bytes): growing by copying is slower.
    m_nodes.reserve(json.size() / 200);
    m_resolved.reserve(json.size() / 120);
    RowHandler handler(*this);
    const bool parsed = Json::sax_parse(json.begin(), json.end(), &handler);
    if (!parsed) {
        m_error = "not JSON ("
            + (handler.parseError.empty() ? std::string("parse error") : handler.parseError) + ")";
        return false;
    }
    // Checked before the missing keys, since a top-level array or scalar would otherwise be
    // reported as lacking "nodes".
    if (!handler.problem.empty()) {
        m_error = handler.problem;
        return false;
    }
    if (!handler.sawNodes) {
        m_error = "\"nodes\" is missing";
        return false;
    }
    if (!handler.nodesProblem().empty()) {
        m_error = handler.nodesProblem();
        return false;
    }
    if (!handler.sawEdges) {
        m_error = "\"edges\" is missing";
        return false;
    }
    if (!handler.edgesProblem().empty()) {
        m_error = handler.edgesProblem();
        return false;
    }
    setSchema(handler.schema, handler.version);
    setCampus(handler.campus);
    return true;
}

} // namespace qvn
