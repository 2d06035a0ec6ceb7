// SPDX-License-Identifier: MIT
// The avatar editor's state without a server: how a profile opens it, the square crop, picked
// files (upright, capped, the last pick wins), "Remove" and "Randomize".
#include "core/processuntil.h"
#include "photofixtures.h"
#include "profile/avatareditorstate.h"
#include "profile/pickedphotoreader.h"

#include <QFile>
#include <QJsonObject>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Drives AvatarEditorState through opening a profile, picking, cropping and removing a photo,
// switching modes and randomizing. Tests about the order of reads swap in HeldReader, which keeps
// each read pending until the test calls `finish`. `refusedFiles` uses the state's own reader on
// files written to a temporary folder and runs the event loop until loading ends. The crop and
// Exif tests call the static crop directly and decode its JPEG again to look at the pixels.
const AvatarSpec kEmmy { 1, 2, 3, 1, 4, 2 };

// JPEG is lossy, so colours can't be compared exactly. Each channel may be off by up to 39, far
// less than the 255 that separates the pure red, green and blue used here.
bool sameColour(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

/// A reader whose reads the test ends one by one.
struct HeldReader
{
    // Reads still pending, by path. A second read of the same path would replace the first one's
    // promise, so the tests use a different name for each pick.
    QHash<QString, std::shared_ptr<QPromise<QImage>>> reads;

    // The returned function keeps a pointer to this object, so the HeldReader must outlive the
    // state using it. The tests declare it before the state, which is therefore destroyed first.
    AvatarEditorState::PhotoReader reader()
    {
        return [this](const QString &path) {
            auto promise = std::make_shared<QPromise<QImage>>();
            // Starting the promise marks its future as running before it is handed out, so the
            // state sees a read under way.
            promise->start();
            reads.insert(path, promise);
            return promise->future();
        };
    }
    // Ends the read of `path` with `image`; a null image stands for a file that is no picture. The
    // path must have been picked before and not yet finished, because `take` removes the entry and
    // gives a null pointer for an unknown one.
    void finish(const QString &path, const QImage &image)
    {
        auto promise = reads.take(path);
        promise->addResult(image);
        promise->finish();
        // Runs what the finished future has queued on the event loop, so a test can check the
        // state on its very next line.
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestAvatarEditorState : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the full path. The file is flushed and closed when `file` goes out of scope, so the
    // caller finds all bytes on disk. An existing file of that name is overwritten.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

private slots:
    void initFromProfile_data()
    {
        QTest::addColumn<std::optional<AvatarDTO>>("avatar");
        QTest::addColumn<std::optional<QString>>("photoUrl");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("emmysFigure");
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<QString>("existing");

        const QString profilePhoto = QStringLiteral("/api/users/u-ada/photo/2");
        QTest::newRow("nothing") << std::optional<AvatarDTO>() << std::optional<QString>() << "builder"
                                 << false << "polly"
                                 << "";
        // A photo address without an avatar record is enough to open in photo mode.
        QTest::newRow("address only") << std::optional<AvatarDTO>() << std::optional(profilePhoto) << "photo"
                                      << false << "polly" << profilePhoto;
        // When the record and the profile name different addresses, the profile's wins. The next
        // row shows the record's own address used only when the profile has none.
        QTest::newRow("photo record, other address")
            << std::optional(AvatarDTO { "photo", {}, {}, QStringLiteral("/old") })
            << std::optional(profilePhoto) << "photo" << false << "polly" << profilePhoto;
        QTest::newRow("photo record alone")
            << std::optional(AvatarDTO { "photo", {}, {}, QStringLiteral("/old") })
            << std::optional<QString>() << "photo" << false << "polly"
            << "/old";
        // The record's kind decides the mode even when there is a photo, but the photo's address
        // is kept, so switching to photo mode can still show it.
        QTest::newRow("builder with figure, and a photo")
            << std::optional(AvatarDTO { "builder", kEmmy.toWireJson(), {}, {} })
            << std::optional(profilePhoto) << "builder" << true << "polly" << profilePhoto;
        QTest::newRow("builder without figure") << std::optional(AvatarDTO { "builder", {}, {}, {} })
                                                << std::optional<QString>() << "builder" << false << "polly"
                                                << "";
        QTest::newRow("preset") << std::optional(AvatarDTO { "preset", {}, QStringLiteral("jo"), {} })
                                << std::optional<QString>() << "preset" << false << "jo"
                                << "";
        // A preset record without an id falls back to "polly", the same preset the state holds
        // when the profile names none.
        QTest::newRow("preset without id") << std::optional(AvatarDTO { "preset", {}, {}, {} })
                                           << std::optional<QString>() << "preset" << false << "polly"
                                           << "";
        // Kinds are matched by exact case. "Builder" is unknown, so the figure and the preset id
        // that come with it are both ignored and the photo address sets the mode.
        QTest::newRow("unknown kind, and a photo")
            << std::optional(AvatarDTO { "Builder", kEmmy.toWireJson(), QStringLiteral("jo"), {} })
            << std::optional(profilePhoto) << "photo" << false << "polly" << profilePhoto;
    }

    void initFromProfile()
    {
        QFETCH(std::optional<AvatarDTO>, avatar);
        QFETCH(std::optional<QString>, photoUrl);
        QFETCH(QString, mode);
        QFETCH(bool, emmysFigure);
        QFETCH(QString, presetId);
        QFETCH(QString, existing);

        // Seeded so a random figure is known never to be Emmy's.
        QRandomGenerator random(7);
        AvatarEditorState state(nullptr, &random);
        // Moved off 1 before `init`, so the check below proves that opening a profile resets the
        // zoom.
        state.setPhotoZoom(2.5);
        state.init(avatar, photoUrl);
        QCOMPARE(state.mode(), mode);
        QCOMPARE(state.spec() == kEmmy, emmysFigure);
        QCOMPARE(state.presetId(), presetId);
        QCOMPARE(state.existingPhotoUrl(), existing);
        QCOMPARE(state.hasPhoto(), !existing.isEmpty());
        QCOMPARE(state.photoZoom(), 1.0);
        QVERIFY(!state.removePhoto() && !state.hasPhotoImage() && !state.isLoadingPhoto());
    }

    void cropSquare_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("side"); // 0: nothing

        // The centre square is 2000 wide and is scaled down to the upload side of 1024.
        QTest::newRow("3000×2000, zoom 1") << QSize(3000, 2000) << 1.0 << 1024;
        // Zoom 2 halves the square to 2000 / 2 = 1000. That is below 1024, and a small crop is not
        // scaled up.
        QTest::newRow("3000×2000, zoom 2") << QSize(3000, 2000) << 2.0 << 1000;
        QTest::newRow("300×500") << QSize(300, 500) << 1.0 << 300;
        QTest::newRow("zoom below 1 ignored") << QSize(300, 500) << 0.5 << 300;
        // A picture without an area gives no JPEG at all, rather than an empty one.
        QTest::newRow("width 0") << QSize(0, 500) << 1.0 << 0;
    }

    void cropSquare()
    {
        QFETCH(QSize, size);
        QFETCH(double, zoom);
        QFETCH(int, side);

        // Red left of the centre square, blue right of it, green inside: the crop must be all green.
        QImage image(size, QImage::Format_RGB32);
        if (!image.isNull()) {
            image.fill(Qt::green);
            // Works out the expected square independently of the code under test. For 3000×2000 at
            // zoom 2, `inner` is 1000 and `left` is (3000 - 1000) / 2 = 1000, so columns 1000 to
            // 1999 stay green.
            const int inner = int(qMin(size.width(), size.height()) / qMax(zoom, 1.0));
            const int left = (size.width() - inner) / 2;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (x < left || x >= left + inner)
                        image.setPixelColor(x, y, x < left ? Qt::red : Qt::blue);
        }
        const auto jpeg = AvatarEditorState::croppedJPEG(image, zoom, AvatarEditorState::kUploadSide);
        QCOMPARE(jpeg.has_value(), side > 0);
        if (!jpeg)
            return;
        const QImage out = QImage::fromData(*jpeg, "JPEG");
        QCOMPARE(out.size(), QSize(side, side));
        // Samples two pixels in from the left, right and top edges, so that blending right at the
        // border can't fail the test while a crop shifted sideways still shows red or blue.
        for (const QPoint at : { QPoint(2, side / 2), QPoint(side - 3, side / 2), QPoint(side / 2, 2) })
            QVERIFY2(sameColour(out.pixelColor(at), Qt::green), qPrintable(out.pixelColor(at).name()));
    }

    void exifPhotoReadUprightAndUploadedBare()
    {
        // Stored 80×40 turned a quarter to the left: shown upright, it is 40×80, red above blue.
        const QString path = writeFile(QStringLiteral("camera.jpg"), jpegWithExif(halvesImage(80, 40)));
        // The path goes in as a file URL here, while `refusedFiles` passes a plain path.
        const QImage upright = PickedPhotoReader::read(QUrl::fromLocalFile(path).toString());
        QCOMPARE(upright.size(), QSize(40, 80));
        const auto jpeg = AvatarEditorState::croppedJPEG(upright, 1.0, AvatarEditorState::kUploadSide);
        QVERIFY(jpeg);
        const QList<int> markers = appMarkers(*jpeg);
        QVERIFY2(!markers.contains(0xe1) && !markers.contains(0xed), "an Exif or IPTC block in the upload");
        // The marker walk stops at the pixel data, so this looks for the Exif signature in all the
        // bytes.
        QVERIFY(!jpeg->contains("Exif"));
        const QImage out = QImage::fromData(*jpeg, "JPEG");
        QCOMPARE(out.size(), QSize(40, 40));
        // The square is rows 20 to 59 of the upright picture, whose colours meet at row 40. Point
        // (30, 8) comes from row 28 and is red, and (8, 30) comes from row 50 and is blue. In a
        // crop of the unturned picture, (30, 8) would be blue.
        QVERIFY(sameColour(out.pixelColor(30, 8), Qt::red));
        QVERIFY(sameColour(out.pixelColor(8, 30), Qt::blue));
    }

    // Guards the test above: if the input held no Exif block, finding none in the upload would
    // prove nothing.
    void fixtureHoldsTheLocation()
    {
        // The fixture itself is what the test says: an Exif block with the GPS latitude.
        const QByteArray camera = jpegWithExif(halvesImage(80, 40));
        QVERIFY(appMarkers(camera).contains(0xe1));
        // The length is given because the text holds zero bytes, at which a plain string would
        // end.
        QVERIFY(camera.contains(QByteArray("N\0\0\0", 4)));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no image") << QByteArray("this is not a picture");
        QTest::newRow("empty") << QByteArray();
        // Starts from a valid PNG, so only the declared size is wrong. A reader has to refuse it
        // from the header, before making room for 900 million pixels.
        QByteArray huge = encoded(QImage(8, 8, QImage::Format_RGB32), "png");
        // IHDR's width and height at 16 and 20: 30000 × 30000 declared (the CRC is left wrong,
        // which the size check never reaches).
        for (int at : { 16, 20 })
            qToBigEndian<quint32>(30000, huge.data() + at);
        QTest::newRow("900 Mpx declared") << huge;
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        AvatarEditorState state;
        // A good pick comes first, so there is a picture and a zoom that the refused file could
        // wrongly replace.
        state.setPhotoSource(writeFile(QStringLiteral("good.png"), encoded(halvesImage(20, 10), "png")));
        QVERIFY(processUntil([&] { return !state.isLoadingPhoto(); }));
        const QImage before = state.photoImage();
        QVERIFY(!before.isNull());
        state.setPhotoZoom(2);

        // Created after the good pick has loaded, so its signal isn't counted.
        QSignalSpy images(&state, &AvatarEditorState::photoImageChanged);
        state.setPhotoSource(writeFile(QStringLiteral("bad"), bytes));
        QVERIFY(processUntil([&] { return !state.isLoadingPhoto(); }));
        QCOMPARE(images.count(), 0);
        // Equal cache keys mean the very same image data, which is stricter than equal pixels:
        // even loading an identical picture again would fail.
        QCOMPARE(state.photoImage().cacheKey(), before.cacheKey());
        QCOMPARE(state.photoZoom(), 2.0);
    }

    // Two reads are pending at once and finish in reverse order. Only the read of the latest pick
    // may change the state, so the late "a.jpg" must leave picture, zoom and loading flag alone.
    void lastPickWins()
    {
        HeldReader held;
        AvatarEditorState state;
        state.setPhotoReader(held.reader());
        state.init({}, QStringLiteral("/existing"));
        state.remove(); // marked; a loaded pick clears the mark
        state.setPhotoSource(QStringLiteral("a.jpg"));
        state.setPhotoSource(QStringLiteral("b.jpg"));
        const QImage b = halvesImage(10, 10);
        held.finish(QStringLiteral("b.jpg"), b);
        QCOMPARE(state.photoImage().cacheKey(), b.cacheKey());
        // Loading is over although "a.jpg" is still being read, since its result no longer
        // matters.
        QVERIFY(!state.isLoadingPhoto() && !state.removePhoto());
        state.setPhotoZoom(2);
        held.finish(QStringLiteral("a.jpg"), halvesImage(30, 10)); // the large one, arriving last
        QCOMPARE(state.photoImage().cacheKey(), b.cacheKey());
        QCOMPARE(state.photoZoom(), 2.0);
        QVERIFY(!state.isLoadingPhoto());
    }

    // The opposite order to `lastPickWins`: the outdated read ends first, and must neither show
    // its picture nor end the loading that belongs to "b.jpg".
    void loadingEndsWithTheCurrentRead()
    {
        HeldReader held;
        AvatarEditorState state;
        state.setPhotoReader(held.reader());
        state.setPhotoSource(QStringLiteral("a.jpg"));
        state.setPhotoSource(QStringLiteral("b.jpg"));
        held.finish(QStringLiteral("a.jpg"), halvesImage(10, 10));
        QVERIFY(state.isLoadingPhoto()); // b still reads
        QVERIFY(!state.hasPhotoImage());
        held.finish(QStringLiteral("b.jpg"), QImage()); // b is no picture: silently nothing
        QVERIFY(!state.isLoadingPhoto());
        QVERIFY(!state.hasPhotoImage());
    }

    // `remove` works in two steps: it first drops a picked photo, and only a second call marks the
    // server's photo for removal.
    void removeDropsPickFirstThenMarks()
    {
        HeldReader held;
        AvatarEditorState state;
        state.setPhotoReader(held.reader());
        state.init({}, QStringLiteral("/existing"));
        state.setPhotoSource(QStringLiteral("a.jpg"));
        held.finish(QStringLiteral("a.jpg"), halvesImage(10, 10));
        QSignalSpy hasPhoto(&state, &AvatarEditorState::hasPhotoChanged);

        state.remove(); // the pick goes; the server's photo shows again
        QVERIFY(!state.hasPhotoImage() && state.photoSource().isEmpty() && !state.removePhoto());
        QVERIFY(state.hasPhoto());
        // There was a photo before and there is one after, only a different one, so the signal
        // stays silent.
        QCOMPARE(hasPhoto.count(), 0);

        state.remove(); // now the server's photo is marked
        QVERIFY(state.removePhoto() && !state.hasPhoto());
        QCOMPARE(hasPhoto.count(), 1);
        // Marking keeps the address; `hasPhoto` is false because of the mark alone.
        QCOMPARE(state.existingPhotoUrl(), QStringLiteral("/existing"));
    }

    void modeSwitchKeepsEverythingElse()
    {
        HeldReader held;
        AvatarEditorState state;
        state.setPhotoReader(held.reader());
        state.setMode(QStringLiteral("photo"));
        state.setPhotoSource(QStringLiteral("a.jpg"));
        held.finish(QStringLiteral("a.jpg"), halvesImage(10, 10));
        state.setPhotoZoom(2.2);
        // Created after the first switch to photo mode. Two signals are then expected, for
        // "builder" and "photo", because the unknown "Photo" in between changes nothing.
        QSignalSpy modes(&state, &AvatarEditorState::modeChanged);
        state.setMode(QStringLiteral("builder"));
        state.setMode(QStringLiteral("Photo")); // not a mode
        state.setMode(QStringLiteral("photo"));
        QCOMPARE(modes.count(), 2);
        QVERIFY(state.hasPhotoImage());
        QCOMPARE(state.photoZoom(), 2.2);
        // Zoom above the top of its range is held at 3 and not refused.
        state.setPhotoZoom(7);
        QCOMPARE(state.photoZoom(), 3.0);
    }

    void randomizeStaysInTheLists()
    {
        QRandomGenerator random(11);
        AvatarEditorState state(nullptr, &random);
        QSignalSpy specs(&state, &AvatarEditorState::specChanged);
        QSet<qint64> hairs;
        QSet<qint64> accessories;
        // Enough draws for each hair and accessory to turn up. The fixed seed makes every run draw
        // the same figures, so the counts below can't fail by chance.
        for (int i = 0; i < 400; ++i) {
            state.randomize();
            const AvatarSpec s = state.spec();
            for (qint64 v : { s.skin, s.hair, s.hairColor, s.outfitColor })
                QVERIFY(v >= 0 && v <= 5);
            QVERIFY(s.outfit >= 0 && s.outfit <= 3);
            QVERIFY(s.accessory >= 0 && s.accessory <= 3);
            hairs.insert(s.hair);
            accessories.insert(s.accessory);
        }
        // With values held to 0 to 5, six different ones mean that the whole list was reached,
        // both ends included.
        QCOMPARE(hairs.size(), 6);
        QCOMPARE(accessories.size(), 4);
        QVERIFY(specs.count() > 0);
        const int before = specs.count();
        state.setHair(state.hair()); // the same value again: nobody is told
        QCOMPARE(specs.count(), before);
        // Unlike the zoom, a figure's value is not clamped when set; only `randomize` keeps to the
        // lists.
        state.setHair(9); // out of the list, kept as given
        QCOMPARE(state.hair(), 9);
    }
};

// Creates the application object that `processUntil` and `HeldReader::finish` need to deliver
// events.
QTEST_MAIN(TestAvatarEditorState)
#include "tst_avatareditorstate.moc"
