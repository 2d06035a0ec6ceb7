// SPDX-License-Identifier: MIT
#include "tools/shot/profileshots.h"

#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "platform/replay/sensorreplay.h"
#include "profile/foodprefsmodel.h"
#include "profile/profilescreen.h"
#include "sharing/service/vismoservice.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screentestenv.h"
#include "tools/screentest/serverfault.h"
#include "tools/shot/shotjobs.h"
#include "tools/shot/shotwait.h"
#include "ui/kitfeedback.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"
#include "venue/location/locationstack.h"

#include <QAccessible>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace qvn {
namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

std::optional<AuthorizationStatus> authorization(const QString &name)
{
    using A = AuthorizationStatus;
    if (name == u"always")
        return A::AuthorizedAlways;
    if (name == u"whenInUse")
        return A::AuthorizedWhenInUse;
    if (name == u"denied")
        return A::Denied;
    if (name == u"notDetermined")
        return A::NotDetermined;
    return std::nullopt;
}

/// Items under `item` that are shown (visible, not transparent), depth first, topmost last.
void shownItems(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0)
        return;
    out.append(item);
    for (QQuickItem *child : item->childItems())
        shownItems(child, out);
}

/// The topmost shown item named `name`: its object name, its screen-reader name or, for a
/// plain text, its text.
QQuickItem *findShown(QQuickWindow &window, const QString &name)
{
    QList<QQuickItem *> items;
    shownItems(window.contentItem(), items);
    QQuickItem *found = nullptr;
    for (QQuickItem *item : std::as_const(items)) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        if (item->objectName() == name || (face && face->text(QAccessible::Name) == name)
            || (item->inherits("QQuickText") && item->property("text").toString() == name))
            found = item;
    }
    return found;
}

class ProfileShots
{
public:
    ProfileShots()
    {
        KitFeedback::install(&m_env.feedback());
        m_services.app = &m_env.app();
        m_services.location = m_env.location().service().get();
        m_services.feedback = &m_env.feedback();
        m_services.clock = &m_env.clock();
        m_services.food = &m_food;
        ProfileScreen::install(&m_services);
    }
    ~ProfileShots() { ProfileScreen::install(nullptr); }

