// SPDX-License-Identifier: MIT
// Golden-image comparison for the map's GL tests (header-only test support).
#pragma once

#include <QDir>
#include <QImage>
#include <QtTest>
#include <algorithm>
#include <cstdlib>

namespace qvn::testing {

/// Compares with the committed golden image `dataDir`/`name`.png (`dataDir` relative to the
/// source tree): every channel within 8 on at least 99.5 % of the
/// pixels. On a mismatch the drawn image and a difference image (white where a pixel is off)
/// go to QVN_BUILD_DIR/map-golden-actual/. QVN_UPDATE_GOLDEN=1 rewrites the golden image.
inline void compareWithGolden(const QImage &drawn, const QString &name, const QString &dataDir)
{
    const QImage actual = drawn.convertToFormat(QImage::Format_RGB32);
    const QString goldenPath
        = qEnvironmentVariable("QVN_SOURCE_DIR") + u'/' + dataDir + u'/' + name + QStringLiteral(".png");
    if (qEnvironmentVariableIntValue("QVN_UPDATE_GOLDEN") == 1) {
        QVERIFY(actual.save(goldenPath));
        QSKIP("golden image rewritten");
    }
    const QDir out(
        QDir(qEnvironmentVariable("QVN_BUILD_DIR", QDir::currentPath())).filePath("map-golden-actual"));
    QDir().mkpath(out.path());
    const QImage golden = QImage(goldenPath).convertToFormat(QImage::Format_RGB32);
    if (golden.size() != actual.size()) {
        actual.save(out.filePath(name + ".png"));
        QFAIL(
            qPrintable(QStringLiteral("%1: no golden image of the drawn size at %2").arg(name, goldenPath)));
    }
    QImage difference(actual.size(), QImage::Format_RGB32);
    difference.fill(Qt::black);
    qint64 off = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), g = golden.pixel(x, y);
            if (std::max({ std::abs(qRed(a) - qRed(g)), std::abs(qGreen(a) - qGreen(g)),
                    std::abs(qBlue(a) - qBlue(g)) })
                > 8) {
                ++off;
                difference.setPixel(x, y, qRgb(255, 255, 255));
            }
        }
    }
    const qint64 allowed = qint64(actual.width()) * actual.height() / 200;
    if (off > allowed) {
        actual.save(out.filePath(name + ".png"));
        difference.save(out.filePath(name + "-difference.png"));
        QFAIL(qPrintable(QStringLiteral("%1: %2 pixels off by more than 8 (allowed %3); drawn and difference "
                                        "images in %4")
                             .arg(name)
                             .arg(off)
                             .arg(allowed)
                             .arg(out.path())));
    }
}

} // namespace qvn::testing
