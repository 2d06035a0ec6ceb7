// SPDX-License-Identifier: MIT
// Any bytes as a server answer: every reader either returns a record or throws
// JsonDecodeError; nothing crashes, hangs or throws anything else. The text helpers
// (server dates, invite codes) never fail on any text.
#include "core/types/authrecords.h"
#include "core/types/foodrecords.h"
#include "core/types/invitecode.h"
#include "core/types/itemsorarray.h"
#include "core/types/lunchrecords.h"
#include "core/types/placerecords.h"
#include "core/types/profilerecords.h"
#include "core/types/routerecords.h"
#include "core/types/serverdate.h"
#include "core/types/sharingrecords.h"
#include "core/types/timetablerecords.h"

#include <cstddef>
#include <cstdint>

namespace {

template <typename T> void readAs(const QJsonValue &json)
{
    try {
        const T value = qvn::decodeJson<T>(json);
        // What was read must write and read back.
        (void)qvn::decodeJson<T>(qvn::encodeJson(value));
    } catch (const qvn::JsonDecodeError &) {
    }
}

/// A whole-answer reader: returns or throws JsonDecodeError, nothing else.
template <typename F> void readAnswer(F read, const QJsonValue &json)
{
    try {
        (void)read(json);
    } catch (const qvn::JsonDecodeError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)qvn::parseServerDate(QString::fromUtf8(bytes));
    (void)qvn::parseInviteCode(QString::fromUtf8(bytes));
    QJsonValue json;
    try {
        json = qvn::parseJsonBytes(bytes);
    } catch (const qvn::JsonDecodeError &) {
        return 0;
    }
    readAs<qvn::MeDTO>(json);
    readAs<qvn::ItemsOrArray<qvn::UserDTO>>(json);
    readAs<qvn::ItemsOrArray<qvn::GroupDTO>>(json);
    readAs<qvn::RouteDTO>(json);
    readAs<qvn::ManifestDTO>(json);
    readAs<qvn::FoodSessionDTO>(json);
    readAs<qvn::ItemsOrArray<qvn::CourseDTO>>(json);
    readAs<qvn::ItemsOrArray<qvn::ScheduleEventDTO>>(json);
    readAs<qvn::ItemsOrArray<qvn::InboxItemDTO>>(json);
    readAs<qvn::ItemsOrArray<qvn::OccupancyDTO>>(json);
    readAs<qvn::AccountKeyDTO>(json);
    // Sign-in: the mode answer and a session the portal's page hands over.
    readAs<qvn::AuthModeDTO>(json);
    readAs<qvn::SSOSessionDTO>(json);
    // Group lunch: both readings of a session, canteens and dishes with their extras and flags,
    // group entries and past lunches.
    readAs<qvn::FoodSessionExtras>(json);
    readAs<qvn::ItemsOrArray<qvn::FoodCanteenExtra>>(json);
    readAs<qvn::ItemsOrArray<qvn::FoodDishFlags>>(json);
    readAs<qvn::ItemsOrArray<qvn::FoodGroupEntry>>(json);
    readAs<qvn::ItemsOrArray<qvn::FoodLunchDTO>>(json);
    readAs<qvn::FoodDestinationDTO>(json);
    // A canteen's menu of one day: every canteen's dishes.
    readAs<qvn::ItemsOrArray<qvn::DishDTO>>(json);
    readAnswer(qvn::decodeFoodSessionSnapshot, json);
    readAnswer(qvn::decodeFoodCanteens, json);
    readAnswer(qvn::decodeFoodDishes, json);
    readAnswer(qvn::decodeSoloGroupIds, json);
    readAnswer(qvn::decodeFoodLunches, json);
    return 0;
}
