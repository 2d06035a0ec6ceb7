// SPDX-License-Identifier: MIT
#include "venue/store/jsonstringescape.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qvn {

// Finds UTF-16 text that UTF-8 cannot carry, and writes a text as a JSON string literal through
// Qt's own writer.
bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!QChar::isSurrogate(c))
            continue;
        // A proper pair is stepped over whole; otherwise its low half would be met alone next and
        // reported.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        else
            return true;
    }
    return false;
}

QByteArray escapedJsonString(QStringView text)
{
    // Qt writes the array as ["…"]; the brackets go.
    const QByteArray json = QJsonDocument(QJsonArray { text.toString() }).toJson(QJsonDocument::Compact);
    return json.mid(1, json.size() - 2);
}

} // namespace qvn
