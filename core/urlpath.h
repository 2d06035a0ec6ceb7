// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>
#include <QUrl>

namespace qvn {

/// `base` with `path` (a decoded server path such as "auth/session") after its own path, with
/// exactly one "/" between them whether the base ends in "/" or the path starts with one. The
/// base's scheme, host, port, query and fragment are kept. Pure; any thread.
[[nodiscard]] QUrl appendingURLPath(const QUrl &base, QStringView path);

} // namespace qvn
