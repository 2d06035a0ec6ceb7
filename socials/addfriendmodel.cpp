// SPDX-License-Identifier: MIT
#include "socials/addfriendmodel.h"

#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appmodel.h"
#include "core/invitelinkurl.h"
#include "core/types/jsoncodec.h"
#include "platform/clock/clock.h"
#include "platform/feedback/feedback.h"
#include "platform/share/linksharing.h"
#include "platform/share/urlopener.h"
#include "socials/rules/addfriendrules.h"
#include "socials/rules/friendidentityline.h"

#include <algorithm>

namespace qvn {

namespace {

// Runs the page for adding friends by invite link, scanned code, username search or e-mail.
// `setShowing` frames its work: showing clears the page, makes a fresh `m_page` token and starts
// the invite request and the periodic reload; hiding cancels them along with the pending search.
// Setters emit on a real change, and `updateDerived` turns results, friends and search progress
// into the rows and state the view reads. The coroutines may resume after the model is gone, so
// they hold a QPointer to it and test it after an await before touching members.
QVariant avatarJson(const std::optional<AvatarDTO> &avatar)
{
    return avatar ? encodeJson(*avatar).toObject().toVariantMap() : QVariant();
}

} // namespace

AddFriendModel::AddFriendModel(const Services &services, QObject *parent)
    : QObject(parent)
    , m_s(services)
{
    // These two are needed throughout; sharing, feedback and the URL opener may be null and are
    // tested where used.
    Q_ASSERT(m_s.app && m_s.clock);
    connect(m_s.app, &AppModel::friendsChanged, this, &AddFriendModel::updateDerived);
    connect(m_s.app, &AppModel::meChanged, this, [this] {
        emit handleChanged();
        updateDerived();
    });
}

// The delayed search holds a bare `this`, so it must be taken off the clock before the object
// goes.
AddFriendModel::~AddFriendModel()
{
    stopPageWork();
}

// ---- the page's time on screen ----

void AddFriendModel::setShowing(bool showing)
{
    if (m_showing == showing)
        return;
    m_showing = showing;
    if (showing) {
        // The reset comes before `loadInvite`, which does nothing while an invite is held: each
        // opening thus asks for a new one.
        resetPage();
        // The previous token may have been cancelled by `stopPageWork`; work started on it would
        // count as belonging to a page already left.
        m_page = CancelToken();
        detach(loadInvite(m_page), "creating an invite");
        detach(pollFriends(m_page), "reloading friends");
    } else {
        stopPageWork();
    }
    emit showingChanged();
}

void AddFriendModel::stopPageWork()
{
    m_page.cancel();
    if (m_searchCall) {
        m_s.clock->cancel(*m_searchCall);
        m_searchCall.reset();
    }
    // A search still running may end, but its answer belongs to a page that is gone.
    m_searches.invalidate();
}

void AddFriendModel::resetPage()
{
    setInvite(std::nullopt);
    setShowScanner(false);
    // Cleared without `setQuery`, which would schedule a search for the empty text.
    if (!m_query.isEmpty()) {
        m_query.clear();
        emit queryChanged();
    }
    m_added.clear();
    m_results.clear();
    setAnsweredFor(std::nullopt);
    setSearching(false);
    setEmail(QString());
    if (m_note) {
        m_note.reset();
        emit noteChanged();
    }
    if (m_error) {
        m_error.reset();
        emit errorChanged();
    }
    updateDerived();
}

QCoro::Task<void> AddFriendModel::loadInvite(CancelToken page)
{
    if (m_invite)
        co_return;
    QPointer<AddFriendModel> self(this);
    std::optional<InviteDTO> invite;
    QString failure;
    try {
        invite = co_await m_s.app->api().createInvite();
    } catch (const std::exception &error) {
        failure = userText(error);
    }
    // A page left meanwhile gets neither the invite nor the error, even if it has been opened
    // again: the token belongs to the earlier visit.
    if (!self || page.isCancelled())
        co_return;
    if (invite)
        setInvite(invite);
    else
        setError(QStringLiteral("No invite link: ") + failure);
}

QCoro::Task<void> AddFriendModel::pollFriends(CancelToken page)
{
    QPointer<AddFriendModel> self(this);
    Clock &clock = *m_s.clock;
    AppModel *app = m_s.app;
    // The wait comes first, so the first reload is `kReloadS` after opening. A false result from
    // `sleep` ends the loop.
    while (co_await sleep(clock, kReloadS, page)) {
        if (!self)
            co_return;
        // Failures of these reloads are the app model's to show, not the page's.
        co_await app->refreshSocial();
        if (!self || page.isCancelled())
            co_return;
    }
}

// ---- invite ----

void AddFriendModel::setInvite(const std::optional<InviteDTO> &invite)
{
    if (m_invite == invite)
        return;
    // Both depend on `m_invite`, so their old values are taken before it changes; afterwards there
    // would be nothing to compare with.
    const QString before = inviteURL();
    const bool couldEmail = canEmail();
    m_invite = invite;
    if (inviteURL() != before)
        emit inviteURLChanged();
    if (canEmail() != couldEmail)
        emit canEmailChanged();
}

QString AddFriendModel::inviteURL() const
{
    const auto url = inviteLinkURL(m_invite, m_s.app->api().config());
    return url ? url->toString(QUrl::FullyEncoded) : QString();
}

QString AddFriendModel::handle() const
{
    return u'@' + (m_s.app->me() ? m_s.app->me()->username : QString());
}

void AddFriendModel::shareLink()
{
    const auto url = inviteLinkURL(m_invite, m_s.app->api().config());
    if (!url || !m_s.sharing)
        return;
    m_s.sharing->shareLink(*url, QLatin1String(kInviteSubject), QLatin1String(kInviteShareMessage));
}

// ---- scanning ----

void AddFriendModel::setShowScanner(bool shown)
{
    if (m_showScanner == shown)
        return;
    m_showScanner = shown;
    emit showScannerChanged();
}

void AddFriendModel::startScan()
{
    if (m_s.feedback)
        m_s.feedback->impact(ImpactStyle::Light);
    setShowScanner(true);
}

void AddFriendModel::closeScanner()
{
    setShowScanner(false);
}

void AddFriendModel::handleScannedCode(const QString &code)
{
    setShowScanner(false);
    detach(acceptScanned(code), "accepting a scanned invite");
}

// Takes the code by value: the caller's reference may be dead by the time the coroutine resumes.
QCoro::Task<void> AddFriendModel::acceptScanned(QString code)
{
    QPointer<AddFriendModel> self(this);
    // The acceptance's own outcome: a reload failing after it, or racing it, is no failure of
    // this invite.
    const std::optional<QString> failure = co_await m_s.app->acceptInvite(code);
    if (!self)
        co_return;
    if (failure)
        setError(*failure);
    else
        setNote(QStringLiteral("Friend added."));
}

// ---- username search ----

void AddFriendModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    scheduleSearch();
    // Needed at once, not after the delay: a "nobody" found for the old text must not stand beside
    // the new one.
    updateDerived();
}

