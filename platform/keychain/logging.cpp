// SPDX-License-Identifier: MIT
#include "platform/keychain/logging.h"

// Defines the category that the keychain sources log their warnings under.
Q_LOGGING_CATEGORY(lcKeychain, "qvn.keychain")
