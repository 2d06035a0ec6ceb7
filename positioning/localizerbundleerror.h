// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

namespace qvn {

/// Why a localizer bundle could not be loaded. `description()` is the text shown.
struct LocalizerBundleError
{
    enum class Kind { missingFile, badMeta, sizeMismatch };

    Kind kind = Kind::badMeta;
    QString file; ///< missingFile, sizeMismatch: the file name
    QString text; ///< badMeta: what is wrong
    int64_t expected = 0; ///< sizeMismatch: values the file should hold
    int64_t got = 0; ///< sizeMismatch: values it holds (bytes / element size, rounded down)

    [[nodiscard]] static LocalizerBundleError missingFile(const QString &file);
    [[nodiscard]] static LocalizerBundleError badMeta(const QString &text);
    [[nodiscard]] static LocalizerBundleError sizeMismatch(
        const QString &file, int64_t expected, int64_t got);

    /// "localizer bundle: missing <file>", "localizer bundle: bad meta.json (<text>)" or
    /// "localizer bundle: <file> has <got> values, expected <expected>".
    [[nodiscard]] QString description() const;

    friend bool operator==(const LocalizerBundleError &, const LocalizerBundleError &) = default;
};

} // namespace qvn
