// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <qt6keychain/keychain.h>

namespace qvn {

/// The one thread on which every QtKeychain job of the process runs, with an event loop of its
/// own. A caller on any other thread hands a job over and blocks until the job's answer comes
/// back, without running its own thread's events: no slot, timer or coroutine of the caller's
/// thread runs inside a keychain call, as one would inside a nested event loop.
///
/// One thread for the whole process, because QtKeychain queues every job in one executor
/// object that stays on the thread of the process's first job: were that thread blocked or
/// gone, every later job would wait forever. The thread starts on first use and stops while
/// the QCoreApplication is destroyed; a call after that fails at once instead of waiting.
/// Internal to the keychain layer.
class KeychainJobThread
{
public:
    /// What a finished job reported; `data` is what a read job found.
    struct Answer
    {
        QKeychain::Error error = QKeychain::OtherError;
        QString errorText;
        QByteArray data;
    };

    /// Makes a job with `makeJob` on the keychain thread (`parent` is an object of that thread,
    /// so an unfinished job goes when the thread stops), starts it and blocks until it ends.
    /// Safe from any thread but the keychain thread itself, which is never given to callers.
    [[nodiscard]] static Answer run(std::function<QKeychain::Job *(QObject *parent)> makeJob);
};

} // namespace qvn
