// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qvn {

/// What the process's arguments say about the launch. "-qvn-skip-launch" anywhere among them
/// (the program path included; the whole argument, case-sensitive) leaves the splash out.
///
/// QML: the singleton `LaunchArguments.skipSplash`, read from `QCoreApplication::arguments()`.
class LaunchArguments : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool skipSplash READ skipSplash CONSTANT)

public:
    using QObject::QObject;

    static LaunchArguments *create(QQmlEngine *, QJSEngine *);

    bool skipSplash() const;
    /// Pure form over a given argument list.
    static bool skipSplash(const QStringList &arguments);

    static constexpr const char *kSkipLaunch = "-qvn-skip-launch";
};

} // namespace qvn
