// SPDX-License-Identifier: MIT
// qvn-empty-window: the floor of the start-up benchmark. A QML window of the app's size that
// draws one plain rectangle; prints "first frame" on stderr once its first frame is on screen,
// then runs until it is killed.
//
// It draws something on purpose: the first thing any window draws makes the GL driver compile
// its first shaders (about 14 MB and some milliseconds with Mesa's llvmpipe), a cost every
// app's first frame pays, so a floor that only clears would charge it to the app.
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

Q_LOGGING_CATEGORY(lcFrames, "qvn.shell.frames", QtInfoMsg)

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Window { width: 390; height: 844; visible: true\n"
                      "  Rectangle { anchors.fill: parent; anchors.margins: 20; color: \"#f4f1ea\" } }\n",
        QUrl(QStringLiteral("qrc:/emptywindow.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        qCritical("qvn-empty-window: %s", qPrintable(component.errorString()));
        return 1;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { qCInfo(lcFrames) << "first frame"; },
        Qt::SingleShotConnection);
    return application.exec();
}
