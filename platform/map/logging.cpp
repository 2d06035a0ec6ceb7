// SPDX-License-Identifier: MIT
#include "platform/map/logging.h"

// Defines the logging category object that the header declares.
Q_LOGGING_CATEGORY(lcPlatformMap, "qvn.platform.map")
