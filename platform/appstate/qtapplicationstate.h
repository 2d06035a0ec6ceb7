// SPDX-License-Identifier: MIT
#pragma once

#include "platform/appstate/applicationstate.h"

namespace qvn {

/// Follows QGuiApplication's application state: hidden or suspended counts as background;
/// active and inactive (a window without focus) count as foreground. Needs a QGuiApplication;
/// without one the app always counts as foreground.
class QtApplicationState : public ApplicationState
{
    Q_OBJECT
public:
    explicit QtApplicationState(QObject *parent = nullptr);
};

} // namespace qvn
