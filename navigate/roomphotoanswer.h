// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace qvn {

/// A room's photo at the room-information service: the image file's address and the service's
/// alternative text for it.
struct RoomPhoto
{
    QUrl url;
    std::optional<QString> alt;

    friend bool operator==(const RoomPhoto &, const RoomPhoto &) = default;
};

/// The service's name for a room code: building letters, the floor (one or two characters)
/// and the room number without leading zeros, optionally "." and a further part, upper case,
/// one space between ("xy-e-041.2", "XY_E_41.2" and "xy  e  41.2" all give "XY E 41.2"; the
/// pieces after the floor are joined, so "XY E 11 A" gives "XY E 11A"). None when the code has
/// fewer than three pieces, a building with other than letters, a floor of more than two
/// characters, or a number that does not start with a digit.
[[nodiscard]] std::optional<QString> roomKey(const QString &code);

/// The key one level up ("XY E 41.2" → "XY E 41"), none without a ".".
[[nodiscard]] std::optional<QString> roomFallbackKey(const QString &key);

/// The image to show among a room's images: of those with an "id" and of type "IMAGE" (no type
/// counts as "IMAGE"), the first whose file name ends in "_1", "_01", … as JPEG or PNG (any
/// case), else the lowest "version" (none counts as the largest; ties: the earliest). None
/// without candidates.
[[nodiscard]] std::optional<QJsonObject> pickImage(const QJsonArray &images);

/// "<base>?path=/v2/rooms/<key>&lang=en": the room record of a key.
[[nodiscard]] QUrl roomRecordURL(const QUrl &base, const QString &key);
/// "<base>?path=/v2/files/<id>": an image file.
[[nodiscard]] QUrl roomFileURL(const QUrl &base, qint64 id);

/// The photo a room record answer names: the first tab with a non-empty image list decides,
/// `pickImage` chooses, its "id" (a number in [0, 2^53], integer part) names the file. None for
/// a body that is not a JSON object, no usable image or an unusable id.
[[nodiscard]] std::optional<RoomPhoto> roomPhotoFromAnswer(const QByteArray &body, const QUrl &base);

} // namespace qvn
