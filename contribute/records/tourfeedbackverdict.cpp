// SPDX-License-Identifier: MIT
#include "contribute/records/tourfeedbackverdict.h"

namespace qvn {

// Reads a polled answer in steps of narrowing: without a usable status, or with "thinking", the
// default verdict goes back untouched, and only a settled status lets the reply, the mission and
// the new-mission mark be read.
TourFeedbackVerdict TourFeedbackVerdict::fromJson(const CJSON &json)
{
    TourFeedbackVerdict verdict;
    const CJSON::Object *members = json.asObject();
    const CJSON *status = members && !members->empty() ? json.member("status") : nullptr;
    // The type test comes first because stringValue() is dereferenced next; a numeric status
    // passes too and ends as done.
    if (!status || !(status->asString() || status->asNumber()))
        return verdict;
    const QString text = *status->stringValue();
    if (text == u"thinking")
        return verdict;
    verdict.status = text == u"failed" ? Status::failed : Status::done;
    const CJSON *reply = json.member("reply");
    verdict.reply = reply && (reply->asString() || reply->asNumber()) ? *reply->stringValue()
                                                                      : QStringLiteral("Thanks, noted.");
    if (const CJSON *mission = json.member("mission"); mission && mission->asObject())
        verdict.mission = ContributeMission::fromJson(*mission);
    verdict.newMission = textOf(json.member("new_mission_id")).has_value();
    return verdict;
}

} // namespace qvn
