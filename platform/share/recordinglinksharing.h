// SPDX-License-Identifier: MIT
#pragma once

#include "platform/share/linksharing.h"

#include <QList>

namespace qvn {

/// A `LinkSharing` for tests: keeps every offer.
class RecordingLinkSharing : public LinkSharing
{
public:
    struct Offer
    {
        QUrl link;
        QString subject;
        QString message;
        // Compares link, subject and message, so a test can check a whole list of offers with one
        // ==.
        friend bool operator==(const Offer &, const Offer &) = default;
    };

    void shareLink(const QUrl &link, const QString &subject, const QString &message) override
    {
        // Appended in call order without looking for duplicates: the same link shared twice gives
        // two entries.
        m_offers.append({ link, subject, message });
    }
    [[nodiscard]] const QList<Offer> &offers() const { return m_offers; }

private:
    QList<Offer> m_offers;
};

} // namespace qvn
