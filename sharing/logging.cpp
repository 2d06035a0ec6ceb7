// SPDX-License-Identifier: MIT
#include "sharing/logging.h"

Q_LOGGING_CATEGORY(lcSharing, "qvn.sharing")
