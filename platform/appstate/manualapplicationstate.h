// SPDX-License-Identifier: MIT
#pragma once

#include "platform/appstate/applicationstate.h"

namespace qvn {

/// Application state switched by hand (tests, replays, headless tools).
class ManualApplicationState : public ApplicationState
{
    Q_OBJECT
public:
    using ApplicationState::ApplicationState;
    void enterBackground() { setBackground(true); }
    void enterForeground() { setBackground(false); }
};

} // namespace qvn
