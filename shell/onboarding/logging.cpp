// SPDX-License-Identifier: MIT
#include "shell/onboarding/logging.h"

// Defines the logging category that the onboarding code writes to.
Q_LOGGING_CATEGORY(lcOnboarding, "qvn.onboarding")
