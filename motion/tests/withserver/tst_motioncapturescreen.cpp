// SPDX-License-Identifier: MIT
// The measuring screen on the dev server's campus with a replayed ride: the setup form from
// the venue data, a ride with its live panel and marks, saving and uploading, sharing and
// deleting, leaving mid-ride, and the starts and deletes that fail.
#include "core/apiclient.h"
#include "core/appsettings.h"
#include "core/processuntil.h"
#include "core/waitfortask.h"
#include "motion/motioncaptures.h"
#include "motion/motioncapturescreen.h"
#include "motion/motionfloorchoice.h"
#include "motion/motionuploader.h"
#include "motion/recordinglistmodel.h"
#include "platform/appstate/manualapplicationstate.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/replay/sensorreplay.h"
#include "platform/share/recordingfilesharing.h"
#include "tools/devserver/devserverthread.h"
#include "venue/store/venuestore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// Drives the measuring screen from the setup form to the uploaded file, with a dev server behind
// the client and sensor readings from this short trace. The trace uses the same time scale as the
// replay clock, so a test moves a ride along by setting the clock. Before each test, init() builds
// a new folder, server, client, uploader and set of services. The screen is made from those
// services on first use, so a test that needs different ones must change them before calling
// show(). Venue loads and uploads finish later, and the tests wait for them with processUntil.
const QByteArray kTrace = R"({"type":"header","building":"HG","origin":{"lon":7.4,"lat":46.9},"t0":1000}
{"type":"altimeter","t":1000.5,"relAltM":-0.25}
{"type":"pedometer","t":1001,"steps":3}
{"type":"altimeter","t":1003,"relAltM":4.5}
)";

// Finds a value of the live panel by its label. A missing row gives "?", so a comparison fails
// with a text that tells it apart from an empty value.
QString row(const MotionCaptureScreen &screen, const char *label)
{
    for (const QVariant &r : screen.liveRows()) {
        if (r.toMap().value("label").toString() == QLatin1String(label))
            return r.toMap().value("value").toString();
    }
    return QStringLiteral("?");
}

// Reads the marks back from a saved recording in file order. Lines that do not parse, such as the
// empty piece after the last line feed, become empty objects without a type and are passed over. A
// file that cannot be opened gives an empty list.
QList<QJsonObject> marksIn(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> marks;
    if (!file.open(QIODevice::ReadOnly))
        return marks;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value("type").toString() == u"mark")
            marks << object;
    }
    return marks;
}

} // namespace

class TestMotionCaptureScreen : public QObject
{
    Q_OBJECT
private slots:
    // Sets up the parts in order of dependence, since later ones hold references or pointers to
    // earlier ones: the client needs the server's address, the uploader needs client, settings and
    // clock, and the services point at nearly all of them.
    void init()
    {
        m_dir.emplace();
        m_server.emplace();
        AppConfig config;
        config.baseURL = m_server->baseURL();
        m_api = std::make_unique<APIClient>(config);
        m_server->grantAdmin(*m_api);
        {
            // The state is shared with the server's thread, so the token is issued with its mutex
            // held. The braces release it before the rest of the setup.
            QMutexLocker lock(&m_server->server().state().mutex);
            m_api->setToken(m_server->server().state().issueToken(QStringLiteral("u-ada")));
        }
        m_settings = std::make_unique<AppSettings>(m_dir->filePath("settings.ini"));
        // The clock starts at the trace's t0 of 1000, so a clock value of 1001.5 means one and a
        // half seconds into the trace.
        m_clock = std::make_unique<ReplayClock>(1000);
        m_replay = std::make_unique<SensorReplay>(*SensorTrace::parse(kTrace), m_clock.get());
        m_replay->setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        m_uploader = std::make_unique<MotionUploader>(*m_api, *m_settings, *m_clock, folder());
        // Qt Test runs all test functions on one object, so an estimate or a failing removal set
        // by one test would otherwise reach the next.
        m_estimate.reset();
        m_failRemoval = false;
        // This comes last because it copies the addresses of the objects made above into the
        // services.
        useCaptures(folder());
    }
    // Takes the parts down from user to used. The screen goes first because its services point at
    // the uploader and the replay, and the server goes last because the client talks to it. The
    // folder, settings and clock stay until the next init() replaces them.
    void cleanup()
    {
        m_screen.reset();
        m_uploader.reset();
        m_replay.reset();
        m_api.reset();
        m_server.reset();
    }

