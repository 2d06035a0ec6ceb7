// SPDX-License-Identifier: MIT
#include "tools/shot/lunchshots.h"

#include "core/appmodel.h"
#include "core/async.h"
#include "food/fooddeckscreen.h"
#include "food/foodscreenservices.h"
#include "food/foodsessionmodel.h"
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screentestenv.h"
#include "tools/shot/shotjobs.h"
#include "tools/shot/shotstderr.h"
#include "tools/shot/shotwait.h"
#include "ui/kitfeedback.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>

namespace qvn {
namespace {

using shot::err;

// Plays scripted lunch states through a small QML window and saves each final frame as a PNG. One
// app environment, its in-process server and the installed services last as long as the object.
// shoot() sets the look, resets the server's lunch data, builds a new engine and window, then
// hands each step to run(), which drives the deck, the session model, the server or the manual
// clock. The pointers to screen, model and window are valid only while shoot() has its engine
// alive. Steps depend on their order, as each acts on what the earlier ones left.
class LunchShots
{
public:
    // The random source steps by seven modulo the bound: with a bound of 5 it gives 0, 2, 4, 1, 3.
    // A bound of 0 gives 0, which avoids a division by zero.
    LunchShots()
    {
        KitFeedback::install(&m_env.feedback());
        m_services.app = &m_env.app();
        m_services.model.feedback = &m_env.feedback();
        m_services.model.clock = &m_env.clock();
        // The same order and tilts on every run.
        m_services.model.random
            = [next = quint32(0)](quint32 bound) mutable { return bound == 0 ? 0 : (next++ * 7) % bound; };
        FoodScreenServices::install(&m_services);
        detach(m_env.app().refreshSocial(), "shot groups");
        // The social refresh runs detached, so the constructor spins the event loop until groups
        // arrive, for at most 10 s.
        shot::runUntil([this] { return !m_env.app().groups().isEmpty(); }, 10000);
    }
    // The installed pointer refers to a member, so it is withdrawn here, before the members are
    // destroyed.
    ~LunchShots() { FoodScreenServices::install(nullptr); }

    /// Draws `state` in `theme` into `path`: true when written.
    bool shoot(const QJsonObject &state, const QString &theme, const QString &path)
    {
        // Parchment is the light appearance with the marauder flag on. Both are set for every
        // picture because the store is shared and would otherwise keep the previous look.
        ThemeStore::shared()->setAppearance(
            theme == u"dark" ? ThemeStore::Appearance::Dark : ThemeStore::Appearance::Light);
        ThemeStore::shared()->setMarauder(theme == u"parchment");
        // An earlier state's reduceMotion step may have left this on.
        SystemPrefs::shared()->setReduceMotion(false);
        resetServer();
        QQmlApplicationEngine engine;
        // The Loader shows the deck or the result by the choices' phase. Giving the menu card a
        // canteen deactivates the Loader and shows the card instead.
        engine.loadData(QByteArrayLiteral(
            "import QtQuick\nimport Quorvane.Ui\nimport Quorvane.Food\n"
            "PhoneWindow { visible: true; content: Component { Item {\n"
            "  AppBackground { anchors.fill: parent }\n"
            "  FoodSessionModel { id: lunch }\n"
            "  LunchGroupChoices { id: choices; model: lunch }\n"
            "  Loader { anchors.fill: parent; anchors.topMargin: 12; active: menuCard.canteen === null\n"
            "    sourceComponent: choices.phase === \"recommendation\" ? result : deck }\n"
            "  Component { id: deck; FoodSwipeDeckView { model: lunch } }\n"
            "  Component { id: result; FoodRecommendationView { model: lunch } }\n"
            "  CardSurface { anchors.fill: parent; anchors.margins: 16; visible: menuCard.canteen !== null\n"
            "    CanteenMenuView { id: menuCard; objectName: \"shotMenu\"; width: parent.width } } } } }\n"));
        auto *window = engine.rootObjects().isEmpty()
            ? nullptr
            : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        if (!window)
            return false;
        // Gives the scene time to settle before the deck and the model are looked up in it.
        shot::runFor(200);
        m_window = window;
        m_screen = window->findChild<FoodDeckScreen *>();
        m_model = window->findChild<FoodSessionModel *>();
        if (!m_screen || !m_model)
            return false;
        // The first step that fails ends the script, and no picture is written for that state.
        bool ok = true;
        for (const QJsonValue &step : state.value("steps").toArray()) {
            if (!run(step.toObject(), *window)) {
                err() << "qvn-shot: step " << QJsonDocument(step.toObject()).toJson(QJsonDocument::Compact)
                      << " did not run" << Qt::endl;
                ok = false;
                break;
            }
        }
        bool drawn = false;
        if (ok) {
            shot::runFor(400); // appearing states and the pills' slide
            // A pushed page wholly in view, not halfway in.
            const QImage image = shot::grabSettled(*window);
            drawn = !image.isNull() && image.save(path, "PNG");
        }
        // Held answers go before the window does, so nothing waits on a gone screen.
        m_env.server().server().releaseHeld();
        // The engine is local to this method, so the window and the objects in it go when it
        // returns.
        m_screen = nullptr;
        m_model = nullptr;
        m_window = nullptr;
        return drawn;
    }

private:
    void resetServer()
    {
        dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        state.lunch.reset();
    }
    void setFault(const QString &route, const dev::DevLunchHooks::RouteFault &fault)
    {
        dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        state.lunch.hooks.faults.insert(route, fault);
    }
    // Moves the manual clock, then runs the event loop for 50 ms of real time so that work made
    // due by the jump can happen.
    void advance(double seconds)
    {
        m_env.advance(seconds);
        shot::runFor(50);
    }

