// SPDX-License-Identifier: MIT
#include "ui/appfonts.h"

#include "ui/logging.h"
#include "ui/systemprefs.h"

#include <QFontDatabase>
#include <QJSEngine>
#include <QResource>
#include <cmath>

namespace qvn {

namespace {

// Families of the bundled files (see ui/CMakeLists.txt for where they come from).
const QString kText = QStringLiteral("Inter");
const QString kDisplay = QStringLiteral("Inter Display");
const QString kSerif = QStringLiteral("EB Garamond");
const QString kIcons = QStringLiteral("Material Icons");
const QString kFigures = QStringLiteral("Quorvane Figures");

const char *const kFontFiles[] = {
    ":/qvn/fonts/Inter-Regular.otf",
    ":/qvn/fonts/Inter-SemiBold.otf",
    ":/qvn/fonts/Inter-Bold.otf",
    ":/qvn/fonts/InterDisplay-Bold.otf",
    ":/qvn/fonts/InterDisplay-ExtraBold.otf",
    ":/qvn/fonts/EBGaramond12-Regular.otf",
    ":/qvn/fonts/EBGaramond12-Italic.otf",
    ":/qvn/fonts/MaterialIcons-Regular.ttf",
    ":/qvn/fonts/QuorvaneFigures-Regular.otf",
};

/// Registers one bundled font file. The files are stored uncompressed in the program's
/// resources, so the font database is handed the resource's own bytes: registering a resource
/// path would copy the whole file onto the heap, and each face loaded would copy it again
/// (about 5 MB for the set, measured at the first frame).
int registerFont(const QString &path)
{
    const QResource resource(path);
    // Compressed bytes are no readable font as they lie, so that case, like a missing resource,
    // takes the path overload below.
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
        // fromRawData neither copies nor owns the bytes, so they must stay in place for as long as
        // the font is registered.
        const auto bytes = QByteArray::fromRawData(
            reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
        return QFontDatabase::addApplicationFontFromData(bytes);
    }
    return QFontDatabase::addApplicationFont(path);
}

} // namespace

AppFonts::AppFonts(SystemPrefs *prefs, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
{
    // Runs before a token can be built, so the family names find the bundled files.
    registerBundledFonts();
    // The fonts are built on each read and not cached, so passing the signal on is enough to make
    // bindings fetch them at the new scale.
    connect(prefs, &SystemPrefs::textScaleChanged, this, &AppFonts::fontsChanged);
}

AppFonts *AppFonts::shared()
{
    static AppFonts *fonts = new AppFonts(SystemPrefs::shared());
    return fonts;
}

AppFonts *AppFonts::create(QQmlEngine *, QJSEngine *)
{
    AppFonts *f = shared();
    // Without this the QML engine could take ownership of the object its factory returns and
    // delete it while C++ callers still share it.
    QJSEngine::setObjectOwnership(f, QJSEngine::CppOwnership);
    return f;
}

bool AppFonts::registerBundledFonts()
{
    // The static's initialiser runs the lambda on the first call only; later calls return the
    // stored result, a failure included, without trying again.
    static const bool ok = [] {
        bool all = true;
        for (const char *file : kFontFiles) {
            // The font database reports failure as -1. The loop goes on, so one bad file does not
            // cost the others and each failure gets its own log line.
            if (registerFont(QString::fromLatin1(file)) < 0) {
                qCWarning(lcUi) << "could not load the bundled font" << file;
                all = false;
            }
        }
        return all;
    }();
    return ok;
}

QFont AppFonts::make(const QString &family, double size, QFont::Weight weight) const
{
    QFont f(family);
    // Pixel sizes are whole numbers, so the scaled size is rounded: 17 at a scale of 1.2 is 20.4
    // and becomes 20. The floor of 1 matters because QFont rejects a pixel size of zero or less.
    f.setPixelSize(std::max(1, int(std::lround(size * textScale()))));
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont AppFonts::buttonLabel() const
{
    return make(kText, 15, QFont::DemiBold);
}
QFont AppFonts::captionLabel() const
{
    return make(kText, 13, QFont::DemiBold);
}
QFont AppFonts::body() const
{
    return make(kText, 17, QFont::Normal);
}
QFont AppFonts::subheadline() const
{
    return make(kText, 15, QFont::Normal);
}
QFont AppFonts::footnote() const
{
    return make(kText, 13, QFont::Normal);
}
QFont AppFonts::caption() const
{
    return make(kText, 12, QFont::Normal);
}

QFont AppFonts::screenTitle() const
{
    QFont f = make(kDisplay, 22, QFont::Bold);
    // Absolute spacing is in pixels and is not multiplied by the text scale, so tracking gets
    // relatively tighter at small scales and looser at large ones.
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    return f;
}

QFont AppFonts::screenTitleParchment() const
{
    return make(kSerif, 24, QFont::Normal);
}

QFont AppFonts::brandTitle() const
{
    QFont f = make(kDisplay, 28, QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    return f;
}

QFont AppFonts::brandTitleParchment() const
{
    return make(kSerif, 31, QFont::Normal);
}

QFont AppFonts::welcomeTitle() const
{
    return make(kDisplay, 44, QFont::ExtraBold);
}

QFont AppFonts::welcomeTitleParchment() const
{
    return make(kSerif, 46, QFont::Normal);
}

QString AppFonts::textFamily() const
{
    return kText;
}
QString AppFonts::displayFamily() const
{
    return kDisplay;
}
QString AppFonts::serifFamily() const
{
    return kSerif;
}
QString AppFonts::iconFamily() const
{
    return kIcons;
}
QString AppFonts::figuresFamily() const
{
    return kFigures;
}

QFont AppFonts::figures(const QFont &font) const
{
    const QStringList families = font.families().isEmpty() ? QStringList { font.family() } : font.families();
    // Only the first family decides. This also makes a second call harmless: its input already
    // starts with the figures family, so it comes back unchanged.
    if (families.value(0) != kSerif)
        return font;
    QFont f = font;
    // Glyphs the first family lacks come from the next: only the digits come from the figures.
    f.setFamilies(QStringList { kFigures } + families);
    return f;
}

double AppFonts::textScale() const
{
    return m_prefs->textScale();
}

QFont AppFonts::scaled(const QString &family, double pixelSize, int weight) const
{
    // NaN and infinity have no usable integer value for the rounding in make, so they fall back to
    // the body size. Weights are clamped too: 0 becomes 100 and 1000 becomes 900.
    return make(
        family, std::isfinite(pixelSize) ? pixelSize : 17, QFont::Weight(std::clamp(weight, 100, 900)));
}

} // namespace qvn

#include "moc_appfonts.cpp"
