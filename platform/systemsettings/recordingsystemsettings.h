// SPDX-License-Identifier: MIT
#pragma once

#include "platform/systemsettings/systemsettings.h"

namespace qvn {

/// A `SystemSettings` for tests and screenshots: counts the requests, opens nothing.
class RecordingSystemSettings : public SystemSettings
{
public:
    void openAppSettings() override { ++m_opened; }
    [[nodiscard]] int opened() const { return m_opened; }

private:
    int m_opened = 0;
};

} // namespace qvn
