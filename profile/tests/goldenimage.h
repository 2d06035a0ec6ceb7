// SPDX-License-Identifier: MIT
#pragma once

// Golden images of the avatar drawings. A mismatch writes the drawn image next to the build
// (QVN_BUILD_DIR/profile-golden-actual/) and fails with the size of the difference;
// QVN_UPDATE_GOLDEN=1 rewrites the committed images instead.

#include <QDir>
#include <QImage>
#include <QtTest>

namespace qvn::test {

inline QString goldenDir()
{
    return qEnvironmentVariable("QVN_SOURCE_DIR") + QStringLiteral("/profile/tests/data");
}

// Channels may differ by 40 (antialiasing and font rasterisation); at most 1 % of the pixels
// may differ by more.
inline bool compareWithGolden(const QImage &drawn, const QString &name)
{
    const QImage actual = drawn.convertToFormat(QImage::Format_ARGB32);
    const QString goldenPath = QDir(goldenDir()).filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIntValue("QVN_UPDATE_GOLDEN") == 1) {
        if (!actual.save(goldenPath))
            qWarning() << "could not write" << goldenPath;
        return true;
    }
    const QString outDir = QDir(qEnvironmentVariable("QVN_BUILD_DIR", QDir::currentPath()))
                               .filePath(QStringLiteral("profile-golden-actual"));
    QDir().mkpath(outDir);
    const QString actualPath = QDir(outDir).filePath(name + QStringLiteral(".png"));
    QImage golden(goldenPath);
    if (golden.isNull() || golden.size() != actual.size()) {
        actual.save(actualPath);
        qWarning().noquote() << name << ": no golden image of this size; drawn image at" << actualPath;
        return false;
    }
    golden = golden.convertToFormat(QImage::Format_ARGB32);
    int off = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), g = golden.pixel(x, y);
            const int d = std::max({ qAbs(qRed(a) - qRed(g)), qAbs(qGreen(a) - qGreen(g)),
                qAbs(qBlue(a) - qBlue(g)), qAbs(qAlpha(a) - qAlpha(g)) });
            off += d > 40;
        }
    }
    if (off > actual.width() * actual.height() / 100) {
        actual.save(actualPath);
        qWarning().noquote() << name << ":" << off << "pixels differ by more than 40; drawn image at"
                             << actualPath;
        return false;
    }
    return true;
}

} // namespace qvn::test
