// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/crypto/cryptoerror.h"

#include <QtGlobal>
#include <utility>
#include <variant>

namespace qvn {

/// The value of an engine operation or the reason it failed. Results must be looked at:
/// the class is [[nodiscard]], and value() on a failed result is a programming error (asserted).
template <typename T> class [[nodiscard]] CryptoResult
{
public:
    CryptoResult(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    CryptoResult(CryptoError error)
        : m_state(std::in_place_index<1>, error)
    {
    }

    [[nodiscard]] bool ok() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    [[nodiscard]] const T &value() const &
    {
        Q_ASSERT(ok());
        return std::get<0>(m_state);
    }
    [[nodiscard]] T &value() &
    {
        Q_ASSERT(ok());
        return std::get<0>(m_state);
    }
    [[nodiscard]] T &&value() &&
    {
        Q_ASSERT(ok());
        return std::get<0>(std::move(m_state));
    }
    /// The failure; only meaningful when !ok().
    [[nodiscard]] CryptoError error() const noexcept
    {
        return ok() ? CryptoError::hpke : std::get<1>(m_state);
    }

private:
    std::variant<T, CryptoError> m_state;
};

} // namespace qvn
