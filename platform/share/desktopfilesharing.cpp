// SPDX-License-Identifier: MIT
#include "platform/share/desktopfilesharing.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace qvn {

namespace {

void openFolderOf(const QString &path)
{
    // absolutePath() drops the last component, so /a/b.txt opens /a.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

DesktopFileSharing::DesktopFileSharing(QObject *parent)
    : QObject(parent)
{
}

void DesktopFileSharing::shareFile(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // The order and types must match ShowItems(as, s): a list of URI strings, here holding one,
    // then the startup id, left empty.
    call << QStringList { QUrl::fromLocalFile(path).toString() } << QString();
    // The watcher is a child of this object, so destroying the object while the reply is pending
    // also drops the fallback to the folder.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [path](QDBusPendingCallWatcher *done) {
        // Deferred because the watcher is still emitting finished; it stays readable for the
        // isError() check.
        done->deleteLater();
        if (done->isError())
            openFolderOf(path);
    });
}

} // namespace qvn

#include "moc_desktopfilesharing.cpp"
