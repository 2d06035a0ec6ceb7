// SPDX-License-Identifier: MIT
#include "tools/campusgen/campuswalkgraph.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace qvn::campus {

namespace {

// Writes a campus's walk graph as one JSON text: a short header, then nodes and edges as arrays,
// one per line in the model's order. walkGraphJson() appends everything to a single string, using
// the two helpers for decimal numbers and quoted texts. The rows carry no field names, so the
// order of the appends is the format and readers depend on it.
void appendNumber(std::string &out, double value)
{
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back to the same double,
    // independent of locale: 1.0 becomes "1".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

// Ids and levels are plain ASCII words in this model; escape the JSON specials anyway.
void appendText(std::string &out, const QString &text)
{
    out += '"';
    for (const char c : text.toStdString()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

QByteArray walkGraphJson(const CampusModel &model)
{
    std::string out;
    // Only a size estimate to limit reallocations; longer rows still fit.
    out.reserve(std::size_t(model.nodes().size()) * 64 + std::size_t(model.edges().size()) * 72);
    out += "{\"schema\":2,\"version\":2,\"campus\":";
    appendText(out, model.info().campusWord);
    out += ",\n\"nodes\":[";
    bool first = true;
    for (const CampusNode &node : model.nodes()) {
        out += first ? "\n[" : ",\n[";
        first = false;
        out += std::to_string(node.id);
        out += ',';
        appendNumber(out, node.pos.lon);
        out += ',';
        appendNumber(out, node.pos.lat);
        out += ',';
        appendText(out, node.levelId);
        out += ']';
    }
    out += "],\n\"edges\":[";
    first = true;
    for (const CampusEdge &edge : model.edges()) {
        out += first ? "\n[" : ",\n[";
        first = false;
        out += std::to_string(edge.a);
        out += ',';
        out += std::to_string(edge.b);
        out += ',';
        appendNumber(out, edge.lengthM);
        out += ',';
        appendText(out, edgeKindKey(edge.kind));
        out += edge.verified ? ",true," : ",false,";
        appendNumber(out, edge.confidence);
        out += ',';
        // An edge without a room gets a bare null, not an empty string.
        if (edge.roomId.isEmpty())
            out += "null";
        else
            appendText(out, edge.roomId);
        out += ',';
        appendText(out, accessKey(edge.access));
        out += ']';
    }
    out += "]}\n";
    return QByteArray::fromStdString(out);
}

} // namespace qvn::campus
