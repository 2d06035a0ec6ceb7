// SPDX-License-Identifier: MIT
#include "positioning/localizerbundleerror.h"

namespace qvn {

// Builds the load errors and turns them into display text. Each factory sets `kind` and only the
// fields that kind uses, leaving the others at their defaults, so `description()` can choose its
// fields by `kind` alone and two errors with the same cause compare equal.
LocalizerBundleError LocalizerBundleError::missingFile(const QString &file)
{
    LocalizerBundleError e;
    e.kind = Kind::missingFile;
    e.file = file;
    return e;
}

LocalizerBundleError LocalizerBundleError::badMeta(const QString &text)
{
    LocalizerBundleError e;
    e.kind = Kind::badMeta;
    e.text = text;
    return e;
}

LocalizerBundleError LocalizerBundleError::sizeMismatch(const QString &file, int64_t expected, int64_t got)
{
    LocalizerBundleError e;
    e.kind = Kind::sizeMismatch;
    e.file = file;
    e.expected = expected;
    e.got = got;
    return e;
}

QString LocalizerBundleError::description() const
{
    switch (kind) {
    case Kind::missingFile:
        return QStringLiteral("localizer bundle: missing ") + file;
    case Kind::badMeta:
        return QStringLiteral("localizer bundle: bad meta.json (") + text + QLatin1Char(')');
    case Kind::sizeMismatch:
        return QStringLiteral("localizer bundle: %1 has %2 values, expected %3")
            .arg(file)
            .arg(got)
            .arg(expected);
    }
    // Reached only when `kind` holds a value outside the enumerators; the text is then a null
    // QString.
    return {};
}

} // namespace qvn
