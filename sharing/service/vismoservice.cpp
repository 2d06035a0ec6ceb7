// SPDX-License-Identifier: MIT
#include "sharing/service/vismoservice.h"

#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/failuretext.h"
#include "core/qvnapierror.h"
#include "core/realtime/realtimeclient.h"
#include "core/types/campusplace.h"
#include "platform/clock/clock.h"
#include "platform/notifications/localnotifications.h"
#include "sharing/accountkey.h"
#include "sharing/crypto/vismocrypto.h"
#include "sharing/logging.h"
#include "sharing/service/payload/vismoopeningkey.h"
#include "sharing/service/payload/vismopayload.h"
#include "sharing/service/payload/vismoreceipt.h"
#include "sharing/vismokeys.h"
#include "sharing/vismoplaintextcodec.h"
#include "sharing/vismosealer.h"
#include "venue/location/ownpositionsource.h"

#include <QCoroFuture>
#include <QScopeGuard>
#include <QtConcurrent>
#include <openssl/crypto.h>

namespace qvn {

namespace {

// The send loop wakes at this interval while the position source is not sampling in the
// background. Waking is not sending: tick() still decides whether a fix goes out.
constexpr double kForegroundTickSeconds = 1;
constexpr double kBackgroundTickSeconds = 15;
/// An own fix this old or older is never sent.
constexpr double kStaleOwnFixSeconds = 120;
/// How long a recipient's fetched keys are used without asking again.
constexpr double kKeyCacheSeconds = 600;

/// The upload's items (`VismoSealer::sealAll`), made on a pool thread.
QList<BlobItem> sealOnPool(const QList<DeviceKeyDTO> &keys, const QList<VismoPlaintext> &plaintexts)
{
    // The pool's thread is not ours: OpenSSL's state for it (error queue, random generator) goes
    // when the job ends rather than when the thread does, which may be after the process has
    // stopped looking after its memory.
    const auto releaseThreadState = qScopeGuard([] { OPENSSL_thread_stop(); });
    return VismoSealer::sealAll(keys, plaintexts);
}

// How often the inbox loop wakes. Each wake drops stale friends, but it asks the server only while
// the realtime connection is down.
constexpr double kInboxPeriodSeconds = 15;
/// The wait before a failed sharing change is tried again, doubled after each failure up to the
/// last.
constexpr double kFirstPushRetrySeconds = 2;
// Successive failures wait 2, 4, 8 and so on up to 256 seconds, then 300, since 512 is cut to this
// limit. A change that leaves the journal sets the wait back to 2.
constexpr double kLastPushRetrySeconds = 300;
constexpr double kGlidePeriodSeconds = 0.16;

/// A stored id list: INI files give a one-element list back as plain text; anything else that
/// is not a list of texts reads as empty.
QSet<QString> storedSet(const AppSettings &settings, const char *key)
{
    // A missing key gives an invalid QVariant, which matches none of the types below and so reads
    // as empty.
    const QVariant value = settings.value(QString::fromLatin1(key));
    if (value.typeId() == QMetaType::QStringList)
        return QSet<QString>(value.toStringList().cbegin(), value.toStringList().cend());
    // The check for empty text keeps a blank setting from becoming a set with one empty id in it.
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
        return { value.toString() };
    if (value.typeId() == QMetaType::QVariantList) {
        QSet<QString> ids;
        for (const QVariant &entry : value.toList()) {
            // One entry that is not text discards the whole list, including the ids already
            // collected.
            if (entry.typeId() != QMetaType::QString)
                return {};
            ids.insert(entry.toString());
        }
        return ids;
    }
    return {};
}

/// A client error the server will answer the same way however often it is asked. A session
/// that ended (401), a timeout (408) and a busy server (429) pass with time.
bool refusedForGood(const std::exception &error)
{
    // Any other exception type, and any API error that is not of kind http, has no status to judge
    // by, so it counts as passing and the change is tried again.
    const auto *answer = dynamic_cast<const QVNAPIError *>(&error);
    if (!answer || answer->kind() != QVNAPIError::Kind::http)
        return false;
    const int status = answer->status();
    // A 403 or 404 gives true; a 401, 429 or 500 gives false.
    return status >= 400 && status < 500 && status != 401 && status != 408 && status != 429;
}

// QSet has no fixed iteration order. Sorting makes the stored lists, the lists handed to callers
// and the order of key fetches the same for the same set.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list = set.values();
    list.sort();
    return list;
}

} // namespace

// Restores the choices and the pending changes from the settings without emitting signals or
// contacting the server; that waits for start().
VismoService::VismoService(VismoServiceDeps deps, QObject *parent)
    : FriendLocationSource(parent)
    , m_deps(deps)
{
    const AppSettings &settings = m_deps.settings;
    m_choices.enabled = settings.boolValue(QString::fromLatin1(kEnabledKey), false);
    m_choices.userIds = storedSet(settings, kUsersKey);
    m_choices.groupIds = storedSet(settings, kGroupsKey);
    // stop() writes this key, so a value here means the stored choices belong to someone who has
    // signed out. The next start compares it with the user signing in.
    const QString owner = settings.value(QString::fromLatin1(kOwnerKey)).toString();
    if (!owner.isEmpty())
        m_choices.owner = owner;
    const QByteArray journal = settings.value(QString::fromLatin1(SharingJournal::kKey)).toString().toUtf8();
    QString error;
    if (auto read = SharingJournal::fromJson(journal, &error)) {
        m_journal = *std::move(read);
    } else {
        // Kept aside rather than lost; the journal starts empty and the next change writes it.
        qCWarning(lcSharing) << "the pending sharing changes do not read (" << error
                             << "); they are kept under" << SharingJournal::kKey << ".bad";
        // The copy is written before the original is removed, so the text is in the settings at
        // every moment.
        m_deps.settings.setValue(QString::fromLatin1(SharingJournal::kKey) + QStringLiteral(".bad"), journal);
        m_deps.settings.remove(QString::fromLatin1(SharingJournal::kKey));
    }
}

