// SPDX-License-Identifier: MIT
#include "platform/replay/logging.h"

// Defines the category object behind the accessor that the header declares.
Q_LOGGING_CATEGORY(lcPlatformReplay, "qvn.platform.replay")
