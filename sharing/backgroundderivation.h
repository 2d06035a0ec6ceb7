// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/crypto/cryptoresult.h"
#include "sharing/crypto/keyderivation.h"

#include <QString>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

namespace qvn {

/// The account-key derivations (PBKDF2 with KeyDerivation::kRounds rounds, hundreds of
/// milliseconds) run on a thread pool and awaited from the caller's thread, so that the UI
/// thread never blocks on them. The password is copied once into a buffer that is wiped when
/// the derivation ends; results come back in wiped buffers. The pool defaults to the global one.
class BackgroundDerivation
{
public:
    /// KeyDerivation::passwordMaster then KeyDerivation::Keys::fromMaster.
    [[nodiscard]] static QCoro::Task<CryptoResult<KeyDerivation::Keys>> passwordKeys(
        QString username, QString password, int rounds, QThreadPool *pool = QThreadPool::globalInstance());

    /// KeyDerivation::ssoKeys: the wrapping key of a single sign-on passphrase.
    [[nodiscard]] static QCoro::Task<CryptoResult<KeyDerivation::SymmetricKey>> ssoKey(
        QString userId, QString passphrase, int rounds, QThreadPool *pool = QThreadPool::globalInstance());
};

} // namespace qvn
