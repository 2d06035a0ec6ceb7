// SPDX-License-Identifier: MIT
#include "profile/editprofilemodel.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/async.h"
#include "core/failuretext.h"
#include "platform/feedback/feedback.h"

#include <QPointer>
#include <functional>

namespace qvn {

namespace {

/// What one save needs after its model may be gone.
struct SaveJob
{
    // Becomes null when the sheet's model is destroyed, so it is checked before each use; the save
    // itself goes on.
    QPointer<EditProfileModel> model;
    QPointer<AppModel> app;
    // Shared ownership keeps the avatar state alive until the save ends, even if the model goes
    // first.
    std::shared_ptr<AvatarEditorState> editor;
    // This pointer and the feedback one are neither owned nor tracked, so both objects must
    // outlive the save.
    PhotoStoreControl *photos = nullptr;
    Feedback *feedback = nullptr;
    // Name and switch are copied when the save starts; later edits in the sheet do not reach it.
    QString name;
    bool discoverable = true;
};

void storeProfile(AppModel &app, const SaveJob &job, const std::optional<AvatarDTO> &record,
    const std::optional<MeDTO> &answer)
{
    // An id marks the answer as a real profile, which then replaces the app's copy whole.
    if (answer && !answer->id.isEmpty()) {
        app.setMe(*answer);
    } else if (app.me()) {
        // An answer that is not a profile: the app shows the change at once all the same.
        MeDTO patched = *app.me();
        patched.displayName = job.name;
        patched.discoverable = job.discoverable;
        // Without a record the avatar already in the profile stays.
        if (record)
            patched.avatar = record;
        // Read after the commit has finished; an empty address clears the profile's photo.
        const QString photo = job.editor->existingPhotoUrl();
        patched.photoUrl = photo.isEmpty() ? std::nullopt : std::optional(photo);
        app.setMe(patched);
    }
}

// Takes the job by value so that it lives in the coroutine's frame; a reference would dangle once
// save returns.
QCoro::Task<void> runSave(SaveJob job)
{
    std::optional<AvatarDTO> record;
    std::optional<MeDTO> answer;
    QString reason;
    bool ok = true;
    try {
        // The avatar goes first because the profile patch carries the record it yields. If it
        // throws, no patch is sent.
        record = co_await job.editor->commit(job.app->api(), job.photos);
        // The app may have gone during the wait, and the next call needs it.
        if (!job.app)
            co_return;
        MePatch patch;
        patch.displayName = job.name;
        patch.discoverable = job.discoverable;
        patch.avatar = record;
        answer = co_await job.app->api().updateMe(patch);
    } catch (const std::exception &error) {
        ok = false;
        reason = failureText(error, EditProfileModel::tr("Try again in a moment."));
    }
    // The app outlives the sheet: a save whose sheet closed meanwhile still reaches the profile.
    if (!job.app)
        co_return;
    if (ok) {
        storeProfile(*job.app, job, record, answer);
        if (job.feedback)
            job.feedback->notify(NotificationType::Success);
        if (job.model)
            job.model->finishSave({});
    } else {
        if (job.feedback)
            job.feedback->notify(NotificationType::Error);
        // The fixed text keeps the message from being empty when the reason is, since finishSave
        // takes an empty string as success.
        if (job.model)
            job.model->finishSave(EditProfileModel::tr("Couldn't save: %1").arg(reason));
    }
}

} // namespace

EditProfileModel::EditProfileModel(
    AppModel *app, Feedback *feedback, QObject *parent, PhotoStoreControl *photos)
    : QObject(parent)
    , m_app(app)
    , m_feedback(feedback)
    , m_photos(photos)
    // Deleted later, not at once: the last owner may be a save ending inside the state's own call.
    , m_editor(new AvatarEditorState, [](AvatarEditorState *state) { state->deleteLater(); })
{
    Q_ASSERT(m_app);
    connect(m_app, &AppModel::meChanged, this, &EditProfileModel::profileChanged);
    // With no name typed the avatar name is the profile's username, so a profile change can alter
    // it too.
    connect(m_app, &AppModel::meChanged, this, &EditProfileModel::avatarNameChanged);
}

EditProfileModel::~EditProfileModel() = default;

void EditProfileModel::setDisplayName(const QString &name)
{
    if (m_displayName == name)
        return;
    // Taken before the change so that the two can be compared: typing "ann" into an empty field
    // when the username is "ann" changes the display name but not the avatar name.
    const QString before = avatarName();
    m_displayName = name;
    emit displayNameChanged();
    if (avatarName() != before)
        emit avatarNameChanged();
}

void EditProfileModel::setDiscoverable(bool on)
{
    if (m_discoverable == on)
        return;
    m_discoverable = on;
    emit discoverableChanged();
}

QString EditProfileModel::namePlaceholder() const
{
    const auto &me = m_app->me();
    return me && !me->username.isEmpty() ? me->username : tr("Name");
}

QString EditProfileModel::avatarName() const
{
    if (!m_displayName.isEmpty())
        return m_displayName; // as typed: spaces count here, only the save trims
    const auto &me = m_app->me();
    return me ? me->username : QString();
}

void EditProfileModel::load()
{
    const auto &me = m_app->me();
    setDisplayName(me ? me->displayName.value_or(QString()) : QString());
    setDiscoverable(me ? me->discoverable.value_or(true) : true);
    // The name and switch are reset on every call, but the avatar state is set up only once, so a
    // second load keeps avatar edits. Without a profile the flag stays false and a later call can
    // still do the set-up.
    if (m_loaded || !me)
        return;
    m_editor->init(me->avatar, me->photoUrl);
    m_loaded = true;
    emit loadedChanged();
}

void EditProfileModel::save()
{
    // One save at a time: the flag stays set until finishSave clears it.
    if (m_busy)
        return;
    setBusy(true);
    SaveJob job { this, m_app, m_editor, m_photos, m_feedback, m_displayName.trimmed(), m_discoverable };
    detach(runSave(std::move(job)), "profile edit save");
}

// The error or the saved signal goes out before busy ends, so whoever reacts to busyChanged finds
// the outcome already reported.
void EditProfileModel::finishSave(const QString &error)
{
    if (error.isEmpty())
        emit saved();
    else
        setError(error);
    setBusy(false);
}

void EditProfileModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void EditProfileModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace qvn

#include "moc_editprofilemodel.cpp"
