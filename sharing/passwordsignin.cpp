// SPDX-License-Identifier: MIT
#include "sharing/passwordsignin.h"

#include "sharing/backgroundderivation.h"
#include "sharing/cryptofailure.h"

namespace qvn {

// Derives the keys first and awaits them, so a failed derivation throws before login is called; of
// the derived keys only the login key is sent, and the encryption key goes back with the answer.
QCoro::Task<PasswordSignIn::Result> PasswordSignIn::signIn(
    APIClient &api, QString username, QString password, int rounds, QString devicePubkeyB64)
{
    auto keys = co_await BackgroundDerivation::passwordKeys(username, password, rounds);
    password.clear();
    if (!keys)
        throw CryptoFailure(keys.error());
    RegisterResponse answer = co_await api.login(username, keys.value().authKeyB64, devicePubkeyB64);
    co_return Result { std::move(answer), std::move(keys.value().encKey) };
}

} // namespace qvn
