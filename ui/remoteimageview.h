// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

namespace qvn {

/// A picture from the network, drawn to cover the item (aspect ratio kept, centred, overflow
/// cut at the item's edges). Loading starts when the item is complete and whenever `url`
/// changes; it goes through `KitNetwork::manager()` (its cache), never blocks the UI thread
/// (the bytes are decoded on a worker) and is cancelled when the url changes or the item goes
/// away. `RemoteImage` puts the placeholder, shimmer and fallback tile around it.
///
/// Bad input ends in `Error`, never a crash: schemes other than http and https, HTTP errors
/// (404 ...), bodies over 16 MB, undecodable data and pictures over 40 megapixels.
class RemoteImageView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY statusChanged)
    Q_PROPERTY(QSize sourceSize READ sourceSize NOTIFY statusChanged)

public:
    enum class Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    static constexpr qint64 kMaxBytes = 16LL * 1024 * 1024;
    static constexpr qint64 kMaxPixels = 40LL * 1000 * 1000;

    explicit RemoteImageView(QQuickItem *parent = nullptr);
    ~RemoteImageView() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    Status status() const { return m_status; }
    QString errorString() const { return m_error; }
    QSize sourceSize() const { return m_image.size(); }

    /// Decodes `bytes` into an image, or a null image with `error` set. Thread-safe.
    static QImage decode(const QByteArray &bytes, QString *error);

    void paint(QPainter *painter) override;

signals:
    void urlChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void start();
    void cancel();
    void finish(Status status, const QString &error, const QImage &image = {});
    void onReplyFinished(QNetworkReply *reply, quint64 generation);

    QUrl m_url;
    Status m_status = Status::Null;
    QString m_error;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
    quint64 m_generation = 0;
};

} // namespace qvn
