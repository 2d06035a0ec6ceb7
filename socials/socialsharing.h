// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class AppSettings;
class VismoService;

/// Who sees the user's position, as the socials screens show and change it: the master switch,
/// the friends and groups shared with, one switch per friend and one per group.
///
/// Over the installed sharing service when there is one. Without it (a server without sharing, a
/// keychain that cannot be read) sharing reads as off: the switches show the choices stored on
/// the phone ("qvn.vismo.users" and "qvn.vismo.groups", read once), cannot be changed, and nothing is sent.
///
/// A change the server refuses shows nothing here: the service keeps the failure in its
/// `lastError` and tries again; the switch keeps its new value.
///
/// Threads: main thread. Ownership: the service and the settings are borrowed (either may be
/// null) and outlive it. Notifies only on a real change.
class SocialSharing : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the socials screen")
    /// Whether switches can be changed: a service runs and the user shares at all.
    Q_PROPERTY(bool sharingEnabled READ sharingEnabled NOTIFY sharingEnabledChanged)
    /// Sorted.
    Q_PROPERTY(QStringList sharedUserIds READ sharedUserIds NOTIFY sharedUserIdsChanged)
    /// Sorted.
    Q_PROPERTY(QStringList sharedGroupIds READ sharedGroupIds NOTIFY sharedGroupIdsChanged)

public:
    SocialSharing(VismoService *service, const AppSettings *settings, QObject *parent = nullptr);
    ~SocialSharing() override;

    [[nodiscard]] bool sharingEnabled() const;
    [[nodiscard]] QStringList sharedUserIds() const;
    Q_INVOKABLE [[nodiscard]] bool isSharedWith(const QString &userId) const;
    /// One friend's switch; nothing without a service. The service sends it at once.
    Q_INVOKABLE void setShareWithUser(const QString &userId, bool on);
    [[nodiscard]] QStringList sharedGroupIds() const;
    Q_INVOKABLE [[nodiscard]] bool isSharedWithGroup(const QString &groupId) const;
    /// One group's switch; nothing without a service. The service sends it at once.
    Q_INVOKABLE void setShareWithGroup(const QString &groupId, bool on);

signals:
    void sharingEnabledChanged();
    void sharedUserIdsChanged();
    void sharedGroupIdsChanged();

private:
    QPointer<VismoService> m_service;
    QStringList m_stored; ///< the phone's choices, when there is no service
    QStringList m_storedGroups; ///< the same for groups
};

} // namespace qvn
