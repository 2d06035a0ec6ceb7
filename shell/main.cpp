// SPDX-License-Identifier: MIT
// quorvane: signs in, fetches the profile, friends and groups through the API client and
// prints them. The server comes from AppConfig (settings override, QVNApiBaseURL, default).
// Sign-in uses the token kept in the keychain, else the account given by the environment
// variables QVN_DEMO_USER and QVN_DEMO_AUTH_KEY (scripts/run-demo sets them for the dev
// server's demo user); the program has no account of its own built in.
#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/bundleidentifier.h"
#include "core/waitfortask.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/secretservicekeychainstore.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTextStream>

using namespace qvn;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString userLine(const UserDTO &user)
{
    return user.shownName() + QStringLiteral(" (@") + user.username + u')';
}

/// Signs in with the kept token when the server still accepts it, else with the demo account.
MeDTO signIn(APIClient &api, const QProcessEnvironment &environment)
{
    if (const auto kept = keychainRead(QLatin1String(APIClient::kTokenAccount))) {
        api.setToken(QString::fromUtf8(*kept));
        try {
            return waitForTask(api.me());
        } catch (const QVNAPIError &error) {
            if (!error.isHttp(401))
                throw;
            api.setToken(std::nullopt);
            keychainDelete(QLatin1String(APIClient::kTokenAccount));
        }
    }
    const QString user = environment.value(QStringLiteral("QVN_DEMO_USER"));
    const QString authKey = environment.value(QStringLiteral("QVN_DEMO_AUTH_KEY"));
    if (user.isEmpty() || authKey.isEmpty())
        throw std::runtime_error("not signed in: set QVN_DEMO_USER and QVN_DEMO_AUTH_KEY (see scripts/run-demo)");
    waitForTask(api.login(user, authKey, QString()));
    return waitForTask(api.me());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane"));
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    // The desktop keychain when a session bus is there; otherwise secrets stay in memory.
    if (environment.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        setKeychainStore(std::make_shared<SecretServiceKeychainStore>(QString(kBundleIdentifier)));

    APIClient &api = APIClient::shared();
    try {
        const MeDTO me = signIn(api, environment);
        out() << "Signed in as " << me.displayName.value_or(me.username) << " (@" << me.username << ") at "
              << api.config().baseURL.toString() << Qt::endl;
        const QList<UserDTO> friends = waitForTask(api.friends());
        out() << "Friends (" << friends.size() << "):" << Qt::endl;
        for (const UserDTO &user : friends)
            out() << "  - " << userLine(user) << Qt::endl;
        const QList<GroupDTO> groups = waitForTask(api.groups());
        out() << "Groups (" << groups.size() << "):" << Qt::endl;
        for (const GroupDTO &group : groups) {
            QStringList names;
            for (const UserDTO &member : group.members)
                names.append(member.shownName());
            out() << "  - " << group.name << ": " << names.join(QStringLiteral(", ")) << Qt::endl;
        }
    } catch (const APIFailure &failure) {
        QTextStream(stderr) << "quorvane: " << failure.userText() << Qt::endl;
        return 1;
    } catch (const std::exception &error) {
        QTextStream(stderr) << "quorvane: " << error.what() << Qt::endl;
        return 1;
    }
    return 0;
}
