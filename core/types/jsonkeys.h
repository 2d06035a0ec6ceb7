// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

namespace qvn {

/// Wire key of a field name: "displayName" → "display_name", "nonceB64" → "nonce_b64".
/// A run of capitals counts as one word ("photoURL" → "photo_url").
[[nodiscard]] QString snakeCaseKey(QStringView fieldName);

/// Field name of a wire key: "display_name" → "displayName", "nonce_b64" → "nonceB64".
/// Each word after the first gets an upper-case first letter and lower-case rest; a key
/// without an underscore is returned unchanged (so camelCase keys pass through), and leading
/// or trailing underscores are kept.
[[nodiscard]] QString camelCaseKey(QStringView wireKey);

} // namespace qvn
