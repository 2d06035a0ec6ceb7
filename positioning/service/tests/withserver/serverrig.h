// SPDX-License-Identifier: MIT
#pragma once

// A dev server on loopback serving the sample campus's bundles, a signed-in token, and a
// bundle store on a fresh cache folder.

#include "positioning/service/bundlestore.h"
#include "tools/devserver/devserverthread.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace qvn::test {

struct ServerRig
{
    dev::DevServerThread server;
    QTemporaryDir cache;
    QNetworkAccessManager network;
    QString token;

    ServerRig()
    {
        QMutexLocker lock(&server.server().state().mutex);
        token = server.server().state().issueToken(QStringLiteral("u-ada"));
    }

    [[nodiscard]] BundleStore::Headers headers() const
    {
        return [token = token] {
            return QHash<QByteArray, QByteArray> { { "X-QVN-Token", token.toUtf8() } };
        };
    }
    [[nodiscard]] BundleStore store(const QUrl &base = {})
    {
        return BundleStore(base.isEmpty() ? server.baseURL() : base, cache.path(), &network, headers());
    }
    void publish(const QJsonObject &change) { server.server().state().bundles->configure(change); }
};

} // namespace qvn::test
