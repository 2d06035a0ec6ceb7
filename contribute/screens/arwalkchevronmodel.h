// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/screens/arwalkplan.h"

#include <QAbstractListModel>
#include <QVector3D>
#include <vector>

namespace qvn {

/// The chevron nodes of the camera path view, one row each. Rows are only ever added (the
/// view makes a node per row once and keeps it); a placement shows a row at its place, and
/// rows past the placements are hidden, not removed, so a shorter route costs no node.
///
/// Roles: "place" (QVector3D, AR frame, metres), "heading" (degrees about the vertical axis,
/// counter-clockwise from above, 0 pointing along −z), "shown" (bool). Main thread; a row
/// reports a change only when one of its values changes.
class ARWalkChevronModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { PlaceRole = Qt::UserRole + 1, HeadingRole, ShownRole };

    explicit ARWalkChevronModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// Shows the first rows at `chevrons` (adding rows when there are more) and hides the rest.
    void place(const std::vector<ARWalkPlan::Chevron> &chevrons);
    /// Rows shown.
    [[nodiscard]] int shownCount() const;

    struct Row
    {
        QVector3D place;
        float headingDeg = 0;
        bool shown = false;

        friend bool operator==(const Row &, const Row &) = default;
    };
    [[nodiscard]] const std::vector<Row> &rows() const { return m_rows; }

private:
    std::vector<Row> m_rows;
};

} // namespace qvn
