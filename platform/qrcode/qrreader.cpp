// SPDX-License-Identifier: MIT
#include "platform/qrcode/qrreader.h"

// Reads QR codes with ZXing: the image overload converts the picture to grey where needed and
// passes its bytes to the buffer overload, which decodes them and keeps only valid results. The
// macro must stand before the ZXing headers: it makes text() return UTF-8 in a std::string, which
// fromStdString() expects.
#define ZX_USE_UTF8 1
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <exception>

namespace qvn {

QList<QrReading> readQrCodes(const uchar *grey, int width, int height, qsizetype stride)
{
    if (!grey || width <= 0 || height <= 0 || stride < width)
        return {};
    QList<QrReading> found;
    try {
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode).setTryRotate(true).setTryHarder(true);
        const ZXing::ImageView view(grey, width, height, ZXing::ImageFormat::Lum, int(stride));
        for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
            if (!result.isValid())
                continue;
            found.append({ QString::fromStdString(result.text()), QString::fromStdString(result.ecLevel()) });
        }
    } catch (const std::exception &) {
        // A picture the reader cannot take reads as holding no code.
        return {};
    }
    return found;
}

QList<QrReading> readQrCodes(const QImage &image)
{
    if (image.isNull())
        return {};
    // Must outlive the call below: constBits() points into it and the view copies no pixels. The
    // stride can exceed the width, since QImage pads the rows it allocates to four bytes.
    const QImage grey = image.format() == QImage::Format_Grayscale8
        ? image
        : image.convertToFormat(QImage::Format_Grayscale8);
    return readQrCodes(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine());
}

} // namespace qvn
