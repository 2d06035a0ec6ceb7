// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the map ("qvn.map").
Q_DECLARE_LOGGING_CATEGORY(lcMap)
