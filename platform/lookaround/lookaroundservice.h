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
///
/// `droppedAnswers` counts answers that came back after their asker stopped wanting them (its
/// sheet closed, or it asked again for another coordinate); askers report them with
/// `noteDroppedAnswer`, so an answer that lands nowhere is still seen.
class LookAroundService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int droppedAnswers READ droppedAnswers NOTIFY droppedAnswersChanged)

public:
    using QObject::QObject;

    [[nodiscard]] int droppedAnswers() const { return m_droppedAnswers; }
    void noteDroppedAnswer()
    {
        ++m_droppedAnswers;
        emit droppedAnswersChanged();
    }

    [[nodiscard]] virtual QCoro::Task<std::optional<LookAroundScene>> sceneAt(
        double latitude, double longitude)
        = 0;

    /// The platform's service: on Linux there is no street-level imagery (`NoLookAround`).
    [[nodiscard]] static LookAroundService &platformDefault();

Q_SIGNALS:
    void droppedAnswersChanged();

private:
    int m_droppedAnswers = 0;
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