    void aVenueFaultLeavesOnlyEmptyChoices()
    {
        // The faults are set before the screen is shown, so its very first venue request meets
        // them.
        m_server->server().setFaults(DevFaults::unavailable());
        show();
        QVERIFY(processUntil([&] { return !m_screen->venueLoading(); }));
        QVERIFY(m_screen->levels().isEmpty());
        QCOMPARE(m_screen->fromLevel(), QString());
        QCOMPARE(m_screen->toLevel(), QString());
        // The entry for choosing no unit is there even when no units could be loaded.
        QCOMPARE(m_screen->unitOptions().size(), 1);
        QCOMPARE(
            m_screen->unitOptions().first().toMap().value("label").toString(), QStringLiteral("— none —"));
        QVERIFY(!m_screen->canStart());
    }

    void theUsersFloorAndNearestShaftAreChosen()
    {
        // The position is nowhere near the campus, but the level matches and the floor has a
        // single lift, so that lift is still the nearest one.
        m_estimate = estimate("QHV.HG.1", 0, 0);
        // The screen is made by hand here because the building must be set before it is shown;
        // show() then keeps the existing screen.
        m_screen = std::make_unique<MotionCaptureScreen>(m_services);
        m_screen->setBuilding("hg"); // matched ignoring case, kept as typed
        show();
        QVERIFY(processUntil([&] { return !m_screen->venueLoading() && !m_screen->units().isEmpty(); }));
        QCOMPARE(m_screen->building(), QStringLiteral("hg"));
        QCOMPARE(m_screen->fromLevel(), QStringLiteral("QHV.HG.1"));
        // The floors are listed top first, so the default target is the head of the list.
        QCOMPARE(m_screen->toLevel(), m_screen->levels().first().id);
        QVERIFY(m_screen->toLevel() != m_screen->fromLevel());
        const auto lifts = m_screen->filteredUnits();
        QCOMPARE(lifts.size(), 1);
        QCOMPARE(m_screen->unitId(), lifts.first().id);
        QCOMPARE(m_screen->selectedUnit()->id, lifts.first().id);
        // Standing at the last stair core, switching kinds picks it.
        const auto stairs = MotionFloorChoice::filtered(m_screen->units(), MotionCaptureKind::Stairs);
        // With a single stair core, choosing the last one would prove nothing about distance.
        QVERIFY(stairs.size() >= 2);
        // The services ask for the estimate through a function that reads this member, so the
        // running screen sees the new position without being told.
        m_estimate = estimate("QHV.HG.1", stairs.last().lon, stairs.last().lat);
        m_screen->setKindName("stairs");
        QCOMPARE(m_screen->unitChoiceTitle(), QStringLiteral("Stair core"));
        QCOMPARE(m_screen->unitId(), stairs.last().id);
    }

    void aLoadOvertakenByAnotherStartFloorIsDropped()
    {
        show();
        // The first load must be over before the spy is attached, or its end would be counted
        // among the two expected below.
        QVERIFY(processUntil([&] { return !m_screen->venueLoading() && !m_screen->loadingUnits(); }));
        m_screen->setFromLevel("QHV.HG.1");
        QVERIFY(processUntil([&] { return unitsOn("QHV.HG.1"); }));
        // Floor 1 now comes from the store at once, floor 2 from the server after it.
        QSignalSpy ended(m_screen.get(), &MotionCaptureScreen::unitsLoadEnded);
        m_screen->setFromLevel("QHV.HG.2");
        m_screen->setFromLevel("QHV.HG.1");
        // Both loads report their end, including the overtaken one. Waiting for two makes sure the
        // late answer for floor 2 has come in before the units are checked, since it is that
        // answer which could overwrite floor 1.
        QVERIFY(processUntil([&] { return ended.size() == 2; }));
        QVERIFY(unitsOn("QHV.HG.1"));
        QVERIFY(!m_screen->loadingUnits());
    }

