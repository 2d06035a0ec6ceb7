// SPDX-License-Identifier: MIT
#include "venue/location/logging.h"

// Defines the category declared in the header; debug messages are enabled unless logging rules say
// otherwise.
Q_LOGGING_CATEGORY(lcLocation, "qvn.location")
