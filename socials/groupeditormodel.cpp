// SPDX-License-Identifier: MIT
#include "socials/groupeditormodel.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/async.h"
#include "core/failuretext.h"
#include "core/types/jsoncodec.h"
#include "platform/feedback/feedback.h"
#include "socials/socialsharing.h"
#include "socials/socialsvalues.h"

#include <QPointer>
#include <QVariantMap>

namespace qvn {

namespace {

/// Which group is written, with what, and who to tell.
struct GroupWrite
{
    // This guarded pointer turns null when the app model ends, so it is tested again after each
    // awaited request before anything is reached through it. The feedback pointer beside it is raw
    // and can't tell, which is why the app's presence has to vouch for it.
    QPointer<AppModel> app;
    Feedback *feedback = nullptr; ///< lives as long as the app model
    std::optional<GroupDTO> group; ///< none: a new group
    QString name;
    QStringList ids;
};

/// The create, or the PATCH then the new members one after another. Completes with the failure
/// as a sentence, or none once friends and groups have reloaded (or the app has ended).
QCoro::Task<std::optional<QString>> writeGroup(GroupWrite write)
{
    // Named, not temporaries inside the awaited call: the compiler may destroy such a
    // temporary twice across the suspension.
    const QString groupId = write.group ? write.group->id : QString();
    GroupBody body { write.name, write.ids };
    try {
        if (!write.group)
            co_await write.app->api().createGroup(body.name, body.memberIds);
        else
            co_await write.app->api().updateGroup(groupId, body);
    } catch (const std::exception &error) {
        // The app comes first in this test: it may have ended during the request, and the feedback
        // pointer would then dangle even though it isn't null.
        if (write.app && write.feedback)
            write.feedback->notify(NotificationType::Error);
        co_return failureText(error, QStringLiteral("The server could not save the group right now."));
    }
    if (!write.app)
        co_return std::nullopt;
    // A create has already carried its members, so only an edit goes on to single adds. With old
    // ids a, b, me and new ids b, c, me, one request follows, for c; the removal of a needs none,
    // as the PATCH list simply lacks it.
    if (write.group) {
        const QList<QString> oldIds = write.group->memberIds;
        for (const QString &id : std::as_const(write.ids)) {
            if (oldIds.contains(id))
                continue;
            // The PATCH already holds the whole list: a member the server did not take here
            // is no failure of the save.
            try {
                co_await write.app->api().addGroupMember(groupId, id);
            } catch (const std::exception &) {
            }
            if (!write.app)
                co_return std::nullopt;
        }
    }
    // Only null is tested here, because no suspension lies between the last check of the app and
    // this line.
    if (write.feedback)
        write.feedback->notify(NotificationType::Success);
    // The reload is awaited before completing, so `finished` is emitted after it and not while it
    // is still running.
    co_await write.app->refreshSocial();
    co_return std::nullopt;
}

// Both parameters are taken by value: the coroutine frame then owns them, and the request can
// outlive the model whose group it deletes.
QCoro::Task<std::optional<QString>> removeGroup(QPointer<AppModel> app, QString groupId)
{
    try {
        co_await app->api().deleteGroup(groupId);
    } catch (const std::exception &error) {
        co_return failureText(error, QStringLiteral("The server could not delete the group right now."));
    }
    if (!app)
        co_return std::nullopt;
    co_await app->refreshSocial();
    co_return std::nullopt;
}

} // namespace

GroupEditorModel::GroupEditorModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
{
    Q_ASSERT(m_s.app);
    // Both signals can change the rows: the friends supply candidates, and the user's own id
    // decides who is left out of them.
    connect(m_s.app, &AppModel::friendsChanged, this, &GroupEditorModel::updateRows);
    connect(m_s.app, &AppModel::meChanged, this, &GroupEditorModel::updateRows);
    if (m_s.sharing) {
        connect(m_s.sharing, &SocialSharing::sharingEnabledChanged, this,
            &GroupEditorModel::sharingEnabledChanged);
        connect(m_s.sharing, &SocialSharing::sharedGroupIdsChanged, this, &GroupEditorModel::sharedChanged);
    }
}

GroupEditorModel::~GroupEditorModel() = default;

void GroupEditorModel::open(const std::optional<GroupDTO> &group)
{
    if (m_opened)
        return;
    m_opened = true;
    m_group = group;
    if (m_group) {
        m_name = m_group->name;
        // The group's ids are ticked, not its member records, so a member known only by id stays
        // selected although no row can show them. The user is taken out because `save` adds them
        // itself.
        const QList<QString> ids = m_group->effectiveMemberIds();
        m_selected = QSet<QString>(ids.cbegin(), ids.cend());
        m_selected.remove(myId());
        m_selected.remove(QString());
        emit targetChanged();
        emit nameChanged();
        emit sharedChanged();
    }
    // This runs for a new group too, which starts with the friends as unticked rows.
    updateRows();
}

void GroupEditorModel::openTarget(const QString &target)
{
    // Without the test for an empty target, a group with an empty id would match it and be opened
    // for editing.
    for (const GroupDTO &group : m_s.app->groups())
        if (!target.isEmpty() && group.id == target)
            return open(group);
    open(std::nullopt);
}

void GroupEditorModel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    // The rows don't depend on the name, but `updateRows` is also where a change of `canSave` gets
    // noticed and announced.
    updateRows();
}

