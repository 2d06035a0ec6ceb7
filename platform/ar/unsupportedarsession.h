// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arsession.h"

#include <QElapsedTimer>

namespace qvn {

/// A desktop has no world tracking: nothing is supported and nothing is ever delivered, so
/// callers hide their camera options and record without the camera.
class UnsupportedArSession : public ArSession
{
public:
    UnsupportedArSession();

    [[nodiscard]] bool isWorldTrackingSupported() const override { return false; }
    [[nodiscard]] bool supportsSceneDepth() const override { return false; }
    [[nodiscard]] QList<QSize> videoFormats() const override { return {}; }
    void run(const ArConfiguration &, bool) override { }
    void pause() override { }
    [[nodiscard]] std::optional<ArFrame> currentFrame() const override { return std::nullopt; }
    [[nodiscard]] double uptime() const override;
    void setDelegate(ArSessionDelegate *, SerialQueue *) override { }

private:
    QElapsedTimer m_sinceStart;
};

} // namespace qvn
