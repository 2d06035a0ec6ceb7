// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the venue store ("qvn.venue").
Q_DECLARE_LOGGING_CATEGORY(lcVenue)
