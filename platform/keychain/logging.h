// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of the keychain layer ("qvn.keychain").
Q_DECLARE_LOGGING_CATEGORY(lcKeychain)