    void aRideIsShownMarkedSavedAndUploaded()
    {
        m_estimate = estimate("QHV.HG.E", 7.4, 46.9);
        m_estimate->inLift = true;
        show();
        QVERIFY(processUntil([&] { return !m_screen->venueLoading() && m_screen->canStart(); }));
        m_screen->startRecording();
        QVERIFY(m_screen->recorder()->isRecording());
        QVERIFY(!m_screen->canLeave());
        // At 1001.5 the readings of 1000.5 and 1001 are due and the one of 1003 is not. The panel
        // therefore shows -0.25 m and 3 steps, and 1001.5 - 1000 gives 1.5 s.
        m_clock->setNow(1001.5);
        QCOMPARE(row(*m_screen, "Elapsed"), QStringLiteral("1.5 s"));
        QCOMPARE(row(*m_screen, "Rel. altitude"), QStringLiteral("-0.25 m"));
        QCOMPARE(row(*m_screen, "In lift"), QStringLiteral("YES"));
        QCOMPARE(row(*m_screen, "Steps"), QStringLiteral("3"));
        // The second argument decides whether the mark carries a level: this one is saved without,
        // while "arrived" below is saved with the target floor.
        m_screen->mark("doors_closed", false);
        // Going to the background during a ride adds a mark by itself, which is why two calls to
        // mark() end in three marks.
        m_state.enterBackground();
        // This is exactly the time of the last altimeter reading, which must count as due.
        // Positive altitudes are shown with their sign.
        m_clock->setNow(1003);
        m_screen->mark("arrived", true);
        QCOMPARE(row(*m_screen, "Rel. altitude"), QStringLiteral("+4.50 m"));
        QCOMPARE(row(*m_screen, "Marks"), QStringLiteral("3 (last: arrived)"));
        QVERIFY(m_screen->recorder()->backgroundedWhileRecording());

        QSignalSpy passes(m_uploader.get(), &MotionUploader::passFinished);
        m_screen->stopRecording();
        const QString saved = m_screen->lastSaved();
        QVERIFY(!saved.isEmpty());
        QVERIFY(m_screen->canLeave());
        // Stopping hands the file to the uploader at once, so the upload may be waiting or already
        // under way when the text is read.
        QVERIFY2(QStringList({ "Waiting to upload", "Uploading…" }).contains(m_screen->lastSavedStatusText()),
            qPrintable(m_screen->lastSavedStatusText()));
        QVERIFY(processUntil([&] { return m_screen->lastSavedStatusText() == u"Uploaded"; }));
        QCOMPARE(m_screen->lastSavedStatusColor(), QStringLiteral("success"));
        const auto marks = marksIn(saved);
        QCOMPARE(marks.size(), 3);
        QVERIFY(!marks.at(0).contains("level"));
        QCOMPARE(marks.at(1).value("label").toString(), QStringLiteral("app_background"));
        QCOMPARE(marks.at(2).value("level").toString(), m_screen->toLevel());
        // The uploader shares these settings, so looking up the saved name gives the identifier
        // the file was sent under.
        const QString id = MotionCaptures::recordingId(*m_settings, QFileInfo(saved).fileName());
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The server's copy is compared byte for byte with the file on disk.
        QCOMPARE(waitForTask(m_api->rawRequest("GET", "/__dev/motion?id=" + id, std::nullopt, {})).body,
            file.readAll());

        m_screen->shareRecording(saved);
        QCOMPARE(m_sharing.shared(), QStringList { saved });
    }

    void anUnavailableServerSaysSo()
    {
        // The fault covers only the upload path. The venue data must still load, or the ride could
        // not start.
        DevFaults faults;
        faults.pathPrefix = QStringLiteral("/api/contribute/motion");
        faults.errorStatus = 404;
        m_server->server().setFaults(faults);
        rideAndStop();
        // Waits for the two passing texts to go away instead of for the final one, so a wrong
        // outcome shows up in the comparison below and not as a bare timeout.
        QVERIFY(processUntil([&] {
            return m_screen->lastSavedStatusText() != u"Waiting to upload"
                && m_screen->lastSavedStatusText() != u"Uploading…";
        }));
        QCOMPARE(m_screen->lastSavedStatusText(), QStringLiteral("Saved — will upload when available"));
        QCOMPARE(m_screen->lastSavedStatusColor(), QStringLiteral("amber"));
    }

    void deletingTheOnlyFileLeavesNone()
    {
        rideAndStop();
        QCOMPARE(m_screen->recordings()->count(), 1);
        m_screen->deleteRecording(0);
        QCOMPARE(m_screen->recordings()->count(), 0);
        QVERIFY(m_screen->lastSaved().isEmpty());
        QVERIFY(m_screen->deleteError().isEmpty());
    }

    void aFileThatStaysKeepsItsRowAndIsNotSentAgain()
    {
        rideAndStop();
        QVERIFY(processUntil([&] { return m_screen->lastSavedStatusText() == u"Uploaded"; }));
        const QString name = QFileInfo(m_screen->lastSaved()).fileName();
        // The removal function reads this flag when it is called, so setting it now affects the
        // screen that is already open. The file is then left untouched and the removal reported as
        // failed.
        m_failRemoval = true;
        m_screen->deleteRecording(0);
        QCOMPARE(m_screen->recordings()->count(), 1);
        QCOMPARE(m_screen->deleteError(), QStringLiteral("Couldn't delete %1.").arg(name));
        // A failed delete must not make the uploader forget the file, or the recording would count
        // as new and be sent a second time.
        QCOMPARE(m_uploader->status(name), MotionUploader::Status::Uploaded);
        QCOMPARE(m_screen->recordings()->data(
                     m_screen->recordings()->index(0), RecordingListModel::StatusTextRole),
            QVariant(QStringLiteral("Uploaded")));
    }