// The loops may be suspended in a sleep when the service goes away. Cancelling ends them, while
// coroutines waiting on a request have no token of their own in some cases and rely on their
// QPointer check before touching a member again.
VismoService::~VismoService()
{
    if (m_sendToken)
        m_sendToken->cancel();
    if (m_inboxToken)
        m_inboxToken->cancel();
    if (m_glideToken)
        m_glideToken->cancel();
    if (m_pushToken)
        m_pushToken->cancel();
}

QDateTime VismoService::now() const
{
    // The clock counts seconds as a double. The cast drops what is below a millisecond, so 12.3456
    // becomes 12345 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(m_deps.clock.now() * 1000.0), Qt::UTC);
}

// May be called without a signed-in user, and again for the same user: the session steps check
// their tokens, so no loop is started twice. When user B follows A with A's session still running,
// stop() first records A as the owner, and adoptChoicesFor() then meets choices that are not B's.
void VismoService::start(AppModel &app)
{
    const std::optional<QString> userId = app.me() ? std::optional(app.me()->id) : std::nullopt;
    // Another user's session still running: end it first, so nothing of it carries over.
    if (m_startedFor && userId && *m_startedFor != *userId)
        stop();
    // Set after the stop() above, which needs the previous app to remove its realtime handler.
    m_app = &app;
    if (userId) {
        // The choices and the journal are taken over before m_startedFor names the user. On a
        // fresh start signedIn() is false until then, so nothing can be sent from another user's
        // leftovers.
        adoptChoicesFor(*userId);
        if (m_journal.adoptFor(*userId))
            storeJournal();
        m_startedFor = userId;
        auto loaded = AccountKey::loadFromKeychain(*userId, m_deps.keychain);
        // A failed load is not an error here: without an account key, publishDeviceKeyIfNeeded()
        // publishes a device key instead.
        if (loaded.ok())
            m_accountKey = std::move(loaded).value();
    }
    detach(startSession(), "sharing start");
}

// Runs the start in order: device key, server choices, pending changes, then the subscription and
// loops. Each wait may outlast the session, so m_session, which stop() raises, is compared
// afterwards; without that, an old start could set up loops for the next user.
QCoro::Task<> VismoService::startSession()
{
    QPointer<VismoService> self(this);
    const quint64 session = m_session;
    co_await publishDeviceKeyIfNeeded();
    if (!self || session != m_session)
        co_return;
    co_await syncSharingFromServer();
    // Signed out meanwhile: nothing of this session may start after its stop.
    if (!self || !m_app || session != m_session)
        co_return;
    // Comes after the sync because applyServerSharing() weighs the server's answer against the
    // journal, and changes sent earlier would already have left it.
    sendPendingPushes();
    m_deps.ownPosition.setCampusSharing(m_choices.enabled);
    subscribeRealtime();
    if (!m_observation) {
        // A changed position is offered at once instead of at the next wake. The connection is
        // kept so that stop() can cut it and a repeated start does not add a second one.
        m_observation = connect(&m_deps.ownPosition, &OwnPositionSource::changed, this, &VismoService::tick);
    }
    if (!m_sendToken) {
        m_sendToken = CancelToken();
        detach(sendLoop(*m_sendToken), "sharing send loop");
    }
    if (!m_inboxToken) {
        m_inboxToken = CancelToken();
        detach(inboxLoop(*m_inboxToken), "sharing inbox loop");
    }
}

// Ends the session in memory and keeps the user's choices in the settings. A second call is
// harmless: the tokens are gone and m_startedFor is empty, so no owner is written again.
void VismoService::stop()
{
    // Raised before anything else, so a coroutine that resumes from a request finds its session or
    // ticket outdated and gives up. The tokens below end the loops that are sleeping.
    ++m_session;
    ++m_generation;
    // The exchange empties the member before cancel() runs, so whatever resumes during the cancel
    // already sees that no push loop is registered.
    if (m_pushToken)
        std::exchange(m_pushToken, std::nullopt)->cancel();
    if (m_sendToken)
        std::exchange(m_sendToken, std::nullopt)->cancel();
    if (m_inboxToken)
        std::exchange(m_inboxToken, std::nullopt)->cancel();
    // Needs both the channel name and the token, so the two are cleared only afterwards.
    if (m_realtimeToken && m_app)
        m_app->realtime().removeHandler(m_realtimeChannel, *m_realtimeToken);
    m_realtimeToken.reset();
    m_realtimeChannel.clear();
    // Taken before the board is cleared and compared at the very end, so listeners hear of the
    // vanished friends only once the rest of the session state is reset.
    const BoardSnapshot before = snapshot();
    m_board.clear();
    if (m_glideToken)
        std::exchange(m_glideToken, std::nullopt)->cancel();
    m_keysUploaded = false;
    m_accountKey.reset();
    m_keyCache.clear();
    disconnect(m_observation);
    m_observation = {};
    if (m_app)
        m_deps.ownPosition.setCampusSharing(false);
    m_policy.reset();
    if (m_startedFor) {
        // The stored sets are not cleared here. The owner is noted beside them, which lets the
        // next start tell whether they belong to the user who signs in.
        m_choices.leave(*m_startedFor);
        m_deps.settings.setValue(QString::fromLatin1(kOwnerKey), *m_startedFor);
        m_startedFor.reset();
    }
    announceBoard(before);
}

