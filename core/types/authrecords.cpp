// SPDX-License-Identifier: MIT
#include "core/types/authrecords.h"

namespace qvn {

// Field tables of the records declared in authrecords.h.

template <> struct JsonRecord<AuthModeDTO>
{
    // portalOnly has no entry here, which is what keeps it off the wire and leaves a decoded
    // record at the default false.
    static constexpr auto fields = std::tuple { jsonField("authMode", &AuthModeDTO::authMode),
        jsonField("sources", &AuthModeDTO::sources), jsonField("sessionUrl", &AuthModeDTO::sessionUrl),
        jsonField("directBaseUrl", &AuthModeDTO::directBaseUrl) };
};

template <> struct JsonRecord<SSOSessionDTO>
{
    static constexpr auto fields = std::tuple { jsonField("token", &SSOSessionDTO::token),
        jsonField("userId", &SSOSessionDTO::userId), jsonField("username", &SSOSessionDTO::username),
        jsonField("displayName", &SSOSessionDTO::displayName), jsonField("role", &SSOSessionDTO::role),
        jsonField("src", &SSOSessionDTO::src), jsonField("onboarded", &SSOSessionDTO::onboarded),
        jsonField("hasAccountKey", &SSOSessionDTO::hasAccountKey), jsonField("e2e", &SSOSessionDTO::e2e) };
};

const AuthModeDTO &AuthModeDTO::portalOnlyRecord()
{
    // The values are matched by position to the struct's members, the last true being portalOnly,
    // so reordering the members means reordering this list. The static is built once, on the first
    // call, even when threads race for it, and the returned reference stays valid until the
    // program exits.
    static const AuthModeDTO record { QStringLiteral("proxy-headers"),
        QList<QString> { QStringLiteral("proxy-headers") }, QStringLiteral("/auth/session"), std::nullopt,
        true };
    return record;
}

// The codecs of the field tables above, compiled here once for every reader.
template struct JsonRecordCodec<AuthModeDTO>;
// Stands below the field tables because a specialization must be declared before its first use.
template struct JsonRecordCodec<SSOSessionDTO>;

} // namespace qvn
