// SPDX-License-Identifier: MIT
#include "navigate/navhitlistmodel.h"

#include "core/types/placerecords.h"
#include "navigate/navigatemodel.h"
#include "navigate/navscreenrules.h"
#include "navigate/navtexts.h"

namespace qvn {

NavHitListModel::NavHitListModel(NavigateModel &model, QObject *parent)
    : QAbstractListModel(parent)
    , m_model(&model)
{
    connect(&model, &NavigateModel::resultsChanged, this, &NavHitListModel::reload);
    reload();
}

void NavHitListModel::reload()
{
    // Rows go and come as removals and insertions rather than a reset: a list view that is
    // still making a row of the old list then drops it quietly.
    const int before = count();
    if (before > 0) {
        beginRemoveRows({}, 0, before - 1);
        m_hits.clear();
        endRemoveRows();
    }
    // A copy: the model replaces its list while rows of the old one may still be read.
    const QList<SearchHitDTO> next = m_model ? m_model->results() : QList<SearchHitDTO> {};
    if (!next.isEmpty()) {
        beginInsertRows({}, 0, int(next.size()) - 1);
        m_hits = next;
        endInsertRows();
    }
    if (count() != before)
        emit countChanged();
}

int NavHitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

std::optional<SearchHitDTO> NavHitListModel::hit(int row) const
{
    if (row < 0 || row >= count())
        return std::nullopt;
    return m_hits.at(row);
}

QVariant NavHitListModel::data(const QModelIndex &index, int role) const
{
    const auto h = hit(index.row());
    if (!h || !index.isValid())
        return {};
    switch (role) {
    case HitIdRole:
        return h->id;
    case TitleRole:
        return h->title;
    case SubtitleRole:
        return m_model ? m_model->hitSubtitle(*h) : QString();
    case SymbolRole:
        return symbolName(*h);
    case DistanceRole:
        return m_model ? formatDistance(navHitDistanceM(*h, m_model->referencePoint())) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> NavHitListModel::roleNames() const
{
    return { { HitIdRole, "hitId" }, { TitleRole, "title" }, { SubtitleRole, "subtitle" },
        { SymbolRole, "symbol" }, { DistanceRole, "distance" } };
}

} // namespace qvn

#include "moc_navhitlistmodel.cpp"