// Settles whose choices the stored ones are. With owner "a" stored, a start for "a" only removes
// the owner key, as it marks choices of a signed-out user; a start for "b" also resets them when
// adoptFor() reports that they were another's.
void VismoService::adoptChoicesFor(const QString &userId)
{
    const SharingChoices before = m_choices;
    if (before.owner)
        m_deps.settings.remove(QString::fromLatin1(kOwnerKey));
    if (!m_choices.adoptFor(userId))
        return;
    // Another user's choices: start from off and empty. The server is not told; its own
    // answer for this user follows at once.
    storeReset(before);
}

// Expects m_choices to be reset already; `before` holds the old values and serves only to decide
// which signals are due. Someone who had sharing off and nobody chosen causes no signal.
void VismoService::storeReset(const SharingChoices &before)
{
    m_deps.settings.setValue(QString::fromLatin1(kEnabledKey), false);
    storeSet(kUsersKey, m_choices.userIds);
    storeSet(kGroupsKey, m_choices.groupIds);
    choicesChanged();
    if (before.enabled)
        Q_EMIT sharingEnabledChanged();
    if (!before.userIds.isEmpty())
        Q_EMIT sharedUserIdsChanged();
    if (!before.groupIds.isEmpty())
        Q_EMIT sharedGroupIdsChanged();
}

// Must run before a choice is applied, because it may empty the sets and would otherwise wipe the
// new choice with the old ones. During a session no owner is set and it does nothing.
void VismoService::choiceMade()
{
    if (!m_choices.owner)
        return;
    // The next user's first choice: the one who signed out last takes theirs along, pending
    // changes included, so none of it goes out under the next session.
    const SharingChoices before = m_choices;
    m_choices.choseWhileSignedOut();
    m_deps.settings.remove(QString::fromLatin1(kOwnerKey));
    if (m_journal.forget(*before.owner))
        storeJournal();
    storeReset(before);
}

void VismoService::storeSet(const char *key, const QSet<QString> &set)
{
    m_deps.settings.setValue(QString::fromLatin1(key), sorted(set));
}

QStringList VismoService::sharedUserIds() const
{
    return sorted(m_choices.userIds);
}

QStringList VismoService::sharedGroupIds() const
{
    return sorted(m_choices.groupIds);
}

// Demands that the app's current user is the one the session was started for. If the app has
// changed users but start() has not run yet, the ids differ and nothing is sent under the wrong
// account.
bool VismoService::signedIn() const
{
    return m_app && m_startedFor && currentUserId() == *m_startedFor && m_app->api().token().has_value();
}

QString VismoService::currentUserId() const
{
    return m_app && m_app->me() ? m_app->me()->id : QString();
}

// Serves both the user's switch and the server's answer; m_applyingServerState tells them apart.
void VismoService::setSharingEnabled(bool enabled)
{
    choiceMade();
    choicesChanged();
    if (m_choices.enabled != enabled) {
        m_choices.enabled = enabled;
        Q_EMIT sharingEnabledChanged();
    }
    m_deps.settings.setValue(QString::fromLatin1(kEnabledKey), enabled);
    if (m_app)
        m_deps.ownPosition.setCampusSharing(enabled);
    // A value that has just come from the server is not sent back to it.
    if (!m_applyingServerState)
        pushSharingState();
}

// Sends the whole of both sets with the switch's value, since turning it changes what everyone
// chosen may see.
void VismoService::pushSharingState()
{
    QStringList userIds = sharedUserIds();
    QStringList groupIds = sharedGroupIds();
    // With nobody chosen there is no target to send, so the switch stays a local setting. A friend
    // chosen later is pushed with the switch's value at that time.
    if (userIds.isEmpty() && groupIds.isEmpty())
        return;
    const bool enabled = m_choices.enabled;
    queuePush(userIds, groupIds, enabled, true);
}

void VismoService::setShareWithUser(const QString &userId, bool on)
{
    setShareWith(m_choices.userIds, kUsersKey, userId, on, true);
}

void VismoService::setShareWithGroup(const QString &groupId, bool on)
{
    setShareWith(m_choices.groupIds, kGroupsKey, groupId, on, false);
}

