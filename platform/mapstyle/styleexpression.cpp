// SPDX-License-Identifier: MIT
#include "platform/mapstyle/styleexpression.h"

#include "platform/mapstyle/stylefailure.h"
#include "platform/mapstyle/stylelimits.h"
#include "platform/mapstyle/stylenumber.h"

#include <QHash>
#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qvn::mapstyle {

namespace {

// Compiles a JSON style expression into a typed tree of nodes and evaluates that tree for a zoom
// and a feature. Compiler::parse descends the JSON, and the parse method of each operator checks
// its arguments and builds a Node. annotate then adds the check or conversion the caller's type
// asks for, and a subtree that reads neither zoom nor feature is folded by running evaluateNode
// during compiling. The first compile error wins and leaves the expression without a root, after
// which evaluate fails. compile does not call zoomCurveError: where "zoom" may stand is a separate
// question, asked of the finished tree.
enum class Op : quint8 {
    literal,
    get,
    has,
    geometryType,
    zoom,
    equal,
    match,
    coalesce,
    interpolate,
    step,
    assertType, // a value of type `value` checked against the node's type
    toColor, // a text (or channel array) turned into a colour
    toText, // anything turned into "formatted" text
};

// This is 2^53 - 1. Up to this size a whole number held in a double is exact, so the cast to
// qint64 in parseMatch and evaluateNode loses nothing and two different labels cannot fall
// together.
constexpr double kMaxSafeInteger = 9007199254740991.0;

// Where the caller's expected type asks for a check or conversion: by default, or left out
// (inside "coalesce", which checks its own result once).
enum class Annotation { standard, omit };

// The names follow JavaScript's typeof, which is why an array and null both come out as "object".
// They are used only in the message for an operator name that is not a string.
QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("object"); // typeof null
}

