// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// Maps the system symbol names the screens use ("fork.knife", "location.fill", ...) to glyphs
/// of the bundled icon font (`AppFonts.iconFamily`). A name missing from the table draws the
/// one fallback glyph (a plain circle) and logs nothing, so a typo shows up on screen and in
/// the table test, never as a crash.
///
/// QML: `AppIcon { name: "fork.knife" }`, or `SymbolTable.glyphFor(name)`.
class SymbolTable : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr char32_t kFallbackCodepoint = 0xEF4A; // "circle"

    static bool contains(const QString &name);
    /// The glyph's code point, or the fallback's.
    static char32_t codepoint(const QString &name);
    /// The glyph as text, or the fallback glyph.
    static QString glyph(const QString &name);
    static QString fallbackGlyph();
    /// All names of the table, sorted.
    static QStringList names();

    Q_INVOKABLE QString glyphFor(const QString &name) const;
    Q_INVOKABLE bool has(const QString &name) const;
    Q_INVOKABLE QStringList allNames() const { return names(); }
};

} // namespace qvn
