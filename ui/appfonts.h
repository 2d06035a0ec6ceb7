// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qvn {

class SystemPrefs;

/// The app's font tokens, built from the fonts bundled as resources: a text sans for body
/// styles, a display sans for titles, an old-style book serif (roman and italic) for the
/// parchment theme, and the icon font of `SymbolTable`. Sizes follow the platform's text
/// styles in logical pixels (body 17, subheadline 15, footnote 13, caption 12, title-2 22)
/// times the user's text scale; the fonts are rebuilt when the scale changes.
///
/// QML: `font: AppFonts.buttonLabel`, `font.family: AppFonts.iconFamily`.
///
/// Figures: texts that are mostly numbers or codes (distances, times, counts, room codes) use
/// `AppFonts.figures(<token>)`, e.g. `font: AppFonts.figures(AppFonts.brandTitleParchment)`.
/// The serif's own digits are old-style ("1" as short as "ı"); `figures` puts the figures
/// font (the serif's lining tabular digits alone, `figuresFamily`) before it, so digits stand
/// at cap height with one width while every other character stays the serif's. The sans
/// tokens' digits are lining already: `figures` returns them unchanged.
class AppFonts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QFont buttonLabel READ buttonLabel NOTIFY fontsChanged)
    Q_PROPERTY(QFont captionLabel READ captionLabel NOTIFY fontsChanged)
    Q_PROPERTY(QFont body READ body NOTIFY fontsChanged)
    Q_PROPERTY(QFont subheadline READ subheadline NOTIFY fontsChanged)
    Q_PROPERTY(QFont footnote READ footnote NOTIFY fontsChanged)
    Q_PROPERTY(QFont caption READ caption NOTIFY fontsChanged)
    Q_PROPERTY(QFont screenTitle READ screenTitle NOTIFY fontsChanged)
    Q_PROPERTY(QFont screenTitleParchment READ screenTitleParchment NOTIFY fontsChanged)
    Q_PROPERTY(QFont brandTitle READ brandTitle NOTIFY fontsChanged)
    Q_PROPERTY(QFont brandTitleParchment READ brandTitleParchment NOTIFY fontsChanged)
    Q_PROPERTY(QFont welcomeTitle READ welcomeTitle NOTIFY fontsChanged)
    Q_PROPERTY(QFont welcomeTitleParchment READ welcomeTitleParchment NOTIFY fontsChanged)
    Q_PROPERTY(QString textFamily READ textFamily CONSTANT)
    Q_PROPERTY(QString displayFamily READ displayFamily CONSTANT)
    Q_PROPERTY(QString serifFamily READ serifFamily CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(QString figuresFamily READ figuresFamily CONSTANT)
    Q_PROPERTY(double textScale READ textScale NOTIFY fontsChanged)

public:
    explicit AppFonts(SystemPrefs *prefs, QObject *parent = nullptr);

    static AppFonts *shared();
    static AppFonts *create(QQmlEngine *, QJSEngine *);

    /// Loads the bundled font files into the application font database, once per process.
    /// Returns false (and logs which file) when a font resource is missing or unreadable;
    /// the families then fall back to the platform's fonts.
    static bool registerBundledFonts();

    /// Subheadline, semibold: button titles.
    QFont buttonLabel() const;
    /// Footnote, semibold: small labels, the landing label.
    QFont captionLabel() const;
    QFont body() const;
    QFont subheadline() const;
    QFont footnote() const;
    QFont caption() const;
    /// Screen titles: display sans, bold, 22 at title-2 scale, tracking -0.2.
    QFont screenTitle() const;
    /// Screen titles in the parchment theme: book serif roman, 24 at title-2 scale, tracking 0.
    QFont screenTitleParchment() const;
    /// The brand's screen titles (sign-in, onboarding steps, unlock, schedule, socials): display
    /// sans extra bold, 28 at large-title scale, tracking -0.4. Use `BrandTitle` in QML.
    QFont brandTitle() const;
    /// Brand titles in the parchment theme: book serif roman, 31, no tracking.
    QFont brandTitleParchment() const;
    /// The welcome page's brand name: display sans extra bold, 44.
    QFont welcomeTitle() const;
    /// The welcome title in the parchment theme: book serif roman, 46.
    QFont welcomeTitleParchment() const;

    QString textFamily() const;
    QString displayFamily() const;
    QString serifFamily() const;
    QString iconFamily() const;
    /// The serif's lining tabular digits (0–9 only), made at build time from the serif.
    QString figuresFamily() const;
    double textScale() const;

    /// `font` with lining figures: for the serif, the same font with `figuresFamily` as its
    /// first family (digits from it, the rest from the serif); any other font unchanged.
    Q_INVOKABLE QFont figures(const QFont &font) const;

    /// A font of `family` at `pixelSize` scaled by the text scale.
    Q_INVOKABLE QFont scaled(const QString &family, double pixelSize, int weight) const;

signals:
    void fontsChanged();

private:
    QFont make(const QString &family, double size, QFont::Weight weight) const;

    SystemPrefs *m_prefs;
};

} // namespace qvn
