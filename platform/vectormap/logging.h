// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the vector map view ("qvn.platform.vectormap").
Q_DECLARE_LOGGING_CATEGORY(lcVectorMap)
