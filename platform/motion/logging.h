// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the motion layer ("qvn.platform.motion").
Q_DECLARE_LOGGING_CATEGORY(lcPlatformMotion)