// `set` refers to a member of m_choices, which choiceMade() may empty, so the id is inserted only
// after that call. Signal, storage and push follow even when the id was already in the set, so
// repeating a choice sends it again.
void VismoService::setShareWith(QSet<QString> &set, const char *key, const QString &id, bool on, bool isUser)
{
    choiceMade();
    choicesChanged();
    if (on)
        set.insert(id);
    else
        set.remove(id);
    if (isUser)
        Q_EMIT sharedUserIdsChanged();
    else
        Q_EMIT sharedGroupIdsChanged();
    storeSet(key, set);
    QStringList userIds;
    QStringList groupIds;
    (isUser ? userIds : groupIds).append(id);
    // With the switch off, choosing friend u1 stores u1 but pushes enabled = false. Turning the
    // switch on later pushes u1, along with the others chosen, as true.
    const bool enabled = on && m_choices.enabled;
    queuePush(userIds, groupIds, enabled, false);
}

// The change is written to the settings before any attempt to send it, so it survives a lost
// connection or a restart. Made while signed out, it has no owner and waits for the next start.
void VismoService::queuePush(QStringList userIds, QStringList groupIds, bool enabled, bool master)
{
    m_journal.append({ std::move(userIds), std::move(groupIds), enabled, master, m_startedFor });
    storeJournal();
    sendPendingPushes();
}

void VismoService::storeJournal()
{
    if (m_journal.isEmpty())
        m_deps.settings.remove(QString::fromLatin1(SharingJournal::kKey));
    else
        m_deps.settings.setValue(
            QString::fromLatin1(SharingJournal::kKey), QString::fromUtf8(m_journal.toJson()));
}

// At most one push loop runs, marked by m_pushToken. A change added meanwhile needs no second
// loop, as the running one reads the front of the journal again on each pass.
void VismoService::sendPendingPushes()
{
    // Nothing goes out before the start has taken the journal over for the signed-in user.
    if (m_pushToken || m_journal.isEmpty() || !signedIn())
        return;
    m_pushToken = CancelToken();
    detach(pushLoop(*m_pushToken), "sharing push");
}

// Sends one change at a time, oldest first. A failed change stays in front and holds back the
// later ones, so turning a friend on and then off reaches the server in that order and ends as
// off.
QCoro::Task<> VismoService::pushLoop(CancelToken token)
{
    QPointer<VismoService> self(this);
    double retryAfter = kFirstPushRetrySeconds;
    while (!m_journal.isEmpty() && signedIn()) {
        // A copy, because the journal may change while the request is out; confirm() then gets the
        // change that was really sent, not whatever is in front by then.
        const SharingPush next = m_journal.front();
        if (next.owner != m_startedFor)
            break; // never under another user's session (the start drops such changes)
        const PushOutcome outcome = co_await pushSharing(next);
        // Once cancelled, stop() has already cleared m_pushToken and a new loop may have set its
        // own, so this path leaves the member alone.
        if (!self || token.isCancelled())
            co_return;
        // A refused change leaves the journal like a sent one. If it were kept, it would block
        // every change behind it.
        if (outcome != PushOutcome::failed) {
            m_journal.confirm(next);
            storeJournal();
            retryAfter = kFirstPushRetrySeconds;
        }
        // Whatever the answer: the next fix goes out to the targets as they are now.
        m_policy.reset();
        tick();
        if (outcome == PushOutcome::failed) {
            if (!co_await sleep(m_deps.clock, retryAfter, token) || !self)
                co_return;
            retryAfter = std::min(retryAfter * 2, kLastPushRetrySeconds);
        }
    }
    // Reached when the journal is empty, the user is no longer signed in or the front change has
    // another owner. Clearing the token lets sendPendingPushes() start a loop again.
    m_pushToken.reset();
}

// Tells apart sent, refused and failed, of which only failed is tried again. The push is taken by
// value so that the coroutine owns it across the wait.
QCoro::Task<VismoService::PushOutcome> VismoService::pushSharing(SharingPush push)
{
    QPointer<VismoService> self(this);
    // A change without targets counts as sent, so the loop removes it and moves on.
    if (push.userIds.isEmpty() && push.groupIds.isEmpty())
        co_return PushOutcome::sent;
    QList<SharingTarget> targets;
    for (const QString &id : std::as_const(push.userIds))
        targets.append(SharingTarget { id, std::nullopt });
    for (const QString &id : std::as_const(push.groupIds))
        targets.append(SharingTarget { std::nullopt, id });
    QPointer<AppModel> app = m_app;
    std::optional<QString> failure;
    bool forGood = false;
    try {
        co_await app->api().setSharing(targets, push.enabled);
    } catch (const std::exception &error) {
        failure = failureText(error, tr("Couldn't save who sees you."));
        forGood = refusedForGood(error);
    }
    if (!self)
        co_return PushOutcome::failed;
    // Without a failure this clears an earlier error.
    setLastError(failure);
    if (!failure)
        co_return PushOutcome::sent;
    if (forGood)
        qCWarning(lcSharing) << "a sharing change was refused and is dropped:" << *failure;
    co_return forGood ? PushOutcome::refused : PushOutcome::failed;
}

QCoro::Task<> VismoService::syncSharingFromServer()
{
    QPointer<VismoService> self(this);
    if (!signedIn())
        co_return;
    const quint64 session = m_session;
    QPointer<AppModel> app = m_app;
    std::optional<SharingDTO> answer;
    try {
        answer = co_await app->api().sharing();
    } catch (const std::exception &) {
        // The local choices stay as they are; the next start asks again.
    }
    // An answer for a session that ended is not the next user's.
    if (!self || !answer || session != m_session)
        co_return;
    applyServerSharing(*answer);
}

