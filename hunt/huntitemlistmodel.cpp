// SPDX-License-Identifier: MIT
#include "hunt/huntitemlistmodel.h"

#include "hunt/beaconhuntcontroller.h"
#include "hunt/huntscreenrules.h"
#include "navigate/navtexts.h"

namespace qvn {

// Presents the hunt controller's items as list rows. Only the row count is kept; data() reads
// everything else from the controller on each call. A new item list resets the model, while
// changes in signal, position, heading or selection refresh the rows in place, which spares the
// views a rebuild. select() hands the chosen item to the controller, whose selectedChanged signal
// leads back to a refresh.
HuntItemListModel::HuntItemListModel(BeaconHuntController *controller, QObject *parent)
    : QAbstractListModel(parent)
    , m_controller(controller)
{
    if (!controller)
        return;
    m_count = int(controller->items().size());
    connect(controller, &BeaconHuntController::itemsChanged, this, &HuntItemListModel::reset);
    for (auto signal : { &BeaconHuntController::heardNowChanged, &BeaconHuntController::positionChanged,
             &BeaconHuntController::headingChanged, &BeaconHuntController::selectedChanged })
        connect(controller, signal, this, &HuntItemListModel::refresh);
}

int HuntItemListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a row has no children.
    return parent.isValid() ? 0 : m_count;
}

QVariant HuntItemListModel::data(const QModelIndex &index, int role) const
{
    // The controller's list can already be shorter than the count the views know, until reset()
    // has run; hence the second check against the live list.
    if (!m_controller || !checkIndex(index, CheckIndexOption::IndexIsValid)
        || index.row() >= m_controller->items().size())
        return {};
    const BeaconHuntItemDTO &item = m_controller->items().at(index.row());
    const BeaconStatus status = beaconStatusOf(item.status);
    // Worked out on demand, so roles that do not need live values skip the lookups.
    const auto trailing = [&] {
        return huntTrailing(item, m_controller->rssi(item.key), m_controller->distanceM(item),
            m_controller->bearingDeg(item), m_controller->heading());
    };
    switch (role) {
    case KeyRole:
        return item.key;
    case SymbolRole:
        return huntStatusSymbol(status);
    case TintRole:
        return huntStatusTint(status);
    case ModeTagRole:
        return huntModeTag(item);
    case ModeTintRole:
        return huntModeTint(item);
    case SubtitleRole:
        return huntRowSubtitle(item);
    case LiveTextRole:
        return trailing().liveText;
    case DistanceTextRole:
        return formatDistance(trailing().distanceM);
    case HasArrowRole:
        return trailing().arrowDeg.has_value();
    case ArrowDegRole:
        // The 0 only fills the gap when there is no direction; HasArrowRole tells the two cases
        // apart.
        return trailing().arrowDeg.value_or(0);
    case PointsTextRole:
        return trailing().pointsText;
    case SelectedRole:
        return m_controller->selected() && m_controller->selected()->key == item.key;
    case LastRole:
        // Uses the count the views were told, not the live list size.
        return index.row() == m_count - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> HuntItemListModel::roleNames() const
{
    return { { KeyRole, "key" }, { SymbolRole, "symbol" }, { TintRole, "tint" }, { ModeTagRole, "modeTag" },
        { ModeTintRole, "modeTint" }, { SubtitleRole, "subtitle" }, { LiveTextRole, "liveText" },
        { DistanceTextRole, "distanceText" }, { HasArrowRole, "hasArrow" }, { ArrowDegRole, "arrowDeg" },
        { PointsTextRole, "pointsText" }, { SelectedRole, "selected" }, { LastRole, "last" } };
}

void HuntItemListModel::select(int row)
{
    // The row comes from outside and may be out of date, so it is checked against the live list.
    if (!m_controller || row < 0 || row >= m_controller->items().size())
        return;
    m_controller->select(m_controller->items().at(row));
}

void HuntItemListModel::reset()
{
    beginResetModel();
    const int before = m_count;
    // The count may change only between the begin and end calls, or views would see a row count
    // they were not told about. countChanged follows once the model is consistent again.
    m_count = m_controller ? int(m_controller->items().size()) : 0;
    endResetModel();
    if (before != m_count)
        emit countChanged();
}

void HuntItemListModel::refresh()
{
    // An empty list has no first or last index to report. No roles are named, so views treat every
    // role as changed.
    if (m_count > 0)
        emit dataChanged(index(0), index(m_count - 1));
}

} // namespace qvn

#include "moc_huntitemlistmodel.cpp"
