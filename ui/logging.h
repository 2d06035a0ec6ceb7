// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the theme store and the UI kit ("qvn.ui").
Q_DECLARE_LOGGING_CATEGORY(lcUi)
