// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace qvn::mapstyle {

/// One request of `qvn-mapstyle eval`, answered. A request is one JSON object:
///
///     {"kind": "filter" | "value", "expr": <expression>, "zoom": <number, default 0>,
///      "feature": {"type": <GeoJSON geometry type>, "properties": {…}},   (optional)
///      "propertySpec": {"type": …, "default": …, …}}                       (optional)
///
/// A filter is compiled as a boolean and answers false when it fails to evaluate. A value is
/// compiled for the property description when one is given (and answers its default when it
/// fails to evaluate) and untyped otherwise.
///
/// The answer is one line without its newline: {"value": V} (colours as "rgba(r,g,b,a)") or
/// {"error": "…"} for a line that is not a JSON object, a malformed request, an expression that
/// does not compile, or an evaluation error with no default to fall back on. Pure; never throws.
[[nodiscard]] QByteArray answerStyleEvalRequest(const QByteArray &line);

} // namespace qvn::mapstyle
