// SPDX-License-Identifier: MIT
#include "ui/remoteimageview.h"

#include "ui/kitnetwork.h"
#include "ui/logging.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QThreadPool>
#include <exception>

namespace qvn {

RemoteImageView::RemoteImageView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// The reply is not a child of this item, so without the cancel its transfer would carry on after
// the view is gone.
RemoteImageView::~RemoteImageView()
{
    cancel();
}

void RemoteImageView::setUrl(const QUrl &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
    // During QML creation the url is just stored; componentComplete() starts the load once the
    // initial properties are set, so creation causes one load instead of two.
    if (isComponentComplete())
        start();
}

void RemoteImageView::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    start();
}

void RemoteImageView::cancel()
{
    ++m_generation; // results of earlier loads and decodes are dropped from now on
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        // abort() makes the reply emit finished(), so the connections go first; otherwise
        // onReplyFinished() would run in the middle of a cancel.
        reply->disconnect(this);
        // A reply that already failed (a 404 not yet delivered) must not be aborted too: the
        // cache-backed reply would report a second error and warn.
        if (reply->error() == QNetworkReply::NoError)
            reply->abort();
        reply->deleteLater();
    }
}

// Takes the view out of a load. Image and error are stored before statusChanged(), because
// errorString and sourceSize share that signal and QML reads them in response to it.
void RemoteImageView::finish(Status status, const QString &error, const QImage &image)
{
    m_image = image;
    m_error = error;
    if (!error.isEmpty())
        qCDebug(lcUi) << "remote image" << m_url.toDisplayString() << "failed:" << error;
    update();
    if (m_status != status) {
        m_status = status;
        emit statusChanged();
    }
}

void RemoteImageView::start()
{
    // Raises m_generation as well, so the number captured further down belongs to this load alone.
    cancel();
    if (m_url.isEmpty()) {
        finish(Status::Null, {});
        return;
    }
    const QString scheme = m_url.scheme().toLower();
    if (!m_url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || m_url.host().isEmpty()) {
        finish(Status::Error, QStringLiteral("unsupported address"));
        return;
    }
    // Drops the old picture, so it is not shown under the new url while that loads. If the status
    // is already Loading there is nothing to announce, and m_error is empty because it was cleared
    // on entering that state.
    m_image = QImage();
    if (m_status != Status::Loading) {
        m_status = Status::Loading;
        m_error.clear();
        emit statusChanged();
    }
    update();
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // Follows redirects except those that would step down from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(30'000);
    QNetworkReply *reply = KitNetwork::manager().get(request);
    m_reply = reply;
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // total comes from the announced length and is -1 when unknown, so a picture announced as
        // 20 MB stops at the first progress signal, while one without a length stops once received
        // passes 16 MB.
        if (received > kMaxBytes || total > kMaxBytes) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            m_reply = nullptr;
            ++m_generation;
            finish(Status::Error, QStringLiteral("picture too large"));
        }
    });
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, generation] { onReplyFinished(reply, generation); });
}

// deleteLater() comes first so that each return below still frees the reply. A stale generation
// means the url changed or the load was cancelled, and its outcome must not touch the current
// state.
void RemoteImageView::onReplyFinished(QNetworkReply *reply, quint64 generation)
{
    reply->deleteLater();
    if (generation != m_generation)
        return;
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        finish(Status::Error, reply->errorString());
        return;
    }
    // Asks for one byte above the limit to tell a body of exactly 16,777,216 bytes, which passes,
    // from a longer one, which fails. Without the extra byte an oversized body would look like a
    // complete one.
    const QByteArray bytes = reply->read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        finish(Status::Error, QStringLiteral("picture too large"));
        return;
    }
    // Decoding can take tens of milliseconds for a photo: do it on a worker thread and hand
    // the result back through the event loop; a view that is gone by then gets nothing.
    QPointer<RemoteImageView> self(this);
    // The worker gets its own copies of the bytes and the generation and does not dereference
    // self; the view is touched again back on the main thread.
    QThreadPool::globalInstance()->start([self, bytes, generation] {
        QString error;
        QImage image;
        // Nothing may leave a pool thread: Qt would rethrow it there and end the process.
        try {
            image = decode(bytes, &error);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("picture could not be decoded");
        }
        // Posted to qApp because the view may be destroyed while the worker runs. The generation
        // is checked a second time, as the url can change between the download and the end of
        // decoding.
        QMetaObject::invokeMethod(
            qApp,
            [self, image = std::move(image), error = std::move(error), generation] {
                if (!self || generation != self->m_generation)
                    return;
                if (image.isNull())
                    self->finish(Status::Error, error);
                else
                    self->finish(Status::Ready, {}, image);
            },
            Qt::QueuedConnection);
    });
}

QImage RemoteImageView::decode(const QByteArray &bytes, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture, so a photo taken sideways comes out upright.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Checked from the header before read() allocates the pixels: 8000 x 6000 is 48,000,000 and is
    // refused, 7000 x 5000 is 35,000,000 and goes on. The product is computed in qint64 because
    // large sides would overflow int.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
        if (error)
            *error = QStringLiteral("picture too large");
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    if (!image.isNull()
        && qint64(image.width()) * image.height() > kMaxPixels) { // size was not in the header
        if (error)
            *error = QStringLiteral("picture too large");
        return {};
    }
    return image;
}

void RemoteImageView::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // The larger ratio covers both sides. A 400 x 400 picture in a 200 x 100 item has ratios 0.5
    // and 0.25, so it is drawn 200 x 200 with its top at -50, and 50 px are lost above and below.
    const qreal scale = std::max(width() / m_image.width(), height() / m_image.height()); // fill mode
    const QSizeF drawn(m_image.width() * scale, m_image.height() * scale);
    const QRectF target(
        (width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(), drawn.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, m_image);
}

} // namespace qvn

#include "moc_remoteimageview.cpp"
