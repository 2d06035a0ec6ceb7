// SPDX-License-Identifier: MIT
#pragma once

#include <QTextStream>

namespace qvn::shot {

/// The tool's error stream on stderr, one for the whole program so that the lines the shot
/// files write keep their order. Used from the main thread only.
inline QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

} // namespace qvn::shot
