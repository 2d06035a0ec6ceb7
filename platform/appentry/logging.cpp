// SPDX-License-Identifier: MIT
#include "platform/appentry/logging.h"

// Defines the category object that the header declares for its users.
Q_LOGGING_CATEGORY(lcAppEntry, "qvn.platform.appentry")
