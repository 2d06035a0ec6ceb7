// SPDX-License-Identifier: MIT
#include "core/types/authrecords.h"

namespace qvn {

const AuthModeDTO &AuthModeDTO::portalOnlyRecord()
{
    static const AuthModeDTO record { QStringLiteral("proxy-headers"),
        QList<QString> { QStringLiteral("proxy-headers") }, QStringLiteral("/auth/session"), std::nullopt,
        true };
    return record;
}

// The codecs of the field tables in authrecords.h, compiled here once for every reader.
template struct JsonRecordCodec<AuthModeDTO>;
template struct JsonRecordCodec<SSOSessionDTO>;

} // namespace qvn