    void leavingMidRideSavesAndLists()
    {
        show();
        QVERIFY(processUntil([&] { return m_screen->canStart(); }));
        m_screen->startRecording();
        m_clock->setNow(1002);
        // Hiding the screen is how leaving is played here; it has to end the ride and save the
        // file as a normal stop does.
        m_screen->setShowing(false);
        QVERIFY(!m_screen->recorder()->isRecording());
        QCOMPARE(m_screen->recordings()->count(), 1);
        QCOMPARE(m_screen->recordings()->paths().first(), m_screen->lastSaved());
    }

    void aFailedStartShowsItsErrorOnTheForm()
    {
        // A plain file stands where the captures folder should be, so no recording can be created
        // below that path.
        QFile blocker(m_dir->filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The services are swapped before show(), because the screen takes them when it is made.
        useCaptures(m_dir->filePath("blocked"));
        show();
        QVERIFY(processUntil([&] { return m_screen->canStart(); }));
        m_screen->startRecording();
        QVERIFY(!m_screen->recorder()->isRecording());
        QVERIFY2(m_screen->setupError().startsWith("Couldn't create the recording file: "),
            qPrintable(m_screen->setupError()));
    }

private:
    // An empty list has to be refused explicitly, since all_of is true for it and a load that has
    // not finished would pass as the right floor.
    bool unitsOn(const QString &level) const
    {
        const auto &units = m_screen->units();
        return !units.isEmpty() && std::all_of(units.begin(), units.end(), [&](const MotionCaptureUnit &u) {
            return u.levelId == level;
        });
    }

    QString folder() const { return m_dir->filePath("captures"); }

    // Fills the services for the next screen. Most entries are plain pointers to members, so those
    // members must outlive the screen. The functions capture the test object instead and read the
    // estimate and the removal flag at the time of each call.
    void useCaptures(const QString &captures)
    {
        MotionCaptureScreen::Services s;
        s.recorder.motionSensors = m_replay->motionSensorsFactory();
        s.recorder.locationManagers = m_replay->locationManagerFactory();
        s.recorder.clock = m_clock.get();
        s.recorder.feedback = &m_feedback;
        s.recorder.settings = m_settings.get();
        s.recorder.folder = captures;
        s.fused = [this] { return m_estimate; };
        s.uploader = m_uploader.get();
        s.venue = [this] {
            // Each call makes a new store for the caller to own, with its cache below the test's
            // folder so that nothing is left over from earlier tests.
            auto store = std::make_unique<VenueStore>(*m_api, *m_settings);
            store->setCacheDirectory(m_dir->filePath("cache"));
            return store;
        };
        s.applicationState = &m_state;
        s.sharing = &m_sharing;
        s.defaultBuildingCode = QStringLiteral("HG");
        // When the flag is set, the file is not touched at all, and the caller only sees a failed
        // removal.
        s.removeFile = [this](const QString &path) { return !m_failRemoval && QFile::remove(path); };
        m_services = s;
    }

    void show()
    {
        if (!m_screen)
            m_screen = std::make_unique<MotionCaptureScreen>(m_services);
        m_screen->setShowing(true);
    }

    // Records the shortest useful ride, from 1000 to 1002, and leaves the saved file on the screen
    // for the calling test. Faults have to be set before it is called, because the upload begins
    // with the stop.
    void rideAndStop()
    {
        show();
        QVERIFY(processUntil([&] { return m_screen->canStart(); }));
        m_screen->startRecording();
        m_clock->setNow(1002);
        m_screen->stopRecording();
        QVERIFY(!m_screen->lastSaved().isEmpty());
    }

    static FusedEstimate estimate(const char *level, double lon, double lat)
    {
        FusedEstimate e;
        e.lon = lon;
        e.lat = lat;
        e.levelId = QString::fromLatin1(level);
        e.source = FusionSource::Fused;
        return e;
    }

    // Members are destroyed in reverse order, so the screen goes before everything its services
    // point to, and the folder goes last.
    std::optional<QTemporaryDir> m_dir;
    std::optional<DevServerThread> m_server;
    std::unique_ptr<APIClient> m_api;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ReplayClock> m_clock;
    std::unique_ptr<SensorReplay> m_replay;
    std::unique_ptr<MotionUploader> m_uploader;
    RecordingFeedback m_feedback;
    ManualApplicationState m_state;
    RecordingFileSharing m_sharing;
    std::optional<FusedEstimate> m_estimate;
    bool m_failRemoval = false;
    MotionCaptureScreen::Services m_services;
    std::unique_ptr<MotionCaptureScreen> m_screen;
};

QTEST_GUILESS_MAIN(TestMotionCaptureScreen)
#include "tst_motioncapturescreen.moc"
