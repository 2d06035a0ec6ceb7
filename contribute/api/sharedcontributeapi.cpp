// SPDX-License-Identifier: MIT
#include "contribute/api/sharedcontributeapi.h"

namespace qvn {

namespace {

// Holds the one process-wide pointer in a function-local static, so it is built on first use and
// starts null.
std::shared_ptr<ContributeAPI> &slot()
{
    static std::shared_ptr<ContributeAPI> api;
    return api;
}

} // namespace

std::shared_ptr<ContributeAPI> sharedContributeAPI()
{
    return slot();
}

void setSharedContributeAPI(std::shared_ptr<ContributeAPI> api)
{
    slot() = std::move(api);
}

} // namespace qvn
