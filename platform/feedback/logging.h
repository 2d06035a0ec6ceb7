// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the feedback services ("qvn.platform.feedback").
Q_DECLARE_LOGGING_CATEGORY(lcFeedback)
