// SPDX-License-Identifier: MIT
// Any bytes as a picked photo: reading it (within its caps), cropping and encoding it for the
// upload never crash, and what would be uploaded is a decodable square of at most 1024².
#include "profile/avatareditorstate.h"
#include "profile/pickedphotoreader.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = qvn::PickedPhotoReader::read(buffer, qint64(size));
    if (image.isNull())
        return 0;
    for (double zoom : { 1.0, 3.0 }) {
        const auto jpeg
            = qvn::AvatarEditorState::croppedJPEG(image, zoom, qvn::AvatarEditorState::kUploadSide);
        if (!jpeg)
            continue;
        const QImage out = QImage::fromData(*jpeg, "JPEG");
        if (out.isNull() || out.width() != out.height() || out.width() > qvn::AvatarEditorState::kUploadSide)
            std::abort();
    }
    return 0;
}
