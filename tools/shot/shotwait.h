// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace qvn::shot {

/// One turn of the event loop as the tool runs it by hand: what is pending is handled, or,
/// when nothing is, the thread sleeps until something arrives or `wakeMs` have passed (a loop
/// that only polled would keep busy for nothing the core that Mesa's software rasteriser
/// draws with). Qt keeps the deletions that deleteLater() asks for until control
/// returns to a loop below the one that asked, which a hand-run loop at the top of main()
/// never does: they are done here, as the app's own loop would, so that a screen closed
/// between states is gone and not waited for.
inline void turnEventLoop(int wakeMs = 5)
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(wakeMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// Lets the event loop run for `ms` of wall time: the window's animations (a sheet, the
/// splash's exit) play on it. A tool, not a test: it may wait.
inline void runFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        turnEventLoop();
}

/// Runs the event loop until `done` holds or `ms` have passed; whether it held.
inline bool runUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        turnEventLoop();
    }
    return true;
}

/// The stack views at or under `root`, down the visual tree.
inline void collectStacks(QQuickItem *root, QList<QQuickItem *> &stacks)
{
    if (!root)
        return;
    if (root->inherits("QQuickStackView"))
        stacks.append(root);
    for (QQuickItem *child : root->childItems())
        collectStacks(child, stacks);
}

/// Runs the event loop until no stack view at or under `root` is moving a page in or out, so a
/// picture shows the page pushed (or popped to), not two halves in the middle of the move; at
/// most `ms`. Whether they all came to rest.
inline bool waitForStacks(QQuickItem *root, int ms = 5000)
{
    return runUntil(
        [root] {
            QList<QQuickItem *> stacks;
            collectStacks(root, stacks);
            return std::none_of(stacks.cbegin(), stacks.cend(),
                [](const QQuickItem *stack) { return stack->property("busy").toBool(); });
        },
        ms);
}

/// The window's picture once its stack views have come to rest (`waitForStacks`); a null
/// image, said on stderr, when a page is still moving after 5 s.
inline QImage grabSettled(QQuickWindow &window)
{
    if (!waitForStacks(window.contentItem())) {
        QTextStream(stderr) << "qvn-shot: a page was still moving in its stack" << Qt::endl;
        return {};
    }
    return window.grabWindow();
}

} // namespace qvn::shot
