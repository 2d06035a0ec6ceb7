// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn::mapstyle {

/// A style check that fails: `message` goes into `error` when the caller asked for one, and the
/// check returns false (`return fail(error, "...")`).
inline bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace qvn::mapstyle
