// SPDX-License-Identifier: MIT
#pragma once

#include "platform/appentry/appentry.h"

#include <QPointer>

class QLocalServer;
class QLocalSocket;

namespace qvn {

/// One running instance of the app per user on a Linux desktop. The first launch listens on a
/// local socket in the user's runtime folder; a later launch hands its request (the link or the
/// system-search item it was started with) to that instance and exits, and the instance emits
/// `requested` with it.
///
/// The socket serves the same user only: the runtime folder is private, the socket is the
/// user's alone, and a peer with another user id is dropped. A message is a 4-byte big-endian
/// length and an `EntryRequest` encoding; one over `EntryRequest::kMaxMessageBytes` or one that
/// does not decode is dropped without an answer, a good one is answered "ok". A socket left by
/// a crashed instance (nobody listening) is removed and the new launch becomes the instance.
///
/// Threads: main thread. `start` blocks the caller while it hands over (at most the timeout);
/// afterwards everything runs on the event loop.
class SingleInstance final : public AppEntry
{
    Q_OBJECT

public:
    enum class Role {
        Primary, ///< this process is the instance; it handles its own request itself
        HandedOver, ///< the running instance took the request; this process should exit
        Failed, ///< neither: see `errorString`
    };

    /// The instance's socket at `socketPath` (`defaultSocketPath` in the program).
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    /// "<runtime folder>/quorvane.instance", in the user's private runtime folder.
    [[nodiscard]] static QString defaultSocketPath();

    /// Hands `request` to the running instance, or becomes the instance when none runs.
    /// `timeoutMs` bounds each wait on a running instance (connect, answer).
    Role start(const EntryRequest &request, int timeoutMs = 3000);
    [[nodiscard]] QString errorString() const { return m_error; }
    [[nodiscard]] bool isPrimary() const;

    /// How long a connected peer may take to send its whole message before it is let go
    /// (5 s; a launch hands over at once).
    void setPeerTimeoutMs(int ms) { m_peerTimeoutMs = ms; }

private:
    enum class HandOver { Done, NobodyListening, Failed };
    HandOver handOver(const EntryRequest &request, int timeoutMs);
    bool listen();
    void accept();
    void readFrom(QLocalSocket *socket);

    QString m_socketPath;
    QString m_error;
    QLocalServer *m_server = nullptr;
    int m_peerTimeoutMs = 5000;
};

} // namespace qvn
