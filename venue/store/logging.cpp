// SPDX-License-Identifier: MIT
#include "venue/store/logging.h"

Q_LOGGING_CATEGORY(lcVenue, "qvn.venue")
