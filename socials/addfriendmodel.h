// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "core/types/profilerecords.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class AppModel;
class Clock;
class Feedback;
class LinkSharing;
class UrlOpener;

/// The add-a-friend page: the user's own invite (created once per showing), the friends
/// reloaded every 3 s while the page shows, a username search 350 ms after the last keystroke,
/// "Add" on each hit, a scanned invite accepted, and an invite drafted by e-mail.
///
/// The page is on screen while `showing` is true; everything it runs on its own (the invite
/// request, the reloads, a pending search) ends when `showing` turns false, and each new showing
/// starts with a fresh page. Requests the user started (a search, an "Add", an acceptance) run
/// to their end; their results then no longer show.
///
/// Time: the installed `Clock` only. Threads: main thread. Ownership: the services are
/// borrowed and outlive the model. Every property notifies only on a real change.
class AddFriendModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the socials screen")
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
    Q_PROPERTY(QString inviteURL READ inviteURL NOTIFY inviteURLChanged)
    Q_PROPERTY(QString handle READ handle NOTIFY handleChanged)
    Q_PROPERTY(bool showScanner READ showScanner NOTIFY showScannerChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(QString searchState READ searchState NOTIFY searchStateChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString emailPlaceholder READ emailPlaceholder CONSTANT)
    Q_PROPERTY(bool canEmail READ canEmail NOTIFY canEmailChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    struct Services
    {
        AppModel *app = nullptr;
        Clock *clock = nullptr;
        Feedback *feedback = nullptr;
        UrlOpener *urls = nullptr; ///< the mail app's hand-off; none: e-mail invites never open
        LinkSharing *sharing = nullptr; ///< "Share link"; none: sharing does nothing
        QString campusEmailDomain; ///< lower case, without "@"
    };

    static constexpr double kReloadS = 3;
    static constexpr double kSearchDelayS = 0.35;

    /// `services.app` and `services.clock` must be set.
    explicit AddFriendModel(const Services &services, QObject *parent = nullptr);
    ~AddFriendModel() override;

    [[nodiscard]] bool showing() const { return m_showing; }
    void setShowing(bool showing);
    [[nodiscard]] const std::optional<InviteDTO> &invite() const { return m_invite; }
    /// The invite's link as text (fully encoded); empty until the invite is there.
    [[nodiscard]] QString inviteURL() const;
    /// "@" + the signed-in user's username; only "@" until the profile is loaded.
    [[nodiscard]] QString handle() const;
    [[nodiscard]] bool showScanner() const { return m_showScanner; }
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    /// One map per hit: id, username, name, handle, isFriend, avatar (JSON object or null),
    /// photoUrl (text or null); in the server's order, without the signed-in user.
    [[nodiscard]] QVariantList results() const { return m_resultRows; }
    [[nodiscard]] const QList<UserDTO> &resultUsers() const { return m_results; }
    /// True while the newest search request runs.
    [[nodiscard]] bool searching() const { return m_searching; }
    /// What shows under the search field: "placeholder" (searching, no hits), "results",
    /// "nobody" (the answer for the field's text came back empty) or "" (nothing).
    [[nodiscard]] QString searchState() const { return m_searchState; }
    [[nodiscard]] QString email() const { return m_email; }
    void setEmail(const QString &email);
    /// "name@" + the campus e-mail domain.
    [[nodiscard]] QString emailPlaceholder() const;
    /// An acceptable address and an invite link are both there.
    [[nodiscard]] bool canEmail() const;
    [[nodiscard]] QString note() const { return m_note.value_or(QString()); }
    [[nodiscard]] QString error() const { return m_error.value_or(QString()); }
    [[nodiscard]] bool isFriend(const QString &userId) const;

    /// "Scan a code": a light tap, then the scanner covers the page.
    Q_INVOKABLE void startScan();
    /// The scanner closed itself (its close control).
    Q_INVOKABLE void closeScanner();
    /// An invite code the scanner accepted: the scanner closes and the invite is accepted; the
    /// acceptance's own outcome then shows ("Friend added." or its failure text).
    Q_INVOKABLE void handleScannedCode(const QString &code);
    /// Searches now (the field submitted); a pending delayed search still runs.
    Q_INVOKABLE void runSearch();
    /// "Add" on the hit with `userId`: shown as a friend at once, taken back on a refusal.
    Q_INVOKABLE void add(const QString &userId);
    /// Drafts the invite in the mail app; does nothing unless `canEmail`.
    Q_INVOKABLE void emailInvite();
    /// "Share link": offers the invite link with its subject and message.
    Q_INVOKABLE void shareLink();

signals:
    void showingChanged();
    void inviteURLChanged();
    void handleChanged();
    void showScannerChanged();
    void queryChanged();
    void resultsChanged();
    void searchingChanged();
    void searchStateChanged();
    void emailChanged();
    void canEmailChanged();
    void noteChanged();
    void errorChanged();
    /// A user was added from this page ("Add"), before the server answered.
    void userAdded(const QString &userId);

private:
    void resetPage();
    void stopPageWork();
    void scheduleSearch();
    QCoro::Task<void> loadInvite(CancelToken page);
    QCoro::Task<void> pollFriends(CancelToken page);
    QCoro::Task<void> searchFor(QString text, LatestOnly::Ticket ticket);
    QCoro::Task<void> addFriend(UserDTO user);
    QCoro::Task<void> acceptScanned(QString code);
    void setInvite(const std::optional<InviteDTO> &invite);
    void setShowScanner(bool shown);
    void setResults(const QList<UserDTO> &results);
    void setSearching(bool searching);
    void setNote(const QString &note);
    void setError(const QString &error);
    void setAnsweredFor(const std::optional<QString> &text);
    /// Recomputes the derived rows and the search line, announcing real changes only.
    void updateDerived();

    Services m_s;
    bool m_showing = false;
    CancelToken m_page;
    std::optional<quint64> m_searchCall; ///< the pending delayed search on the clock
    LatestOnly m_searches;
    std::optional<InviteDTO> m_invite;
    bool m_showScanner = false;
    QString m_query;
    QList<UserDTO> m_results;
    QVariantList m_resultRows;
    bool m_searching = false;
    std::optional<QString> m_answeredFor; ///< the text whose answer `m_results` holds
    QString m_searchState;
    QString m_email;
    std::optional<QString> m_note;
    std::optional<QString> m_error;
    QSet<QString> m_added;
};

} // namespace qvn
