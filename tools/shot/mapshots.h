// SPDX-License-Identifier: MIT
#pragma once

class QCommandLineParser;

namespace qvn {

/// qvn-shot's map screen: the system map back end over the sample campus (or a scene snapshot)
/// and the base map from an in-process dev server. Returns the exit code: 0 written, 1 not
/// drawn or not written, 2 usage (unknown state, theme or back end; an unreadable scene; the
/// software renderer, which would draw a blank map).
[[nodiscard]] int runMapShots(const QCommandLineParser &parser);

} // namespace qvn