void VismoService::applyServerSharing(const SharingDTO &answer)
{
    // The answer is applied to a copy, so m_choices still holds the old values to compare with and
    // signals are emitted only for real differences.
    SharingChoices next = m_choices;
    next.applyServer(answer, m_journal);
    m_applyingServerState = true;
    replaceSets(next.userIds, next.groupIds);
    // Goes through the normal setter, which also stores the value, emits the signal and informs
    // the position source; the flag set above suppresses only the push.
    if (next.enabled != m_choices.enabled)
        setSharingEnabled(next.enabled);
    m_applyingServerState = false;
}

void VismoService::replaceSets(const QSet<QString> &userIds, const QSet<QString> &groupIds)
{
    const bool usersChanged = userIds != m_choices.userIds;
    const bool groupsChanged = groupIds != m_choices.groupIds;
    if (usersChanged || groupsChanged)
        choicesChanged();
    // Both sets are assigned before either signal goes out, so a slot that reads both sees the new
    // pair and not a mix.
    m_choices.userIds = userIds;
    m_choices.groupIds = groupIds;
    storeSet(kUsersKey, userIds);
    storeSet(kGroupsKey, groupIds);
    if (usersChanged)
        Q_EMIT sharedUserIdsChanged();
    if (groupsChanged)
        Q_EMIT sharedGroupIdsChanged();
}

// Called at the start and again by send() as long as m_keysUploaded is false, so a failed
// publication is retried with the next position.
QCoro::Task<> VismoService::publishDeviceKeyIfNeeded()
{
    QPointer<VismoService> self(this);
    if (m_keysUploaded || !signedIn())
        co_return;
    // Items for this account are sealed to the account key; a device key is then never needed.
    if (m_accountKey) {
        m_keysUploaded = true;
        co_return;
    }
    const std::optional<DeviceKeyBody> body = m_deps.keys.deviceKeyBody();
    if (!body) {
        setLastError(tr("Couldn't publish device key: the key could not be signed."));
        co_return;
    }
    QPointer<AppModel> app = m_app;
    const std::optional<QString> startedFor = m_startedFor;
    std::optional<QString> failure;
    try {
        co_await app->api().putDeviceKey(*body);
    } catch (const std::exception &error) {
        failure = failureText(error, tr("Couldn't publish this device's key."));
    }
    // Published under another user's session: this one's key is still to publish.
    if (!self || m_startedFor != startedFor)
        co_return;
    if (failure)
        setLastError(*failure);
    else
        m_keysUploaded = true;
}

