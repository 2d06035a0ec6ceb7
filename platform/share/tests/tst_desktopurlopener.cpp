// SPDX-License-Identifier: MIT
// The desktop's URL opener: a URL opens only when `xdg-mime` names a handler for its scheme.
// A stand-in `xdg-mime` on PATH answers for the system; the opened URL lands in a handler
// registered with QDesktopServices instead of a real mail app.
#include "platform/share/desktopurlopener.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

class Receiver : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void take(const QUrl &url) { urls.append(url); }
};

class TestDesktopUrlOpener : public QObject
{
    Q_OBJECT
private slots:
    void opensOnlyWithAHandler_data()
    {
        QTest::addColumn<QString>("xdgMime"); // the stand-in's script; empty: no xdg-mime at all
        QTest::addColumn<bool>("opened");
        QTest::newRow("a handler") << "echo thunderbird.desktop" << true;
        QTest::newRow("no handler") << "exit 0" << false;
        QTest::newRow("xdg-mime fails") << "echo x; exit 4" << false;
        QTest::newRow("no xdg-mime") << "" << false;
    }
    void opensOnlyWithAHandler()
    {
        QFETCH(QString, xdgMime);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        if (!xdgMime.isEmpty()) {
            QFile script(bin.filePath(QStringLiteral("xdg-mime")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n" + xdgMime.toUtf8() + "\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ":/nonexistent");
        Receiver receiver;
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &receiver, "take");
        DesktopUrlOpener opener;
        std::optional<bool> answer;
        const QUrl url(QStringLiteral("mailto:ada@qhv.example?subject=Hi"));
        opener.open(url, [&answer](bool ok) { answer = ok; });
        QVERIFY(!answer); // never inside the call
        QTRY_VERIFY(answer.has_value());
        qputenv("PATH", path);
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QCOMPARE(*answer, opened);
        QCOMPARE(receiver.urls, opened ? QList<QUrl> { url } : QList<QUrl> {});
        QCOMPARE(opener.appSettingsURL(), std::nullopt);
    }
};

QTEST_MAIN(TestDesktopUrlOpener)
#include "tst_desktopurlopener.moc"
