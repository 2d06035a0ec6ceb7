// SPDX-License-Identifier: MIT
#pragma once

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <optional>

namespace qvn {

/// Street-level imagery at one place: what a preview shows. Plain value.
struct LookAroundScene
{
    QImage still; ///< the view from the place, facing north
    double latitude = 0;
    double longitude = 0;
};

/// Asks for the street-level scene at a coordinate (degrees). Answers with nothing where there
/// is no imagery and when the request fails (a failure is logged, never shown). Main thread.
class LookAroundService : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual QCoro::Task<std::optional<LookAroundScene>> sceneAt(
        double latitude, double longitude)
        = 0;

    /// The platform's service: on Linux there is no street-level imagery (`NoLookAround`).
    [[nodiscard]] static LookAroundService &platformDefault();
};

/// No imagery anywhere (the Linux build): every request ends with nothing.
class NoLookAround : public LookAroundService
{
    Q_OBJECT

public:
    using LookAroundService::LookAroundService;
    QCoro::Task<std::optional<LookAroundScene>> sceneAt(double latitude, double longitude) override;
};

} // namespace qvn
