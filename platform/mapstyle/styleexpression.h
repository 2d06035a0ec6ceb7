// SPDX-License-Identifier: MIT
#pragma once

#include "platform/mapstyle/stylefeature.h"
#include "platform/mapstyle/styletype.h"
#include "platform/mapstyle/stylevalue.h"

#include <QJsonValue>
#include <QString>
#include <memory>
#include <optional>

namespace qvn::mapstyle {

/// What an expression is evaluated against: the feature (none for layer-wide values such as a
/// background colour) and the map's zoom level.
struct StyleEvaluationContext
{
    const StyleFeature *feature = nullptr;
    double zoom = 0;
};

/// A compiled style expression of the subset the app's documents use, typed as the open
/// MapLibre style format types them:
///
/// - literals (numbers, texts, booleans, null) and ["literal", any JSON];
/// - ["get", key], ["has", key] (feature properties), ["geometry-type"] ("Point", "LineString" or
///   "Polygon"; multi-part geometries answer their single kind), ["zoom"];
/// - ["==", a, b]: strictly typed, no number/text coercion; two operands whose types are known
///   and differ do not compile;
/// - ["match", input, label(s), output, …, fallback]: labels are texts or integers, alone or in
///   lists, unique, all of one type; an input of another type takes the fallback;
/// - ["coalesce", a, b, …]: the first value that is not null;
/// - ["interpolate", ["linear"] | ["exponential", base], input, stop, output, …] over numbers,
///   colours (premultiplied, component by component) and fixed-length number arrays;
/// - ["step", input, output, stop, output, …].
///
/// Typing: where the caller expects a type (a property's), every branch must have it; otherwise
/// the first output of "match", "step", "interpolate" and "coalesce" fixes it. A value whose type
/// is only known when evaluated ("get") is checked then: a wrong type is an evaluation error,
/// which a property turns into its default. Texts become colours where a colour is wanted, and
/// anything becomes text where "formatted" text is wanted. Expressions without feature or zoom
/// input are evaluated once when compiled.
///
/// Any other operator, a wrong argument count or type, nesting deeper than
/// `StyleLimits::maxExpressionDepth` or an array longer than `StyleLimits::maxArrayLength` does not
/// compile. Immutable after compiling; copies share the compiled tree; safe to evaluate from any
/// thread.
class StyleExpression
{
public:
    struct Node;

    StyleExpression() = default;

    /// Compiles `json`. `expected` is the type the caller needs (none: any type). On failure the
    /// result is invalid and `error` (when given) holds the reason, prefixed with the position of
    /// the offending part: "[2][1]: Expected number but found string instead.".
    [[nodiscard]] static StyleExpression compile(
        const QJsonValue &json, const std::optional<StyleType> &expected, QString *error = nullptr);

    /// True when `json` is an array whose first element names an operator of the subset.
    [[nodiscard]] static bool isExpression(const QJsonValue &json);

    [[nodiscard]] bool isValid() const { return bool(m_root); }
    [[nodiscard]] StyleType type() const;
    /// Reads neither the feature nor the zoom: the value is fixed.
    [[nodiscard]] bool isConstant() const;
    [[nodiscard]] bool usesZoom() const;
    [[nodiscard]] bool usesFeature() const;
    /// The one feature property the value depends on, when the expression is ["get", key]
    /// (with the check or conversion the expected type adds): equal values of that property give
    /// equal results, so a caller may evaluate once per distinct value. Nothing otherwise.
    [[nodiscard]] std::optional<QString> soleProperty() const;

    /// For a property's expression (not a filter): the style format allows ["zoom"] only as the
    /// input of one "step" or "interpolate" at the top (or in a top-level "coalesce"). The reason
    /// when this expression breaks that rule, else nothing. A property that is not
    /// `interpolatable` (a sort key) takes a "step" over zoom but no "interpolate".
    [[nodiscard]] std::optional<QString> zoomCurveError(bool interpolatable = true) const;

    /// Evaluates into `out`. False on an evaluation error (a value of the wrong type, a text that
    /// is no colour, an invalid expression); then `error`, when given, holds the reason.
    bool evaluate(const StyleEvaluationContext &context, StyleValue &out, QString *error = nullptr) const;

private:
    std::shared_ptr<const Node> m_root;
};

} // namespace qvn::mapstyle
