// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class BeaconHuntController;

/// The hunt screen's list of nearby beacons: one row per item of the controller, in its order,
/// with what the row shows (status symbol and tint, key, mode tag, subtitle, the live signal or
/// the distance with its arrow, the points on offer, whether it is the selected row). Rows are
/// rebuilt when the list changes and their values refreshed when the signal heard, the
/// position, the heading or the selection change. Keys and other server texts are plain
/// strings. Main thread; the controller is not owned.
class HuntItemListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the hunt screen.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        SymbolRole,
        TintRole,
        ModeTagRole,
        ModeTintRole,
        SubtitleRole,
        LiveTextRole, ///< "-68 dBm" or empty
        DistanceTextRole, ///< "15 m" or empty (also while a live signal shows)
        HasArrowRole,
        ArrowDegRole,
        PointsTextRole,
        SelectedRole,
        LastRole, ///< the last row (no divider after it)
    };

    explicit HuntItemListModel(BeaconHuntController *controller, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return rowCount(); }

    /// Selects the row's beacon in the controller (selecting the selected one changes nothing).
    Q_INVOKABLE void select(int row);

signals:
    void countChanged();

private:
    void reset();
    void refresh();

    QPointer<BeaconHuntController> m_controller;
    int m_count = 0;
};

} // namespace qvn
