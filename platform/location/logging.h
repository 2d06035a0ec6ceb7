// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the location layer ("qvn.platform.location").
Q_DECLARE_LOGGING_CATEGORY(lcPlatformLocation)
