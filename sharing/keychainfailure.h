// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <stdexcept>

namespace qvn {

/// A keychain failure thrown out of an asynchronous key operation (the keychain layer itself
/// returns KeychainResult values): the store could not be read or written, so nothing was
/// created over or written to the item. what() and text() are the store's error text, which
/// names the item and never holds key material; sharing stays off with it and tries again later.
class KeychainFailure : public std::runtime_error
{
public:
    explicit KeychainFailure(const QString &text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    [[nodiscard]] QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace qvn
