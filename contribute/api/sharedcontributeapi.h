// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeapi.h"

#include <memory>

namespace qvn {

/// The process's contribution interface: none at start. The composition roots (the program's
/// main, the screen-test app) fill it with the app's API client right after making the app
/// model; nothing else writes it. The contribution screens read it when their environment
/// names no interface. Main thread.
[[nodiscard]] std::shared_ptr<ContributeAPI> sharedContributeAPI();
void setSharedContributeAPI(std::shared_ptr<ContributeAPI> api);

} // namespace qvn
