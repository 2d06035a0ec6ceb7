// SPDX-License-Identifier: MIT
#include "map/logging.h"

Q_LOGGING_CATEGORY(lcMap, "qvn.map")
