// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the location service ("qvn.location").
Q_DECLARE_LOGGING_CATEGORY(lcLocation)
