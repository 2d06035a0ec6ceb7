// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"

#include <cmath>

namespace qvn::dev {

namespace {

/// Why a profile patch cannot be stored, or an empty text. The food preferences are read by the
/// lunch suggestions as they are stored, so their shapes are checked here.
QString mePatchProblem(const QJsonObject &patch)
{
    // toString() yields an empty text for a value that is not a string, so a number or null is
    // refused along with unknown words. A patch without the key passes.
    if (patch.contains(u"route_vertical")
        && !QStringList { "any", "stairs", "lift" }.contains(patch.value(u"route_vertical").toString()))
        return QStringLiteral("route_vertical must be any, stairs or lift");
    if (patch.contains(u"diet")) {
        const QJsonValue diet = patch.value(u"diet");
        if (!diet.isObject())
            return QStringLiteral("diet must be an object of booleans");
        // Only the values are checked: {"x": true} passes whatever the key is called, {"x": 1} is
        // refused, and an empty object passes.
        for (const QJsonValue &flag : diet.toObject()) {
            if (!flag.isBool())
                return QStringLiteral("diet must be an object of booleans");
        }
    }
    if (patch.contains(u"allergens")) {
        const QJsonValue allergens = patch.value(u"allergens");
        if (!allergens.isArray())
            return QStringLiteral("allergens must be a list of texts");
        for (const QJsonValue &allergen : allergens.toArray()) {
            if (!allergen.isString())
                return QStringLiteral("allergens must be a list of texts");
        }
    }
    if (patch.contains(u"price_cap_chf")) {
        const QJsonValue cap = patch.value(u"price_cap_chf");
        // Zero is a valid cap. Null is not a number in JSON terms, so it is refused, not read as
        // "no cap".
        if (!cap.isDouble() || !std::isfinite(cap.toDouble()) || cap.toDouble() < 0)
            return QStringLiteral("price_cap_chf must be a number of at least 0");
    }
    return {};
}

} // namespace

// Reading and patching both answer with the same meJson() view, so a client can take the PATCH
// answer as its new profile without a second request. Every access to the state happens under its
// mutex, because handlers share the one DevState.
void addMeRoutes(DevRouter &router, DevState &state)
{
    using Access = DevRouter::Access;

    router.add("GET", QStringLiteral("/api/me"), Access::SignedIn, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        return DevResponse::json(state.meJson(request.userId));
    });

    router.add("PATCH", QStringLiteral("/api/me"), Access::SignedIn, [&state](DevRequest &request) {
        const QJsonObject patch = request.jsonBody();
        // The whole patch is checked before anything is stored: a refused field stores nothing.
        if (const QString problem = mePatchProblem(patch); !problem.isEmpty())
            return DevResponse::error(422, problem);
        // Taken only after the check, which needs no shared state, and held until the answer is
        // built, so the answer shows this patch and not a later one.
        QMutexLocker lock(&state.mutex);
        // The subscript creates an entry when the id has none yet, so a first patch needs no
        // set-up step. The reference is used only while the lock is held.
        DevUser &user = state.users[request.userId];
        // Keys are merged one by one: a key missing from the patch keeps its stored value.
        // Whatever has no field of its own goes into the profile as sent, and a null is stored as
        // null instead of removing the key.
        for (auto it = patch.begin(); it != patch.end(); ++it) {
            if (it.key() == u"display_name" && it->isString())
                user.displayName = it->toString();
            else if (it.key() == u"discoverable" && it->isBool())
                user.discoverable = it->toBool();
            else
                user.profile.insert(it.key(), it.value());
        }
        return DevResponse::json(state.meJson(request.userId));
    });
}

} // namespace qvn::dev
