// SPDX-License-Identifier: MIT
#include "contribute/records/floorcoveragelevel.h"

namespace qvn {

// Reads the coverage answer floor by floor: FloorCoverage::fromJson passes each entry of "levels"
// to FloorCoverageLevel::fromJson and keeps those that yield a level. A refused entry leaves no
// gap, and the rest stay in order.
std::optional<FloorCoverageLevel> FloorCoverageLevel::fromJson(const CJSON &json)
{
    const CJSON::Object *members = json.asObject();
    if (!members || members->empty())
        return std::nullopt;
    const std::optional<QString> id = textOf(json.member("level_id"));
    if (!id)
        return std::nullopt;
    FloorCoverageLevel level;
    level.id = *id;
    level.name = textOf(json.member("name")).value_or(*id);
    level.pct = wholeOf(json.member("pct")).value_or(0);
    level.openM = wholeOf(json.member("open_m")).value_or(0);
    if (const CJSON *targets = json.member("transitions_to"); targets && targets->asArray()) {
        for (const CJSON &target : *targets->asArray()) {
            // A target without a text is skipped and does not invalidate the floor.
            if (const auto text = target.stringValue())
                level.transitionsTo.append(*text);
        }
    }
    return level;
}

FloorCoverage FloorCoverage::fromJson(const CJSON &json)
{
    FloorCoverage coverage;
    if (const CJSON *levels = json.member("levels"); levels && levels->asArray()) {
        for (const CJSON &item : *levels->asArray()) {
            if (auto level = FloorCoverageLevel::fromJson(item))
                coverage.levels.push_back(std::move(*level));
        }
    }
    // Read independently of the list and not checked against it, so it may name a floor that is
    // not among the levels.
    coverage.autoLevel = textOf(json.member("auto_level"));
    return coverage;
}

} // namespace qvn
