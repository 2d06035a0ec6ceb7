// SPDX-License-Identifier: MIT
#include "platform/notifications/logging.h"

// Defines the one category object that the notification sources log through.
Q_LOGGING_CATEGORY(lcNotifications, "qvn.platform.notifications")
