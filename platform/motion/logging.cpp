// SPDX-License-Identifier: MIT
#include "platform/motion/logging.h"

// Defines the single category object that the header's users share.
Q_LOGGING_CATEGORY(lcPlatformMotion, "qvn.platform.motion")
