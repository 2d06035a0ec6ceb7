// SPDX-License-Identifier: MIT
#include "platform/feedback/logging.h"

// Defines the category that the header declares and the desktop feedback logs to.
Q_LOGGING_CATEGORY(lcFeedback, "qvn.platform.feedback")
