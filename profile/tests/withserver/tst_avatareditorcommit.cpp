// SPDX-License-Identifier: MIT
// The avatar editor's commit against the dev server over loopback: uploads (the bytes the
// server keeps carry no location), removals, failures that keep the state for a second try,
// and the record each mode yields.
#include "../photofixtures.h"
#include "core/apiclient.h"
#include "core/appservices.h"
#include "core/processuntil.h"
#include "core/waitfortask.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "profile/avatareditorstate.h"
#include "profile/pickedphotoreader.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::dev;
using namespace qvn::test;

namespace {

struct CountingStore : PhotoStoreControl
{
    int resets = 0;
    void reset() override { ++resets; }
};

/// Makes `state` hold `image` as its picked photo at once.
void pick(AvatarEditorState &state, const QImage &image)
{
    // The reader ignores the path and returns a finished future, so no file is needed.
    state.setPhotoReader([image](const QString &) { return QtFuture::makeReadyFuture(image); });
    // The cache key differs between separately made images, so a second pick also sets a different
    // source.
    state.setPhotoSource(QStringLiteral("picked-%1.jpg").arg(image.cacheKey()));
    // Lets a result that is handed over through the event loop arrive before the caller goes on.
    QCoreApplication::processEvents();
}

} // namespace

class TestAvatarEditorCommit : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevServerThread> m_server;
    std::unique_ptr<APIClient> m_api;
    CountingStore m_store;

    // Counts uploads and deletions alike, as both use this path.
    int photoRequests() { return m_server->server().requests(QStringLiteral("/api/me/photo")); }

    std::optional<AvatarDTO> commit(AvatarEditorState &state)
    {
        // Blocks until the task is done and passes on its exception, which the failure case relies
        // on.
        return waitForTask(state.commit(*m_api, &m_store));
    }

