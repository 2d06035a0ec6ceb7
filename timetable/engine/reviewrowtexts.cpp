// SPDX-License-Identifier: MIT
#include "timetable/engine/reviewrowtexts.h"

namespace qvn::timetable {

namespace {

/// A read text counts only when it holds something to show.
std::optional<QString> shown(const std::optional<QString> &text)
{
    // Trimming serves only the test; the text is returned with its outer spaces.
    if (text && !text->trimmed().isEmpty())
        return text;
    return std::nullopt;
}

} // namespace

QString notInCatalogueNote()
{
    return QStringLiteral("Not in the catalogue — search for it by hand");
}

ReviewRowTexts reviewRowTexts(const ScheduleReviewRow &row)
{
    ReviewRowTexts texts;
    if (row.course)
        texts.title = row.course->title;
    else
        texts.title
            = shown(row.readTitle).value_or(shown(row.readNumber).value_or(QStringLiteral("Unreadable")));
    // The number line falls back independently of the title. With no course, a blank read title
    // and a readable number, both lines show that number; with neither readable, the title is
    // "Unreadable" and this line becomes the note.
    if (row.course) {
        texts.numberLine = row.course->number;
    } else if (const auto number = shown(row.readNumber)) {
        texts.numberLine = *number;
    } else {
        texts.numberLine = notInCatalogueNote();
        texts.numberIsNote = true;
    }
    return texts;
}

} // namespace qvn::timetable