    bool shoot(const QJsonObject &state, const QString &theme, const QString &path)
    {
        SystemPrefs::shared()->setReduceMotion(true);
        ThemeStore::shared()->setAppearance(
            theme == u"dark" ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
        ThemeStore::shared()->setMarauder(theme == u"parchment");
        m_env.server().server().setFaults({});
        const QJsonArray steps = state.value("steps").toArray();
        for (const QJsonValue &step : steps) {
            if (!prepare(step.toObject()))
                return false;
        }
        if (!m_noProfile) {
            detach(m_env.app().refreshMe(), "shot profile");
            if (!shot::runUntil([this] { return m_env.app().me().has_value(); }, 10000))
                return false;
        }
        QQmlApplicationEngine engine;
        engine.loadData(
            QByteArrayLiteral("import QtQuick\nimport Quorvane.Ui\nimport Quorvane.Profile\n"
                              "PhoneWindow { visible: true; content: Component { ProfileView {} } }\n"));
        auto *window = engine.rootObjects().isEmpty()
            ? nullptr
            : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        if (!window)
            return false;
        shot::runFor(300);
        for (const QJsonValue &step : steps) {
            if (!run(step.toObject(), *window)) {
                err() << "qvn-shot: step " << QJsonDocument(step.toObject()).toJson(QJsonDocument::Compact)
                      << " did not run" << Qt::endl;
                return false;
            }
        }
        shot::runFor(400);
        const QImage image = window->grabWindow();
        const bool drawn = !image.isNull() && image.save(path, "PNG");
        m_env.server().server().stopHolding();
        m_env.server().server().releaseHeld();
        return drawn;
    }

private:
    /// The steps that set the scene before the sheet is made.
    bool prepare(const QJsonObject &step)
    {
        AppSettings &settings = m_env.app().settings();
        if (step.contains("noProfile")) {
            m_noProfile = true;
            testing::setServerFault(m_env.server(), 503, {}, -1, QStringLiteral("/api/me"));
        } else if (step.contains("sharing")) {
            settings.setValue(QString::fromLatin1(VismoService::kEnabledKey), step.value("sharing").toBool());
        } else if (step.contains("authorization")) {
            const auto status = authorization(step.value("authorization").toString());
            SensorReplay *replay = m_env.location().replay();
            if (!status || !replay)
                return false;
            replay->setAuthorization(*status);
        } else if (step.contains("ssoActive")) {
            settings.setSsoActive(step.value("ssoActive").toBool());
        } else if (step.contains("stepFree")) {
            settings.setStepFree(step.value("stepFree").toBool());
        } else if (step.contains("appearance")) {
            ThemeStore::shared()->setAppearance(step.value("appearance").toString() == u"dark"
                    ? ThemeStore::Appearance::Dark
                    : ThemeStore::Appearance::Light);
        } else if (step.contains("food")) {
            dev::DevState &state = m_env.server().server().state();
            QMutexLocker lock(&state.mutex);
            QJsonObject &profile = state.users[QStringLiteral("u-ada")].profile;
            const QJsonObject food = step.value("food").toObject();
            for (auto it = food.begin(); it != food.end(); ++it)
                profile.insert(it.key(), it.value());
        }
        return true;
    }

    void advance(double seconds)
    {
        m_env.advance(seconds);
        shot::runFor(50);
    }

    bool run(const QJsonObject &step, QQuickWindow &window)
    {
        for (const char *key :
            { "noProfile", "sharing", "authorization", "ssoActive", "stepFree", "appearance", "food" })
            if (step.contains(QLatin1String(key)))
                return true; // set before the sheet was made
        if (step.contains("fault")) {
            const QJsonObject f = step.value("fault").toObject();
            const QString prefix = f.value("path").toString();
            testing::setServerFault(m_env.server(), f.value("status").toInt(500),
                f.value("body").toString().toUtf8(), f.value("count").toInt(-1), prefix);
            return !prefix.isEmpty();
        }
        if (step.contains("holdAnswers")) {
            const QString prefix = step.value("holdAnswers").toString();
            m_env.server().server().holdAnswers(prefix);
            return !prefix.isEmpty();
        }
        if (step.contains("textScale")) {
            SystemPrefs::shared()->setTextScale(step.value("textScale").toDouble(1));
            shot::runFor(100);
            return true;
        }
        if (step.contains("advance")) {
            advance(step.value("advance").toDouble());
            return true;
        }
        if (step.contains("tap")) {
            QQuickItem *item = findShown(window, step.value("tap").toString());
            if (!item)
                return false;
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
            shot::runFor(100);
            return true;
        }
        if (step.contains("scrollTo"))
            return scrollTo(window, step.value("scrollTo").toString());
        if (step.contains("shows")) {
            const QString name = step.value("shows").toString();
            return shot::runUntil([&window, &name] { return findShown(window, name) != nullptr; }, 10000);
        }
        return false;
    }

    /// The list holding the item scrolls until the item shows whole near the top.
    bool scrollTo(QQuickWindow &window, const QString &name)
    {
        QQuickItem *item = findShown(window, name);
        QQuickItem *flick = item ? item->parentItem() : nullptr;
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        if (!flick)
            return false;
        auto *content = flick->property("contentItem").value<QQuickItem *>();
        const double y = item->mapToItem(content, QPointF(0, 0)).y();
        const double most = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
        flick->setProperty("contentY", std::clamp(y - 60, 0.0, most));
        shot::runFor(100);
        return true;
    }

    testing::ScreenTestEnv m_env;
    FoodPrefsModel m_food { { &m_env.app(), &m_env.clock(), &m_env.feedback() } };
    ProfileScreen::Services m_services;
    bool m_noProfile = false;
};

} // namespace

int runProfileShots(const QCommandLineParser &parser)
{
    const auto planned
        = shot::planShots(parser, QStringLiteral("profile"), shot::loadStates(QStringLiteral("profile")));
    if (const int *exitCode = std::get_if<int>(&planned))
        return *exitCode;
    const QList<shot::ShotJob> &jobs = std::get<QList<shot::ShotJob>>(planned);
    // A loaded profile stays for the rest of a run, and a state may need none: each state in a
    // run of its own.
    if (shot::severalStates(jobs))
        return shot::runStatesApart(parser, QStringLiteral("profile"), jobs);
    ProfileShots shots;
    return shot::runShots(
        jobs, [&shots](const shot::ShotJob &job) { return shots.shoot(job.state, job.theme, job.path); });
}

} // namespace qvn
