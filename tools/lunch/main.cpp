// SPDX-License-Identifier: MIT
// qvn-lunch: reads the group lunch answers of a server through the app's API client and prints
// the decoded records as JSON lines (snake_case, the records' wire form).
//
//   qvn-lunch --api URL --user NAME [--password PW] COMMAND
//     canteens                      {"canteen": …, "extra": … | null}
//     dishes                        {"dish": …, "compatible": true | false | null}
//     groups                        {"solo_group_id": …}
//     session ID [--near LON,LAT]   {"session": …, "extras": …}
//     history GROUP [--limit N]     {"lunch": …, "day_label": … | null}
//     script FILE [--clock virtual] [--near LON,LAT]
//                                   a lunch session model driven by the steps of FILE (see
//                                   lunchscript.cpp), one line of its state after each step
//
// Signs in with the user's password (--password, else $QVN_DEMO_PASSWORD, else the dev server's
// demo password) as the app does, deriving the key; the token stays in memory. A script's "publish"
// step uses the dev server's admin routes: started with --admin, the server prints its admin secret,
// which this program reads from $QVN_DEVSERVER_ADMIN_SECRET. A failure prints its user text
// on stderr and exits 1; usage errors exit 2.
#include "core/apiclient.h"
#include "core/waitfortask.h"
#include "food/grouplunchhistory.h"
#include "platform/keychain/memorykeychainstore.h"
#include "sharing/passwordsignin.h"
#include "tools/devserver/devadminsecret.h"
#include "tools/devserver/devdemoaccount.h"
#include "tools/lunch/lunchscript.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <cmath>
#include <cstdio>
#include <variant>

using namespace qvn;

namespace {

constexpr const char *kUsage
    = "usage: qvn-lunch --api URL --user NAME [--password PW] "
      "(canteens | dishes | groups | session ID [--near LON,LAT] | history GROUP [--limit N]\n"
      "   | script FILE [--clock virtual] [--near LON,LAT])\n";

int usage(const QString &why)
{
    std::fprintf(stderr, "qvn-lunch: %s\n%s", qPrintable(why), kUsage);
    return 2;
}

void printLine(const QJsonObject &object)
{
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
}

template <typename T> QJsonValue optionalJson(const std::optional<T> &value)
{
    return value ? encodeJson(*value) : QJsonValue(QJsonValue::Null);
}

struct Command
{
    QString api;
    QString user;
    QString password = qEnvironmentVariable("QVN_DEMO_PASSWORD", QString::fromLatin1(dev::kDemoPassword));
    QStringList words; ///< the command and its argument
    std::optional<NavLonLat> near;
    int limit = 20;
    bool virtualClock = false;
};

std::variant<Command, QString> parse(const QStringList &args)
{
    Command command;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == u"--api" || arg == u"--user" || arg == u"--password" || arg == u"--near"
            || arg == u"--limit" || arg == u"--clock") {
            if (!hasValue)
                return arg + QStringLiteral(" needs a value");
            const QString value = args[++i];
            if (arg == u"--api")
                command.api = value;
            else if (arg == u"--user")
                command.user = value;
            else if (arg == u"--password")
                command.password = value;
            else if (arg == u"--clock") {
                if (value != u"virtual")
                    return QStringLiteral("--clock takes only \"virtual\"");
                command.virtualClock = true;
            } else if (arg == u"--limit") {
                bool ok = false;
                command.limit = value.toInt(&ok);
                if (!ok)
                    return QStringLiteral("--limit needs a whole number");
            } else {
                const QStringList parts = value.split(u',');
                bool okLon = false, okLat = false;
                const double lon = parts.value(0).toDouble(&okLon);
                const double lat = parts.value(1).toDouble(&okLat);
                if (parts.size() != 2 || !okLon || !okLat || std::abs(lon) > 180 || std::abs(lat) > 90)
                    return QStringLiteral("--near needs LON,LAT");
                command.near = NavLonLat { lon, lat };
            }
        } else if (arg.startsWith(u"--")) {
            return QStringLiteral("unknown option ") + arg;
        } else {
            command.words.append(arg);
        }
    }
    if (command.api.isEmpty() || command.user.isEmpty())
        return QStringLiteral("--api and --user are required");
    const QString verb = command.words.value(0);
    const qsizetype want = (verb == u"session" || verb == u"history" || verb == u"script") ? 2 : 1;
    if (!(verb == u"canteens" || verb == u"dishes" || verb == u"groups" || verb == u"session"
            || verb == u"history" || verb == u"script"))
        return QStringLiteral("unknown command \"%1\"").arg(verb);
    if (command.words.size() != want)
        return verb
            + (want == 2 ? QStringLiteral(" needs one argument") : QStringLiteral(" takes no argument"));
    return command;
}

