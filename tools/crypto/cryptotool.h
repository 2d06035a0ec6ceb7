// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QStringList>

namespace qvn {

/// The commands of `qvn-crypto` over the sharing-key engine, separated from the process so that
/// main() only moves bytes. One run per object; not thread-safe.
///
/// Exit codes: 0 success; 1 the operation failed (stdout stays empty and the first line of
/// stderr starts with the engine's case name, e.g. "hpke: …"); 2 usage error (unknown command or
/// option, a missing option, a key that is not 32 bytes of Base64, a bad number).
class CryptoTool
{
public:
    struct Outcome
    {
        int exitCode = 0;
        QByteArray out; ///< bytes for stdout
        QByteArray err; ///< text for stderr
    };

    /// Runs one command. `arguments` excludes the program name; `input` is all of stdin.
    [[nodiscard]] static Outcome run(const QStringList &arguments, QByteArray input);

    /// The usage text printed with exit code 2.
    [[nodiscard]] static QByteArray usage();
};

} // namespace qvn
