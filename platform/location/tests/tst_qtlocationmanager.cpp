// SPDX-License-Identifier: MIT
#include "platform/location/qtlocationmanager.h"

#include <QGeoPositionInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;

namespace {
// Checks QtLocationManager without hardware: a written NMEA file stands in for a positioning
// device, and every manager here is built with adapter scanning off. sentence() frames the text
// for that replay and adds its checksum. The replay test needs the event loop to receive a fix,
// while the status tests read their signal spies straight after the call, because what they check
// is decided inside it.
QByteArray sentence(const QByteArray &body)
{
    quint8 sum = 0;
    // The NMEA checksum is the XOR of the characters between $ and *, sent as two hex digits, so a
    // sum of 5 is padded to 05.
    for (char c : body)
        sum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}
} // namespace

class TestQtLocationManager : public QObject
{
    Q_OBJECT
private slots:
    // The NMEA replay source delivers its fixes through the manager.
    void replaysNmeaFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("walk.nmea"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sentence("GPRMC,120000.00,A,4657.0660,N,00726.3160,E,0.5,90.0,010126,,,A"));
        file.write(sentence("GPRMC,120001.00,A,4657.0661,N,00726.3161,E,0.5,90.0,010126,,,A"));
        file.close();
        QtLocationManager manager({ path, AuthorizationStatus::AuthorizedWhenInUse, false });
        QSignalSpy fixes(&manager, &LocationManager::locationsUpdated);
        manager.startUpdatingLocation();
        QVERIFY(fixes.wait(5000));
        const auto fix = fixes.first().at(0).value<QList<LocationFix>>().first();
        // NMEA packs degrees and minutes together: 4657.0660 is 46° 57.0660', or 46.9511°. The
        // second sentence lies 0.0001' further, about 1.7e-6°, so the tolerance of 1e-6 accepts
        // only the first.
        QVERIFY(qAbs(fix.lat - (46 + 57.0660 / 60)) < 1e-6);
        QVERIFY(qAbs(fix.lon - (7 + 26.3160 / 60)) < 1e-6);
        manager.stopUpdatingLocation();
    }

    void refusedStatusStartsNothing()
    {
        QtLocationManager manager({ QString(), AuthorizationStatus::Denied, false });
        QSignalSpy fixes(&manager, &LocationManager::locationsUpdated);
        // Watched too, since a start that is refused must not be reported as a failed source
        // either.
        QSignalSpy failures(&manager, &LocationManager::locationFailed);
        manager.startUpdatingLocation();
        QCOMPARE(manager.authorizationStatus(), AuthorizationStatus::Denied);
        QCOMPARE(fixes.count(), 0);
        QCOMPARE(failures.count(), 0);
    }

    // A desktop asks nobody: background use is granted at once, unless location was refused.
    void backgroundRequestAnswersAtOnce_data()
    {
        QTest::addColumn<AuthorizationStatus>("before");
        QTest::addColumn<AuthorizationStatus>("after");
        QTest::newRow("when in use") << AuthorizationStatus::AuthorizedWhenInUse
                                     << AuthorizationStatus::AuthorizedAlways;
        QTest::newRow("denied") << AuthorizationStatus::Denied << AuthorizationStatus::Denied;
        QTest::newRow("restricted") << AuthorizationStatus::Restricted << AuthorizationStatus::Restricted;
    }

    void backgroundRequestAnswersAtOnce()
    {
        QFETCH(AuthorizationStatus, before);
        QFETCH(AuthorizationStatus, after);
        QtLocationManager manager({ QString(), before, false });
        QSignalSpy changes(&manager, &LocationManager::authorizationChanged);
        manager.requestAlwaysAuthorization();
        QCOMPARE(manager.authorizationStatus(), after);
        // The signal must come exactly when the status changed; both refused rows expect none.
        QCOMPARE(changes.isEmpty(), before == after);
    }
};

QTEST_GUILESS_MAIN(TestQtLocationManager)
#include "tst_qtlocationmanager.moc"
