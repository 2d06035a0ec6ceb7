// SPDX-License-Identifier: MIT
#include "shell/demoreport.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/friendlocationsource.h"
#include "core/qvnapierror.h"
#include "core/waitfortask.h"
#include "platform/keychain/keychainstore.h"
#include "sharing/accountkey.h"
#include "sharing/passwordsignin.h"
#include "sharing/presence/log/presencelog.h"
#include "sharing/stats/campushourstext.h"
#include "sharing/vismokeys.h"

#include <QProcessEnvironment>
#include <QTextStream>
#include <algorithm>
#include <stdexcept>

namespace qvn {

// Signs the program in and prints what the app model, the presence log and the friends' location
// source hold. ensureSignedIn() first tries the token kept in the keychain, then the account named
// in the environment, and blocks in waitForTask() for each server call. Its own messages go to
// stderr, while the print functions write to the stream they are given. Those functions change
// nothing in the objects they read, so they show whatever is loaded at the time of the call.
bool ensureSignedIn(APIClient &api, AppSettings &settings)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString user = environment.value(QStringLiteral("QVN_DEMO_USER"));
    const QString password = environment.value(QStringLiteral("QVN_DEMO_PASSWORD"));
    // Both are needed; a user without a password counts as no account.
    const bool accountNamed = !user.isEmpty() && !password.isEmpty();
    const auto kept = keychainRead(QLatin1String(APIClient::kTokenAccount));
    if (!kept)
        QTextStream(stderr) << "quorvane: " << kept.error() << Qt::endl;
    // Two separate questions: whether the keychain could be read, and whether it held a token.
    if (kept && kept.value()) {
        api.setToken(QString::fromUtf8(*kept.value()));
        // Taken on trust: the app model checks it once the window is up, so the window opens
        // whether or not the server answers. Only a run that names an account to fall back on
        // (nobody at the screen to sign in) asks the server first.
        if (!accountNamed)
            return true;
        try {
            waitForTask(api.me());
            return true;
        } catch (const QVNAPIError &error) {
            // Only a 401 says that the token is refused. Other failures, such as a server that
            // does not answer, go to the caller and leave the kept token in the keychain.
            if (!error.isHttp(401))
                throw;
            // The client forgets the token before the login below. A failed deletion is only
            // reported, because the sign-in can go on without it.
            api.setToken(std::nullopt);
            if (const auto removed = keychainDelete(QLatin1String(APIClient::kTokenAccount)); !removed)
                QTextStream(stderr) << "quorvane: " << removed.error() << Qt::endl;
        }
    }
    if (!accountNamed)
        return false;
    // As the onboarding signs in: derive, this device's identity key, login, then the account
    // key with replace off, so a key the password does not open is kept, never replaced unasked.
    const auto deviceKeys = VismoKeys::shared();
    // Checked before the login, which sends this device's public key; without the key no login is
    // attempted.
    if (!deviceKeys)
        throw std::runtime_error(deviceKeys.error().toStdString());
    auto signedIn = waitForTask(PasswordSignIn::signIn(
        api, user, password, KeyDerivation::kRounds, deviceKeys.value()->devicePubkeyB64()));
    // The login has succeeded by now, so trouble with the sharing key is reported and does not
    // undo it. The encryption key is moved out of `signedIn` here and must not be used afterwards.
    try {
        (void)waitForTask(
            AccountKey::bootstrap(api, signedIn.answer.userId, std::move(signedIn.encKey), false));
    } catch (const BootstrapError &) {
        QTextStream(stderr) << "quorvane: the sharing key on the server does not open with this password; "
                               "it is kept as it is"
                            << Qt::endl;
    } catch (const std::exception &error) {
        QTextStream(stderr) << "quorvane: the sharing key could not be set up: " << error.what() << Qt::endl;
    }
    // Also reached when the sharing key failed. The returns above for a kept token leave this
    // setting as it was.
    settings.setOnboarded(true);
    return true;
}

void printSocial(const AppModel &app, QTextStream &out)
{
    // Without a profile the line is left out; without a display name the username stands in for
    // it.
    if (const auto &me = app.me())
        out << "Signed in as " << me->displayName.value_or(me->username) << " (@" << me->username << ") at "
            << app.api().config().baseURL.toString() << Qt::endl;
    out << "Friends (" << app.friends().size() << "):" << Qt::endl;
    for (const UserDTO &user : app.friends())
        out << "  - " << user.shownName() << " (@" << user.username << ')' << Qt::endl;
    out << "Groups (" << app.groups().size() << "):" << Qt::endl;
    for (const GroupDTO &group : app.groups()) {
        QStringList names;
        for (const UserDTO &member : app.members(group))
            names.append(member.shownName());
        out << "  - " << group.name << ": " << names.join(QStringLiteral(", ")) << Qt::endl;
    }
    if (const auto &error = app.socialError())
        out << "Friends and groups could not be loaded: " << *error << Qt::endl;
}

void printPresence(const AppModel &app, const PresenceLog &presence, QTextStream &out)
{
    const PresenceStats stats = presence.weekStats();
    // Only exactly one takes the singular: "streak 1 day", but "streak 0 days".
    out << "Presence this week: " << formatCampusHours(stats.weekHours) << ", streak " << stats.streakDays
        << (stats.streakDays == 1 ? " day" : " days") << Qt::endl;
    for (const PresenceStats::DayHours &day : stats.perWeekday) {
        out << "  " << day.label << ' '
            << (day.hours > 0 ? formatCampusHours(day.hours) : QStringLiteral("-")) << Qt::endl;
    }
    for (const PresenceStats::FriendRank &rank : stats.friendRanking) {
        const auto known = std::find_if(app.friends().cbegin(), app.friends().cend(),
            [&rank](const UserDTO &user) { return user.id == rank.userId; });
        // Somebody in the ranking who is not among the loaded friends is printed by user id.
        const QString name = known != app.friends().cend() ? known->shownName() : rank.userId;
        out << "  seen with " << name << ": " << formatCampusHours(rank.hours) << Qt::endl;
    }
}

void printFriendPositions(const FriendLocationSource &friends, const AppModel &app, QTextStream &out)
{
    const QHash<QString, FriendLocation> locations = friends.friendLocations();
    for (const UserDTO &user : app.friends()) {
        // Goes through the friends, not the positions, so a friend without a position still gets a
        // line and a position of somebody else is left out.
        const auto found = locations.constFind(user.id);
        if (found == locations.cend()) {
            out << "Friend " << user.shownName() << ": no position" << Qt::endl;
            continue;
        }
        // Longitude comes first, with six fixed decimals: 8.5481 prints as 8.548100. A position
        // without a building prints as "outdoors".
        out << "Friend " << user.shownName() << ": " << QString::number(found->lon, 'f', 6) << ','
            << QString::number(found->lat, 'f', 6) << ' '
            << found->building.value_or(QStringLiteral("outdoors")) << Qt::endl;
    }
}

} // namespace qvn
