// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the routing engine ("qvn.routing").
Q_DECLARE_LOGGING_CATEGORY(lcRouting)
