// SPDX-License-Identifier: MIT
#pragma once

#include "core/apiclient.h"
#include "sharing/crypto/keyderivation.h"

#include <QCoroTask>
#include <QString>

namespace qvn {

/// A password sign-in as the app makes it, for programs that sign in without a screen (the
/// program's demo account, command-line tools): the keys are derived from the password with
/// BackgroundDerivation (off the caller's thread) and the login key is sent with
/// APIClient::login. The password itself never leaves the process.
class PasswordSignIn
{
public:
    struct Result
    {
        RegisterResponse answer;
        KeyDerivation::SymmetricKey encKey; ///< wraps the account key (AccountKey::bootstrap)
    };

    /// Throws CryptoFailure when the derivation fails (a round count below 1 among others),
    /// and the client's failures of APIClient::login.
    [[nodiscard]] static QCoro::Task<Result> signIn(APIClient &api, QString username, QString password,
        int rounds = KeyDerivation::kRounds, QString devicePubkeyB64 = {});
};

} // namespace qvn