    // The first key matched below decides the action, so a step should carry one action key. False
    // means the step was unknown, could not act or timed out, and it stops the script.
    bool run(const QJsonObject &step, QQuickWindow &window)
    {
        if (step.contains("start")) {
            m_model->startWith(step.value("start").toString());
            // With answers held the model stays loading, so a request waiting at the server also
            // ends the wait. The holdAnswers step must therefore come before start.
            return shot::runUntil(
                [this] { return !m_model->isLoading() || m_env.server().server().heldCount() > 0; }, 10000);
        }
        if (step.contains("swipe")) {
            const bool like = step.value("swipe").toString() == u"like";
            // A deck without cards refuses the swipe, unless a card is still flying out.
            if (!m_screen->flying() && m_screen->contentState() != u"cards")
                return false;
            m_screen->commit(like);
            // The extra 0.01 s carries the clock just past the end of the fly-out.
            advance(FoodDeckScreen::kFlyOutSeconds + 0.01);
            return true;
        }
        if (step.contains("drag")) {
            m_screen->drag(step.value("drag").toDouble(), 0);
            return true;
        }
        if (step.contains("filter")) {
            const QString which = step.value("filter").toString();
            if (which == u"vegetarian")
                m_screen->toggleVegetarian();
            else if (which == u"vegan")
                m_screen->toggleVegan();
            else if (which == u"price")
                m_screen->togglePriceCap();
            else
                return false;
            return true;
        }
        if (step.contains("finish")) {
            // The pointer clears itself when the Loader drops the deck, for example after the
            // result has replaced it.
            if (!m_screen)
                return false;
            m_screen->finish();
            shot::runFor(100);
            return true;
        }
        if (step.contains("phase")) {
            m_model->setPhase(FoodSessionModel::Phase::recommendation);
            return true;
        }
        if (step.contains("botsAct")) {
            dev::actLunchBots(m_env.server().server());
            return shot::runUntil(
                [this] { return m_model->session() && FoodSessionModel::isClosed(*m_model->session()); },
                10000);
        }
        if (step.contains("refresh")) {
            detach(m_model->refresh(), "shot refresh");
            return shot::runUntil([this] { return !m_model->isRefreshing(); }, 10000);
        }
        if (step.contains("newRoundDialog")) {
            QObject *result
                = m_window ? m_window->findChild<QObject *>(QStringLiteral("foodRecommendation")) : nullptr;
            // setProperty returns false when the item declares no such property, so a renamed QML
            // property fails the step.
            return result && result->setProperty("confirmNewRound", true);
        }
        if (step.contains("menu")) {
            QObject *menu = m_window ? m_window->findChild<QObject *>(QStringLiteral("shotMenu")) : nullptr;
            const QString id = step.value("menu").toString();
            // The id serves as the displayed name too.
            return menu
                && menu->setProperty(
                    "canteen", QVariantMap { { QStringLiteral("id"), id }, { QStringLiteral("name"), id } });
        }
        if (step.contains("fault")) {
            const QJsonObject f = step.value("fault").toObject();
            dev::DevLunchHooks::RouteFault fault;
            fault.status = f.value("status").toInt(500);
            fault.body = f.value("body").toString().toUtf8();
            setFault(f.value("route").toString(), fault);
            return true;
        }
        if (step.contains("holdAnswers")) {
            dev::DevLunchHooks::RouteFault fault;
            // A holdMs of 0 keeps the answer back until shoot() calls releaseHeld().
            fault.holdMs = 0;
            setFault(step.value("holdAnswers").toString(), fault);
            return true;
        }
        if (step.contains("reduceMotion")) {
            SystemPrefs::shared()->setReduceMotion(step.value("reduceMotion").toBool());
            return true;
        }
        if (step.contains("advance")) {
            advance(step.value("advance").toDouble());
            return true;
        }
        if (step.contains("untilError")) {
            // Each retry waits on the clock only once its failure came back.
            return shot::runUntil(
                [this] {
                    // Every poll adds a virtual second, so retry delays pass quickly; the 20 s
                    // limit is real time.
                    advance(1);
                    return !m_model->errorText().isEmpty();
                },
                20000);
        }
        if (step.contains("settle")) {
            shot::runFor(step.value("settle").toInt());
            return true;
        }
        if (step.contains("shows")) {
            const QString name = step.value("shows").toString();
            return shot::runUntil(
                [&window, &name] {
                    // Looked up anew on every poll, since a Loader may create the item late.
                    auto *item = window.findChild<QQuickItem *>(name);
                    return item && item->isVisible();
                },
                10000);
        }
        return false;
    }

    // Declared first and so destroyed last: the services below hold pointers into it.
    testing::ScreenTestEnv m_env;
    FoodScreenServices m_services;
    QPointer<FoodDeckScreen> m_screen; ///< gone once the result replaces the deck
    QQuickWindow *m_window = nullptr;
    FoodSessionModel *m_model = nullptr;
};

} // namespace

int runLunchShots(const QCommandLineParser &parser)
{
    // The template can use only the constructor and shoot(), so their signatures must keep fitting
    // it.
    return shot::runScreenShots<LunchShots>(parser, QStringLiteral("lunch"));
}

} // namespace qvn