void AddFriendModel::scheduleSearch()
{
    // Typing on pushes the search back: the request goes out `kSearchDelayS` after the last
    // change, not once per letter.
    if (m_searchCall)
        m_s.clock->cancel(*m_searchCall);
    m_searchCall = m_s.clock->callAfter(kSearchDelayS, [this] {
        // The call has fired, so its handle is dropped before anything could try to cancel it.
        m_searchCall.reset();
        runSearch();
    });
}

void AddFriendModel::runSearch()
{
    const QString text = searchText(m_query);
    // No ticket is taken for a short text, so a request still running stays the newest and its end
    // still switches `searching` off; its answer fits the query no longer and is dropped.
    if (text.size() < kMinSearchLength) {
        m_results.clear();
        setAnsweredFor(std::nullopt);
        updateDerived();
        return;
    }
    const LatestOnly::Ticket ticket = m_searches.take();
    setSearching(true);
    updateDerived();
    detach(searchFor(text, ticket), "searching users");
}

QCoro::Task<void> AddFriendModel::searchFor(QString text, LatestOnly::Ticket ticket)
{
    QPointer<AddFriendModel> self(this);
    std::optional<QList<UserDTO>> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_s.app->api().searchUsers(text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const bool latest = m_searches.isLatest(ticket);
    // An answer of a page that is gone changes nothing on the new one.
    if (!latest && !m_showing)
        co_return;
    // The text decides, not the ticket: after "ada", "adam" and "ada" again, the answer to the
    // first request is as good as that to the third and is shown.
    if (answer && searchText(m_query) == text) {
        QList<UserDTO> shown;
        // The user's own account is left out of the results; while it is unknown nothing is
        // filtered.
        const QString me = m_s.app->me() ? m_s.app->me()->id : QString();
        for (const UserDTO &user : *answer) {
            if (me.isEmpty() || user.id != me)
                shown.append(user);
        }
        m_results = shown;
        setAnsweredFor(text);
    } else if (failure && !isCancellationError(failure)) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            setError(userText(error));
        }
    }
    // Only the newest request ends the searching state: an older one ending first must not
    // let the page say that nobody was found while the current text is still asked about.
    if (latest)
        setSearching(false);
    updateDerived();
}

void AddFriendModel::setSearching(bool searching)
{
    if (m_searching == searching)
        return;
    m_searching = searching;
    emit searchingChanged();
}

// Emits nothing: `m_answeredFor` feeds the search state, so callers follow with `updateDerived`.
void AddFriendModel::setAnsweredFor(const std::optional<QString> &text)
{
    m_answeredFor = text;
}

bool AddFriendModel::isFriend(const QString &userId) const
{
    // `m_added` covers the time between the tap and the reload that brings the new friend into the
    // app model's list.
    if (m_added.contains(userId))
        return true;
    const QList<UserDTO> &friends = m_s.app->friends();
    return std::any_of(friends.cbegin(), friends.cend(), [&](const UserDTO &f) { return f.id == userId; });
}