QStringList GroupEditorModel::selectedIds() const
{
    // The ticked set has no stable order, so the lists are walked and the set is only asked. With
    // candidates b, c, group ids a, b and all three ticked, the result is b, c, a.
    QStringList ids;
    for (const UserDTO &user : candidateUsers())
        if (m_selected.contains(user.id))
            ids.append(user.id);
    // Ticked ids nobody knows (a member the server lists only by id) keep the group's order.
    if (m_group)
        for (const QString &id : m_group->effectiveMemberIds())
            if (m_selected.contains(id) && !ids.contains(id))
                ids.append(id);
    return ids;
}

// The tab is tested by itself because Unicode counts it as a control character, not a space
// separator. A no-break space does fall in that category and is blank here. An empty name gives
// false.
bool GroupEditorModel::nameCanBeSaved(const QString &name)
{
    // Spaces and tabs alone are no name; a line break is not trimmed here.
    for (const QChar c : name)
        if (c != QLatin1Char('\t') && c.category() != QChar::Separator_Space)
            return true;
    return false;
}

bool GroupEditorModel::canSave() const
{
    // The saving flag keeps a second tap from starting another write while the first is under way.
    return !m_saving && nameCanBeSaved(m_name);
}

bool GroupEditorModel::sharingEnabled() const
{
    return m_s.sharing && m_s.sharing->sharingEnabled();
}

bool GroupEditorModel::shared() const
{
    return m_group && m_s.sharing && m_s.sharing->isSharedWithGroup(m_group->id);
}

void GroupEditorModel::setShared(bool on)
{
    // Nothing is stored or emitted here: `SocialSharing` holds the state, and `sharedChanged` is
    // passed on from its signal.
    if (m_group && m_s.sharing && sharingEnabled())
        m_s.sharing->setShareWithGroup(m_group->id, on);
}

void GroupEditorModel::toggle(const QString &userId)
{
    if (userId.isEmpty())
        return;
    if (m_s.feedback)
        m_s.feedback->selection();
    // Removing reports whether the id was there, so one lookup decides the flip: a ticked id is
    // gone now, an unticked one gets inserted.
    if (!m_selected.remove(userId))
        m_selected.insert(userId);
    updateRows();
}

void GroupEditorModel::friendAdded(const UserDTO &user)
{
    if (user.id.isEmpty())
        return;
    // Comparing with the whole candidate list keeps someone who is already a member or friend from
    // being stored a second time. The tick below is set either way, even if the user had cleared
    // it.
    const QList<UserDTO> listed = candidateUsers();
    if (std::none_of(listed.cbegin(), listed.cend(), [&](const UserDTO &u) { return u.id == user.id; }))
        m_extraUsers.append(user);
    m_selected.insert(user.id);
    updateRows();
}

