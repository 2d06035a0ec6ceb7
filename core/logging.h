// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the app core ("qvn.core").
Q_DECLARE_LOGGING_CATEGORY(lcCore)
