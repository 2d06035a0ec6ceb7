// SPDX-License-Identifier: MIT
#include "contribute/records/floorphrase.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>

namespace qvn {

namespace {

// Chooses the wording for a floor by testing the trimmed name in a fixed order: empty, already
// says floor, code, plain word. The order matters: "Level 2" contains a digit, so testing for a
// code first would give "floor Level 2".
QString trContributeRecords(const char *text)
{
    return QCoreApplication::translate("ContributeRecords", text);
}

bool saysFloor(const QString &name)
{
    // The word boundaries keep "Flooring" from counting as a name that says floor.
    static const QRegularExpression word(QStringLiteral("\\b(floor|level|storey|story)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return word.match(name).hasMatch();
}

bool isCode(const QString &name)
{
    if (name.size() <= 2)
        return true;
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

QString floorPhrase(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return trContributeRecords("a new floor");
    if (saysFloor(trimmed))
        return trimmed;
    if (isCode(trimmed))
        return trContributeRecords("floor %1").arg(trimmed);
    return trContributeRecords("the %1 floor").arg(trimmed);
}

} // namespace qvn
