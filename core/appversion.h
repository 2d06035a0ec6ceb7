// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// The program's version as the build knows it. `shortVersion` is the CMake project's version;
/// `buildNumber` is CI's QVN_BUILD_NUMBER or the checkout's commit count when the program was
/// built. Both are written into one generated source file at build time (so only that file
/// recompiles when they change) and are empty when unknown. Any thread.
class AppVersion
{
public:
    [[nodiscard]] static QString shortVersion();
    [[nodiscard]] static QString buildNumber();

    /// "<version> (<build>)", with "?" for a part that is empty: "2.0 (105)", "2.0 (?)".
    [[nodiscard]] static QString text(const QString &shortVersion, const QString &buildNumber);
    /// The text of this build.
    [[nodiscard]] static QString text() { return text(shortVersion(), buildNumber()); }
};

} // namespace qvn
