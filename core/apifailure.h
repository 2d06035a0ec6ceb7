// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace qvn {

/// Base of every failure an API call throws: `QVNAPIError`, `PortalLoginRequired`,
/// `TransportError`. `userText()` is the user-facing text screens show unchanged.
class APIFailure : public std::runtime_error
{
public:
    explicit APIFailure(const QString &userText)
        : std::runtime_error(userText.toStdString())
        , m_userText(userText)
    {
    }
    [[nodiscard]] QString userText() const { return m_userText; }

private:
    QString m_userText;
};

/// True when the failure is a cancelled request (the caller drops such failures silently).
[[nodiscard]] bool isCancellationError(const std::exception &error);
[[nodiscard]] bool isCancellationError(const std::exception_ptr &error);

/// The user-facing text of any exception: an APIFailure's text, else a generic text.
[[nodiscard]] QString userText(const std::exception &error);

} // namespace qvn
