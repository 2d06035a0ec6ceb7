// SPDX-License-Identifier: MIT
#pragma once

#include "platform/appentry/appentry.h"

namespace qvn {

/// App entry for tests: hands requests to the app when told.
class ScriptedAppEntry final : public AppEntry
{
    Q_OBJECT

public:
    using AppEntry::AppEntry;

    void deliver(const EntryRequest &request) { Q_EMIT requested(request); }
};

} // namespace qvn
