// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the routing and guidance engines ("qvn.guidance").
Q_DECLARE_LOGGING_CATEGORY(lcGuidance)
