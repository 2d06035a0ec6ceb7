// SPDX-License-Identifier: MIT
#include "guidance/logging.h"

Q_LOGGING_CATEGORY(lcGuidance, "qvn.guidance")
