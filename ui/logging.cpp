// SPDX-License-Identifier: MIT
#include "ui/logging.h"

Q_LOGGING_CATEGORY(lcUi, "qvn.ui")
