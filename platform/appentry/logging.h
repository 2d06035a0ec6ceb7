// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the app entry ("qvn.platform.appentry").
Q_DECLARE_LOGGING_CATEGORY(lcAppEntry)