void GroupEditorModel::save()
{
    if (!canSave())
        return;
    // This precedes the write because a QCoro task starts running as soon as it is called;
    // `canSave` is false from here until `saveFinished`.
    setSaving(true);
    GroupWrite write;
    write.app = m_s.app;
    write.feedback = m_s.feedback;
    write.group = m_group;
    write.name = m_name.trimmed();
    write.ids = selectedIds();
    // With b and c ticked, the list sent is b, c, me. An id already in the list isn't repeated,
    // and while the user is unknown nothing is appended.
    const QString me = myId();
    if (!me.isEmpty() && !write.ids.contains(me))
        write.ids.append(me);
    detach(tellWhenWritten(writeGroup(std::move(write)), this, false), "saving a group");
}

void GroupEditorModel::deleteGroup()
{
    if (!m_group)
        return;
    detach(tellWhenWritten(removeGroup(m_s.app, m_group->id), this, true), "deleting a group");
}

// Static, with a guarded pointer instead of `this`, so the coroutine can resume after the model is
// gone. The pointer must be tested after the await, since the model may vanish during it.
QCoro::Task<void> GroupEditorModel::tellWhenWritten(
    QCoro::Task<std::optional<QString>> write, QPointer<GroupEditorModel> model, bool deleting)
{
    const std::optional<QString> failure = co_await std::move(write);
    if (!model)
        co_return;
    if (deleting)
        model->deleteFinished(failure);
    else
        model->saveFinished(failure);
}

void GroupEditorModel::saveFinished(const std::optional<QString> &failure)
{
    if (failure)
        setError(*failure);
    // The error is set first, so whoever reacts to the end of saving already finds the sentence.
    setSaving(false);
    if (!failure)
        emit finished(false);
}

void GroupEditorModel::deleteFinished(const std::optional<QString> &failure)
{
    if (failure) {
        setError(*failure);
        return;
    }
    // Emitted last, as the receiver may close the sheet; no member is touched afterwards.
    emit finished(true);
}

QList<UserDTO> GroupEditorModel::candidateUsers() const
{
    const QString me = myId();
    QList<UserDTO> users;
    // The first entry for an id wins, so a member's record from the group takes precedence over
    // the friend's record of the same person.
    QSet<QString> seen;
    const auto take = [&](const QList<UserDTO> &list) {
        for (const UserDTO &user : list) {
            if (user.id.isEmpty() || seen.contains(user.id) || (!me.isEmpty() && user.id == me))
                continue;
            seen.insert(user.id);
            users.append(user);
        }
    };
    if (m_group)
        take(m_group->members);
    take(m_s.app->friends());
    take(m_extraUsers);
    return users;
}

QString GroupEditorModel::myId() const
{
    return m_s.app->me() ? m_s.app->me()->id : QString();
}

// Everything that affects the form ends here. Each row holds its tick, so a toggle makes the rows
// differ and `candidatesChanged` also covers `selectedIds`.
void GroupEditorModel::updateRows()
{
    QVariantList rows;
    for (const UserDTO &user : candidateUsers())
        rows.append(QVariantMap {
            { QStringLiteral("id"), user.id },
            { QStringLiteral("name"), user.shownName() },
            { QStringLiteral("handle"), QStringLiteral("@") + user.username },
            { QStringLiteral("avatar"), avatarValue(user.avatar) },
            { QStringLiteral("photoUrl"), user.photoUrl ? QVariant(*user.photoUrl) : QVariant() },
            { QStringLiteral("selected"), m_selected.contains(user.id) },
        });
    if (rows != m_rows) {
        m_rows = rows;
        emit candidatesChanged();
    }
    // Compared with the last announced value, because `canSave` is computed from the name and the
    // saving flag and has no setter that could notify.
    if (canSave() != m_lastCanSave) {
        m_lastCanSave = canSave();
        emit canSaveChanged();
    }
}

void GroupEditorModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
    updateRows();
}

void GroupEditorModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace qvn

#include "moc_groupeditormodel.cpp"
