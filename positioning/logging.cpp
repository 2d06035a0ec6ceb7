// SPDX-License-Identifier: MIT
#include "positioning/logging.h"

// Defines the category object once; other sources need only its declaration.
Q_LOGGING_CATEGORY(lcPositioning, "qvn.positioning")