// The match is exact, including case. assertType, toColor and toText are left out of the table on
// purpose of the tree's design: a document cannot write them, and only annotate creates them.
// isExpression uses the same table, so a new entry also changes which arrays count as expressions.
std::optional<Op> operatorNamed(const QString &name)
{
    static const QHash<QString, Op> table {
        { QStringLiteral("literal"), Op::literal },
        { QStringLiteral("get"), Op::get },
        { QStringLiteral("has"), Op::has },
        { QStringLiteral("geometry-type"), Op::geometryType },
        { QStringLiteral("zoom"), Op::zoom },
        { QStringLiteral("=="), Op::equal },
        { QStringLiteral("match"), Op::match },
        { QStringLiteral("coalesce"), Op::coalesce },
        { QStringLiteral("interpolate"), Op::interpolate },
        { QStringLiteral("step"), Op::step },
    };
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

// The layout of args depends on op, and evaluateNode indexes it without checking. A lookup holds
// its key, "==" its two sides, and a check or conversion its one operand. "match" holds the input,
// the outputs and last the fallback. "step" and "interpolate" hold the input first, so the output
// for labels[i] is args[i + 1].
struct StyleExpression::Node
{
    Op op = Op::literal;
    // The type known at compile time, which the parent's checks go by. Kind `value` means that the
    // real type only shows at evaluation, as for a feature property.
    StyleType type;
    // Both flags speak for the whole subtree, not just this node. A flag missed while building
    // would make constant() true, and parse would then freeze the result computed with an empty
    // context.
    bool readsZoom = false;
    bool readsFeature = false;
    StyleValue literal;
    std::vector<Node> args;
    std::vector<double> labels; // interpolate and step stops; a step's first is -infinity
    double base = 1; // interpolation base; 1 is linear
    // The one kind shared by the labels of a "match". It selects which of the two tables is
    // consulted; the other stays empty.
    StyleType::Kind matchInput = StyleType::Kind::string;
    QHash<QString, int> stringCases; // label -> index into args (outputs start at 1)
    // Keyed by integer because parseMatch admits only whole labels within kMaxSafeInteger, so a
    // label written 3.0 is stored and found as 3.
    QHash<qint64, int> numberCases;

    [[nodiscard]] bool constant() const { return !readsZoom && !readsFeature; }
    // To be called for each child put into args, so that the flags keep covering the subtree.
    void absorb(const Node &child)
    {
        readsZoom = readsZoom || child.readsZoom;
        readsFeature = readsFeature || child.readsFeature;
    }
};

using Node = StyleExpression::Node;

namespace {

// ---------------------------------------------------------------------------------------------
// Evaluation

bool evaluateNode(const Node &node, const StyleEvaluationContext &context, StyleValue &out, QString *error);

std::size_t stopIndex(const std::vector<double> &labels, double input)
{
    // Index of the last stop whose label is <= input (input lies strictly inside the range).
    const auto it = std::upper_bound(labels.begin(), labels.end(), input);
    // upper_bound stops at the first label above the input, and the stop wanted is the one before
    // it. With labels 5, 10, 15 and input 10 it stops at index 2, so 1 is returned. The max keeps
    // an input below the first label at 0, where -1 would wrap around as a size_t.
    return std::size_t(std::max<std::ptrdiff_t>(0, (it - labels.begin()) - 1));
}

// Gives how far the input has come from lower to upper, 0 at lower and 1 at upper. With base 2,
// input 11 and bounds 10 and 12, progress is 1 and difference 2, so the factor is (2 - 1) / (4 -
// 1), a third, where a linear curve gives a half.
double interpolationFactor(double base, double input, double lower, double upper)
{
    const double difference = upper - lower;
    const double progress = input - lower;
    if (difference == 0)
        return 0;
    // Base 1 needs its own branch because the formula below would compute 0 / 0 for it.
    if (base == 1)
        return progress / difference;
    // pow can overflow for a large base or a wide pair of stops. When both powers become infinite
    // the quotient is not a number, which evaluateNode catches with isfinite before blending.
    return (std::pow(base, progress) - 1) / (std::pow(base, difference) - 1);
}

// Mixes two stop outputs by their kind at run time: numbers directly, colours channel by channel,
// arrays element by element. With t = 0.25, 10 and 20 give 12.5. Different kinds, arrays of
// different lengths and kinds such as text fall through to the error, and out is not assigned
// here.
bool blend(const StyleValue &from, const StyleValue &to, double t, StyleValue &out, QString *error)
{
    const auto mix = [t](double a, double b) { return a + t * (b - a); };
    if (from.kind() == StyleValue::Kind::number && to.kind() == StyleValue::Kind::number) {
        out = StyleValue::fromNumber(mix(from.toNumber(), to.toNumber()));
        return true;
    }
    if (from.kind() == StyleValue::Kind::color && to.kind() == StyleValue::Kind::color) {
        const StyleColor &a = from.toColor();
        const StyleColor &b = to.toColor();
        out = StyleValue::fromColor({ mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a) });
        return true;
    }
    if (from.kind() == StyleValue::Kind::array && to.kind() == StyleValue::Kind::array) {
        const QJsonArray a = from.toArray();
        const QJsonArray b = to.toArray();
        if (a.size() == b.size()) {
            QJsonArray result;
            for (qsizetype i = 0; i < a.size(); ++i)
                result.append(mix(a.at(i).toDouble(), b.at(i).toDouble()));
            out = StyleValue::fromJson(result);
            return true;
        }
    }
    return fail(error,
        QStringLiteral("Cannot interpolate between %1 and %2.")
            .arg(StyleValue::kindName(from.kind()), StyleValue::kindName(to.kind())));
}

// Accepts a colour as it is, a text StyleColor can parse, or an array of channels. Other kinds,
// null among them, are an error and not a default colour, so a missing property wanted as a colour
// fails unless a "coalesce" supplies another value.
bool toColor(const StyleValue &input, StyleValue &out, QString *error)
{
    if (input.kind() == StyleValue::Kind::color) {
        out = input;
        return true;
    }
    if (input.kind() == StyleValue::Kind::string) {
        if (const auto color = StyleColor::parse(input.toString())) {
            out = StyleValue::fromColor(*color);
            return true;
        }
        return fail(error, QStringLiteral("Could not parse color from value '%1'").arg(input.toString()));
    }
    if (input.kind() == StyleValue::Kind::array) {
        const QJsonArray channels = input.toArray();
        const bool sizeOk = channels.size() == 3 || channels.size() == 4;
        // The conditions build on each other: the channel loop only runs once the size is right
        // and each element is a number, so it does not read past a short array. [255, 128, 0]
        // passes with alpha 1, while [255, 128, 0, 2] fails on its alpha.
        bool ok = sizeOk;
        for (const QJsonValue &c : channels)
            ok = ok && c.isDouble();
        const double alpha = channels.size() == 4 ? channels.at(3).toDouble() : 1.0;
        for (int i = 0; ok && i < 3; ++i) {
            const double v = channels.at(i).toDouble();
            ok = v >= 0 && v <= 255;
        }
        ok = ok && alpha >= 0 && alpha <= 1;
        if (ok) {
            out = StyleValue::fromColor(StyleColor::fromRgba(
                channels.at(0).toDouble(), channels.at(1).toDouble(), channels.at(2).toDouble(), alpha));
            return true;
        }
        return fail(error,
            QStringLiteral("Invalid rgba value %1: expected three channels 0-255 and alpha 0-1.")
                .arg(input.toText()));
    }
    return fail(error, QStringLiteral("Could not parse color from value '%1'").arg(input.toText()));
}

// Recursive, with the result in out. The first failing child ends the evaluation with false and
// its own message. out is meaningful only on true, since a child's value may already have been
// written to it before a later check fails. The recursion needs no limit of its own because parse
// bounds the depth of the tree.
bool evaluateNode(const Node &node, const StyleEvaluationContext &context, StyleValue &out, QString *error)
{
    switch (node.op) {
    case Op::literal:
        out = node.literal;
        return true;
    case Op::zoom:
        out = StyleValue::fromNumber(context.zoom);
        return true;
    case Op::geometryType:
        // A context without a feature is allowed and gives an empty value, not an error.
        out = context.feature ? StyleValue::fromString(styleGeometryTypeName(context.feature->geometryType()))
                              : StyleValue();
        return true;
    case Op::get:
    case Op::has: {
        const Node &keyNode = node.args.front();
        StyleValue computedKey;
        // A literal key, the usual case, is used in place through a pointer, without evaluating or
        // copying it. A computed key is stored in computedKey, which is declared outside the
        // branch because key points into it until the lookup is done. parseLookup has asked for a
        // string, so reading the key as text is valid in both cases.
        const QString *key = &keyNode.literal.toString();
        if (keyNode.op != Op::literal) {
            if (!evaluateNode(keyNode, context, computedKey, error))
                return false;
            key = &computedKey.toString();
        }
        // Presence alone decides "has": a property that exists counts whatever its value. "get"
        // gives an empty value both for a missing property and for a missing feature, which is
        // what lets "coalesce" move on to its next argument.
        const StyleValue *found = nullptr;
        if (context.feature) {
            const auto it = context.feature->properties.constFind(*key);
            if (it != context.feature->properties.constEnd())
                found = &*it;
        }
        if (node.op == Op::has)
            out = StyleValue::fromBool(found != nullptr);
        else
            out = found ? *found : StyleValue();
        return true;
    }
    case Op::equal: {
        StyleValue lhs, rhs;
        if (!evaluateNode(node.args[0], context, lhs, error)
            || !evaluateNode(node.args[1], context, rhs, error))
            return false;
        out = StyleValue::fromBool(lhs == rhs);
        return true;
    }
    case Op::match: {
        StyleValue input;
        if (!evaluateNode(node.args.front(), context, input, error))
            return false;
        // The fallback is the starting point, and only a label that matches replaces it. With two
        // outputs args has four entries, so the fallback is index 3. An input of another kind than
        // the labels is no error and ends here too. Only the chosen output is evaluated, so a
        // failure in another branch has no effect.
        int branch = int(node.args.size()) - 1; // the fallback
        if (node.matchInput == StyleType::Kind::string && input.kind() == StyleValue::Kind::string) {
            branch = node.stringCases.value(input.toString(), branch);
        } else if (node.matchInput == StyleType::Kind::number && input.kind() == StyleValue::Kind::number) {
            const double x = input.toNumber();
            // A fraction or a number beyond the range cannot equal a label. The test has to come
            // before the cast, because converting a double that does not fit into qint64 is
            // undefined. It also stops NaN, which does not equal its own floor, and infinity,
            // which exceeds the limit.
            if (std::floor(x) == x && std::fabs(x) <= kMaxSafeInteger)
                branch = node.numberCases.value(qint64(x), branch);
        }
        return evaluateNode(node.args[std::size_t(branch)], context, out, error);
    }
    case Op::coalesce:
        // The first argument that is not null wins and later ones are not evaluated. An argument
        // that fails, unlike one that is null, fails the whole expression. When each argument is
        // null the result is null.
        out = StyleValue();
        for (const Node &arg : node.args) {
            if (!evaluateNode(arg, context, out, error))
                return false;
            if (!out.isNull())
                break;
        }
        return true;
    case Op::step:
    case Op::interpolate: {
        const std::vector<double> &labels = node.labels;
        // One stop: its output whatever the input, which is then not even evaluated (an input
        // that fails for this feature does not fail the curve).
        if (labels.size() == 1)
            return evaluateNode(node.args[1], context, out, error);
        StyleValue input;
        if (!evaluateNode(node.args.front(), context, input, error))
            return false;
        // The input was compiled with number as its expected type, so one of unknown type carries
        // an assertType node and has already failed above if it was not a number.
        const double x = input.toNumber();
        const std::size_t last = labels.size() - 1;
        // labels[0] is the -infinity added by parseStops and belongs to args[1]. With labels
        // -infinity, 10, 14 and x = 12, stopIndex gives 1 and args[2] is returned. A label belongs
        // to the step it opens, so x = 10 gives args[2] as well. NaN fails the comparison and
        // takes the first output.
        if (node.op == Op::step) {
            std::size_t index = 0;
            if (labels.size() > 1 && x >= labels[1])
                index = x >= labels[last] ? last : stopIndex(labels, x);
            return evaluateNode(node.args[index + 1], context, out, error);
        }
        // Outside the stops the curve stays flat at its first or last output. These two exits also
        // guarantee that x lies strictly between two labels below, so that labels[index + 1] and
        // args[index + 2] exist.
        if (std::isnan(x) || x <= labels.front())
            return evaluateNode(node.args[1], context, out, error);
        if (x >= labels[last])
            return evaluateNode(node.args[last + 1], context, out, error);
        // With the stops 10 to 2 and 20 to 6, linear, and x = 15, index is 0 and t is 0.5. args[1]
        // and args[2] are evaluated and blended to 4. Only the two neighbouring outputs are
        // evaluated.
        const std::size_t index = stopIndex(labels, x);
        const double t = interpolationFactor(node.base, x, labels[index], labels[index + 1]);
        if (!std::isfinite(t))
            return fail(error, QStringLiteral("The interpolation factor is not a finite number."));
        StyleValue lower, upper;
        if (!evaluateNode(node.args[index + 1], context, lower, error)
            || !evaluateNode(node.args[index + 2], context, upper, error))
            return false;
        return blend(lower, upper, t, out, error);
    }
    case Op::assertType: {
        if (!evaluateNode(node.args.front(), context, out, error))
            return false;
        // checkSubtype returns the mismatch, so an empty result means that the value fits. This
        // only checks and does not convert: the text "3" where a number is expected is an error.
        const StyleType actual = StyleType::ofValue(out);
        if (!StyleType::checkSubtype(node.type, actual))
            return true;
        return fail(error,
            QStringLiteral("Expected value to be of type %1, but found %2 instead.")
                .arg(node.type.name(), actual.name()));
    }
    case Op::toColor: {
        StyleValue input;
        if (!evaluateNode(node.args.front(), context, input, error))
            return false;
        return toColor(input, out, error);
    }
    case Op::toText: {
        StyleValue input;
        if (!evaluateNode(node.args.front(), context, input, error))
            return false;
        // Changing a value to text has no failure path of its own, so this node fails only when
        // its operand does.
        out = StyleValue::fromString(input.toText());
        return true;
    }
    }
    // Each case above returns, so this is reached only for an op outside the enum.
    return fail(error, QStringLiteral("Unknown expression."));
}

// ---------------------------------------------------------------------------------------------
// Compiling

class Compiler
{
public:
    // Holds the first failure only. Nothing resets it, so a Compiler serves a single compile.
    QString error;

    // Works in a fixed order: build the node, adapt it to the expected type, then fold it if
    // constant. Adapting first means that conversions are folded too: "red" where a colour is
    // wanted becomes toColor over a literal and then a plain colour literal. key is the path used
    // in messages, and depth counts from 1 at the root. Without an expected type no check or
    // conversion is added.
    std::optional<Node> parse(const QJsonValue &json, const QString &key,
        const std::optional<StyleType> &expected, int depth, Annotation annotation = Annotation::standard)
    {
        // Besides this recursion, the limit bounds the later ones over the finished tree, in
        // evaluateNode and findZoomCurve.
        if (depth > StyleLimits::maxExpressionDepth)
            return failAt(key,
                QStringLiteral("Expressions nested deeper than %1 levels are not read.")
                    .arg(StyleLimits::maxExpressionDepth));
        // An array is read as an operator call whatever type is expected, so a plain list of
        // numbers has to be wrapped in "literal". Strings, numbers, booleans and null stand for
        // themselves.
        std::optional<Node> parsed;
        if (json.isArray()) {
            parsed = parseOperator(json.toArray(), key, expected, depth);
        } else if (json.isObject()) {
            return failAt(key, QStringLiteral("Bare objects invalid. Use [\"literal\", {...}] instead."));
        } else {
            parsed = literal(StyleValue::fromJson(json));
        }
        if (!parsed)
            return std::nullopt;
        if (expected && !annotate(*parsed, *expected, annotation, key))
            return std::nullopt;
        // Nothing in it depends on the feature or the zoom: evaluate it once, now.
        if (parsed->op != Op::literal && parsed->constant()) {
            // The empty context is enough because a constant node reads neither of its fields. A
            // failure here, such as a text that is no colour, becomes a compile error with its
            // path instead of failing at each evaluation.
            StyleValue value;
            QString message;
            if (!evaluateNode(*parsed, StyleEvaluationContext {}, value, &message))
                return failAt(key, message);
            Node folded = literal(value);
            // The type is carried over because the value alone may not show it: text made by
            // toText is a string value, but its node has to stay "formatted" for the parent's
            // checks.
            folded.type = parsed->type;
            return folded;
        }
        return parsed;
    }

private:
    static Node literal(const StyleValue &value)
    {
        Node node;
        node.op = Op::literal;
        node.literal = value;
        node.type = StyleType::ofValue(value);
        return node;
    }

    // Parents simply pass an empty result on, so the innermost failure is recorded first and a
    // later message does not replace it. Returning nullopt lets a parse method report and leave in
    // one statement. At the root the path is empty and the message stands alone.
    std::nullopt_t failAt(const QString &key, const QString &message)
    {
        if (error.isEmpty())
            error = key.isEmpty() ? message : key + QStringLiteral(": ") + message;
        return std::nullopt;
    }

    // The index counts the operator name as 0, so the first argument is 1. The second argument of
    // the expression at "[3]" has the path "[3][2]".
    static QString child(const QString &key, qsizetype index)
    {
        return key + QStringLiteral("[%1]").arg(index);
    }

    // Callers assign the result to the same variable they move in. That works because inner has
    // been moved into the new node's args before the assignment happens.
    static Node wrap(Op op, const StyleType &type, Node &&inner)
    {
        Node node;
        node.op = op;
        node.type = type;
        node.absorb(inner);
        node.args.push_back(std::move(inner));
        return node;
    }

    // The checks and conversions the expected type asks of a parsed expression.
    bool annotate(Node &parsed, const StyleType &expected, Annotation annotation, const QString &key)
    {
        const StyleType::Kind want = expected.kind;
        const StyleType::Kind have = parsed.type.kind;
        const bool checked = want == StyleType::Kind::string || want == StyleType::Kind::number
            || want == StyleType::Kind::boolean || want == StyleType::Kind::object
            || want == StyleType::Kind::array;
        // The type is unknown until evaluation, so the check is put into the tree. With
        // Annotation::omit the node is accepted unchanged and keeps the type `value`, which is how
        // parseCoalesce recognises that its result still needs checking.
        if (checked && have == StyleType::Kind::value) {
            if (annotation == Annotation::standard)
                parsed = wrap(Op::assertType, expected, std::move(parsed));
            return true;
        }
        // Only text and values of unknown type get a conversion. A type already known to be
        // something else goes on to checkSubtype, so it is settled while compiling.
        if (want == StyleType::Kind::color
            && (have == StyleType::Kind::value || have == StyleType::Kind::string)) {
            if (annotation == Annotation::standard)
                parsed = wrap(Op::toColor, expected, std::move(parsed));
            return true;
        }
        if (want == StyleType::Kind::formatted
            && (have == StyleType::Kind::value || have == StyleType::Kind::string)) {
            if (annotation == Annotation::standard)
                parsed = wrap(Op::toText, expected, std::move(parsed));
            return true;
        }
        // Here the static type is known well enough to decide now, and no node is added for
        // evaluation.
        if (const auto mismatch = StyleType::checkSubtype(expected, parsed.type)) {
            failAt(key, *mismatch);
            return false;
        }
        return true;
    }

    std::optional<Node> parseOperator(
        const QJsonArray &array, const QString &key, const std::optional<StyleType> &expected, int depth)
    {
        if (array.isEmpty())
            return failAt(key,
                QStringLiteral(
                    "Expected an array with at least one element. If you wanted a literal array, use "
                    "[\"literal\", []]."));
        // The length includes the operator name, so an operator may have one argument fewer than
        // the limit.
        if (array.size() > StyleLimits::maxArrayLength)
            return failAt(key,
                QStringLiteral("Arrays longer than %1 elements are not read.")
                    .arg(StyleLimits::maxArrayLength));
        const QJsonValue head = array.first();
        if (!head.isString())
            return failAt(child(key, 0),
                QStringLiteral(
                    "Expression name must be a string, but found %1 instead. If you wanted a literal "
                    "array, use [\"literal\", [...]].")
                    .arg(jsonTypeName(head)));
        const QString name = head.toString();
        const std::optional<Op> op = operatorNamed(name);
        if (!op)
            return failAt(child(key, 0),
                QStringLiteral(
                    "Unknown expression \"%1\". If you wanted a literal array, use [\"literal\", [...]].")
                    .arg(name));
        // A value of type `value` is asked for where the caller wants nothing in particular.
        const std::optional<StyleType> wanted
            = (expected && expected->kind != StyleType::Kind::value) ? expected : std::nullopt;
        // "match", "interpolate" and "step" get wanted, so that an expected `value` leaves the
        // first output free to set the type for the rest. "coalesce" gets expected unchanged
        // because it drops `value` for its arguments itself but still compares its result with the
        // full expectation.
        switch (*op) {
        case Op::literal:
            return parseLiteral(array, key, expected);
        case Op::get:
        case Op::has:
            return parseLookup(*op, array, key, depth);
        case Op::geometryType:
        case Op::zoom: {
            if (array.size() != 1)
                return failAt(key,
                    QStringLiteral("Expected no arguments, but found %1 instead.").arg(array.size() - 1));
            Node node;
            node.op = *op;
            node.type = StyleType::of(*op == Op::zoom ? StyleType::Kind::number : StyleType::Kind::string);
            // The flags originate here and in parseLookup; other nodes only inherit them through
            // absorb.
            node.readsZoom = *op == Op::zoom;
            node.readsFeature = *op == Op::geometryType;
            return node;
        }
        case Op::equal:
            return parseEqual(array, key, depth);
        case Op::match:
            return parseMatch(array, key, wanted, depth);
        case Op::coalesce:
            return parseCoalesce(array, key, expected, depth);
        case Op::interpolate:
            return parseInterpolate(array, key, wanted, depth);
        case Op::step:
            return parseStep(array, key, wanted, depth);
        // operatorNamed does not return these three, so the cases only make the switch complete.
        case Op::assertType:
        case Op::toColor:
        case Op::toText:
            break;
        }
        return failAt(key, QStringLiteral("Unknown expression \"%1\".").arg(name));
    }

    // The argument is taken as data and not parsed, which is what allows arrays and objects in it.
    std::optional<Node> parseLiteral(
        const QJsonArray &array, const QString &key, const std::optional<StyleType> &expected)
    {
        if (array.size() != 2)
            return failAt(key,
                QStringLiteral("'literal' expression requires exactly one argument, but found %1 instead.")
                    .arg(array.size() - 1));
        const QJsonValue value = array.at(1);
        if ((value.isArray() && value.toArray().size() > StyleLimits::maxArrayLength))
            return failAt(child(key, 1),
                QStringLiteral("Arrays longer than %1 elements are not read.")
                    .arg(StyleLimits::maxArrayLength));
        Node node = literal(StyleValue::fromJson(value));
        // An empty array says nothing about its item type, so it takes over the expected array
        // type when that asks for no particular length. If two items are expected, the type keeps
        // length 0 and annotate judges it against the expectation.
        if (node.type.kind == StyleType::Kind::array && node.type.length == 0 && expected
            && expected->kind == StyleType::Kind::array && expected->length <= 0)
            node.type = *expected;
        return node;
    }

    std::optional<Node> parseLookup(Op op, const QJsonArray &array, const QString &key, int depth)
    {
        if (op == Op::get && array.size() == 3)
            return failAt(key, QStringLiteral("\"get\" from an object expression is not supported."));
        if (array.size() != 2)
            return failAt(
                key, QStringLiteral("Expected 1 argument, but found %1 instead.").arg(array.size() - 1));
        // The key may itself be an expression. Asking for a string adds a run-time check when its
        // type is unknown, and evaluateNode relies on that when it reads the key.
        auto name = parse(array.at(1), child(key, 1), StyleType::of(StyleType::Kind::string), depth + 1);
        if (!name)
            return std::nullopt;
        Node node;
        node.op = op;
        node.type = StyleType::of(op == Op::has ? StyleType::Kind::boolean : StyleType::Kind::value);
        // Set even when the key is constant. Otherwise ["get", "width"] would look constant and be
        // folded without a feature to an empty value for good.
        node.readsFeature = true;
        node.absorb(*name);
        node.args.push_back(std::move(*name));
        return node;
    }

    std::optional<Node> parseEqual(const QJsonArray &array, const QString &key, int depth)
    {
        if (array.size() == 4)
            return failAt(key, QStringLiteral("Collator arguments of \"==\" are not supported."));
        if (array.size() != 3)
            return failAt(key, QStringLiteral("Expected two or three arguments."));
        Node node;
        node.op = Op::equal;
        node.type = StyleType::of(StyleType::Kind::boolean);
        for (qsizetype i = 1; i <= 2; ++i) {
            // Asking for `value` keeps annotate from adding a check or conversion, so each side
            // keeps its own type for the tests below.
            auto side = parse(array.at(i), child(key, i), StyleType::of(StyleType::Kind::value), depth + 1);
            if (!side)
                return std::nullopt;
            const StyleType::Kind kind = side->type.kind;
            if (kind != StyleType::Kind::boolean && kind != StyleType::Kind::string
                && kind != StyleType::Kind::number && kind != StyleType::Kind::null
                && kind != StyleType::Kind::value)
                return failAt(child(key, i),
                    QStringLiteral("\"==\" comparisons are not supported for type '%1'.")
                        .arg(side->type.name()));
            node.absorb(*side);
            node.args.push_back(std::move(*side));
        }
        const StyleType &lhs = node.args[0].type;
        const StyleType &rhs = node.args[1].type;
        // Two known kinds that differ can be refused now, as in ["==", 1, "1"]. If either side is
        // `value`, as with ["get", "class"] against "road", the decision is left to evaluation.
        if (lhs.kind != rhs.kind && lhs.kind != StyleType::Kind::value && rhs.kind != StyleType::Kind::value)
            return failAt(
                key, QStringLiteral("Cannot compare types '%1' and '%2'.").arg(lhs.name(), rhs.name()));
        return node;
    }

    std::optional<Node> parseMatch(
        const QJsonArray &array, const QString &key, std::optional<StyleType> outputType, int depth)
    {
        if (array.size() < 5)
            return failAt(key,
                QStringLiteral("Expected at least 4 arguments, but found only %1.").arg(array.size() - 1));
        // Name, input and fallback make three elements and each branch adds two, so the total is
        // odd. With seven elements the labels are at 2 and 4, the outputs at 3 and 5 and the
        // fallback at 6.
        if (array.size() % 2 != 1)
            return failAt(key, QStringLiteral("Expected an even number of arguments."));
        Node node;
        node.op = Op::match;
        std::optional<StyleType::Kind> inputKind;
        // Outputs are collected apart because args[0] must be the input, which is only parsed
        // after the branches.
        std::vector<Node> outputs;
        for (qsizetype i = 2; i < array.size() - 1; i += 2) {
            QJsonArray labels;
            if (array.at(i).isArray())
                labels = array.at(i).toArray();
            else
                labels.append(array.at(i));
            const QString labelKey = child(key, i);
            if (labels.isEmpty())
                return failAt(labelKey, QStringLiteral("Expected at least one branch label."));
            if (labels.size() > StyleLimits::maxArrayLength)
                return failAt(labelKey,
                    QStringLiteral("Arrays longer than %1 elements are not read.")
                        .arg(StyleLimits::maxArrayLength));
            // Each label of a list gets the same index. For the branches ["a", "b"] and "c", a and
            // b map to 1, c maps to 2, and the fallback ends up at 3. This only holds if args is
            // filled below in the same order.
            const int output = int(outputs.size()) + 1; // args[0] is the input
            for (const QJsonValue &label : labels) {
                if (!label.isDouble() && !label.isString())
                    return failAt(labelKey, QStringLiteral("Branch labels must be numbers or strings."));
                const StyleType::Kind kind
                    = label.isDouble() ? StyleType::Kind::number : StyleType::Kind::string;
                if (label.isDouble()) {
                    const double x = label.toDouble();
                    if (std::fabs(x) > kMaxSafeInteger)
                        return failAt(labelKey,
                            QStringLiteral(
                                "Branch labels must be integers no larger than 9007199254740991."));
                    if (std::floor(x) != x)
                        return failAt(
                            labelKey, QStringLiteral("Numeric branch labels must be integer values."));
                }
                // The first label sets the kind for the whole "match". In the mismatch branch the
                // kinds are known to differ, and the dereference counts on checkSubtype reporting
                // that.
                if (!inputKind)
                    inputKind = kind;
                else if (*inputKind != kind)
                    return failAt(
                        labelKey, *StyleType::checkSubtype(StyleType::of(*inputKind), StyleType::of(kind)));
                // A repeated label is refused within one list as well as across branches. The
                // insert may overwrite the earlier entry first, which does no harm as the node is
                // then dropped.
                bool duplicate = false;
                if (kind == StyleType::Kind::string) {
                    duplicate = node.stringCases.contains(label.toString());
                    node.stringCases.insert(label.toString(), output);
                } else {
                    const qint64 n = qint64(label.toDouble());
                    duplicate = node.numberCases.contains(n);
                    node.numberCases.insert(n, output);
                }
                if (duplicate)
                    return failAt(labelKey, QStringLiteral("Branch labels must be unique."));
            }
            auto result = parse(array.at(i + 1), child(key, i + 1), outputType, depth + 1);
            if (!result)
                return std::nullopt;
            // Without a type from the caller, the first output sets the one that later outputs and
            // the fallback must have.
            if (!outputType)
                outputType = result->type;
            outputs.push_back(std::move(*result));
        }
        auto input = parse(array.at(1), child(key, 1), StyleType::of(StyleType::Kind::value), depth + 1);
        if (!input)
            return std::nullopt;
        auto otherwise = parse(array.last(), child(key, array.size() - 1), outputType, depth + 1);
        if (!otherwise)
            return std::nullopt;
        // An input of unknown type is accepted, since evaluateNode sends a wrong kind to the
        // fallback. A known type has to agree with the labels. inputKind is set by now, because
        // there is at least one branch and empty label lists were refused.
        if (input->type.kind != StyleType::Kind::value) {
            if (const auto mismatch = StyleType::checkSubtype(StyleType::of(*inputKind), input->type))
                return failAt(child(key, 1), *mismatch);
        }
        node.matchInput = *inputKind;
        node.type = *outputType;
        node.absorb(*input);
        // The order input, outputs, fallback is what the indices in the case tables and the
        // fallback lookup in evaluateNode depend on.
        node.args.push_back(std::move(*input));
        for (Node &output : outputs) {
            node.absorb(output);
            node.args.push_back(std::move(output));
        }
        node.absorb(*otherwise);
        node.args.push_back(std::move(*otherwise));
        return node;
    }

    std::optional<Node> parseCoalesce(
        const QJsonArray &array, const QString &key, const std::optional<StyleType> &expected, int depth)
    {
        if (array.size() < 2)
            return failAt(key, QStringLiteral("Expected at least one argument."));
        std::optional<StyleType> outputType;
        if (expected && expected->kind != StyleType::Kind::value)
            outputType = expected;
        Node node;
        node.op = Op::coalesce;
        for (qsizetype i = 1; i < array.size(); ++i) {
            // Annotation::omit matters here: with the standard check, ["get", "width"] wanted as a
            // number would fail on a missing property before the next argument had its turn.
            auto arg = parse(array.at(i), child(key, i), outputType, depth + 1, Annotation::omit);
            if (!arg)
                return std::nullopt;
            if (!outputType)
                outputType = arg->type;
            node.absorb(*arg);
            node.args.push_back(std::move(*arg));
        }
        // Branches that do not have the wanted type yet are checked once, on the result.
        bool needsCheck = false;
        if (expected) {
            for (const Node &arg : node.args)
                needsCheck = needsCheck || bool(StyleType::checkSubtype(*expected, arg.type));
        }
        // Reporting `value` makes the annotate call in parse wrap the whole expression in one
        // check or conversion. For ["coalesce", ["get", "width"], 1] wanted as a number, the "get"
        // is still untyped, so a single assertType is placed around the "coalesce".
        node.type = needsCheck ? StyleType::of(StyleType::Kind::value) : *outputType;
        return node;
    }

    // Shared by "interpolate" and "step": the stops from `first` on, as label/output pairs.
    bool parseStops(const QJsonArray &array, qsizetype first, const QString &key, const QString &opName,
        std::optional<StyleType> &outputType, Node &node, int depth, bool leadingOutput)
    {
        // The caller must already have put the input into args[0]. Each round then adds one label
        // and one output, which keeps the output for labels[i] at args[i + 1].
        qsizetype i = first;
        if (leadingOutput) { // a step's first output has no label
            auto output = parse(array.at(i), child(key, i), outputType, depth + 1);
            if (!output)
                return false;
            if (!outputType)
                outputType = output->type;
            // The placeholder keeps labels and outputs parallel, and being below any number in the
            // document it lets the first real label pass the ascending test.
            node.labels.push_back(-std::numeric_limits<double>::infinity());
            node.absorb(*output);
            node.args.push_back(std::move(*output));
            ++i;
        }
        // The callers have checked the number of arguments, so the pairs come out even and no
        // label is left without an output.
        for (; i + 1 < array.size(); i += 2) {
            const QJsonValue label = array.at(i);
            if (!label.isDouble()) {
                failAt(child(key, i),
                    QStringLiteral(
                        "Input/output pairs for \"%1\" expressions must be defined using literal numeric "
                        "values (not computed expressions) for the input values.")
                        .arg(opName));
                return false;
            }
            const double x = label.toDouble();
            // Equal labels are refused too. stopIndex needs a sorted list, and interpolationFactor
            // divides by the distance between two neighbours.
            if (!node.labels.empty() && node.labels.back() >= x) {
                failAt(child(key, i),
                    QStringLiteral(
                        "Input/output pairs for \"%1\" expressions must be arranged with input values "
                        "in strictly ascending order.")
                        .arg(opName));
                return false;
            }
            auto output = parse(array.at(i + 1), child(key, i + 1), outputType, depth + 1);
            if (!output)
                return false;
            // outputType is a reference, so the type found here also reaches the caller, which
            // dereferences it after a successful return.
            if (!outputType)
                outputType = output->type;
            node.labels.push_back(x);
            node.absorb(*output);
            node.args.push_back(std::move(*output));
        }
        return true;
    }

    std::optional<Node> parseInterpolate(
        const QJsonArray &array, const QString &key, std::optional<StyleType> outputType, int depth)
    {
        Node node;
        node.op = Op::interpolate;
        const QJsonValue interpolation = array.size() > 1 ? array.at(1) : QJsonValue();
        const QJsonArray kind = interpolation.toArray();
        if (!interpolation.isArray() || kind.isEmpty())
            return failAt(child(key, 1), QStringLiteral("Expected an interpolation type expression."));
        if (kind.first().toString() == QLatin1String("linear")) {
            node.base = 1;
        } else if (kind.first().toString() == QLatin1String("exponential")) {
            if (kind.size() < 2 || !kind.at(1).isDouble())
                return failAt(child(child(key, 1), 1),
                    QStringLiteral("Exponential interpolation requires a numeric base."));
            node.base = kind.at(1).toDouble();
        } else {
            return failAt(child(child(key, 1), 0),
                QStringLiteral("Unknown interpolation type %1")
                    .arg(StyleValue::fromJson(kind.first()).toText()));
        }
        // The four are the interpolation type, the input, one label and one output, so a curve
        // with a single stop is valid and evaluateNode treats it as constant.
        if (array.size() - 1 < 4)
            return failAt(key,
                QStringLiteral("Expected at least 4 arguments, but found only %1.").arg(array.size() - 1));
        if ((array.size() - 1) % 2 != 0)
            return failAt(key, QStringLiteral("Expected an even number of arguments."));
        auto input = parse(array.at(2), child(key, 2), StyleType::of(StyleType::Kind::number), depth + 1);
        if (!input)
            return std::nullopt;
        node.absorb(*input);
        node.args.push_back(std::move(*input));
        if (!parseStops(array, 3, key, QStringLiteral("interpolate"), outputType, node, depth, false))
            return std::nullopt;
        // These are the types blend can mix. An array needs a known length because blend refuses
        // two arrays of different sizes.
        const bool interpolatable = outputType->kind == StyleType::Kind::number
            || outputType->kind == StyleType::Kind::color
            || (outputType->kind == StyleType::Kind::array && outputType->item == StyleType::Kind::number
                && outputType->length >= 0);
        if (!interpolatable)
            return failAt(key, QStringLiteral("Type %1 is not interpolatable.").arg(outputType->name()));
        node.type = *outputType;
        return node;
    }

    std::optional<Node> parseStep(
        const QJsonArray &array, const QString &key, std::optional<StyleType> outputType, int depth)
    {
        if (array.size() - 1 < 4)
            return failAt(key,
                QStringLiteral("Expected at least 4 arguments, but found only %1.").arg(array.size() - 1));
        if ((array.size() - 1) % 2 != 0)
            return failAt(key, QStringLiteral("Expected an even number of arguments."));
        Node node;
        node.op = Op::step;
        auto input = parse(array.at(1), child(key, 1), StyleType::of(StyleType::Kind::number), depth + 1);
        if (!input)
            return std::nullopt;
        node.absorb(*input);
        node.args.push_back(std::move(*input));
        // The argument at 2 is the output below the first label. ["step", ["zoom"], 1, 10, 2]
        // gives the labels -infinity and 10 and the args zoom, 1 and 2. Unlike in parseInterpolate
        // any output type will do, since a step picks an output and mixes nothing.
        if (!parseStops(array, 2, key, QStringLiteral("step"), outputType, node, depth, true))
            return std::nullopt;
        node.type = *outputType;
        return node;
    }
};

// The zoom curve of a property expression: the "step" or "interpolate" over ["zoom"] at its top
// (directly, or as an argument of a top-level "coalesce"). Sets `error` when "zoom" is used
// anywhere else or two curves compete.
const Node *findZoomCurve(const Node &node, QString &error)
{
    const Node *result = nullptr;
    if (node.op == Op::coalesce) {
        for (const Node &arg : node.args) {
            result = findZoomCurve(arg, error);
            if (!error.isEmpty())
                return nullptr;
            if (result)
                break;
        }
    } else if ((node.op == Op::step || node.op == Op::interpolate) && node.args.front().op == Op::zoom) {
        result = &node;
    }
    // The children are searched even when a curve is already known, to find a competing one. Under
    // a "coalesce" this meets the same curve a second time, which is why the pointers are compared
    // below.
    for (const Node &child : node.args) {
        const Node *childResult = findZoomCurve(child, error);
        if (!error.isEmpty())
            return nullptr;
        // A curve below a node that is neither a curve over zoom nor a "coalesce" is too deep, for
        // example a zoom "step" used as one side of "==".
        if (!result && childResult) {
            error = QStringLiteral("\"zoom\" expression may only be used as input to a top-level \"step\" or "
                                   "\"interpolate\" expression.");
            return nullptr;
        }
        if (result && childResult && result != childResult) {
            error = QStringLiteral("Only one zoom-based \"step\" or \"interpolate\" subexpression may be "
                                   "used in an expression.");
            return nullptr;
        }
    }
    return result;
}

} // namespace

