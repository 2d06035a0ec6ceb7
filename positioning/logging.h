// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the positioning engine ("qvn.positioning").
Q_DECLARE_LOGGING_CATEGORY(lcPositioning)
