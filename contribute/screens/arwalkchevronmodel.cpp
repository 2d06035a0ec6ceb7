// SPDX-License-Identifier: MIT
#include "contribute/screens/arwalkchevronmodel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn {

// Offers chevron placements to a view as a flat list. place() is the one writer: it grows the row
// vector, rewrites or hides each row and reports what differs, and data() hands the values out by
// role.
ARWalkChevronModel::ARWalkChevronModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ARWalkChevronModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ARWalkChevronModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case PlaceRole:
        return row.place;
    case HeadingRole:
        return double(row.headingDeg);
    case ShownRole:
        return row.shown;
    default:
        return {};
    }
}

QHash<int, QByteArray> ARWalkChevronModel::roleNames() const
{
    return { { PlaceRole, "place" }, { HeadingRole, "heading" }, { ShownRole, "shown" } };
}

void ARWalkChevronModel::place(const std::vector<ARWalkPlan::Chevron> &chevrons)
{
    // Going from 3 rows to 5 chevrons inserts rows 3 to 4. New rows start hidden and get their
    // values in the loop below.
    if (chevrons.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(chevrons.size()) - 1);
        m_rows.resize(chevrons.size());
        endInsertRows();
    }
    // One change report for the span of rows that changed.
    int first = -1;
    // If rows 1 and 4 change, the single report covers 1 to 4, including the unchanged 2 and 3.
    int last = -1;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row row = m_rows[i];
        if (i < chevrons.size()) {
            const ARWalkPlan::Chevron &c = chevrons[i];
            row.place = QVector3D(float(c.position.x), float(c.position.y), float(c.position.z));
            row.headingDeg = float(c.heading * 180 / std::numbers::pi);
            row.shown = true;
        } else {
            // Place and heading stay as they were, so a row already hidden compares equal and is
            // not reported again.
            row.shown = false;
        }
        if (row == m_rows[i])
            continue;
        m_rows[i] = row;
        if (first < 0)
            first = int(i);
        last = int(i);
    }
    if (first >= 0)
        emit dataChanged(index(first), index(last));
}

int ARWalkChevronModel::shownCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.shown; }));
}

} // namespace qvn

#include "moc_arwalkchevronmodel.cpp"
