// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <variant>

namespace qvn {

/// Why a keychain call failed: the store could not be asked or did not answer as asked (a
/// locked collection, no Secret Service on the bus, a D-Bus error, a refused prompt). After
/// such a failure nothing is known about the item, so a caller must neither take it as missing
/// nor write over it. The text names the item where it helps and never holds a secret.
struct KeychainError
{
    QString text;
};

/// The value of a keychain operation or the reason the store failed. Results must be looked
/// at: the class is [[nodiscard]], and value() on a failed result is a programming error
/// (asserted).
template <typename T> class [[nodiscard]] KeychainResult
{
public:
    KeychainResult(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    KeychainResult(KeychainError error)
        : m_state(std::in_place_index<1>, std::move(error))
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
    /// The failure's text; empty when the operation succeeded.
    [[nodiscard]] QString error() const { return ok() ? QString() : std::get<1>(m_state).text; }

private:
    std::variant<T, KeychainError> m_state;
};

/// The result of a keychain operation that yields no value: done, or the store's failure.
template <> class [[nodiscard]] KeychainResult<void>
{
public:
    KeychainResult() = default;
    KeychainResult(KeychainError error)
        : m_error(std::move(error))
    {
    }

    [[nodiscard]] bool ok() const noexcept { return !m_error.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    /// The failure's text; empty when the operation succeeded.
    [[nodiscard]] QString error() const { return m_error ? m_error->text : QString(); }

private:
    std::optional<KeychainError> m_error;
};

} // namespace qvn
