// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace qvn {

/// What the profile's "About" section and the licences screen show.
class AboutInfo
{
public:
    /// One row of the licences screen: a name and its licence or credit text.
    struct Row
    {
        QString name;
        QString text;
        friend bool operator==(const Row &, const Row &) = default;
    };

    /// "<version> (<build>)" of this build, "?" for a part it does not know.
    [[nodiscard]] static QString appVersionText();
    /// The server's host as written in the URL (percent-encoding kept); the whole URL text
    /// when it has no host.
    [[nodiscard]] static QString serverHost(const QUrl &baseURL);
    /// The rows of a licence list as the build writes it (an array of objects with "name"
    /// and "text"), then the credits of the data the program ships. Entries that are not such
    /// objects, repeat a name or have an empty one are left out; a list that does not read
    /// gives the credits alone.
    [[nodiscard]] static QList<Row> licenceRows(const QByteArray &licencesJson);
    /// The licence list of this build, written beside the program (tools/licences); the
    /// credits alone where there is none (a test program).
    [[nodiscard]] static QList<Row> builtInLicenceRows();
};

} // namespace qvn
