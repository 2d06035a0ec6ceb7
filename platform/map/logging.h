// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the map view ("qvn.platform.map").
Q_DECLARE_LOGGING_CATEGORY(lcPlatformMap)
