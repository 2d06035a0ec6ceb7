// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/crypto/cryptoerror.h"

#include <stdexcept>
#include <string>

namespace qvn {

/// An engine failure thrown out of an asynchronous key operation (the engine itself returns
/// CryptoResult values). what() is the case name only: never key material.
class CryptoFailure : public std::runtime_error
{
public:
    explicit CryptoFailure(CryptoError error)
        : std::runtime_error(
            std::string(cryptoErrorName(error).data(), std::size_t(cryptoErrorName(error).size())))
        , m_error(error)
    {
    }
    [[nodiscard]] CryptoError error() const { return m_error; }

private:
    CryptoError m_error;
};

} // namespace qvn
