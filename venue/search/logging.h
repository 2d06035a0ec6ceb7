// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of place search ("qvn.search").
Q_DECLARE_LOGGING_CATEGORY(lcPlaceSearch)
