// SPDX-License-Identifier: MIT
#include "platform/qrcode/qrframescanner.h"

#include "platform/qrcode/qrreader.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace qvn {

namespace {

/// Runs on the pool: the frame scaled down when it is large, then its first code's text.
std::optional<QString> firstCodeIn(QImage frame)
{
    if (frame.width() > QrFrameScanner::kMaxFrameSide || frame.height() > QrFrameScanner::kMaxFrameSide)
        frame = frame.scaled(QrFrameScanner::kMaxFrameSide, QrFrameScanner::kMaxFrameSide,
            Qt::KeepAspectRatio, Qt::FastTransformation);
    const QList<QrReading> codes = readQrCodes(frame);
    if (codes.isEmpty())
        return std::nullopt;
    return codes.first().text;
}

} // namespace

QrFrameScanner::QrFrameScanner(QThreadPool *pool, QObject *parent)
    : QObject(parent)
    , m_pool(pool ? pool : QThreadPool::globalInstance())
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &QrFrameScanner::readingDone);
}

QrFrameScanner::~QrFrameScanner()
{
    // The watcher goes with this object; a read still running finishes on the pool unseen.
    m_watcher.disconnect(this);
}

void QrFrameScanner::submit(const QImage &frame)
{
    if (frame.isNull())
        return;
    if (m_reading) {
        m_waiting = frame;
        return;
    }
    startReading(frame);
}

void QrFrameScanner::startReading(const QImage &frame)
{
    m_reading = true;
    m_watcher.setFuture(QtConcurrent::run(m_pool, firstCodeIn, frame));
}

void QrFrameScanner::readingDone()
{
    m_reading = false;
    const std::optional<QString> text = m_watcher.result();
    if (!m_waiting.isNull()) {
        const QImage next = m_waiting;
        m_waiting = QImage();
        startReading(next);
    }
    if (text && text != m_lastValue) {
        m_lastValue = text;
        emit found(*text);
    }
    if (!busy())
        emit idle();
}

} // namespace qvn

#include "moc_qrframescanner.cpp"