void VismoService::setLastError(const std::optional<QString> &error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

void VismoService::setLastSentAt(const QDateTime &at)
{
    if (m_lastSentAt == at)
        return;
    m_lastSentAt = at;
    Q_EMIT lastSentAtChanged();
}

// Compares the board with an earlier snapshot and emits each signal at most once, however many
// items changed in between. Locations and display are compared apart because a glide moves the
// display without a new location.
void VismoService::announceBoard(const BoardSnapshot &before)
{
    const bool locations = m_board.locations() != before.locations;
    const bool display = m_board.display() != before.display;
    if (locations)
        Q_EMIT friendLocationsChanged();
    if (display)
        Q_EMIT friendDisplayChanged();
    if (locations || display)
        Q_EMIT changed();
}

// The single gate for sending a position, reached from the send loop, position changes, finished
// pushes, key changes and finished sends. Callers need not check anything first.
void VismoService::tick()
{
    if (!m_choices.enabled || !signedIn())
        return;
    const std::optional<MyLocation> position = m_deps.ownPosition.current();
    if (!position)
        return;
    const double nowSeconds = m_deps.clock.now();
    // For a fix stamped 1000, a tick at 1119 goes on and one at 1120 stops here.
    if (nowSeconds - position->timestamp >= kStaleOwnFixSeconds)
        return;
    const bool background = m_deps.ownPosition.backgroundSampling();
    if (background) {
        // Each background sample is judged once, however often the loop wakes.
        const int seq = m_deps.ownPosition.sampleSeq();
        if (seq == m_lastSampleSeq)
            return;
        // Noted before the policy is asked, so a sample the policy turns down is not weighed again
        // at the next wake.
        m_lastSampleSeq = seq;
    }
    const ShareFix fix { position->lon, position->lat, position->levelId, position->building };
    const auto mode = background ? ShareSendPolicy::Mode::Background : ShareSendPolicy::Mode::Foreground;
    if (!m_policy.shouldSend(fix, nowSeconds, mode))
        return;
    // One upload runs at a time. Ticks that come during it collapse into this flag, and sendOnce()
    // then ticks again with the position current at that time. The policy is not told of a send,
    // as none took place.
    if (m_sendInFlight) {
        m_sendAgain = true;
        return;
    }
    m_sendInFlight = true;
    // Recorded before the result is known, so ticks during the upload are measured against this
    // fix; sendOnce() resets the policy if it fails.
    m_policy.didSend(fix, nowSeconds);
    detach(sendOnce(*position), "sharing send");
}

QCoro::Task<> VismoService::sendLoop(CancelToken token)
{
    QPointer<VismoService> self(this);
    while (self && !token.isCancelled()) {
        tick();
        // Chosen anew on each pass, so a move to the foreground may take up to 15 seconds to speed
        // the loop up.
        const double interval
            = m_deps.ownPosition.backgroundSampling() ? kBackgroundTickSeconds : kForegroundTickSeconds;
        if (!co_await sleep(m_deps.clock, interval, token) || !self)
            co_return;
    }
}

QCoro::Task<> VismoService::sendOnce(MyLocation position)
{
    QPointer<VismoService> self(this);
    const bool ok = co_await send(position);
    if (!self)
        co_return;
    if (!ok)
        m_policy.reset(); // the next tick may try again at once
    // Lowered before the tick below, which would otherwise only set m_sendAgain again.
    m_sendInFlight = false;
    if (std::exchange(m_sendAgain, false))
        tick();
}

// Returns false when the position should be tried again. Sharing that is off or a user who is
// signed out gives true, since there is nothing to retry.
QCoro::Task<bool> VismoService::send(MyLocation position)
{
    QPointer<VismoService> self(this);
    if (!m_choices.enabled || !signedIn())
        co_return true;
    // Fixes the session, user and recipients before the first wait, so that later steps can notice
    // when any of them changes.
    const SendTicket ticket = sendTicket();
    if (!m_keysUploaded) {
        co_await publishDeviceKeyIfNeeded();
        if (!self || !stillCurrent(ticket))
            co_return false;
    }
    const double nowSeconds = m_deps.clock.now();
    QList<VismoPlaintext> plaintexts;
    // Going from no building into the library sends an arrival and a fix; going from the library
    // straight to another building sends only the fix.
    if (!m_lastBuilding && position.building) {
        VismoPlaintext arrival;
        arrival.building = position.building;
        arrival.ts = nowSeconds;
        arrival.event = QStringLiteral("arrived");
        plaintexts.append(arrival);
    }
    VismoPlaintext fix;
    fix.lon = position.lon;
    fix.lat = position.lat;
    fix.levelId = position.levelId;
    fix.building = position.building;
    fix.accuracyM = position.accuracyM;
    fix.poseId = QStringLiteral("idle");
    // A fix dated ahead of this phone's clock is stamped now, so it cannot pin the receiver.
    fix.ts = std::min(position.timestamp, nowSeconds);
    plaintexts.append(fix);
    const bool ok = co_await sealAndPost(plaintexts, ticket);
    if (!self)
        co_return false;
    // Noted only on success, so an arrival lost in a failed upload is made again next time. Having
    // no recipients also counts as success, so a friend chosen later gets the fix but no arrival
    // for this building.
    if (ok)
        m_lastBuilding = position.building;
    co_return ok;
}

// Joins the chosen users with the members of the chosen groups. Being a set, it holds a friend
// chosen directly and through two groups once. A chosen group that the app does not list adds
// nobody.
QSet<QString> VismoService::recipientUserIds() const
{
    if (!m_app)
        return {};
    QSet<QString> recipients = m_choices.userIds;
    for (const GroupDTO &group : m_app->groups()) {
        if (!m_choices.groupIds.contains(group.id))
            continue;
        for (const QString &member : group.memberIds)
            recipients.insert(member);
        for (const UserDTO &member : group.members)
            recipients.insert(member.id);
    }
    // A group may list the user too; without this the own position would be sent back to its
    // sender.
    if (m_app->me())
        recipients.remove(m_app->me()->id);
    return recipients;
}

VismoService::SendTicket VismoService::sendTicket() const
{
    return { m_generation, currentUserId(), recipientUserIds() };
}

// The recipients are worked out again rather than trusted, so a member leaving a shared group
// voids the ticket even though no choice was touched.
bool VismoService::stillCurrent(const SendTicket &ticket) const
{
    return ticket.generation == m_generation && ticket.userId == currentUserId()
        && ticket.recipients == recipientUserIds();
}

// Fetches each recipient's keys, seals on the pool and uploads, checking the ticket after each
// wait. Returning false makes sendOnce() reset the policy, so a fresh send can follow for the
// recipients as they are then.
QCoro::Task<bool> VismoService::sealAndPost(QList<VismoPlaintext> plaintexts, SendTicket ticket)
{
    QPointer<VismoService> self(this);
    if (ticket.recipients.isEmpty())
        co_return true;
    QList<DeviceKeyDTO> keys;
    std::optional<QString> fetchFailure;
    for (const QString &userId : sorted(ticket.recipients)) {
        FetchedKeys fetched = co_await deviceKeys(userId);
        // Stopped, signed in as someone else, or the choices changed while the keys came: the
        // send is for recipients that may no longer be chosen. The next tick sends afresh.
        if (!self || !stillCurrent(ticket))
            co_return false;
        // A recipient may have several keys, and all go into the one list to seal for. A failed
        // fetch does not stop the others; it is remembered and reported only if no item results.
        keys += fetched.keys;
        if (fetched.failure)
            fetchFailure = fetched.failure;
    }
    // The future is a named local: GCC 12 mishandles temporaries inside a co_await expression.
    auto sealing = QtConcurrent::run(sealOnPool, keys, plaintexts);
    // The job works on its own copies of both lists and touches no member, so the service may stop
    // or go away while it runs.
    QList<BlobItem> items = co_await sealing;
    if (!self || !stillCurrent(ticket))
        co_return false;
    if (items.isEmpty()) {
        // Nobody to send to counts as sent; a recipient lost to a failed fetch does not.
        if (fetchFailure)
            setLastError(fetchFailure);
        co_return !fetchFailure;
    }
    if (!signedIn())
        co_return false;
    QPointer<AppModel> app = m_app;
    std::optional<QString> failure;
    try {
        co_await app->api().postBlobs(items);
    } catch (const std::exception &error) {
        failure = failureText(error, tr("Couldn't send your position to your friends."));
    }
    if (!self || !stillCurrent(ticket))
        co_return false;
    setLastError(failure);
    if (!failure)
        setLastSentAt(now());
    co_return !failure;
}

// Tries the cache, then the server, then expired keys from the cache. A failure is returned only
// when all three give nothing.
QCoro::Task<VismoService::FetchedKeys> VismoService::deviceKeys(QString userId)
{
    QPointer<VismoService> self(this);
    // The age of cached keys counts from the request, not the answer: asked at 0 and answered at
    // 5, they expire at 600.
    const double asked = m_deps.clock.now();
    const quint64 session = m_session;
    const auto cached = m_keyCache.constFind(userId);
    if (cached != m_keyCache.cend() && asked - cached->fetched < kKeyCacheSeconds)
        co_return FetchedKeys { cached->keys, std::nullopt };
    if (!signedIn())
        co_return FetchedKeys {};
    QPointer<AppModel> app = m_app;
    QList<DeviceKeyDTO> keys;
    std::optional<QString> failure;
    try {
        keys = co_await app->api().deviceKeys(userId);
    } catch (const std::exception &error) {
        failure = failureText(error, tr("Couldn't fetch your friends' keys."));
    }
    // Keys that arrive after stop() must not enter the cache it has cleared. The caller drops the
    // empty result, because its ticket is outdated as well.
    if (!self || session != m_session)
        co_return FetchedKeys {};
    if (!failure) {
        // An empty list is cached too, so a friend without keys is not asked for at each send; a
        // keysChanged message removes the entry early.
        m_keyCache.insert(userId, CachedKeys { keys, asked });
        co_return FetchedKeys { keys, std::nullopt };
    }
    // Old keys are better than none: the friend still gets the position.
    const auto stale = m_keyCache.constFind(userId);
    // Searched anew because the iterator from before the request may no longer be valid. The entry
    // keeps its old time, so the next send asks the server again.
    if (stale != m_keyCache.cend())
        co_return FetchedKeys { stale->keys, std::nullopt };
    co_return FetchedKeys { {}, failure };
}

// Does nothing while subscribed or without a user. syncInbox() calls it again, so a subscription
// that was not possible at the start is made up for later.
void VismoService::subscribeRealtime()
{
    if (m_realtimeToken || !m_app || !m_app->me())
        return;
    // Kept in a member because stop() needs the same name to remove the handler.
    m_realtimeChannel = QStringLiteral("vismo:#") + m_app->me()->id;
    // The handlers hold a QPointer, not a bare pointer, as the client may call them after the
    // service is gone.
    QPointer<VismoService> self(this);
    m_realtimeToken = m_app->realtime().subscribe(
        m_realtimeChannel,
        [self](const QByteArray &payload) {
            if (self)
                self->handleRealtimeData(payload);
        },
        [self] {
            if (self)
                detach(self->syncInbox(), "sharing inbox sync");
        });
}

// A relay message is either a control message or a batch of items; items take the same path as
// those fetched from the inbox.
void VismoService::handleRealtimeData(const QByteArray &payload)
{
    const VismoPayload read = VismoPayloadReader::readRelay(payload);
    if (read.control) {
        if (read.control->kind == VismoControl::Kind::vanish) {
            // A friend who vanishes leaves the board at once instead of lingering until
            // pruneStale() finds the position too old.
            const BoardSnapshot before = snapshot();
            m_board.remove(*read.control->userId);
            announceBoard(before);
        }
        if (read.control->kind == VismoControl::Kind::keysChanged) {
            // Fetch the keys again, and send to the new set without waiting for the policy.
            if (read.control->userId)
                m_keyCache.remove(*read.control->userId);
            else
                m_keyCache.clear();
            m_policy.reset();
            tick();
        }
        return;
    }
    receive(read.items);
}

// Syncs once immediately, then wakes periodically. While realtime is connected the items come
// through the subscription and only the pruning is left to do.
QCoro::Task<> VismoService::inboxLoop(CancelToken token)
{
    QPointer<VismoService> self(this);
    co_await syncInbox();
    while (self && !token.isCancelled()) {
        if (!co_await sleep(m_deps.clock, kInboxPeriodSeconds, token) || !self)
            co_return;
        if (!m_app || !m_app->realtime().isConnected()) {
            co_await syncInbox();
            if (!self)
                co_return;
        }
        pruneStale();
    }
}

QCoro::Task<> VismoService::syncInbox()
{
    QPointer<VismoService> self(this);
    if (!m_app || !m_app->api().token())
        co_return;
    if (!m_realtimeToken)
        subscribeRealtime();
    QPointer<AppModel> app = m_app;
    std::optional<QList<InboxItemDTO>> items;
    try {
        const QString path = QStringLiteral("/api/vismo/inbox");
        // A failed request and an unreadable answer both end in the catch below and leave `items`
        // unset, so nothing is received but stale friends are still dropped.
        items = VismoPayloadReader::readInbox(co_await app->api().getData(path));
    } catch (const std::exception &) {
        // An inbox that cannot be read is tried again on the next pass.
    }
    if (!self)
        co_return;
    if (items)
        receive(*items);
    pruneStale();
}

// One snapshot spans the whole batch, so ten new positions cause one round of signals and not ten.
void VismoService::receive(const QList<InboxItemDTO> &items)
{
    const QString ownUserId = m_app && m_app->me() ? m_app->me()->id : QString();
    const BoardSnapshot before = snapshot();
    for (const InboxItemDTO &item : items)
        takeItem(item, ownUserId);
    announceBoard(before);
    ensureGlideLoop();
}

// Takes an item through choosing the key, opening, decoding and judging. An item that fails a step
// is dropped silently, so it cannot hold up the rest of the batch.
void VismoService::takeItem(const InboxItemDTO &item, const QString &ownUserId)
{
    const VismoOpeningKey which = vismoOpeningKey(
        item.recipientDeviceId, m_deps.keys.deviceId(), ownUserId, m_accountKey.has_value());
    if (which == VismoOpeningKey::none)
        return;
    // The account key is dereferenced on the strength of has_value() having been passed to
    // vismoOpeningKey() above.
    const X25519PrivateKey &key = which == VismoOpeningKey::account ? *m_accountKey : m_deps.keys.agreement();
    const auto opened = VismoCrypto::open(item.ciphertextB64, key);
    if (!opened)
        return;
    const auto plaintext = VismoPlaintextCodec::decode(opened.value());
    if (!plaintext)
        return;
    // Read once, so the receipt, the arrivals and the board judge the item by the same moment.
    const QDateTime receivedAt = now();
    const auto receipt = vismoReceipt(*plaintext, item.senderUserId.value_or(QString()), receivedAt);
    if (!receipt)
        return;
    if (receipt->kind == VismoReceipt::Kind::arrival) {
        // An arrival leads only to a notice. The friend's place on the board comes from the fix
        // that send() puts beside it.
        if (m_arrivals.admit(
                receipt->location.userId, receipt->location.timestamp, receipt->stamped, receivedAt))
            notifyArrival(receipt->location);
        return;
    }
    const FriendLocation &fix = receipt->location;
    // The board is asked first, so it is updated even without an app, and a fix it turns down
    // leaves no presence record.
    if (!m_board.accept(fix, receivedAt) || !m_app)
        return;
    // Only time near campus counts as presence; a friend seen elsewhere leaves no sighting.
    const CampusPlace place
        = campusPlace(fix.lon, fix.lat, fix.building, m_app->api().config().campusBoundingBox());
    // The sighting carries the fix's own time in seconds, not the time of receipt: 1500 ms is
    // recorded as 1.5.
    if (place.kind != CampusPlace::Kind::Away)
        m_app->presence().recordFriend(
            fix.userId, fix.building, double(fix.timestamp.toMSecsSinceEpoch()) / 1000.0);
}

void VismoService::notifyArrival(const FriendLocation &arrival)
{
    // The arrival has been through admit() by now, so one dropped here is not shown later when
    // notifications are turned on.
    if (!m_app || !m_app->settings().notificationsEnabled())
        return;
    const ArrivalNotice notice = ArrivalNotices::notice(m_app->user(arrival.userId), arrival.building);
    m_deps.notifications.post(notice.title, notice.body);
}

void VismoService::pruneStale()
{
    // A removed friend disappears from both the locations and the display, so all three signals
    // are due.
    if (!m_board.pruneStale(now()).isEmpty()) {
        Q_EMIT friendLocationsChanged();
        Q_EMIT friendDisplayChanged();
        Q_EMIT changed();
    }
}

// Starts a loop only when something glides and none is running; a running loop picks up new glides
// by itself, as it asks the board on each pass.
void VismoService::ensureGlideLoop()
{
    if (m_glideToken || !m_board.hasGlides())
        return;
    m_glideToken = CancelToken();
    detach(glideLoop(*m_glideToken), "friend glide loop");
}

QCoro::Task<> VismoService::glideLoop(CancelToken token)
{
    QPointer<VismoService> self(this);
    while (m_board.hasGlides()) {
        // Only the display signals are emitted, since a step moves what is shown and not the
        // received locations.
        if (m_board.glideStep(now())) {
            Q_EMIT friendDisplayChanged();
            Q_EMIT changed();
        }
        if (!co_await sleep(m_deps.clock, kGlidePeriodSeconds, token) || !self)
            co_return;
    }
    // Reached only when no glide is left, and clears the token so that the next accepted fix can
    // start a loop. A cancelled loop returns earlier, because stop() has already emptied the
    // member.
    m_glideToken.reset();
}

} // namespace qvn

#include "moc_vismoservice.cpp"
