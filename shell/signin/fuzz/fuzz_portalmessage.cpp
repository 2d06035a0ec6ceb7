// SPDX-License-Identifier: MIT
// Any bytes as a message of the portal's sign-in page, from any frame: reading it never
// crashes, only the top frame on the API's origin gets an outcome, and a failure always has a
// text to show.
//
// Input: one flag byte (bit 0: sent by the top frame), the posting document's origin up to the
// first newline, then the message body.
#include "shell/signin/portalmessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool mainFrame = (data[0] & 1) != 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype newline = rest.indexOf('\n');
    const QString origin = QString::fromUtf8(newline < 0 ? rest : rest.left(newline));
    const QByteArray body = newline < 0 ? QByteArray() : rest.mid(newline + 1);

    static const QUrl base(QStringLiteral("http://127.0.0.1:8787"));
    const qvn::PortalMessage message = qvn::PortalMessage::read(base, body, origin, mainFrame);
    const bool accepted = qvn::PortalMessage::acceptsSender(base, origin, mainFrame);
    if (message.kind != qvn::PortalMessage::Kind::Dropped && !accepted)
        std::abort();
    if (message.kind == qvn::PortalMessage::Kind::Failure && message.detail.trimmed().isEmpty())
        std::abort();
    return 0;
}
