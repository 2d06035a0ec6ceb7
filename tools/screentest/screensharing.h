// SPDX-License-Identifier: MIT
#pragma once

#include "platform/keychain/memorykeychainstore.h"
#include "platform/notifications/recordingnotifications.h"
#include "sharing/service/vismoservice.h"
#include "sharing/vismokeys.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace qvn::testing {

class ScreenTestEnv;

/// Location sharing for screen tests and qvn-shot: a real `VismoService` on a `ScreenTestEnv`
/// (its manual clock and settings, a keychain in memory, recorded notifications, an own position
/// nobody sets, so only the sharing choices ever go out). It starts for the signed-in user as
/// soon as the app model holds their profile, as the app's session start does, and stops when
/// destroyed. `chooseOnServer` puts a friend among a user's sharing choices on the server
/// (switched off), so that the switch has someone to send its change for: called before the
/// start, the start takes it over.
///
/// Made after the env and destroyed before it; main thread only.
class ScreenSharing : public QObject
{
public:
    explicit ScreenSharing(ScreenTestEnv &env, QObject *parent = nullptr);
    ~ScreenSharing() override;

    [[nodiscard]] VismoService &service() { return *m_service; }
    /// The server holds `friendId` among `userId`'s sharing choices, off.
    static void chooseOnServer(ScreenTestEnv &env, const QString &userId, const QString &friendId);

private:
    void startForProfile();

    ScreenTestEnv &m_env;
    MemoryKeychainStore m_keychain;
    RecordingNotifications m_notifications;
    ScriptedOwnPosition m_ownPosition;
    std::optional<VismoKeys> m_keys;
    std::unique_ptr<VismoService> m_service;
    QString m_startedFor;
};

} // namespace qvn::testing
