// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace qvn::dev {

/// An answer the dev server holds back, described by the request it answers, so a test can pick
/// which of several held answers to send first.
struct DevHeldAnswer
{
    quint64 id = 0; ///< unique per server, growing in the order answers were held
    QByteArray method;
    QString path; ///< decoded path, without the query
    QString query; ///< the query as sent, without "?"
    QByteArray requestBody;
    /// The client has closed its connection: releasing drops the answer.
    bool clientGone = false;
};

} // namespace qvn::dev
