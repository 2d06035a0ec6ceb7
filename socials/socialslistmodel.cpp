// SPDX-License-Identifier: MIT
#include "socials/socialslistmodel.h"

#include "core/appmodel.h"
#include "core/async.h"
#include "food/grouplunchhistory.h"
#include "socials/rules/groupcardrules.h"

#include <QCoroTask>

namespace qvn {

namespace {

QCoro::Task<void> loadSoloIdsThen(
    QPointer<AppModel> app, std::function<void(std::optional<QSet<QString>>)> done)
{
    std::optional<QSet<QString>> ids;
    try {
        if (app)
            ids = co_await app->api().groups();
    } catch (...) {
        // A failed load keeps the solo ids the list has; nothing is shown.
    }
    done(ids);
}

} // namespace

SocialsListModel::SocialsListModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
    , m_app(services.app)
{
    if (!m_app)
        return;
    connect(m_app, &AppModel::groupsChanged, this, &SocialsListModel::updateVisible);
    connect(m_app, &AppModel::meChanged, this, &SocialsListModel::updateVisible);
    connect(m_app, &AppModel::pendingGroupIdChanged, this, &SocialsListModel::openPendingGroup);
    m_visible = qvn::visibleGroups(m_app->groups(), m_soloIds, m_app->me() ? m_app->me()->id : QString());
    prefetch();
    loadSoloIds();
}

SocialsListModel::~SocialsListModel() = default;

QStringList SocialsListModel::visibleGroupIds() const
{
    QStringList ids;
    for (const GroupDTO &group : m_visible)
        ids.append(group.id);
    return ids;
}

void SocialsListModel::setOpenGroupId(const QString &id)
{
    if (m_openGroupId == id)
        return;
    m_openGroupId = id;
    emit openGroupIdChanged();
}

void SocialsListModel::setEditorTarget(const QString &target)
{
    if (m_editorTarget == target)
        return;
    m_editorTarget = target;
    emit editorTargetChanged();
}

void SocialsListModel::setShowAddFriend(bool shown)
{
    if (m_showAddFriend == shown)
        return;
    m_showAddFriend = shown;
    emit showAddFriendChanged();
}

void SocialsListModel::openPendingGroup()
{
    if (!m_app || !m_app->pendingGroupId())
        return;
    const QString pending = *m_app->pendingGroupId();
    for (const GroupDTO &group : std::as_const(m_visible)) {
        if (group.id == pending) {
            m_app->setPendingGroupId(std::nullopt);
            setOpenGroupId(group.id);
            return;
        }
    }
}

void SocialsListModel::loadSoloIds()
{
    QPointer<SocialsListModel> self(this);
    detach(loadSoloIdsThen(m_app,
               [self](std::optional<QSet<QString>> ids) {
                   if (!self)
                       return; // the list went while the answer was on its way
                   if (ids) {
                       self->m_soloIds = *ids;
                       self->updateVisible();
                   }
                   if (!self->m_soloIdsLoaded) {
                       self->m_soloIdsLoaded = true;
                       emit self->soloIdsLoadedChanged();
                   }
                   self->openPendingGroup();
               }),
        "solo group ids");
}

void SocialsListModel::updateVisible()
{
    if (!m_app)
        return;
    QList<GroupDTO> visible
        = qvn::visibleGroups(m_app->groups(), m_soloIds, m_app->me() ? m_app->me()->id : QString());
    if (visible == m_visible)
        return;
    const QString key = prefetchKey();
    m_visible = std::move(visible);
    emit visibleGroupsChanged();
    if (prefetchKey() != key)
        prefetch();
}

void SocialsListModel::prefetch()
{
    if (!m_s.history || !m_app)
        return;
    ++m_prefetchRuns;
    detach(m_s.history->prefetch(visibleGroupIds(), m_app->api()), "lunch prefetch");
}

} // namespace qvn
