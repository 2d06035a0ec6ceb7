// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the sensor replay ("qvn.platform.replay").
Q_DECLARE_LOGGING_CATEGORY(lcPlatformReplay)
