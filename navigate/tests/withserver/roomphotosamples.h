// SPDX-License-Identifier: MIT
#pragma once
// Room keys of the sample campus's room-information stub ($QVN_BUILD_DIR/campus/roominfo).

#include "navigate/roomphotoanswer.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>

namespace qvn::testing {

/// A key of the sample campus's stub whose record has a photo, or one whose record names
/// images but has none to show (the "roominfo" writer writes both forms); empty when none.
inline QString sampleRoomKey(bool withPhoto)
{
    const QDir rooms(qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus/roominfo/rooms"));
    for (const QString &name : rooms.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name)) {
        QFile file(rooms.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray body = file.readAll();
        const bool hasPhoto = roomPhotoFromAnswer(body, QUrl(QStringLiteral("http://x"))).has_value();
        if (hasPhoto == withPhoto && body.contains("\"images\""))
            return name.chopped(5);
    }
    return {};
}

} // namespace qvn::testing
