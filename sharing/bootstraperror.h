// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <stdexcept>

namespace qvn {

/// Thrown by the account-key bootstrap when the server holds a wrapped key that the derived key
/// does not open and the caller did not ask to replace it. Its only case is wrongPassphrase;
/// the screens choose their own wording for it.
class BootstrapError : public std::runtime_error
{
public:
    enum class Kind { wrongPassphrase };

    explicit BootstrapError(Kind kind = Kind::wrongPassphrase)
        : std::runtime_error("wrongPassphrase")
        , m_kind(kind)
    {
    }
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace qvn
