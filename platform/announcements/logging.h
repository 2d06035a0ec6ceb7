// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the screen-reader announcements ("qvn.platform.announcements").
Q_DECLARE_LOGGING_CATEGORY(lcAnnouncements)
