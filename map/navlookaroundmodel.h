// SPDX-License-Identifier: MIT
#pragma once

#include "platform/lookaround/lookaroundservice.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

/// The Look Around sheet's state: asks `service` (the platform's when none is set) for the
/// scene at the coordinate once the sheet is complete, and again when the coordinate changes;
/// `loaded` turns true when the answer (a scene, none, or a failure: none) is in. Only the
/// latest request's answer is kept, and an answer arriving after the sheet is gone is dropped
/// (and reported to the service's `droppedAnswers`).
/// Main thread.
class NavLookAroundModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY coordinateChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY coordinateChanged)
    Q_PROPERTY(qvn::LookAroundService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool hasScene READ hasScene NOTIFY stateChanged)

public:
    explicit NavLookAroundModel(QObject *parent = nullptr);

    [[nodiscard]] double latitude() const { return m_latitude; }
    void setLatitude(double latitude);
    [[nodiscard]] double longitude() const { return m_longitude; }
    void setLongitude(double longitude);
    [[nodiscard]] LookAroundService *service() const { return m_service; }
    void setService(LookAroundService *service);
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] bool hasScene() const { return m_scene.has_value(); }
    [[nodiscard]] QImage still() const { return m_scene ? m_scene->still : QImage(); }

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void coordinateChanged();
    void serviceChanged();
    void stateChanged();

private:
    QCoro::Task<> load();
    void restart();

    double m_latitude = 0;
    double m_longitude = 0;
    QPointer<LookAroundService> m_service;
    std::optional<LookAroundScene> m_scene;
    bool m_loaded = false;
    bool m_complete = false;
    int m_generation = 0;
};

} // namespace qvn
