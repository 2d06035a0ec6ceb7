// SPDX-License-Identifier: MIT
#include "platform/announcements/logging.h"

// Defines the category under which the announcement code logs its messages.
Q_LOGGING_CATEGORY(lcAnnouncements, "qvn.platform.announcements")
