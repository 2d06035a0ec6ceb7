// SPDX-License-Identifier: MIT
#include "tools/screentest/samplepresence.h"

#include "sharing/presence/log/presencelog.h"
#include "tools/screentest/screentestenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

namespace qvn::testing {

namespace {

// Runs a presence log on a temporary directory and a clock of its own. The constructor copies the
// sample file in before the log exists, then starts the log and sets its owner last. After that,
// only the owner changes.
double sampleEvening()
{
    return double(QDateTime(QDate(2026, 4, 3), QTime(18, 0), QTimeZone(QByteArrayLiteral("Europe/Zurich")))
                      .toSecsSinceEpoch());
}

} // namespace

SamplePresence::SamplePresence(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_clock(sampleEvening())
{
    const QString sample
        = QDir(ScreenTestEnv::campusDir()).filePath(QStringLiteral("presence/presence-u-ada.json"));
    QFile::copy(sample, QDir(m_dir.path()).filePath(QStringLiteral("presence-u-ada.json")));
    m_log = std::make_unique<PresenceLog>(
        PresenceLog::Services { m_clock, m_position, m_dir.path(), std::nullopt, nullptr });
    m_log->start(app);
    sampleWeek();
}

// Members are destroyed in reverse order, so the log goes before the clock, position and directory
// it was given.
SamplePresence::~SamplePresence() = default;

void SamplePresence::emptyWeek()
{
    m_log->setOwner(QStringLiteral("u-nobody"));
}

void SamplePresence::sampleWeek()
{
    m_log->setOwner(QStringLiteral("u-ada"));
}

} // namespace qvn::testing
