// SPDX-License-Identifier: MIT
#include "platform/vectormap/logging.h"

// Defines the logging category that the header declares for its users.
Q_LOGGING_CATEGORY(lcVectorMap, "qvn.platform.vectormap")
