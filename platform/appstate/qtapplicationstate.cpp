// SPDX-License-Identifier: MIT
#include "platform/appstate/qtapplicationstate.h"

#include <QGuiApplication>

namespace qvn {

namespace {

// Feeds Qt's application state into the base class, once at construction and then on each change,
// through one mapping.
bool isBackgroundState(Qt::ApplicationState state)
{
    return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
}

} // namespace

QtApplicationState::QtApplicationState(QObject *parent)
    : ApplicationState(parent)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // The signal reports only later changes, so an app that is already hidden needs this first
    // reading.
    setBackground(isBackgroundState(QGuiApplication::applicationState()));
    connect(app, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) { setBackground(isBackgroundState(state)); });
}

} // namespace qvn

#include "moc_qtapplicationstate.cpp"
