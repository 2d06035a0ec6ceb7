// SPDX-License-Identifier: MIT
#pragma once

#include "platform/clock/manualclock.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QObject>
#include <QTemporaryDir>
#include <memory>

namespace qvn {
class AppModel;
class PresenceLog;
} // namespace qvn

namespace qvn::testing {

/// Ada's presence log over a copy of the sample campus's presence file (her week with the demo
/// friends' sightings), on a manual clock of its own set to the sample's last Friday evening, so
/// the week the figures show is the sample's whatever the screen's clock says. `emptyWeek()`
/// switches to a user without a file, `sampleWeek()` back.
///
/// Main thread; `app` outlives it.
class SamplePresence : public QObject
{
public:
    explicit SamplePresence(AppModel &app, QObject *parent = nullptr);
    ~SamplePresence() override;

    [[nodiscard]] PresenceLog *log() const { return m_log.get(); }
    void emptyWeek();
    void sampleWeek();

private:
    QTemporaryDir m_dir;
    ManualClock m_clock;
    ScriptedOwnPosition m_position;
    std::unique_ptr<PresenceLog> m_log;
};

} // namespace qvn::testing
