// SPDX-License-Identifier: MIT
#include "tools/screentest/screenquicktest.h"

#include "core/appmodel.h"
#include "core/async.h"
#include "profile/profilephotostore.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devstate.h"
#include "tools/screentest/screentestenv.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimeZone>
#include <QtQuickTest>
#include <memory>

namespace qvn::testing {

namespace {

QtMessageHandler g_previous = nullptr;
QAtomicInt g_warnings = 0;

void failOnWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings.fetchAndAddRelaxed(1);
    g_previous(type, context, message);
}

/// What the QML tests see as `harness`.
class Harness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int warningCount READ warningCount)

public:
    explicit Harness(ScreenTestEnv &env)
        : m_env(env)
    {
    }

    int warningCount() const { return g_warnings.loadRelaxed(); }
    Q_INVOKABLE QStringList log() const { return m_env.feedback().log(); }
    Q_INVOKABLE int count(const QString &entry) const { return int(m_env.feedback().log().count(entry)); }
    Q_INVOKABLE QStringList announcements() const
    {
        QStringList out;
        for (const auto &call : m_env.feedback().calls()) {
            if (call.kind == FeedbackCall::Kind::Announcement)
                out.append(call.text);
        }
        return out;
    }
    Q_INVOKABLE void clear() { m_env.feedback().clear(); }
    Q_INVOKABLE void advance(double seconds) { m_env.advance(seconds); }
    Q_INVOKABLE void signIn() { m_env.signIn(); }
    /// A route target handed to the app model, as another screen does (`AppModel::navigate`).
    Q_INVOKABLE void navigateTo(const QString &title)
    {
        Destination destination;
        destination.title = title;
        m_env.app().navigate(destination);
    }
    /// With `on`, the server fails the friends list (500) until told otherwise.
    Q_INVOKABLE void failFriends(bool on)
    {
        dev::DevFaults faults;
        if (on) {
            faults.errorStatus = 500;
            faults.pathPrefix = QStringLiteral("/api/friends");
        }
        m_env.server().server().setFaults(faults);
    }
    /// The server fails every request under `pathPrefix` (500) until called with an empty
    /// prefix.
    Q_INVOKABLE void failPath(const QString &pathPrefix)
    {
        dev::DevFaults faults;
        if (!pathPrefix.isEmpty()) {
            faults.errorStatus = 500;
            faults.pathPrefix = pathPrefix;
        }
        m_env.server().server().setFaults(faults);
    }
    /// The server answers every request under `pathPrefix` with `status` and the JSON `body`
    /// until `failPath("")` (or another answer or failure) replaces it.
    Q_INVOKABLE void answerPath(const QString &pathPrefix, int status, const QString &body)
    {
        dev::DevFaults faults;
        faults.errorStatus = status;
        faults.errorBody = body.toUtf8();
        faults.pathPrefix = pathPrefix;
        m_env.server().server().setFaults(faults);
    }
    /// From now on the server's answers under `pathPrefix` wait until `releaseHeld`, so a
    /// screen can be looked at while its load runs.
    Q_INVOKABLE void hold(const QString &pathPrefix) { m_env.server().server().holdAnswers(pathPrefix); }
    /// Answers held now.
    Q_INVOKABLE int heldCount() const { return m_env.server().server().heldCount(); }
    /// Stops holding and sends every held answer.
    Q_INVOKABLE void releaseHeld()
    {
        m_env.server().server().stopHolding();
        m_env.server().server().releaseHeld();
    }
    /// The dev server stops as the app sees it (refused connections, its state kept), and
    /// starts again on the same port; `startServer` answers false when the port was taken.
    Q_INVOKABLE void stopServer() { m_env.server().stop(); }
    Q_INVOKABLE bool startServer() { return m_env.server().restart(); }
    /// The app model loads the user's friends and groups again from the server.
    Q_INVOKABLE void refreshFriends() { detach(m_env.app().refreshSocial(), "screen test friends"); }
    /// The server's time of day (occupancy windows) is the manual clock's present moment, and
    /// its lunch day (Zurich) that moment's date, so a lunch the server dates today is the
    /// page's today.
    Q_INVOKABLE void pinServerTime()
    {
        dev::DevState &state = m_env.server().server().state();
        QMutexLocker lock(&state.mutex);
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(m_env.clock().now() * 1000), Qt::UTC);
        state.fixedNow = now;
        state.lunch.hooks.today = now.toTimeZone(QTimeZone("Europe/Zurich")).date();
    }
    /// Scripted speech: answers the oldest permission request; false when none waits.
    Q_INVOKABLE bool answerSpeech(bool granted) { return m_env.speech().answerSpeech(granted); }
    Q_INVOKABLE bool answerMicrophone(bool granted) { return m_env.speech().answerMicrophone(granted); }
    /// Hands a recognised text to the running dictation; false when none runs.
    Q_INVOKABLE bool deliverSpeech(const QString &text, bool isFinal)
    {
        return m_env.speech().deliver(text, isFinal);
    }
    Q_INVOKABLE bool speechCapturing() const { return m_env.speech().isCapturing(); }
    /// The locales the scripted speech has a recogniser for.
    Q_INVOKABLE void setSpeechLocales(const QStringList &locales) { m_env.speech().setLocales(locales); }
    /// Requests the dev server answered so far for one path (without its query).
    Q_INVOKABLE int requests(const QString &path) const { return m_env.server().server().requests(path); }
    /// What the navigate screen sets while guidance runs; empty: none.
    Q_INVOKABLE void setGuidingTo(const QString &title)
    {
        m_env.app().setGuidingTo(title.isEmpty() ? std::nullopt : std::optional<QString>(title));
    }

private:
    ScreenTestEnv &m_env;
};

class Setup : public QObject
{
    Q_OBJECT

public:
    explicit Setup(std::function<void(ScreenTestEnv &, QQmlEngine &)> setup)
        : m_setup(std::move(setup))
    {
    }

public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvaneTest"));
        m_env = std::make_unique<ScreenTestEnv>();
        m_harness = std::make_unique<Harness>(*m_env);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), m_harness.get());
        ProfilePhotoStore::attach(*engine, &m_env->photos());
        if (m_setup)
            m_setup(*m_env, *engine);
    }
    void cleanupTestCase()
    {
        m_harness.reset();
        m_env.reset();
    }

private:
    std::function<void(ScreenTestEnv &, QQmlEngine &)> m_setup;
    std::unique_ptr<ScreenTestEnv> m_env;
    std::unique_ptr<Harness> m_harness;
};

} // namespace

int runScreenQuickTests(int argc, char **argv, const char *name,
    const std::function<void(ScreenTestEnv &env, QQmlEngine &engine)> &setup)
{
    // The runtime directory of the test home must be private, or QStandardPaths warns.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        QFile::setPermissions(
            QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_previous = qInstallMessageHandler(failOnWarnings);
    Setup hooks(setup);
    const int failures = quick_test_main_with_setup(argc, argv, name, nullptr, &hooks);
    if (g_warnings.loadRelaxed() > 0) {
        fprintf(stderr, "FAIL: %d warning(s) were printed during the QML tests\n", g_warnings.loadRelaxed());
        return failures + 1;
    }
    return failures;
}

} // namespace qvn::testing

#include "screenquicktest.moc"
