// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devserver/devauthkey.h"
#include "tools/devserver/devbeacons.h"
#include "tools/devserver/devbundlecatalog.h"
#include "tools/devserver/devcontribute.h"
#include "tools/devserver/devdemoaccount.h"
#include "tools/devserver/devlunch.h"
#include "tools/devserver/devoccupancy.h"
#include "tools/devserver/devroutereports.h"
#include "tools/devserver/devsearchentry.h"
#include "tools/devserver/devvismo.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace qvn::dev {

/// A user of the dev server. `profile` holds the optional profile fields in wire form.
struct DevUser
{
    QString id;
    QString username;
    QString displayName;
    DevAuthKey authKey; ///< the salted hash of the key the client must send to sign in
    bool discoverable = true;
    QJsonObject profile;
    /// Which secret wraps the user's account key: "password" or "passphrase".
    QString e2e = QStringLiteral("password");
    /// The profile photo: its bytes and type, or for a seeded user a file under the campus
    /// folder's "media/people/"; `photoSerial` numbers the uploads (0: none yet).
    QByteArray photo;
    QByteArray photoType;
    QString seedPhoto;
    int photoSerial = 0;
};

/// A session token's holder and the end of its life (on DevState::sessionNow).
struct DevSession
{
    QString userId;
    QDateTime expires;
};

/// What "/api/auth/mode" answers (an admin switch).
enum class DevAuthMode {
    password, ///< {"auth_mode": "password", "sources": ["password"]}
    both, ///< portal and password, with "direct_base_url" when one is set
    broken, ///< 200 with a body that is not JSON
};

struct DevGroup
{
    QString id;
    QString name;
    QString ownerId;
    QStringList memberIds;
    bool solo = false; ///< a user's own group for lunch alone
};

/// The dev server's in-memory world, seeded with demo users. All access holds `mutex`.
/// Nothing is persisted: a restart gives the seed again.
class DevState
{
public:
    /// The demo users' password (development data; scripts/run-demo prints it). The server
    /// never sees it: the seed holds, per demo user, the salted hash of the key the client
    /// derives from it (KeyDerivation at its full round count), computed once.
    static constexpr const char *kDemoPassword = dev::kDemoPassword;

    DevState();

    /// Back to the seed.
    void reset();

    /// How long a session token lasts from its issue. Not renewed by use: the app has no
    /// refresh call and signs in again after a 401, so a leaked token is good for this long at most.
    static constexpr qint64 kTokenLifetimeSecs = 12 * 60 * 60;

    /// A fresh random session token for the user, good for kTokenLifetimeSecs.
    [[nodiscard]] QString issueToken(const QString &userId);
    /// The user of a token that was issued and has neither run out nor been revoked.
    [[nodiscard]] std::optional<QString> userForToken(const QString &token) const;
    /// Ends the token's session now (sign-out); an unknown token is ignored.
    void revokeToken(const QString &token);
    [[nodiscard]] QString newId(const QString &prefix);

    [[nodiscard]] QJsonObject userJson(const QString &userId) const;
    [[nodiscard]] QJsonObject meJson(const QString &userId) const;
    [[nodiscard]] QJsonObject groupJson(const DevGroup &group) const;
    [[nodiscard]] std::optional<QString> userIdByName(const QString &username) const;
    /// The user's "e2e" and "has_account_key" (read from the key directory, so it always
    /// agrees with GET "/api/keys/account").
    [[nodiscard]] QJsonObject keyStateJson(const QString &userId) const;

    mutable QMutex mutex;
    /// Positioning bundles served from the sample campus (its own lock; see DevBundleCatalog).
    std::shared_ptr<DevBundleCatalog> bundles = std::make_shared<DevBundleCatalog>();
    QMap<QString, DevUser> users; ///< by id
    QHash<QString, DevSession> tokens; ///< by token
    QHash<QString, QSet<QString>> friends; ///< user id → friend ids (kept symmetric)
    QMap<QString, DevGroup> groups;
    /// GET "/api/groups" answers in the reverse of its usual order (set by "/__dev/groups"), so
    /// tests can see a client follow a reordered list.
    bool reverseGroups = false;
    QHash<QString, QString> invites; ///< code → inviting user id
    /// The link new invites carry: "app" (the app's own link), "web" (an absolute web link),
    /// "path" (a server path) or "none" (no link, the code alone). Set by "/__dev/invites".
    QString inviteURLForm = QStringLiteral("app");
    /// Makes an invite of `userId` and answers it as the API does; the lock is held.
    [[nodiscard]] QJsonObject makeInvite(const QString &userId);
    /// Group lunch: menu, sessions, past lunches and their hooks.
    DevLunch lunch;
    /// Location sharing: targets and inboxes.
    DevVismo vismo;
    /// Route problem reports and the spots they avoid.
    DevRouteReports routeReports;
    /// Room occupancy per building.
    DevOccupancy occupancy;
    /// Map contribution: walk sessions, plans, reports, feedback and their switches.
    DevContribute contribute;
    /// The beacon hunt: beacons, sightings, placements and points.
    DevBeacons beacons;
    /// The server's clock for what depends on the time of day (occupancy windows, the daily
    /// report limit); tests set it, else the machine's clock.
    std::optional<QDateTime> fixedNow;
    [[nodiscard]] QDateTime now() const { return fixedNow ? *fixedNow : QDateTime::currentDateTimeUtc(); }
    /// The sessions' clock: when tokens are issued and when they run out. The machine's clock
    /// unless a test sets it. Apart from `fixedNow`, which pins the time of day the data is
    /// served for and would otherwise end every session it jumps past.
    std::optional<QDateTime> fixedSessionNow;
    [[nodiscard]] QDateTime sessionNow() const
    {
        return fixedSessionNow ? *fixedSessionNow : QDateTime::currentDateTimeUtc();
    }

    // The key directory ("/api/keys/…") and its fault switches.
    QHash<QString, QJsonObject> accountKeys; ///< user id → {"pubkey_b64", "key_blob"}
    QHash<QString, QList<QJsonObject>> deviceKeys; ///< user id → published device keys, in upload order
    /// Fault switch: stored as the user's account key just before their next upload is handled,
    /// as if another device had uploaded first.
    QHash<QString, QJsonObject> accountKeyRace;
    /// Fault switch: the next account-key upload is answered with this status and stores nothing.
    int accountKeyUploadStatus = 0;

    DevAuthMode authMode = DevAuthMode::password;
    QString directBaseUrl; ///< "direct_base_url" of the mode "both"; empty: left out

    // What the bundle manifest names for the venue bundle (nothing: the sample campus's fixed
    // paths "/venue/index.json" and "/venue/search.sqlite"; an empty text: the key is left out).
    std::optional<QString> venueIndexPath;
    std::optional<QString> venueSearchPath;

    /// Courses and lecturers "/api/search" finds besides people, groups and rooms.
    QList<DevSearchEntry> searchCatalogue;
    /// Set: a route request that finds no route is answered 404 {"reason": text} instead of
    /// {"detail": "no route between rooms"}, as other back ends word it.
    std::optional<QString> noRouteReason;

private:
    void seed();
    int m_nextId = 1;
};

} // namespace qvn::dev
