// SPDX-License-Identifier: MIT
// A view's room photo lookup against the dev server's room-information stub on loopback: the
// photo follows the code, the old photo stays until the new answer, an empty code clears it.
#include "navigate/roomphotoanswer.h"
#include "navigate/roomphotolookup.h"
#include "navigate/roomphotostore.h"
#include "navigate/tests/withserver/roomphotosamples.h"
#include "platform/clock/manualclock.h"
#include "tools/devserver/devroominfo.h"
#include "tools/devserver/devserverthread.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;
using namespace qvn::testing;

namespace {

/// Keys of the sample campus's stub: one whose record has a photo, one whose has none.
} // namespace

class TestRoomPhotoLookup : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_server.emplace();
        QUrl base = m_server->baseURL();
        base.setPath(QStringLiteral("/roominfo"));
        m_store = std::make_unique<RoomPhotoStore>(base, m_clock, &m_network);
        m_info = dev::DevRoomInfo::of(m_server->server());
        QVERIFY(m_info);
    }
    void cleanup()
    {
        m_store.reset();
        m_server.reset();
    }

    void photoFollowsTheCode()
    {
        const QString withPhoto = sampleRoomKey(true);
        const QString without = sampleRoomKey(false);
        QVERIFY(!withPhoto.isEmpty() && !without.isEmpty());
        RoomPhotoLookup lookup;
        lookup.setStore(m_store.get());
        QSignalSpy changed(&lookup, &RoomPhotoLookup::photoChanged);
        lookup.setCode(withPhoto);
        QTRY_VERIFY_WITH_TIMEOUT(lookup.hasPhoto(), 20000);
        const QUrl first = lookup.url();
        QCOMPARE(first.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(changed.count(), 1);

        // Another room: the old room's photo goes at once, and the new room has none.
        lookup.setCode(without);
        QVERIFY(!lookup.hasPhoto());
        QTRY_COMPARE_WITH_TIMEOUT(m_info->requests(without), 1, 20000);
        QCoreApplication::processEvents();
        QVERIFY(!lookup.hasPhoto());

        // Back to the first room (from memory), then no room at all: cleared at once.
        lookup.setCode(withPhoto);
        QTRY_COMPARE_WITH_TIMEOUT(lookup.url(), first, 20000);
        lookup.setCode(QString());
        QVERIFY(!lookup.hasPhoto());
        QCOMPARE(m_info->requests(withPhoto), 1);
    }

    // Only the answer for the latest code counts, whichever arrives last.
    void onlyTheLatestCodeCounts()
    {
        const QString withPhoto = sampleRoomKey(true);
        const QString without = sampleRoomKey(false);
        RoomPhotoLookup lookup;
        lookup.setStore(m_store.get());
        lookup.setCode(without);
        lookup.setCode(withPhoto);
        QTRY_VERIFY_WITH_TIMEOUT(lookup.hasPhoto(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_info->requests(without), 1, 20000);
        QCoreApplication::processEvents();
        QVERIFY(lookup.hasPhoto());
        // A code without a room key asks for nothing and shows nothing.
        lookup.setCode(QStringLiteral("XY 11"));
        QTRY_VERIFY_WITH_TIMEOUT(!lookup.hasPhoto(), 20000);
    }

    // Made outside QML with no store and no screen: nothing is asked, nothing shown.
    void withoutAStoreNothingIsAsked()
    {
        const QString withPhoto = sampleRoomKey(true);
        RoomPhotoLookup lookup;
        lookup.setCode(withPhoto);
        QCoreApplication::processEvents();
        QVERIFY(!lookup.hasPhoto());
        QCOMPARE(m_info->requests(withPhoto), 0);
    }

private:
    std::optional<dev::DevServerThread> m_server;
    ManualClock m_clock { 1.8e9 };
    QNetworkAccessManager m_network;
    std::unique_ptr<RoomPhotoStore> m_store;
    dev::DevRoomInfo *m_info = nullptr;
};

QTEST_MAIN(TestRoomPhotoLookup)
#include "tst_roomphotolookup.moc"
