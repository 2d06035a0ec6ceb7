// SPDX-License-Identifier: MIT
// qvn-kit-gallery --out DIR [--page NAME] [--strict]
//
// Renders every page of the UI kit gallery in the light, dark and parchment themes to
// DIR/<page>-<theme>.png at the phone size (390 x 844). Shapes and gradients need OpenGL: run it
// under `xvfb-run -a -s "-screen 0 1280x1024x24"`; offscreen they are left blank. With --strict
// any warning printed while rendering makes the run fail (the smoke test uses it).
#include "core/processuntil.h"
#include "ui/appfonts.h"
#include "ui/systemprefs.h"
#include "ui/themestore.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <iterator>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

namespace {

int g_warnings = 0;
QtMessageHandler g_previous = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        ++g_warnings;
    g_previous(type, context, message);
}

// Lets bindings, animations and the scene graph catch up.
void settle(int ms)
{
    qvn::processFor(ms);
}

struct Theme
{
    const char *name;
    qvn::ThemeStore::Appearance appearance;
    bool parchment;
};

} // namespace

int main(int argc, char **argv)
{
    // The gallery never touches the user's settings: its theme switches go to a scratch store.
    QTemporaryDir settingsDir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvaneKitGallery"));
    QCoreApplication::setApplicationName(QStringLiteral("qvn-kit-gallery"));

    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renders the UI kit in light, dark and parchment to PNG files."));
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir") });
    parser.addOption(
        { QStringLiteral("page"), QStringLiteral("Render only this page."), QStringLiteral("name") });
    parser.addOption({ QStringLiteral("theme"),
        QStringLiteral("Render only this theme (light, dark, parchment)."), QStringLiteral("name") });
    parser.addOption({ QStringLiteral("strict"), QStringLiteral("Fail on any warning.") });
    parser.process(app);
    if (!parser.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "qvn-kit-gallery: --out DIR is required\n");
        return 2;
    }
    const QString outDir = parser.value(QStringLiteral("out"));
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "qvn-kit-gallery: cannot create %s\n", qPrintable(outDir));
        return 2;
    }
    // A private runtime folder keeps QStandardPaths quiet under --strict.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        QFile::setPermissions(
            QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_previous = qInstallMessageHandler(countWarnings);

    qvn::ThemeStore *store = qvn::ThemeStore::shared();
    qvn::SystemPrefs::shared()->setReduceMotion(false);

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/kitgallery/Gallery.qml")));
    if (engine.rootObjects().isEmpty()) {
        std::fprintf(stderr, "qvn-kit-gallery: the gallery did not load\n");
        return 1;
    }
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "qvn-kit-gallery: the gallery root is not a window\n");
        return 1;
    }
    window->show();
    settle(300);

    QStringList pages = window->property("pages").toStringList();
    if (parser.isSet(QStringLiteral("page"))) {
        const QString only = parser.value(QStringLiteral("page"));
        if (!pages.contains(only)) {
            std::fprintf(stderr, "qvn-kit-gallery: no page %s (pages: %s)\n", qPrintable(only),
                qPrintable(pages.join(QLatin1String(", "))));
            return 2;
        }
        pages = { only };
    }

    const Theme themes[] = {
        { "light", qvn::ThemeStore::Appearance::Light, false },
        { "dark", qvn::ThemeStore::Appearance::Dark, false },
        { "parchment", qvn::ThemeStore::Appearance::Light, true },
    };
    const QString onlyTheme = parser.value(QStringLiteral("theme"));
    if (!onlyTheme.isEmpty()
        && std::none_of(std::begin(themes), std::end(themes),
            [&onlyTheme](const Theme &t) { return onlyTheme == QLatin1String(t.name); })) {
        std::fprintf(
            stderr, "qvn-kit-gallery: no theme %s (light, dark, parchment)\n", qPrintable(onlyTheme));
        return 2;
    }
    int written = 0;
    for (const Theme &theme : themes) {
        if (!onlyTheme.isEmpty() && onlyTheme != QLatin1String(theme.name))
            continue;
        store->setAppearance(theme.appearance);
        store->setMarauder(theme.parchment);
        for (const QString &page : pages) {
            window->setProperty("page", page);
            settle(700); // the theme fade (0.6 s) ends and the page has drawn once
            QMetaObject::invokeMethod(window, "preparePage");
            settle(450); // sheet springs come to rest; a landing label is still up
            const QImage image = window->grabWindow();
            const QString file
                = QDir(outDir).filePath(page + QLatin1Char('-') + QLatin1String(theme.name) + ".png");
            if (image.isNull() || !image.save(file)) {
                std::fprintf(stderr, "qvn-kit-gallery: could not write %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
            ++written;
        }
    }
    store->setMarauder(false);
    if (parser.isSet(QStringLiteral("strict")) && g_warnings > 0) {
        std::fprintf(stderr, "qvn-kit-gallery: %d warning(s) while rendering\n", g_warnings);
        return 1;
    }
    return written > 0 ? 0 : 1;
}
