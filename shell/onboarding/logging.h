// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of sign-in and onboarding ("qvn.onboarding"). Never given passwords, keys
/// or tokens: only what happened.
Q_DECLARE_LOGGING_CATEGORY(lcOnboarding)
