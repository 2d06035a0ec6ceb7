// SPDX-License-Identifier: MIT
#include "venue/search/logging.h"

// Defines the category once; the header only declares it.
Q_LOGGING_CATEGORY(lcPlaceSearch, "qvn.search")
