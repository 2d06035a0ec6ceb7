// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvn::dev {

class DevState;

/// One group lunch session of the dev server.
struct DevLunchSession
{
    QString id;
    QString groupId;
    QDate day; ///< the Zurich day it belongs to
    QString status = QStringLiteral("open"); ///< "open", "decided" or "closed"
    QString createdBy;
    QStringList memberIds;
    QHash<QString, QMap<QString, bool>> swipes; ///< user → dish → like
    QSet<QString> done;
    QHash<QString, QSet<QString>> superLikes; ///< dish → users (a demo switch fills it)
    std::optional<QString> decidedBy;
    std::optional<QString> destinationCanteenId;
};

/// What the lunch hooks ("/__dev/food") can switch. Defaults are the plain server.
struct DevLunchHooks
{
    /// Per route name ("canteens", "dishes", "groups", "start", "session", "swipes", "batch",
    /// "done", "decide", "new-round", "restart", "destination", "history"): answer with this
    /// status and body, or the portal's sign-in page, instead of handling the request.
    struct RouteFault
    {
        int status = 0; ///< 0: the route answers as usual (a hold alone)
        QByteArray body;
        bool portal = false;
        int count = -1; ///< how many requests it hits; -1: all
        /// The answer is held back (DevResponse::holdMs): 0 until released, else milliseconds.
        std::optional<int> holdMs;
    };
    QHash<QString, RouteFault> faults;
    bool bareLists = false; ///< list answers as bare arrays instead of wrapped under a key
    // Answers that break the strict reading of a session, each on its own.
    bool meWithoutDone = false;
    bool bareCanteenIdInOption = false;
    bool numericDecidedBy = false;
    bool superLikes = false; ///< liked entries carry the likers again as super likes
    bool fiveRunnerUps = false; ///< every open canteen is recommended, up to five runner-ups
    std::optional<QDate> today; ///< the server's today instead of the Zurich date
};

/// The dev server's group lunch: today's canteens and dishes, sessions with votes, the
/// recommendation, rounds and past lunches. Plain data under DevState's lock; the routes
/// (foodroutes.cpp) publish the changes.
///
/// Recommendation rule: for every canteen open today (open_today true), the members who said
/// yes to at least one of its dishes. The canteen with the most such members is the top (ties:
/// the nearer one to the query point, then the canteen order of the menu), followed by up to
/// four runner-ups with at least one yes (five with the hook). The kind is "unanimous" when
/// every member who said yes to anything is among the top's, else "compromise". With a query
/// point, distance_m is the straight line × 1.25 and walk_min that distance at 1.3 m/s.
/// Without open canteens: empty_reason "no_canteens_open"; without a yes at one of them:
/// "no_feasible_canteen". A past lunch's result is of kind "match" when every member who said
/// yes to anything said yes at its canteen, else "compromise".
class DevLunch
{
public:
    DevLunch();
    /// Back to the seed (and to the campus menu, when one is in use).
    void reset();

    /// Serves the canteens and dishes of a campus folder ("food/canteens.json" and
    /// "food/dishes.json", wire form, as campusgen writes them) instead of the built-in menu.
    /// False, and the built-in menu kept, when either file is missing or unreadable.
    bool useMenuFrom(const QString &campusDir);

    [[nodiscard]] QDate today() const;

    /// Canteens and dishes of the menu in wire form (snake_case), in menu order.
    [[nodiscard]] const QList<QJsonObject> &canteens() const { return m_canteens; }
    [[nodiscard]] const QList<QJsonObject> &dishes() const { return m_dishes; }
    /// The dishes with "compatible" for the user (their profile, then the overrides).
    [[nodiscard]] QJsonArray dishesFor(const DevState &state, const QString &userId) const;
    /// user → dish → forced compatibility, both ways.
    QHash<QString, QHash<QString, bool>> compatibilityOverrides;

    /// The user's solo group id, created on first use.
    QString soloGroupOf(DevState &state, const QString &userId);

    /// Today's open session of the group, created when there is none (members: the group's).
    DevLunchSession &startOrJoin(DevState &state, const QString &groupId, const QString &userId);
    [[nodiscard]] DevLunchSession *session(const QString &id);

    /// The session answer for the user, with walking data from the point when given.
    [[nodiscard]] QJsonObject sessionJson(const DevState &state, const DevLunchSession &session,
        const QString &userId, std::optional<QPair<double, double>> lonLat = std::nullopt) const;

    /// Marks the user done; the session is decided (by them) when every member is.
    void markDone(DevLunchSession &session, const QString &userId);
    /// Decides at once: decided_by the user, destination the recommended canteen.
    void decide(const DevState &state, DevLunchSession &session, const QString &userId);
    /// Closes the session and opens the next round for the same group and members.
    DevLunchSession &newRound(DevState &state, DevLunchSession &session, const QString &userId);
    /// The user's swipes and done flag are cleared; a decided session opens again.
    void restart(DevLunchSession &session, const QString &userId);

    /// Every member but `except` likes the dishes compatible with them and finishes.
    void botsAct(const DevState &state, DevLunchSession &session, const QString &except);

    /// Decided sessions of the group (today's and the seeded past), newest first.
    [[nodiscard]] QJsonArray history(const QString &groupId, int limit) const;

    /// Seeds demo profiles, the solo group and 60 days of past lunches of "g-lunch".
    void seed(DevState &state);

    DevLunchHooks hooks;
    QMap<QString, DevLunchSession> sessions;

private:
    struct Ranked
    {
        QString canteenId;
        QStringList yesUserIds;
        std::optional<double> distanceM;
        int order = 0;
    };
    [[nodiscard]] QList<Ranked> rank(
        const DevLunchSession &session, std::optional<QPair<double, double>> lonLat) const;
    [[nodiscard]] QJsonObject canteen(const QString &id) const;
    [[nodiscard]] QJsonObject dish(const QString &id) const;
    [[nodiscard]] bool compatible(
        const DevState &state, const QString &userId, const QJsonObject &dish) const;
    [[nodiscard]] QJsonObject lunchJson(const DevLunchSession &session) const;

    [[nodiscard]] bool loadMenu(const QString &campusDir);

    QList<QJsonObject> m_canteens;
    QList<QJsonObject> m_dishes;
    QString m_menuDir; ///< the campus menu in use; empty: built-in
    int m_nextId = 1;
};

} // namespace qvn::dev
