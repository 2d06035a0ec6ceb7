// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// What the position provider is doing. Only `failed` carries a text: the error's description
/// (or the scanner's message); the application words the other cases itself.
struct ProviderStatus
{
    enum class Kind { Idle, Downloading, Loading, Searching, Running, NoBeacons, PermissionDenied, Failed };
    Kind kind = Kind::Idle;
    QString message;

    [[nodiscard]] static ProviderStatus failed(const QString &message) { return { Kind::Failed, message }; }
    /// "idle", "downloading", …, "failed".
    [[nodiscard]] QString name() const;
    friend bool operator==(const ProviderStatus &, const ProviderStatus &) = default;
};

} // namespace qvn