std::optional<QString> StyleExpression::zoomCurveError(bool interpolatable) const
{
    if (!m_root)
        return std::nullopt;
    QString error;
    const Node *curve = findZoomCurve(*m_root, error);
    // A bare ["zoom"] gives neither a curve nor an error in the search, so only the readsZoom flag
    // reveals it.
    if (error.isEmpty() && !curve && m_root->readsZoom)
        error = QStringLiteral("\"zoom\" expression may only be used as input to a top-level \"step\" or "
                               "\"interpolate\" expression.");
    // Only a curve over zoom is meant: an "interpolate" over a feature property gives no curve
    // here and is not refused by this test.
    if (error.isEmpty() && curve && curve->op == Op::interpolate && !interpolatable)
        error = QStringLiteral("\"interpolate\" expressions cannot be used with this property");
    if (error.isEmpty())
        return std::nullopt;
    return error;
}

StyleExpression StyleExpression::compile(
    const QJsonValue &json, const std::optional<StyleType> &expected, QString *error)
{
    Compiler compiler;
    std::optional<Node> root = compiler.parse(json, QString(), expected, 1);
    StyleExpression expression;
    if (root) {
        // The tree is const from here on, and evaluation only reads it. error is written only on
        // failure, so a caller's text survives a successful compile.
        expression.m_root = std::make_shared<const Node>(std::move(*root));
    } else if (error) {
        *error = compiler.error.isEmpty() ? QStringLiteral("Invalid expression.") : compiler.error;
    }
    return expression;
}

