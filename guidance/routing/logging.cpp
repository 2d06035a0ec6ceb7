// SPDX-License-Identifier: MIT
#include "guidance/routing/logging.h"

// Defines the category object that the header only declares, so it belongs in exactly one source
// file.
Q_LOGGING_CATEGORY(lcRouting, "qvn.routing")
