// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qvn {

/// What a Debian package's copyright file says about the package as a whole: the licence of
/// its "Files: *" paragraph and the first holders named there. Reads the machine-readable
/// format (DEP-5) and, for older free-form files, only the holders of their "Copyright" lines
/// (their licence is then unknown). Plain C++ over QtCore; any input gives an answer.
struct CopyrightFile
{
    /// At most this many holders are kept (the rest are the package's many contributors).
    static constexpr int kMaxHolders = 3;

    bool machineReadable = false;
    /// The licence's short name ("LGPL-3 or GPL-2"); empty when unknown.
    QString licence;
    /// The holders without years or copyright signs, in the file's order.
    QStringList holders;

    [[nodiscard]] static CopyrightFile parse(const QByteArray &text);

    /// "<licence> — © <holder>, © <holder>." ("Unknown licence" without a licence; no holder
    /// part without holders).
    [[nodiscard]] QString rowText() const;
};

} // namespace qvn
