// SPDX-License-Identifier: MIT
#include "platform/tracerecords/tracereader.h"

#include <QFile>
#include <QJsonDocument>

namespace qvn {

TraceReader::TraceReader(const QByteArray &ndjson)
    : m_bytes(ndjson)
{
}

bool TraceReader::next()
{
    // Lines are the pieces between '\n's, so "" is one (blank) line and "a\n" two.
    while (!m_failed && m_pos <= m_bytes.size()) {
        qsizetype end = m_bytes.indexOf('\n', m_pos);
        // The last line may lack a newline and then runs to the end of the bytes.
        if (end < 0)
            end = m_bytes.size();
        // This views the bytes without copying them and holds only as long as m_bytes does.
        const QByteArray line = QByteArray::fromRawData(m_bytes.constData() + m_pos, end - m_pos);
        // For "a\n", of size 2, the position goes 0, 2, 3: at 2 the empty last line is still read,
        // and 3 ends the loop.
        m_pos = end + 1;
        ++m_line;
        if (line.trimmed().isEmpty())
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject()) {
            m_failed = true;
            // Clearing the record keeps record() and type() from showing the previous line after a
            // failure.
            m_record = {};
            return false;
        }
        m_record = doc.object();
        return true;
    }
    m_record = {};
    return false;
}

QString TraceReader::type() const
{
    return m_record.value(QLatin1String("type")).toString();
}

QString TraceReader::error() const
{
    return m_failed ? lineError(QStringLiteral("not a JSON object")) : QString();
}

QString TraceReader::lineError(const QString &why) const
{
    // The reason goes in last, so a "%1" inside it is not replaced.
    return QStringLiteral("line %1: %2").arg(m_line).arg(why);
}

std::optional<QByteArray> TraceReader::readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got and does not signal a failure itself, so a partial read
    // shows only in the file's error state.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

} // namespace qvn
