// SPDX-License-Identifier: MIT
// Friends' map pins: the cache and its key, what the pin shows, the canvas, the live ring and
// golden images.
#include "goldenimage.h"
#include "profile/avatarpins.h"
#include "ui/appfonts.h"
#include "ui/markerimagecache.h"
#include "ui/themecolor.h"

#include <QJsonDocument>
#include <QtTest>

using namespace qvn;

namespace {

// Renders friends' map pins from request values and compares image identity, pixels and dimensions
// to pin down what makes two pins equal. The helper builds a preset figure pin at scale 2, and the
// cases change single fields of it before rendering. The rendered images go into a cache shared by
// the whole process, so cases that look at identity or count entries use names of their own. The
// bundled fonts have to be registered before the first pin, because captions and initials are
// text.
FriendPinRequest pin(const QString &name = QStringLiteral("Grace Hopper"))
{
    FriendPinRequest request;
    AvatarDTO avatar;
    avatar.kind = QStringLiteral("preset");
    avatar.presetId = QStringLiteral("lena");
    request.avatar = avatar;
    request.name = name;
    // The caption is the first word only, so "Grace Hopper" is labelled "Grace".
    request.caption = name.section(u' ', 0, 0);
    request.scale = 2;
    return request;
}

bool samePixels(const QImage &a, const QImage &b)
{
    // Compares contents rather than cache keys, so two separately rendered images can still count
    // as the same. The common format keeps a difference in storage from mattering.
    return a.size() == b.size()
        && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestAvatarPins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppFonts::registerBundledFonts()); }

    void ringColourIsNotInTheKey()
    {
        FriendPinRequest request = pin(QStringLiteral("Ring Test"));
        const QImage first = AvatarPins::render(request);
        request.ring = QColor(Qt::red);
        // Equal cacheKey values mean both calls returned the same image data, so a changed ring
        // colour alone does not cause a new drawing.
        QCOMPARE(AvatarPins::render(request).cacheKey(), first.cacheKey());
    }

    void equalKeysGiveTheCachedImage()
    {
        FriendPinRequest request = pin(QStringLiteral("Cache Test"));
        // The count is taken before the first render, and the name is used by no other case here,
        // so entries left by earlier cases do not disturb the difference.
        const qsizetype before = MarkerImageCache::shared().size();
        const QImage off = AvatarPins::render(request);
        request.live = true;
        const QImage on = AvatarPins::render(request);
        QVERIFY(on.cacheKey() != off.cacheKey());
        request.live = false;
        QCOMPARE(AvatarPins::render(request).cacheKey(), off.cacheKey());
        // Three renders add two entries, one for each live state; the third is answered from the
        // cache.
        QCOMPARE(MarkerImageCache::shared().size(), before + 2);
    }

    void photoRecordShowsTheInitials()
    {
        FriendPinRequest photo = pin(QStringLiteral("Linus Pauling"));
        AvatarDTO record;
        record.kind = QStringLiteral("photo");
        record.photoUrl = QStringLiteral("/api/users/u-linus/photo/1");
        photo.avatar = record;
        // Copied from the photo request, so the two differ in nothing but the missing avatar.
        FriendPinRequest none = photo;
        none.avatar.reset();
        FriendPinRequest figure = pin(QStringLiteral("Linus Pauling"));
        const QImage shown = AvatarPins::render(photo);
        QVERIFY(samePixels(shown, AvatarPins::render(none)));
        // Guards the check above: it would also pass if the avatar had no influence on the pin at
        // all.
        QVERIFY(!samePixels(shown, AvatarPins::render(figure)));
    }

    void canvas_data()
    {
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("label") << std::optional<QString>("Grace") << QSizeF(55, 80);
        // A label that is present but empty keeps the label's space, 34 units of height; only an
        // absent one shrinks the canvas to 46.
        QTest::newRow("empty label") << std::optional<QString>("") << QSizeF(55, 80);
        QTest::newRow("no label") << std::optional<QString>() << QSizeF(55, 46);
    }
    void canvas()
    {
        QFETCH(std::optional<QString>, label);
        QFETCH(QSizeF, size);
        FriendPinRequest request = pin();
        request.caption = label;
        const QImage image = AvatarPins::render(request);
        QCOMPARE(image.deviceIndependentSize(), size);
        // At scale 2 the 55 × 80 canvas has 110 × 160 real pixels.
        QCOMPARE(image.size(), (size * 2).toSize());
    }

    void longLabelWidens()
    {
        FriendPinRequest request = pin();
        request.caption = QStringLiteral("Bartholomew-Maximilian");
        const QSizeF size = AvatarPins::render(request).deviceIndependentSize();
        // A long caption makes the canvas wider than the usual 55 but leaves the height alone, so
        // it stays on one line's space.
        QVERIFY(size.width() > 55);
        QCOMPARE(size.height(), 80.0);
    }

    // The live ring: `success`, on a circle of diameter size + 11 around the plate.
    void liveRing()
    {
        FriendPinRequest request = pin(QStringLiteral("Live Ring"));
        request.live = true;
        const QImage live = AvatarPins::render(request);
        // Above the plate's centre (27.5, 40) by the ring's radius 25.5, at scale 2.
        const QColor onRing = live.pixelColor(55, int(std::lround((40 - 25.5) * 2)));
        QCOMPARE(onRing.rgb(), ThemeColor::resolve(ThemeColor::Token::success, false, false).rgb());
        request.live = false;
        // The same pixel is fully transparent when not live, which shows that the colour above
        // came from the ring and not from the plate.
        QCOMPARE(AvatarPins::render(request).pixelColor(55, 29).alpha(), 0);
    }

    void goldens()
    {
        // One request is carried through the steps, so each step inherits what the earlier ones
        // set. Dark is switched back off before the caption cases, whose images are in the light
        // theme.
        FriendPinRequest request = pin();
        request.pose = AvatarPose::eating;
        request.live = true;
        QVERIFY(test::compareWithGolden(AvatarPins::render(request), QStringLiteral("pin-live")));
        request.live = false;
        request.pose = AvatarPose::idle;
        QVERIFY(test::compareWithGolden(AvatarPins::render(request), QStringLiteral("pin-not-live")));
        request.dark = true;
        QVERIFY(test::compareWithGolden(AvatarPins::render(request), QStringLiteral("pin-dark")));
        request.dark = false;
        // Assigning an empty string leaves the optional filled, so this is the empty label and not
        // the missing one.
        request.caption = QString();
        QVERIFY(test::compareWithGolden(AvatarPins::render(request), QStringLiteral("pin-empty-label")));
        request.caption = QStringLiteral("Bartholomew-Maximilian");
        QVERIFY(test::compareWithGolden(AvatarPins::render(request), QStringLiteral("pin-long-label")));
    }
};

QTEST_MAIN(TestAvatarPins)
#include "tst_avatarpins.moc"
