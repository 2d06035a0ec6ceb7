// SPDX-License-Identifier: MIT
#pragma once
// A test's JSON fixture as a CJSON value.

#include "contribute/records/cjson.h"

#include <QByteArray>
#include <QtGlobal>

namespace qvn::testing {

/// The fixture's value; a fixture that does not parse stops the test program (a broken test).
inline CJSON parsedFixture(const QByteArray &text)
{
    const auto value = CJSON::parse(text);
    if (!value)
        qFatal("fixture does not parse: %s", text.constData());
    return *value;
}

} // namespace qvn::testing
