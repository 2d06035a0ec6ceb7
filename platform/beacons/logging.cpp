// SPDX-License-Identifier: MIT
#include "platform/beacons/logging.h"

// Defines the category under which the beacon ranger logs scan failures.
Q_LOGGING_CATEGORY(lcPlatformBeacons, "qvn.platform.beacons")
