// SPDX-License-Identifier: MIT
#include "tools/shot/onboardingshots.h"

#include "navigate/navigatescreen.h"
#include "profile/avatareditorstate.h"
#include "profile/profilephotostore.h"
#include "shell/onboarding/onboardingmodel.h"
#include "shell/scene/shellapp.h"
#include "shell/signin/portalbrowserpath.h"
#include "timetable/schedulescreen.h"
#include "tools/devserver/devserverthread.h"
#include "tools/screentest/screentestenv.h"
#include "tools/screentest/signinharness.h"
#include "tools/shot/shotwait.h"
#include "ui/qmlservices.h"
#include "ui/themestore.h"

#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace qvn::shot {

namespace {

// The unlock screen as the onboarding presents it: a sheet that cannot be swiped away.
QByteArray unlockWindow(const QJsonObject &session)
{
    // Compact JSON is also a valid JavaScript expression, so the session is spliced into the QML
    // source as it is: {"userId":"u-grace"} becomes the first argument of unlock(), with its
    // quotes and escapes already in place.
    const QByteArray json = QJsonDocument(session).toJson(QJsonDocument::Compact);
    return QByteArrayLiteral(
               "import QtQuick\nimport Quorvane.Ui\nimport Quorvane.Onboarding\n"
               "PhoneWindow { visible: true; content: Component { Item {\n"
               "  AppBackground { anchors.fill: parent }\n"
               "  PresentedSheet { open: true; interactiveDismissal: false; showsDragIndicator: false\n"
               "    transitionMs: 0\n"
               "    SSOPassphraseView { id: unlock; anchors.fill: parent\n"
               "      model: OnboardingScreens.unlock(")
        + json
        + QByteArrayLiteral(", unlock)\n"
                            "      Component.onCompleted: if (")
        + (session.value("replace").toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false"))
        + QByteArrayLiteral(") model.toggleReplace() } } } } }\n");
}

// Finds the view by object name and reads its "model" property. The result is null when the window
// holds no such item or the property holds another type, and shootOnboarding() then draws nothing.
OnboardingModel *onboardingModel(QQuickWindow *window)
{
    auto *view = window->findChild<QQuickItem *>(QStringLiteral("onboarding"));
    return view ? view->property("model").value<OnboardingModel *>() : nullptr;
}

/// Walks the onboarding to the state's step; false when it did not get there.
bool reachStep(const QJsonObject &state, OnboardingModel &model, testing::SignInHarness &signin)
{
    // A state without "step" stays on the welcome page. A name that none of the tests below match
    // is handled like "signIn".
    const QString step = state.value("step").toString(QStringLiteral("welcome"));
    if (step == u"welcome")
        return true;
    if (step == u"optIns" || step == u"avatar") {
        // The token is handed over before the model moves. One advance() must then lead to the
        // opt-ins and a second to the avatar; the return compares the model's own step, without
        // waiting.
        signin.giveToken(QStringLiteral("u-grace"));
        model.advance();
        if (step == u"avatar")
            model.advance();
        return model.step()
            == (step == u"avatar" ? OnboardingModel::Step::Avatar : OnboardingModel::Step::OptIns);
    }
    model.advance();
    if (step == u"replaceQuestion") {
        // The server's key state is arranged before the password is sent, because the question
        // about replacing the key comes out of that sign-in. It arrives asynchronously, hence the
        // wait of up to 10 s.
        signin.setPassword(QStringLiteral("grace"), QStringLiteral("pw-grace"));
        signin.dropServerKey(QStringLiteral("u-grace"));
        signin.setUpKeyElsewhere(QStringLiteral("u-grace"), QStringLiteral("a passphrase"));
        model.setUsername(QStringLiteral("grace"));
        model.setPassword(QStringLiteral("pw-grace"));
        model.advance();
        return runUntil([&model] { return model.askingReplaceKey(); }, 10000);
    }
    // A missing "username" leaves the field empty.
    model.setUsername(state.value("username").toString());
    if (state.value("error").toBool()) {
        model.setPassword(QStringLiteral("not the password"));
        model.advance();
        // The refusal comes from the server, so the picture has to wait until the model carries an
        // error text.
        return runUntil([&model] { return !model.error().isEmpty(); }, 10000);
    }
    // Without "error" nothing is submitted: the picture shows the username step with the name
    // typed in.
    return model.step() == OnboardingModel::Step::Username;
}

/// The avatar step's editor as the state sets it: "avatarMode", a sample photo picked
/// ("pickPhoto"), its "zoom", then the editor's "Remove" ("removePhoto"). False when the
/// picked photo was not read.
bool setUpAvatar(const QJsonObject &state, OnboardingModel &model, testing::SignInHarness &signin)
{
    // This runs for each onboarding step, not just the avatar one, so the model must have an
    // editor from the welcome page on.
    AvatarEditorState &editor = *model.avatar();
    if (state.contains("avatarMode"))
        editor.setMode(state.value("avatarMode").toString());
    if (state.value("pickPhoto").toBool()) {
        signin.queuePhoto();
        editor.pickPhoto();
        // Both conditions count: there must be an image and no load may be running, so that the
        // zoom and the removal below act on the picked photo.
        if (!runUntil([&editor] { return editor.hasPhotoImage() && !editor.isLoadingPhoto(); }, 10000))
            return false;
    }
    if (state.contains("zoom"))
        editor.setPhotoZoom(state.value("zoom").toDouble(1));
    // Removal comes last, so it acts on the editor after mode, photo and zoom are set.
    if (state.value("removePhoto").toBool())
        editor.remove();
    return true;
}

} // namespace

bool preparePortal(testing::ScreenTestEnv &env, QQmlEngine &engine)
{
    // Tested before anything is started: without the browser plugin the portal's listener stays
    // closed.
    if (portalBrowserImportPath().isEmpty())
        return false;
    addPortalBrowserImportPath(engine);
    dev::DevPortal &portal = env.server().server().portal();
    bool started = false;
    // start() has to run on the thread the portal lives on. The blocking call waits for it, which
    // keeps the captured reference to `started` valid; called from the portal's own thread it
    // would deadlock.
    QMetaObject::invokeMethod(
        &portal, [&] { started = portal.start(); }, Qt::BlockingQueuedConnection);
    return started;
}

bool waitForPortalPage(QQuickWindow &window)
{
    return runUntil(
        [&window] {
            // The sheet is looked up again at each poll, since it may not exist at the first one.
            // Only the URL's path is compared, so a query behind "/login" does not matter.
            auto *sheet = window.findChild<QQuickItem *>(QStringLiteral("ssoLoginSheet"));
            auto *browser = sheet ? sheet->property("browser").value<QQuickItem *>() : nullptr;
            return browser && sheet->property("pageLoaded").toBool()
                && browser->property("currentUrl").toUrl().path() == u"/login";
        },
        60000);
}

bool shootOnboarding(const QJsonObject &state, const QString &path, testing::ScreenTestEnv &env,
    testing::SignInHarness &signin, ShellApp &shell)
{
    // The theme store is shared between states, so both appearance and parchment are written each
    // time, even to their defaults.
    ThemeStore::shared()->setAppearance(state.value("appearance").toString() == u"dark"
            ? ThemeStore::Appearance::Dark
            : ThemeStore::Appearance::Light);
    ThemeStore::shared()->setMarauder(state.value("parchment").toBool());
    signin.setAuthMode(state.value("authMode").toString(QStringLiteral("password")));
    signin.signOut();

    QQmlApplicationEngine engine;
    ProfilePhotoStore::attach(engine, &env.photos());
    // Services are put or withheld before loadData(), because the QML is instantiated during that
    // call.
    QmlServices::put(engine, &shell);
    QmlServices::withhold<NavigateScreen::Services>(engine);
    QmlServices::withhold<ScheduleScreen::Services>(engine);
    const bool portal = state.value("portal").toBool();
    if (portal && !preparePortal(env, engine))
        return false;
    const bool unlock = state.contains("unlock");
    if (unlock) {
        QJsonObject session = state.value("unlock").toObject();
        // insert() replaces existing keys, so the session belongs to this user whatever the
        // state's "unlock" object says.
        session.insert("userId", QStringLiteral("u-grace"));
        session.insert("username", QStringLiteral("grace"));
        engine.loadData(unlockWindow(session));
    } else {
        // The launch is skipped: the root view shows the onboarding at once.
        engine.loadData(
            QByteArrayLiteral("import QtQuick\nimport Quorvane.Ui\nimport Quorvane.Shell\n"
                              "PhoneWindow { visible: true; content: Component { RootView {} } }\n"));
    }
    // QML that fails to load leaves no root object; the function then skips the drawing but still
    // restores the sign-in below.
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    bool drawn = false;
    if (window) {
        runFor(300); // the first frames and the sign-in mode's answer
        OnboardingModel *model = unlock ? nullptr : onboardingModel(window);
        // The order matters: the avatar editor is set up only once the step is reached. The unlock
        // screen has no onboarding model and is ready at once.
        bool ready
            = unlock || (model && reachStep(state, *model, signin) && setUpAvatar(state, *model, signin));
        if (ready && portal) {
            model->openPortal();
            ready = waitForPortalPage(*window);
        }
        if (ready) {
            runFor(600); // the step's arrival and the sheet's rise
            // A pushed page wholly in view, not halfway in.
            const QImage image = shot::grabSettled(*window);
            drawn = !image.isNull() && image.save(path, "PNG");
        }
    }
    // The environment outlives this call, so the user and the password mode are restored whether
    // or not a picture was drawn.
    env.signIn();
    signin.setAuthMode(QStringLiteral("password"));
    return drawn;
}

} // namespace qvn::shot
