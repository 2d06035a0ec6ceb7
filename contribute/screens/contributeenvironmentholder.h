// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/api/contributeenvironment.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qvn {

/// What an opener written in QML hands the "Improve accuracy" entry: the opener's C++ side fills
/// it (the server interface and the position source, both optional) and exposes it; the view
/// passes it on as `environment`, and the screen reads it at every appearance, so a change
/// between two appearances applies from the next one.
///
/// Main thread. Not made from QML (an environment holds C++ functions). The screen does not own
/// it and forgets it when it is destroyed.
class ContributeEnvironmentHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the opener in C++.")
    Q_PROPERTY(bool hasAPI READ hasAPI NOTIFY environmentChanged)
    Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY environmentChanged)

public:
    explicit ContributeEnvironmentHolder(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    [[nodiscard]] const ContributeEnvironment &environment() const { return m_environment; }
    void setEnvironment(ContributeEnvironment environment)
    {
        m_environment = std::move(environment);
        emit environmentChanged();
    }
    [[nodiscard]] bool hasAPI() const { return m_environment.api != nullptr; }
    [[nodiscard]] bool hasPosition() const { return bool(m_environment.position); }

signals:
    void environmentChanged();

private:
    ContributeEnvironment m_environment;
};

} // namespace qvn