QCoro::Task<void> run(Command command, APIClient &api)
{
    (void)co_await PasswordSignIn::signIn(
        api, command.user, command.password, KeyDerivation::kRounds, QStringLiteral("cHVi"));
    const QString verb = command.words[0];
    if (verb == u"canteens") {
        const FoodCanteensAnswer answer = co_await api.foodCanteens();
        for (const CanteenDTO &canteen : answer.canteens) {
            const auto extra = answer.extras.constFind(canteen.id);
            printLine({ { "canteen", encodeJson(canteen) },
                { "extra",
                    extra != answer.extras.cend() ? encodeJson(*extra) : QJsonValue(QJsonValue::Null) } });
        }
    } else if (verb == u"dishes") {
        const FoodDishesAnswer answer = co_await api.foodDishes();
        for (const DishDTO &dish : answer.dishes) {
            const auto compatible = answer.compatible.constFind(dish.id);
            printLine({ { "dish", encodeJson(dish) },
                { "compatible",
                    compatible != answer.compatible.cend() ? QJsonValue(*compatible)
                                                           : QJsonValue(QJsonValue::Null) } });
        }
    } else if (verb == u"groups") {
        QStringList ids = (co_await api.groups()).values();
        ids.sort();
        for (const QString &id : std::as_const(ids))
            printLine({ { "solo_group_id", id } });
    } else if (verb == u"session") {
        const FoodSessionSnapshot snapshot = co_await api.foodSession(command.words[1], command.near);
        printLine({ { "session", encodeJson(snapshot.dto) }, { "extras", encodeJson(snapshot.extras) } });
    } else {
        const GroupLunchHistory labels; // the system's clock, zone and locale
        for (const FoodLunchDTO &lunch : co_await api.lunchHistory(command.words[1], command.limit))
            printLine(
                { { "lunch", encodeJson(lunch) }, { "day_label", optionalJson(labels.dayLabel(lunch)) } });
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto parsed = parse(QCoreApplication::arguments());
    if (const auto *why = std::get_if<QString>(&parsed))
        return usage(*why);
    const Command command = std::get<Command>(parsed);
    const QUrl base(command.api, QUrl::StrictMode);
    if (!base.isValid() || (base.scheme() != u"http" && base.scheme() != u"https") || base.host().isEmpty())
        return usage(QStringLiteral("--api needs an http or https address"));

    setKeychainStore(std::make_shared<MemoryKeychainStore>()); // the token never leaves memory
    AppConfig config;
    config.baseURL = base;
    APIClient api(config);
    api.setExtraHeader(dev::kAdminSecretHeader,
        qgetenv(dev::kAdminSecretVariable)); // nothing set: the admin routes stay shut
    try {
        if (command.words[0] == u"script") {
            const LunchScriptOptions options { command.words[1], command.virtualClock, command.near };
            return runLunchScript(options, api, [&] {
                (void)waitForTask(PasswordSignIn::signIn(
                    api, command.user, command.password, KeyDerivation::kRounds, QStringLiteral("cHVi")));
            });
        }
        waitForTask(run(command, api));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qvn-lunch: %s\n", qPrintable(userText(error)));
        return 1;
    }
    return 0;
}
