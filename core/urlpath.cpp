// SPDX-License-Identifier: MIT
#include "core/urlpath.h"

namespace qvn {

// Strips all trailing slashes from the base path and all leading ones from `path`: "/api//" and
// "//auth" give "/api/auth".
QUrl appendingURLPath(const QUrl &base, QStringView path)
{
    QString joined = base.path();
    while (joined.endsWith(u'/'))
        joined.chop(1);
    while (path.startsWith(u'/'))
        path = path.sliced(1);
    joined += u'/';
    joined += path;
    QUrl url = base;
    url.setPath(joined);
    return url;
}

} // namespace qvn
