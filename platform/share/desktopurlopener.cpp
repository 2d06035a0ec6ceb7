// SPDX-License-Identifier: MIT
#include "platform/share/desktopurlopener.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace qvn {

DesktopUrlOpener::DesktopUrlOpener(QObject *parent)
    : QObject(parent)
{
}

void DesktopUrlOpener::open(const QUrl &url, std::function<void(bool opened)> answer)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || scheme.isEmpty()) {
        // Queued so that the answer never runs inside open(). The timer's context is this object,
        // so destroying the opener first drops the answer.
        QTimer::singleShot(0, this, [answer = std::move(answer)] { answer(false); });
        return;
    }
    auto *query = new QProcess(this);
    const auto finish = [query, url, answer = std::move(answer)](bool handled) {
        query->deleteLater();
        // QDesktopServices says false when it could not start the handler.
        answer(handled && QDesktopServices::openUrl(url));
    };
    connect(query, &QProcess::finished, this, [query, finish](int code, QProcess::ExitStatus status) {
        // Exit code 0 alone is not enough: a run that prints nothing or only whitespace counts as
        // no handler.
        const bool handled = status == QProcess::NormalExit && code == 0
            && !QString::fromUtf8(query->readAllStandardOutput()).trimmed().isEmpty();
        finish(handled);
    });
    // A process that fails to start never emits finished, so it is answered here. Other errors are
    // left alone: a crash also emits finished, and handling both would run the answer twice.
    connect(query, &QProcess::errorOccurred, this, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    query->start(QStringLiteral("xdg-mime"),
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme });
}

} // namespace qvn

#include "moc_desktopurlopener.cpp"
