// SPDX-License-Identifier: MIT
#include "venue/logging.h"

Q_LOGGING_CATEGORY(lcVenue, "qvn.venue")
