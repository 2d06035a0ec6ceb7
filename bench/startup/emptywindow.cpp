// SPDX-License-Identifier: MIT
// qvn-empty-window: the floor of the start-up benchmark. A Qt Quick window of the app's size
// with nothing in it; prints "first frame" on stderr once its first frame is on screen, then
// runs until it is killed.
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcFrames, "qvn.shell.frames", QtInfoMsg)

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    QQuickWindow window;
    window.resize(390, 844);
    QQuickItem content(window.contentItem());
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [] { qCInfo(lcFrames) << "first frame"; },
        Qt::SingleShotConnection);
    window.show();
    return application.exec();
}
