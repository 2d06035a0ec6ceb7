// SPDX-License-Identifier: MIT
#include "food/foodscreenservices.h"

#include <optional>

namespace qvn {

namespace {

// Keeps one optional copy of the services, which install replaces or empties and installed lends
// out by pointer.
std::optional<FoodScreenServices> &slot()
{
    static std::optional<FoodScreenServices> services;
    return services;
}

} // namespace

void FoodScreenServices::install(const FoodScreenServices *services)
{
    slot() = services ? std::optional(*services) : std::nullopt;
}

const FoodScreenServices *FoodScreenServices::installed()
{
    // Points into the slot itself: a later install overwrites or destroys what it refers to.
    return slot() ? &*slot() : nullptr;
}

} // namespace qvn
