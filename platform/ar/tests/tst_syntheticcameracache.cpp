// SPDX-License-Identifier: MIT
// The synthetic camera's cache of depth rays and pictures: what a still camera sees again is
// taken from it, and cached frames are the frames made without it.
#include "platform/ar/syntheticarscene.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/ar/syntheticcameracache.h"

#include <QTest>
#include <memory>

using namespace qvn;

// The hunt placement scene stands its camera still before t = 4 s and moves it along the
// corridor from 4 s to 8 s.
class TestSyntheticCameraCache : public QObject
{
    Q_OBJECT

    std::shared_ptr<const SyntheticArScene> m_scene
        = std::make_shared<const SyntheticArScene>(*SyntheticArScene::named(QStringLiteral("hunt")));

    static ArConfiguration configuration()
    {
        ArConfiguration c;
        c.sceneDepth = true;
        c.videoFormat = QSize(640, 480); // the picture's size does not matter here; small is quick
        return c;
    }

    ArFrame frame(double t, const std::shared_ptr<SyntheticCameraCache> &cache = nullptr) const
    {
        return SyntheticArSession::frameAt(
            m_scene, t, SyntheticArSession::kBootUptime + t, configuration(), cache);
    }

private slots:
    // Frames made through one cache are the frames made without it, standing or moving: the same
    // noisy depths to the last bit, the same confidences and the same picture.
    void framesEqualTheUncachedOnes()
    {
        const auto cache = std::make_shared<SyntheticCameraCache>();
        for (const double t : { 1.0, 1.0 + 1 / 30.0, 2.0, 5.0, 5.0 + 1 / 30.0, 2.5 }) {
            const ArFrame cached = frame(t, cache);
            const ArFrame plain = frame(t);
            QVERIFY(cached.depth && plain.depth);
            QCOMPARE(cached.depth->size, plain.depth->size);
            QVERIFY2(cached.depth->depth == plain.depth->depth, qPrintable(QString::number(t)));
            QCOMPARE(cached.depth->confidence, plain.depth->confidence);
            QCOMPARE(cached.image(), plain.image());
        }
    }

    // A camera standing still gets the picture already drawn; one that moved gets its own, and
    // the noise still changes from frame to frame.
    void aStillCameraIsNotDrawnAgain()
    {
        const auto cache = std::make_shared<SyntheticCameraCache>();
        const ArFrame first = frame(1.0, cache);
        const ArFrame still = frame(2.0, cache);
        const ArFrame moved = frame(5.0, cache);
        const QImage firstPicture = first.image();
        QCOMPARE(still.image().cacheKey(), firstPicture.cacheKey());
        QVERIFY(first.depth->depth != still.depth->depth);
        const QImage movedPicture = moved.image();
        QVERIFY(movedPicture.cacheKey() != firstPicture.cacheKey());
        QVERIFY(movedPicture != firstPicture);
    }
};

QTEST_MAIN(TestSyntheticCameraCache)
#include "tst_syntheticcameracache.moc"
