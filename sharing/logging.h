// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

/// Logging category of location sharing ("qvn.sharing"). Never given keys, passwords,
/// plaintexts or envelopes: only what happened and to which public identifier.
Q_DECLARE_LOGGING_CATEGORY(lcSharing)
