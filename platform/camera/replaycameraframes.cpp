// SPDX-License-Identifier: MIT
#include "platform/camera/replaycameraframes.h"

#include "platform/clock/clock.h"

#include <QDir>

namespace qvn {

// Plays a folder's PNG files as camera frames by chaining one-shot calls on the clock. The files
// are listed once, here, so later changes to the folder's contents add no names. After start arms
// the first call, next re-arms itself until stop cancels the waiting token, and that token doubles
// as the running state.
ReplayCameraFrames::ReplayCameraFrames(const QString &folder, Clock &clock, double intervalS, QObject *parent)
    : CameraFrames(parent)
    , m_clock(clock)
    , m_intervalS(intervalS > 0 ? intervalS : kDefaultIntervalS)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name))
        m_files.append(dir.filePath(name));
}

ReplayCameraFrames::~ReplayCameraFrames()
{
    stop();
}

void ReplayCameraFrames::start()
{
    if (running() || !hasCamera())
        return;
    m_pending = m_clock.callAfter(m_intervalS, [this] { next(); });
}

void ReplayCameraFrames::stop()
{
    if (m_pending != 0)
        m_clock.cancel(m_pending);
    m_pending = 0;
}

void ReplayCameraFrames::next()
{
    // Armed before the frame goes out, so a receiver that calls stop from the signal cancels this
    // call too.
    m_pending = m_clock.callAfter(m_intervalS, [this] { next(); });
    const QImage image(m_files.at(m_index));
    m_index = (m_index + 1) % m_files.size();
    if (!image.isNull())
        emit frame(image);
}

} // namespace qvn

#include "moc_replaycameraframes.cpp"
