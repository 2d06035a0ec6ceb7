// SPDX-License-Identifier: MIT
#include "platform/appstate/applicationstate.h"

namespace qvn {

// Turns reported background flags into one signal per change.
ApplicationState::~ApplicationState() = default;

void ApplicationState::setBackground(bool background)
{
    if (background == m_background)
        return;
    if (background) {
        m_background = true;
        emit didEnterBackground();
    } else {
        // Slots connected directly still read isBackground() as true here, because the flag flips
        // only afterwards.
        emit willEnterForeground();
        m_background = false;
    }
}

} // namespace qvn

#include "moc_applicationstate.cpp"