private slots:
    // Keeps the tokens in memory, so a run does not touch the platform's keychain.
    void initTestCase() { setKeychainStore(std::make_shared<MemoryKeychainStore>()); }

    void init()
    {
        m_server = std::make_unique<DevServerThread>();
        AppConfig config;
        config.baseURL = m_server->baseURL();
        m_api = std::make_unique<APIClient>(config);
        // The server works in another thread, so its state may be changed only under this mutex.
        // The lock is released before any request is made.
        QMutexLocker lock(&m_server->server().state().mutex);
        m_api->setToken(m_server->server().state().issueToken(QStringLiteral("u-ada")));
        lock.unlock();
        m_store.resets = 0;
    }

    void cleanup()
    {
        // The client goes first, so it never outlives the server it talks to.
        m_api.reset();
        m_server.reset();
    }

    void uploadGivesANewAddressWithoutLocation()
    {
        AvatarEditorState state;
        state.setMode(QStringLiteral("photo"));
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(jpegWithExif(halvesImage(80, 40)));
        file.close();
        state.setPhotoSource(file.fileName());
        // Reading the file is asynchronous; a commit before this point would have no picked photo
        // to upload.
        QVERIFY(processUntil([&] { return !state.isLoadingPhoto(); }));
        QVERIFY(state.hasPhotoImage());

        const auto record = commit(state);
        QVERIFY(!record); // photo mode: the profile's photo address carries it
        const QString address = state.existingPhotoUrl();
        QVERIFY(address.startsWith(QLatin1String("/api/users/u-ada/photo/")));
        // After the upload the picked image is dropped, yet a photo still exists through its
        // address.
        QVERIFY(!state.hasPhotoImage() && state.hasPhoto());
        QCOMPARE(m_store.resets, 1);

        const QByteArray kept = waitForTask(m_api->getData(address, {}, 5'000'000));
        // In a JPEG the marker 0xe1 (APP1) carries Exif and 0xed (APP13) carries IPTC data. The
        // search for the text below also covers other places in the bytes.
        const QList<int> markers = appMarkers(kept);
        QVERIFY2(
            !markers.contains(0xe1) && !markers.contains(0xed), "the server keeps an Exif or IPTC block");
        QVERIFY(!kept.contains("Exif"));
        const QImage upright = QImage::fromData(kept, "JPEG");
        // The 80 × 40 source comes back as a 40 × 40 square.
        QCOMPARE(upright.size(), QSize(40, 40));
        // The two points lie near opposite corners, so a picture with red on the left and blue on
        // the right would fail both checks.
        QCOMPARE(upright.pixelColor(30, 8).red() > 200, true); // red above …
        QCOMPARE(upright.pixelColor(8, 30).blue() > 200, true); // … blue: turned upright
    }

    void recordPerMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("kind"); // empty: none

        // A picked photo is uploaded even though the figure is what the record describes.
        QTest::newRow("builder with a picked photo") << "builder"
                                                     << "polly" << true << "builder";
        QTest::newRow("preset") << "preset"
                                << "jo" << false << "preset";
        // Without an id there is nothing to refer to, so no record results.
        QTest::newRow("preset without id") << "preset"
                                           << "" << false << "";
        QTest::newRow("photo, uploaded") << "photo"
                                         << "polly" << true << "";
    }

    void recordPerMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, presetId);
        QFETCH(bool, picked);
        QFETCH(QString, kind);

        AvatarEditorState state;
        state.setMode(mode);
        state.setPresetId(presetId);
        if (picked)
            pick(state, halvesImage(64, 64));
        // Taken before the commit, so the comparison below uses the figure as it was handed in.
        const AvatarSpec figure = state.spec();
        const auto record = commit(state);
        QCOMPARE(photoRequests(), picked ? 1 : 0);
        QCOMPARE(state.existingPhotoUrl().isEmpty(), !picked);
        QCOMPARE(record ? record->kind : QString(), kind);
        if (kind == QLatin1String("builder"))
            QCOMPARE(AvatarSpec::fromJson(record->spec.value()), figure);
        if (kind == QLatin1String("preset"))
            QCOMPARE(record->presetId, std::optional(presetId));
        if (record)
            QVERIFY(!record->photoUrl);
    }

    void removeDeletesTheServersPhoto()
    {
        // Uploaded directly through the client, so the server really has a photo to delete. This
        // request is counted too, which is why the number is read again before the commit.
        const QString address = waitForTask(m_api->uploadProfilePhoto(encoded(halvesImage(8, 8), "jpeg")));
        AvatarEditorState state;
        state.init({}, address);
        state.remove();
        const int before = photoRequests();
        QVERIFY(!commit(state));
        QCOMPARE(photoRequests(), before + 1);
        QVERIFY(state.existingPhotoUrl().isEmpty() && !state.removePhoto());
        QCOMPARE(m_store.resets, 1);
        // The old address must stop working, not just vanish from the state.
        QVERIFY_THROWS_EXCEPTION(std::exception, waitForTask(m_api->getData(address, {}, 5'000'000)));
    }

    void removeWithoutAPhotoSendsNothing()
    {
        AvatarEditorState state;
        state.remove();
        QVERIFY(state.removePhoto());
        // With no address there is nothing to delete, so commit returns a record, leaves the
        // removal mark set and does not reset the store.
        QVERIFY(commit(state));
        QCOMPARE(photoRequests(), 0);
        QVERIFY(state.removePhoto());
        QCOMPARE(m_store.resets, 0);
    }

    void failedUploadKeepsEverythingForASecondTry()
    {
        AvatarEditorState state;
        // This address only has to be recognisable: it must survive the failure and be replaced by
        // the second try.
        state.init({}, QStringLiteral("/api/users/u-ada/photo/0"));
        state.remove();
        pick(state, halvesImage(64, 64)); // clears the mark
        // Marking and picking again checks that a later pick clears the mark as well. The commit
        // therefore uploads and does not delete.
        state.remove();
        pick(state, halvesImage(64, 64));
        DevFaults faults;
        faults.errorStatus = 500;
        // Only one request under the prefix fails with 500, so the second commit gets through
        // without changing the faults.
        faults.count = 1;
        faults.pathPrefix = QStringLiteral("/api/me/photo");
        m_server->server().setFaults(faults);

        QVERIFY_THROWS_EXCEPTION(QVNAPIError, commit(state));
        QVERIFY(state.hasPhotoImage());
        QCOMPARE(state.existingPhotoUrl(), QStringLiteral("/api/users/u-ada/photo/0"));
        QCOMPARE(m_store.resets, 0);

        QVERIFY(!commit(state)); // a photo address opened the editor in photo mode
        QVERIFY(!state.hasPhotoImage());
        QVERIFY(state.existingPhotoUrl().startsWith(QLatin1String("/api/users/u-ada/photo/")));
        QVERIFY(state.existingPhotoUrl() != QLatin1String("/api/users/u-ada/photo/0"));
        // One failed and one successful upload; a deletion sent along the way would make it three.
        QCOMPARE(photoRequests(), 2);
        QCOMPARE(m_store.resets, 1);
    }
};

QTEST_MAIN(TestAvatarEditorCommit)
#include "tst_avatareditorcommit.moc"