// Looks at the first element only and does not check arguments. ["get"] counts as an expression
// although it would not compile, and a list of plain texts does not count unless its first one is
// an operator name.
bool StyleExpression::isExpression(const QJsonValue &json)
{
    if (!json.isArray())
        return false;
    const QJsonArray array = json.toArray();
    return !array.isEmpty() && array.first().isString()
        && operatorNamed(array.first().toString()).has_value();
}

StyleType StyleExpression::type() const
{
    return m_root ? m_root->type : StyleType::of(StyleType::Kind::value);
}

// False for an expression that did not compile. A compiled constant consists of a single literal
// node, because parse has folded it.
bool StyleExpression::isConstant() const
{
    return m_root && m_root->constant();
}

// Counts each branch left after folding, including ones a given feature would not select.
bool StyleExpression::usesZoom() const
{
    return m_root && m_root->readsZoom;
}

bool StyleExpression::usesFeature() const
{
    return m_root && m_root->readsFeature;
}

// Looks through one check or conversion added by annotate, so ["get", "name"] is recognised
// whatever type it was compiled for. The caller gets only the property's name: the raw property
// can differ from what evaluate returns, for example a text where a colour is wanted. A key that
// depends on zoom or feature gives nothing.
std::optional<QString> StyleExpression::soleProperty() const
{
    const Node *node = m_root.get();
    if (node && (node->op == Op::assertType || node->op == Op::toColor || node->op == Op::toText)
        && node->args.size() == 1)
        node = &node->args.front();
    if (!node || node->op != Op::get || node->args.size() != 1 || node->args.front().op != Op::literal)
        return std::nullopt;
    return node->args.front().literal.toString();
}

bool StyleExpression::evaluate(const StyleEvaluationContext &context, StyleValue &out, QString *error) const
{
    if (!m_root)
        return fail(error, QStringLiteral("The expression did not compile."));
    return evaluateNode(*m_root, context, out, error);
}

} // namespace qvn::mapstyle
