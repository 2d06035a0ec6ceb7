// SPDX-License-Identifier: MIT
// The Secret Service store when the session bus cannot be reached: every call is a failure,
// never a missing item, so that no caller takes the item for gone and writes a new one.
#include "platform/keychain/secretservicekeychainstore.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

class TestSecretServiceUnreachable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Before the first keychain call, which binds the process to its bus.
        QVERIFY(m_dir.isValid());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_dir.filePath("no-bus")));
    }

    void everyCallFails()
    {
        SecretServiceKeychainStore store(QStringLiteral("app.quorvane.test"));
        const QString account = QStringLiteral("qvn.vismo.x25519");
        const auto item = store.read(account);
        QVERIFY(!item);
        QVERIFY2(item.error().contains(account), qPrintable(item.error()));
        QVERIFY(!store.write("key", account, KeychainAccessibility::AfterFirstUnlockThisDeviceOnly));
        QVERIFY(!store.remove(account));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestSecretServiceUnreachable)
#include "tst_secretserviceunreachable.moc"
