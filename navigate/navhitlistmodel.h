// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/searchhitdto.h"

#include <QAbstractListModel>
#include <QPointer>

namespace qvn {

class NavigateModel;

/// The search hits of the navigate model as rows of the result list: symbol, title, second
/// line and distance. A row's texts are made when the list asks for it (rows off screen cost
/// nothing); the distance is measured from the model's reference point at that moment.
/// Follows the model's `results`; a reset per new list. Main thread only; the model must
/// outlive this object or be destroyed with it (a gone model gives no rows).
class NavHitListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { HitIdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, SymbolRole, DistanceRole };

    explicit NavHitListModel(NavigateModel &model, QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_hits.size()); }
    /// The hit of a row; none out of range.
    [[nodiscard]] std::optional<SearchHitDTO> hit(int row) const;

signals:
    void countChanged();

private:
    void reload();

    QPointer<NavigateModel> m_model;
    QList<SearchHitDTO> m_hits;
};

} // namespace qvn
