// SPDX-License-Identifier: MIT
#pragma once

#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/speech/scriptedspeechrecognition.h"
#include "profile/profilephotostore.h"
#include "tools/devserver/devserverthread.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qvn {

class APIClient;
class AppModel;
class AppSettings;
class LocationStack;
class RealtimeClient;

namespace testing {

/// A whole app for screen tests: the in-process dev server on 127.0.0.1 serving the sample
/// campus, private settings, an API client signed in as the demo user, the real-time client,
/// the location side assembled by `LocationStack` on a replayed walk of the sample campus,
/// the app model, recorded feedback (screen reader on), scripted speech and a manual clock for
/// the screens' and the app model's own waits. Screens are built on it with their real models; nothing waits
/// on the wall clock: `advance` steps the manual clock and the replay together.
///
/// One per test program, made after the QGuiApplication; main thread only. Needs the sample
/// campus in $QVN_BUILD_DIR/campus (target qvn_campus_sample).
class ScreenTestEnv
{
public:
    struct Options
    {
        /// The walk the sensors replay, relative to the campus folder.
        QString trace = QStringLiteral("traces/scenario-outdoor-and-back.ndjson");
        QString userId = QStringLiteral("u-ada");
    };

    ScreenTestEnv();
    explicit ScreenTestEnv(Options options);
    ~ScreenTestEnv();
    ScreenTestEnv(const ScreenTestEnv &) = delete;
    ScreenTestEnv &operator=(const ScreenTestEnv &) = delete;

    /// "$QVN_BUILD_DIR/campus".
    [[nodiscard]] static QString campusDir();

    /// A fresh session for the demo user, marked onboarded (after a sign-out, too).
    void signIn();
    /// Steps the manual clock and the replay by `seconds` and lets queued work run.
    void advance(double seconds);

    dev::DevServerThread &server() { return m_server; }
    AppSettings &settings() { return *m_settings; }
    APIClient &api() { return *m_api; }
    RealtimeClient &realtime() { return *m_realtime; }
    LocationStack &location() { return *m_location; }
    AppModel &app() { return *m_app; }
    RecordingFeedback &feedback() { return m_feedback; }
    ScriptedSpeechRecognition &speech() { return m_speech; }
    ManualClock &clock() { return m_clock; }
    /// The profile photos, on the manual clock; also the app model's photo store.
    ProfilePhotoStore &photos() { return *m_photos; }

private:
    Options m_options;
    dev::DevServerThread m_server;
    QTemporaryDir m_dir;
    RecordingFeedback m_feedback;
    ScriptedSpeechRecognition m_speech;
    ManualClock m_clock { 1.8e9 };
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<APIClient> m_api;
    std::shared_ptr<ProfilePhotoStore> m_photos;
    std::unique_ptr<RealtimeClient> m_realtime;
    std::unique_ptr<LocationStack> m_location;
    std::unique_ptr<AppModel> m_app;
};

} // namespace testing
} // namespace qvn
