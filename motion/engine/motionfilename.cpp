// SPDX-License-Identifier: MIT
#include "motion/engine/motionfilename.h"

#include <QLocale>
#include <QStringList>

namespace qvn {

// Joins start time, kind, building and shortened levels into a file name, adds attempt and
// extension, and replaces unwanted characters last, over the whole name, so that a "/" in a
// building or level cannot act as a directory separator.
QString MotionFileName::make(const QDateTime &startLocal, MotionCaptureKind kind, const QString &building,
    const QString &fromLevel, const QString &toLevel, int attempt)
{
    // The C locale keeps the digits ASCII whatever the user's locale.
    QString name = QLocale::c().toString(startLocal, QStringLiteral("yyyyMMdd-HHmmss")) + u'-'
        + motionCaptureKindName(kind) + u'-' + building + u'-' + shortLevel(fromLevel) + u'-'
        + shortLevel(toLevel);
    if (attempt > 1)
        name += u'-' + QString::number(attempt);
    name += u'.' + QLatin1String(kExtension);
    name.replace(u' ', u'_');
    name.replace(u'/', u'_');
    return name;
}

QString MotionFileName::shortLevel(const QString &levelId)
{
    // "QHV.HG." gives "HG", as empty parts are skipped; "..." has no part left and comes back
    // whole.
    const QStringList parts = levelId.split(u'.', Qt::SkipEmptyParts);
    return parts.isEmpty() ? levelId : parts.last();
}

} // namespace qvn
