// SPDX-License-Identifier: MIT
#include "tools/devserver/icscalendarreader.h"

#include <QStringDecoder>
#include <libical/ical.h>
#include <mutex>

namespace qvn::dev {

namespace {

/// The file as UTF-8 without a byte-order mark or NUL bytes (libical reads C strings).
QByteArray utf8Text(const QByteArray &bytes)
{
    QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    text.replace('\0', QByteArray());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(text).toUtf8();
}

/// Unfolded content lines: a line that begins with a space or tab continues the one before.
QList<QByteArray> contentLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        QByteArray line = text.mid(at, end - at);
        if (line.endsWith('\r'))
            line.chop(1);
        at = end + 1;
        if ((line.startsWith(' ') || line.startsWith('\t')) && !lines.isEmpty())
            lines.last() += line.mid(1);
        else
            lines.append(line);
    }
    return lines;
}

/// The property name of a content line, upper-cased: "SUMMARY" of "summary;LANGUAGE=de:…".
QByteArray propertyName(const QByteArray &line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != ':' && line[end] != ';')
        ++end;
    return line.left(end).trimmed().toUpper();
}

QByteArray componentValue(const QByteArray &line)
{
    const qsizetype colon = line.indexOf(':');
    return colon < 0 ? QByteArray() : line.mid(colon + 1).trimmed().toUpper();
}

QString ownedText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

/// libical's reading of one event's own text properties.
IcsEventText parseEvent(const QByteArray &properties)
{
    static std::once_flag quiet;
    // libical aborts the process on a parse error unless told otherwise.
    std::call_once(quiet, [] { icalerror_set_errors_are_fatal(0); });
    const QByteArray block = "BEGIN:VEVENT\r\n" + properties + "END:VEVENT\r\n";
    IcsEventText event;
    icalcomponent *component = icalparser_parse_string(block.constData());
    if (!component)
        return event;
    icalcomponent *vevent = icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT
        ? component
        : icalcomponent_get_first_component(component, ICAL_VEVENT_COMPONENT);
    if (vevent) {
        event.summary = ownedText(icalcomponent_get_summary(vevent)).trimmed();
        event.description = ownedText(icalcomponent_get_description(vevent)).trimmed();
    }
    icalcomponent_free(component);
    return event;
}

} // namespace

IcsReading readIcsCalendar(const QByteArray &bytes, int maxEvents)
{
    IcsReading reading;
    const QList<QByteArray> lines = contentLines(utf8Text(bytes));
    qsizetype i = 0;
    while (i < lines.size() && lines[i].trimmed().isEmpty())
        ++i;
    if (i == lines.size() || propertyName(lines[i]) != "BEGIN" || componentValue(lines[i]) != "VCALENDAR")
        return reading;
    reading.isCalendar = true;

    bool inEvent = false;
    int nestedInEvent = 0; // components inside the event (alarms): skipped
    QByteArray properties;
    const auto finishEvent = [&] {
        ++reading.eventsRead;
        const IcsEventText event = properties.isEmpty() ? IcsEventText {} : parseEvent(properties);
        if (!event.summary.isEmpty() || !event.description.isEmpty())
            reading.events.append(event);
        properties.clear();
        inEvent = false;
        nestedInEvent = 0;
    };
    for (++i; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const QByteArray name = propertyName(line);
        if (!inEvent) {
            if (name == "BEGIN" && componentValue(line) == "VEVENT") {
                if (reading.eventsRead >= maxEvents) {
                    reading.truncated = true;
                    break;
                }
                inEvent = true;
            }
            continue;
        }
        if (name == "BEGIN") {
            ++nestedInEvent;
        } else if (name == "END") {
            if (nestedInEvent > 0)
                --nestedInEvent;
            else
                finishEvent();
        } else if (nestedInEvent == 0 && (name == "SUMMARY" || name == "DESCRIPTION")) {
            properties += line + "\r\n";
        }
    }
    if (inEvent)
        finishEvent(); // an event the file did not close: what it has is still read
    return reading;
}

} // namespace qvn::dev
