// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QString>
#include <functional>
#include <optional>

namespace qvn {

class APIClient;

/// `qvn-lunch script FILE`: drives a lunch session model through the lines of FILE and prints
/// the model's state after each as one JSON line.
struct LunchScriptOptions
{
    QString file;
    bool virtualClock = false; ///< "wait S" advances a manual clock instead of waiting
    std::optional<NavLonLat> near; ///< the position the model reports
};

/// Reads every line first: a line that is not a known step prints "line N: …" on stderr and
/// answers 2 before anything runs (a missing card at run time too). Otherwise calls `signIn`
/// (which may throw), runs the steps against `api` and answers 0, or 1 when a request outside
/// the model (a publish) fails.
int runLunchScript(const LunchScriptOptions &options, APIClient &api, const std::function<void()> &signIn);

} // namespace qvn
