// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

class Feedback;

/// Where the theme store and the kit send their haptics and screen-reader announcements.
/// The app installs its `Feedback` once at start (tests install a `RecordingFeedback`);
/// until then a process-wide `DesktopFeedback` is used. The installed object is not owned
/// and must outlive its use. Main thread only.
class KitFeedback
{
public:
    static Feedback &current();
    /// Installs `feedback`; nullptr goes back to the desktop default.
    static void install(Feedback *feedback);
};

} // namespace qvn
