// SPDX-License-Identifier: MIT
#include "positioning/bundlefilesource.h"

namespace qvn {

// Tests that a name is a single path component, refusing both slashes on every platform and the
// null character that ends C strings.
bool BundleFileSource::isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace qvn
