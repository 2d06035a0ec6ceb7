// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the Bluetooth beacon layer ("qvn.platform.beacons").
Q_DECLARE_LOGGING_CATEGORY(lcPlatformBeacons)
