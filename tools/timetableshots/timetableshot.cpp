// SPDX-License-Identifier: MIT
#include "tools/timetableshots/timetableshot.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <random>

namespace qvn::shots {

namespace {

// addApplicationFont returns -1 when the file cannot be loaded; the generic family then stands in,
// and text widths, and with them the line breaks, may change.
QString interFamily(const char *file)
{
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/opentype/inter/") + QLatin1String(file));
    return id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QStringLiteral("Sans");
}

// The statics register the two font files once per process, on the first call, so that call must
// come after the QGuiApplication exists. Without hinting, glyph shapes are not fitted to the pixel
// grid.
QFont font(int pixelSize, bool bold)
{
    static const QString regular = interFamily("Inter-Regular.otf");
    static const QString semibold = interFamily("Inter-SemiBold.otf");
    QFont f(bold ? semibold : regular);
    f.setPixelSize(pixelSize);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Keeps a reference to the painter, so it must not outlive it. `size` has to be the image's pixel
// size, since the boxes are stored as fractions of it; `lines` grows in drawing order.
struct Canvas
{
    QPainter &painter;
    QSize size;
    QList<RecognizedLine> lines;

    /// Draws one line with its top left at (x, y) and notes its box the recogniser's way.
    void text(const QString &line, double x, double y, const QFont &f, const QColor &colour)
    {
        painter.setFont(f);
        painter.setPen(colour);
        const QFontMetricsF metrics(f);
        // drawText expects the baseline, so the ascent is added to make y the top of the line.
        painter.drawText(QPointF(x, y + metrics.ascent()), line);
        const double w = metrics.horizontalAdvance(line);
        const double h = metrics.ascent() + metrics.descent();
        // The box is in fractions of the image with its origin at the bottom left, so y is flipped
        // and names the lower edge. In an image 2532 high, a line at y 228 with height 36 gets 1 -
        // 264/2532, about 0.896.
        lines.append({ line, 1.0,
            QRectF(x / size.width(), 1 - (y + h) / size.height(), w / size.width(), h / size.height()) });
    }
};

/// The title's words in lines no wider than `width`, at most `maxLines`; the last line is cut
/// at the cell's edge as a grid cell cuts it.
QStringList wrapped(const QString &title, const QFont &f, double width, int maxLines)
{
    const QFontMetricsF metrics(f);
    QStringList out;
    QString current;
    for (const QString &word : title.split(u' ', Qt::SkipEmptyParts)) {
        const QString candidate = current.isEmpty() ? word : current + u' ' + word;
        // A word wider than the cell still starts a line when nothing precedes it; otherwise an
        // empty line would be emitted before it. The loop at the end shortens such a line.
        if (metrics.horizontalAdvance(candidate) <= width || current.isEmpty()) {
            current = candidate;
            continue;
        }
        out.append(current);
        current = word;
    }
    if (!current.isEmpty())
        out.append(current);
    // Surplus lines are dropped without an ellipsis, so their words appear neither in the picture
    // nor in the ground truth.
    while (out.size() > maxLines)
        out.removeLast();
    for (QString &line : out) {
        // Cuts character by character until the line fits, but keeps at least one character so a
        // very narrow cell cannot empty it.
        while (line.size() > 1 && metrics.horizontalAdvance(line) > width)
            line.chop(1);
        line = line.trimmed();
    }
    return out;
}

} // namespace

TimetableShot renderTimetableShot(const QList<ShotSlot> &slotList, const ShotOptions &options)
{
    TimetableShot shot;
    shot.image = QImage(options.size, QImage::Format_RGB32);
    const QColor background = options.dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(Qt::white);
    const QColor ink = options.dark ? QColor(0xf2, 0xf2, 0xf7) : QColor(0x1c, 0x1c, 0x1e);
    const QColor muted = options.dark ? QColor(0xa0, 0xa0, 0xa8) : QColor(0x60, 0x60, 0x68);
    const QColor rule = options.dark ? QColor(0x3a, 0x3a, 0x3c) : QColor(0xe0, 0xe0, 0xe4);
    const QColor cell = options.dark ? QColor(0x1f, 0x3a, 0x5f) : QColor(0xdd, 0xea, 0xfb);
    // A new QImage has uninitialised pixels, so the fill has to come before any drawing.
    shot.image.fill(background);
    QPainter painter(&shot.image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas { painter, options.size, {} };

    const double w = options.size.width();
    const double h = options.size.height();
    // The layout scales with the image. At 1170 pixels wide the hour axis takes 117, a right
    // margin 11.7, and the five day columns about 208 each.
    const double axisWidth = w * 0.1;
    const double columnWidth = (w - axisWidth - w * 0.01) / 5;
    const double headerTop = h * 0.09;
    const double gridTop = h * 0.13;
    // Both ends count: 8 to 19 gives 12 rows. At 2532 pixels high the grid starts at about 329 and
    // ends at 97 percent of the height, which makes an hour about 177 pixels.
    const int hours = options.lastHour - options.firstHour + 1;
    const double hourHeight = (h * 0.97 - gridTop) / hours;
    const int textSize = int(w / 39);

    if (options.pageTitle)
        canvas.text(
            QStringLiteral("Week 11 \u2013 15 March"), w * 0.05, h * 0.03, font(int(w / 22), true), ink);
    static const char *const german[] = { "Mo", "Di", "Mi", "Do", "Fr" };
    static const char *const english[] = { "Mon", "Tue", "Wed", "Thu", "Fri" };
    for (int d = 0; d < 5; ++d) {
        const double left = axisWidth + d * columnWidth;
        if (options.headerRow) {
            const QString label = QLatin1String(options.german ? german[d] : english[d]);
            const QFont f = font(textSize, true);
            const double labelWidth = QFontMetricsF(f).horizontalAdvance(label);
            canvas.text(label, left + (columnWidth - labelWidth) / 2, headerTop, f, ink);
        }
        // The column rule starts a fifth of an hour above the first hour line.
        painter.fillRect(QRectF(left, gridTop - hourHeight * 0.2, 1, hours * hourHeight), rule);
    }
    for (int i = 0; i < hours; ++i) {
        const int hour = options.firstHour + i;
        const double y = gridTop + i * hourHeight;
        painter.fillRect(QRectF(axisWidth, y, w - axisWidth, 1), rule);
        // The clock form pads the hour to two digits, "08:00", while the other form leaves it
        // bare, "8 Uhr".
        const QString label = options.uhrLabels ? QStringLiteral("%1 Uhr").arg(hour)
                                                : QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
        const QFont f = font(int(textSize * 0.8), false);
        // Half the font height is taken off so that the label is centred on its hour line instead
        // of hanging below it.
        canvas.text(label, w * 0.012, y - QFontMetricsF(f).height() / 2, f, muted);
    }

    for (const ShotSlot &slot : slotList) {
        // Dividing by 60.0 keeps the minutes: 08:15 is 8.25, a quarter row below the 8 o'clock
        // line, and 10:00 lies two rows below it. Times outside firstHour to lastHour are not
        // clamped.
        const double top = gridTop + (slot.startMinute / 60.0 - options.firstHour) * hourHeight;
        const double bottom = gridTop + (slot.endMinute / 60.0 - options.firstHour) * hourHeight;
        const double left = axisWidth + (slot.weekday - 1) * columnWidth + 4;
        // The inset of 4 pixels at the sides and 2 at top and bottom keeps neighbouring slots
        // visibly apart.
        const QRectF box(left, top + 2, columnWidth - 8, bottom - top - 4);
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        painter.fillPath(path, cell);
        const double pad = columnWidth * 0.06;
        const double textWidth = box.width() - 2 * pad;
        double y = box.top() + pad * 0.6;
        const QFont titleFont = font(textSize, true);
        const QFont small = font(int(textSize * 0.9), false);
        const double step = QFontMetricsF(titleFont).height() * 1.15;
        // Type and title first, then number and lecturer; the room code closes the slot, as
        // the student portal's week view prints it.
        const QString title = slot.kind.isEmpty() ? slot.title : slot.kind + u' ' + slot.title;
        // y advances only for lines really drawn, so a short title or a missing number or lecturer
        // moves the room code up and leaves no gap.
        for (const QString &line : wrapped(title, titleFont, textWidth, 3)) {
            canvas.text(line, box.left() + pad, y, titleFont, ink);
            y += step;
        }
        if (options.showNumbers && !slot.number.isEmpty()) {
            canvas.text(slot.number, box.left() + pad, y, small, muted);
            y += step;
        }
        if (!slot.lecturer.isEmpty()) {
            canvas.text(slot.lecturer, box.left() + pad, y, small, muted);
            y += step;
        }
        // The room code is drawn unwrapped in one call, so the ground truth holds it as a single
        // line.
        canvas.text(slot.room, box.left() + pad, y, font(textSize, true), ink);
        // Integer division gives the starting row: 495 minutes, 08:15, becomes 8. The weekday
        // stays unset unless the header row is drawn, because the picture then names no day.
        ExpectedEntry expected { slot.room, std::nullopt, slot.startMinute / 60 };
        if (options.headerRow)
            expected.weekday = slot.weekday;
        shot.expected.append(expected);
    }
    // The painter refers to shot.image, so painting has to end before the shot is handed back.
    painter.end();
    shot.lines = canvas.lines;
    return shot;
}

// Malformed JSON or a missing "courses" key falls through to an empty array and yields an empty
// week, not an error.
QList<ShotSlot> weekFromCatalogue(const QByteArray &coursesJson, int count, quint32 seed)
{
    const QJsonArray courses
        = QJsonDocument::fromJson(coursesJson).object().value(QStringLiteral("courses")).toArray();
    QList<ShotSlot> candidates;
    for (const QJsonValue &value : courses) {
        const QJsonObject course = value.toObject();
        // at(0) on an empty array gives an undefined value, hence an empty name, and the slot is
        // later drawn without a lecturer line.
        const QString lecturer = course.value(QStringLiteral("lecturers")).toArray().at(0).toString();
        for (const QJsonValue &slotValue : course.value(QStringLiteral("slots")).toArray()) {
            const QJsonObject s = slotValue.toObject();
            const QString floor = s.value(QStringLiteral("floor")).toString();
            if (floor.size() != 1 || !floor.front().isLetter())
                continue;
            const QTime start
                = QTime::fromString(s.value(QStringLiteral("start")).toString(), QStringLiteral("HH:mm"));
            const QTime end
                = QTime::fromString(s.value(QStringLiteral("end")).toString(), QStringLiteral("HH:mm"));
            ShotSlot slot;
            slot.number = course.value(QStringLiteral("number")).toString();
            slot.title = course.value(QStringLiteral("title")).toString();
            slot.kind = course.value(QStringLiteral("type")).toString();
            // The lecturer's initial and surname, the way grids print names.
            const QStringList names = lecturer.split(u' ', Qt::SkipEmptyParts);
            // "Ada Maria Lovelace" becomes "A. Lovelace". A name of one word leaves the field
            // empty.
            if (names.size() >= 2)
                slot.lecturer = names.front().left(1) + QStringLiteral(". ") + names.back();
            slot.room = s.value(QStringLiteral("building")).toString() + u' ' + floor + u' '
                + s.value(QStringLiteral("room")).toString();
            slot.weekday = s.value(QStringLiteral("day")).toInt();
            slot.startMinute = start.hour() * 60 + start.minute();
            slot.endMinute = end.hour() * 60 + end.minute();
            // An unparsable time reports hour and minute as -1, which would make -61 minutes; such
            // slots are discarded here, as are weekend days.
            if (slot.weekday >= 1 && slot.weekday <= 5 && start.isValid() && end.isValid())
                candidates.append(slot);
        }
    }
    // The generator's sequence for a seed is fixed by the C++ standard, but how std::shuffle uses
    // it is not, so another standard library may pick another week.
    std::mt19937 random(seed);
    std::shuffle(candidates.begin(), candidates.end(), random);
    QList<ShotSlot> week;
    for (const ShotSlot &slot : std::as_const(candidates)) {
        // Two slots clash when they share a day and their times overlap. The strict comparisons
        // let one slot start at the minute another ends: 08:00 to 10:00 and 10:00 to 12:00 both
        // stay.
        const bool clash = std::any_of(week.cbegin(), week.cend(), [&](const ShotSlot &other) {
            return other.weekday == slot.weekday && other.startMinute < slot.endMinute
                && slot.startMinute < other.endMinute;
        });
        if (!clash)
            week.append(slot);
        // Slots are taken greedily in shuffled order. If the candidates run out first, the week is
        // shorter than `count`.
        if (week.size() == count)
            break;
    }
    return week;
}

} // namespace qvn::shots
