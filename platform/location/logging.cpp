// SPDX-License-Identifier: MIT
#include "platform/location/logging.h"

// Defines the one instance of the category its header declares.
Q_LOGGING_CATEGORY(lcPlatformLocation, "qvn.platform.location")
