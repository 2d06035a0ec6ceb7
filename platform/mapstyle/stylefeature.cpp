// SPDX-License-Identifier: MIT
#include "platform/mapstyle/stylefeature.h"

namespace qvn::mapstyle {

namespace {

// Maps GeoJSON geometry names to the three kinds and back, and keeps a feature's properties as one
// array sorted by name without duplicates. The constructor establishes that order and insert()
// preserves it; the binary search in lowerBound() depends on it. find() scans short arrays and
// uses lowerBound() for longer ones, while constFind() uses it at any size.
constexpr std::size_t kLinearFind = 16; // properties searched one by one

} // namespace

StyleGeometryType styleGeometryTypeFromGeoJson(QStringView type)
{
    if (type == u"Point" || type == u"MultiPoint")
        return StyleGeometryType::point;
    if (type == u"LineString" || type == u"MultiLineString")
        return StyleGeometryType::lineString;
    if (type == u"Polygon" || type == u"MultiPolygon")
        return StyleGeometryType::polygon;
    // The comparison is case-sensitive, so "point" ends here, as does "GeometryCollection".
    return StyleGeometryType::unknown;
}

StyleProperties::StyleProperties(std::vector<Entry> entries)
    : m_entries(std::move(entries))
{
    // Stable, so of equal names the later stays last; then the last of each run is kept. A
    // feature's few properties are sorted in place (stable_sort would allocate a buffer each).
    const auto less = [](const Entry &a, const Entry &b) { return QStringView(a.key) < QStringView(b.key); };
    if (m_entries.size() > 16) {
        std::stable_sort(m_entries.begin(), m_entries.end(), less);
    } else {
        // Insertion sort: the entries before `it` are already in order. upper_bound places an
        // entry after its equals, which keeps equal names in input order.
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            std::rotate(std::upper_bound(m_entries.begin(), it, *it, less), it, std::next(it));
    }
    // Compacts in place: a=1, a=3, b=2 skips a=1, moves a=3 to slot 0 and b=2 to slot 1, then
    // erases slot 2.
    auto out = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        const auto next = std::next(it);
        if (next != m_entries.end() && next->key == it->key)
            continue;
        // Until a duplicate is skipped, both point to the same entry, which must not be moved onto
        // itself.
        if (out != it)
            *out = std::move(*it);
        ++out;
    }
    m_entries.erase(out, m_entries.end());
}

std::vector<StyleProperties::Entry>::const_iterator StyleProperties::lowerBound(QStringView key) const
{
    return std::lower_bound(m_entries.cbegin(), m_entries.cend(), key,
        [](const Entry &e, QStringView k) { return QStringView(e.key) < k; });
}

void StyleProperties::insert(const QString &key, StyleValue value)
{
    const auto at = lowerBound(key);
    if (at != m_entries.cend() && at->key == key) {
        // The search gives a const iterator, so its index is used to reach the writable entry.
        m_entries[std::size_t(at - m_entries.cbegin())].value = std::move(value);
        return;
    }
    m_entries.insert(at, Entry { key, std::move(value) });
}

// The pointer refers into the array, so a later insert() can leave it dangling.
const StyleValue *StyleProperties::find(QStringView key) const
{
    // A handful of names: comparing lengths first finds one faster than ordering texts.
    if (m_entries.size() <= kLinearFind) {
        for (const Entry &e : m_entries) {
            if (e.key.size() == key.size() && QStringView(e.key) == key)
                return &e.value;
        }
        return nullptr;
    }
    const auto at = lowerBound(key);
    return at != m_entries.cend() && at->key == key ? &at->value : nullptr;
}

StyleValue StyleProperties::value(QStringView key) const
{
    // A missing name gives a default StyleValue; contains() tells it from a stored one.
    const StyleValue *found = find(key);
    return found ? *found : StyleValue();
}

StyleProperties::const_iterator StyleProperties::constFind(QStringView key) const
{
    const auto at = lowerBound(key);
    return const_iterator(at != m_entries.cend() && at->key == key ? at : m_entries.cend());
}

QString styleGeometryTypeName(StyleGeometryType type)
{
    switch (type) {
    case StyleGeometryType::point:
        return QStringLiteral("Point");
    case StyleGeometryType::lineString:
        return QStringLiteral("LineString");
    case StyleGeometryType::polygon:
        return QStringLiteral("Polygon");
    case StyleGeometryType::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

} // namespace qvn::mapstyle
