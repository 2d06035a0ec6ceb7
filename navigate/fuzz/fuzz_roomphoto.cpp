// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as a room record of the room-information service. A photo, when one
// comes out, must name a file of the service by a whole non-negative number.
#include "navigate/roomphotoanswer.h"

#include <QUrlQuery>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl base(QStringLiteral("https://rooms.example.ch/api"));
    const auto photo = qvn::roomPhotoFromAnswer(bytes, base);
    if (!photo)
        return 0;
    const QString path = QUrlQuery(photo->url).queryItemValue(QStringLiteral("path"));
    if (!path.startsWith(QStringLiteral("/v2/files/")))
        std::abort();
    bool ok = false;
    const qint64 id = path.mid(10).toLongLong(&ok);
    if (!ok || id < 0 || photo->url.host() != base.host())
        std::abort();
    // The room key of any text is stable: a key is its own key.
    const QString text = QString::fromUtf8(bytes.left(64));
    if (const auto key = qvn::roomKey(text); key && qvn::roomKey(*key) != key)
        std::abort();
    return 0;
}