void AddFriendModel::updateDerived()
{
    QVariantList rows;
    for (const UserDTO &user : m_results) {
        const FriendIdentityLine line = friendIdentityLine(user, std::nullopt, {}, std::nullopt);
        rows.append(QVariantMap { { QStringLiteral("id"), user.id },
            { QStringLiteral("username"), user.username }, { QStringLiteral("name"), line.name },
            { QStringLiteral("handle"), line.handle }, { QStringLiteral("isFriend"), isFriend(user.id) },
            { QStringLiteral("avatar"), avatarJson(user.avatar) },
            { QStringLiteral("photoUrl"), user.photoUrl ? QVariant(*user.photoUrl) : QVariant() } });
    }
    // Compared as a whole, so a friends reload that changes nothing in these rows does not signal
    // the view.
    if (rows != m_resultRows) {
        m_resultRows = rows;
        emit resultsChanged();
    }
    QString state;
    const QString text = searchText(m_query);
    // Old results stay up during a new search, so the placeholder appears only when there are
    // none. "nobody" needs a finished answer to this very text: with "ada" answered and "adam"
    // typed, the state is empty until the search starts.
    if (m_searching && m_results.isEmpty())
        state = QStringLiteral("placeholder");
    else if (!m_results.isEmpty())
        state = QStringLiteral("results");
    else if (!m_searching && text.size() >= kMinSearchLength && m_answeredFor == text)
        state = QStringLiteral("nobody");
    if (state != m_searchState) {
        m_searchState = state;
        emit searchStateChanged();
    }
}

// ---- adding ----

void AddFriendModel::add(const QString &userId)
{
    // The id must be among the results shown; another one is ignored.
    const auto hit = std::find_if(
        m_results.cbegin(), m_results.cend(), [&](const UserDTO &u) { return u.id == userId; });
    if (hit == m_results.cend())
        return;
    if (m_s.feedback)
        m_s.feedback->impact(ImpactStyle::Light);
    // Marked as a friend before the server answers; `addFriend` takes the mark back if the request
    // fails.
    m_added.insert(userId);
    updateDerived();
    emit userAdded(userId);
    detach(addFriend(*hit), "adding a friend");
}

QCoro::Task<void> AddFriendModel::addFriend(UserDTO user)
{
    QPointer<AddFriendModel> self(this);
    AppModel *app = m_s.app;
    std::optional<QString> failure;
    try {
        co_await app->api().addFriend(user.id);
    } catch (const std::exception &error) {
        failure = userText(error);
    }
    if (!self)
        co_return;
    if (failure) {
        m_added.remove(user.id);
        updateDerived();
        setError(QStringLiteral("Couldn't add @") + user.username + QStringLiteral(": ") + *failure);
        co_return;
    }
    co_await app->refreshSocial();
    if (self)
        setNote(QStringLiteral("Added @") + user.username + u'.');
}

// ---- e-mail ----

void AddFriendModel::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    const bool couldEmail = canEmail();
    m_email = email;
    emit emailChanged();
    if (canEmail() != couldEmail)
        emit canEmailChanged();
}

QString AddFriendModel::emailPlaceholder() const
{
    return QStringLiteral("name@") + m_s.campusEmailDomain;
}

// True when the typed address can be normalized and an invite link exists, so either `setEmail` or
// `setInvite` can change it; both emit the signal.
bool AddFriendModel::canEmail() const
{
    return normalizedEmail(m_email, m_s.campusEmailDomain)
        && inviteLinkURL(m_invite, m_s.app->api().config());
}

void AddFriendModel::emailInvite()
{
    const std::optional<QString> address = normalizedEmail(m_email, m_s.campusEmailDomain);
    const std::optional<QUrl> link = inviteLinkURL(m_invite, m_s.app->api().config());
    if (!address || !link || !m_s.urls)
        return;
    const QUrl mail = inviteMailtoURL(*address, *link);
    if (!mail.isValid())
        return;
    QPointer<AddFriendModel> self(this);
    // The address is captured by copy: the field may have been edited before the opener answers.
    m_s.urls->open(mail, [self, address = *address](bool opened) {
        if (!self)
            return;
        if (opened) {
            self->setNote(QStringLiteral("Invite drafted to ") + address + u'.');
            self->setEmail(QString());
        } else {
            self->setError(
                QStringLiteral("No mail app on this device \u2014 use \u201CShare link\u201D instead."));
        }
    });
}

// ---- messages ----

void AddFriendModel::setNote(const QString &note)
{
    // The same text twice in a row raises no second signal. A note does not clear an error, nor
    // the reverse.
    if (m_note == note)
        return;
    m_note = note;
    emit noteChanged();
}

void AddFriendModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace qvn

#include "moc_addfriendmodel.cpp"
