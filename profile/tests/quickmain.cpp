// SPDX-License-Identifier: MIT
// Qt Quick tests of AvatarView and the avatar editor. The harness starts a dev server, uploads a
// photo as Ada and attaches a photo store on a manual clock to the QML engine; `testPhotos`
// gives the tests the photo's address and the store's reset, makes editor states, and answers
// their photo choices from a script. `haptics` records the kit's haptics. Any warning printed
// while QML runs fails the run.
#include "core/apiclient.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/filepicker/scriptedfilepicker.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "profile/avatareditorstate.h"
#include "profile/profilephotostore.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"
#include "ui/appfonts.h"
#include "ui/kitfeedback.h"

#include <QBuffer>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_ProfilePlugin)

namespace {

QtMessageHandler g_previous = nullptr;
QAtomicInt g_warnings = 0;

void failOnWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings.fetchAndAddRelaxed(1);
    g_previous(type, context, message);
}

} // namespace

class TestPhotos : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString address MEMBER m_address CONSTANT)
    Q_PROPERTY(QObject *store READ store CONSTANT)

public:
    TestPhotos()
    {
        qvn::setKeychainStore(std::make_shared<qvn::MemoryKeychainStore>());
        qvn::AppConfig config;
        config.baseURL = m_server.baseURL();
        m_api = std::make_unique<qvn::APIClient>(config);
        {
            QMutexLocker lock(&m_server.server().state().mutex);
            m_api->setToken(m_server.server().state().issueToken(QStringLiteral("u-ada")));
        }
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(QColor(0xC8, 0x28, 0x1E));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_address = qvn::waitForTask(m_api->uploadProfilePhoto(bytes));
        m_store = std::make_unique<qvn::ProfilePhotoStore>(*m_api, m_clock);
    }
    QObject *store() const { return m_store.get(); }
    qvn::ProfilePhotoStore &photoStore() { return *m_store; }
    Q_INVOKABLE void reset() { m_store->reset(); }
    /// Whether the store was asked for the photo since its last reset (loading or loaded).
    Q_INVOKABLE bool asked() const
    {
        return m_store->isInflight(m_address) || !m_store->cachedImage(m_address).isNull();
    }
    /// A new editor state as a profile with `photoUrl` (may be empty) and no avatar record opens
    /// it; its photo choices come from `queuePick`.
    Q_INVOKABLE QObject *newEditor(const QString &photoUrl)
    {
        auto *state = new qvn::AvatarEditorState(this);
        state->init(std::nullopt, photoUrl.isEmpty() ? std::nullopt : std::optional(photoUrl));
        state->setFilePicker(&m_picker);
        return state;
    }
    /// The next photo choice: a `width` × `height` PNG, written for it.
    Q_INVOKABLE void queuePick(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(0x2E, 0x8B, 0x57));
        const QString path = m_dir.filePath(QStringLiteral("pick-%1.png").arg(++m_picks));
        image.save(path, "PNG");
        m_picker.enqueue(qvn::FilePick::picked(path));
    }
    /// Requests for the photo the server answered.
    Q_INVOKABLE int gets() { return m_server.server().requestCountsByPath().value(m_address); }

private:
    qvn::dev::DevServerThread m_server;
    qvn::ManualClock m_clock { 1000 };
    std::unique_ptr<qvn::APIClient> m_api;
    std::unique_ptr<qvn::ProfilePhotoStore> m_store;
    QString m_address;
    qvn::ScriptedFilePicker m_picker;
    QTemporaryDir m_dir;
    int m_picks = 0;
};

/// The haptics the kit played, as `RecordingFeedback` writes them ("selection", "impact light").
class Haptics : public QObject
{
    Q_OBJECT

public:
    Haptics() { qvn::KitFeedback::install(&m_feedback); }
    ~Haptics() override { qvn::KitFeedback::install(nullptr); }
    Q_INVOKABLE QStringList log() const { return m_feedback.log(); }
    Q_INVOKABLE void clear() { m_feedback.clear(); }

private:
    qvn::RecordingFeedback m_feedback;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        g_previous = qInstallMessageHandler(failOnWarnings);
        qvn::AppFonts::registerBundledFonts();
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_photos = std::make_unique<TestPhotos>();
        qvn::ProfilePhotoStore::attach(*engine, &m_photos->photoStore());
        engine->rootContext()->setContextProperty(QStringLiteral("testPhotos"), m_photos.get());
        m_haptics = std::make_unique<Haptics>();
        engine->rootContext()->setContextProperty(QStringLiteral("haptics"), m_haptics.get());
    }
    void cleanupTestCase()
    {
        // The dev server's thread ends while the application still runs.
        m_photos.reset();
        if (g_warnings.loadRelaxed() > 0)
            qFatal("%d warning(s) while the QML tests ran", g_warnings.loadRelaxed());
    }

private:
    std::unique_ptr<TestPhotos> m_photos;
    std::unique_ptr<Haptics> m_haptics;
};

QUICK_TEST_MAIN_WITH_SETUP(profile_quick, Setup)
#include "quickmain.moc"
