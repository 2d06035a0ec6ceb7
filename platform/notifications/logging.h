// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the notification services ("qvn.platform.notifications").
Q_DECLARE_LOGGING_CATEGORY(lcNotifications)
