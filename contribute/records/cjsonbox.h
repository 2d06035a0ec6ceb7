// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/cjson.h"

#include <QByteArray>
#include <optional>

namespace qvn {

/// Writes a CJSON back as plain compact JSON (a boolean as a boolean, a number as a number, …):
/// how the uploader stores a finish answer. Numbers keep their exact value.
struct CJSONBox
{
    CJSON value;

    /// The JSON text; none when a number is not finite (JSON has no such number).
    [[nodiscard]] std::optional<QByteArray> encode() const;
};

} // namespace qvn
