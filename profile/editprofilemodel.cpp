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

QCoro::Task<void> runSave(QPointer<EditProfileModel> model, QPointer<AppModel> app, MePatch patch,
    std::function<void(const std::optional<MeDTO> &)> done, std::function<void(const QString &)> failed)
{
    std::optional<MeDTO> answer;
    QString reason;
    bool ok = true;
    try {
        answer = co_await app->api().updateMe(patch);
    } catch (const std::exception &error) {
        ok = false;
        reason = failureText(error, EditProfileModel::tr("Try again in a moment."));
    }
    // The app outlives the sheet: a save whose sheet closed meanwhile still reaches the profile.
    if (!app)
        co_return;
    if (ok)
        done(answer);
    else if (model)
        failed(reason);
}

} // namespace

EditProfileModel::EditProfileModel(AppModel *app, Feedback *feedback, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_feedback(feedback)
{
    Q_ASSERT(m_app);
    connect(m_app, &AppModel::meChanged, this, &EditProfileModel::profileChanged);
    connect(m_app, &AppModel::meChanged, this, &EditProfileModel::avatarNameChanged);
}

void EditProfileModel::setDisplayName(const QString &name)
{
    if (m_displayName == name)
        return;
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
}

void EditProfileModel::save()
{
    if (m_busy)
        return;
    setBusy(true);
    const QString name = m_displayName.trimmed();
    const bool discoverable = m_discoverable;
    MePatch patch;
    patch.displayName = name;
    patch.discoverable = discoverable;
    QPointer<EditProfileModel> self(this);
    QPointer<AppModel> app(m_app);
    Feedback *feedback = m_feedback;
    auto done = [self, app, feedback, name, discoverable](const std::optional<MeDTO> &answer) {
        if (answer && !answer->id.isEmpty()) {
            app->setMe(*answer);
        } else if (app->me()) {
            // An answer that is not a profile: the app shows the change at once all the same.
            MeDTO patched = *app->me();
            patched.displayName = name;
            patched.discoverable = discoverable;
            app->setMe(patched);
        }
        if (feedback)
            feedback->notify(NotificationType::Success);
        if (self) {
            emit self->saved();
            self->setBusy(false);
        }
    };
    auto failed = [self, feedback](const QString &reason) {
        if (feedback)
            feedback->notify(NotificationType::Error);
        self->setError(tr("Couldn't save: %1").arg(reason));
        self->setBusy(false);
    };
    detach(runSave(self, app, std::move(patch), std::move(done), std::move(failed)), "profile edit save");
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
