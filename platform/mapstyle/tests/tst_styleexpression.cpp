// SPDX-License-Identifier: MIT
// The style evaluator over a table of expression × feature × zoom, with and without a property
// description, and the expressions that must not compile.
#include "platform/mapstyle/styleexpression.h"
#include "platform/mapstyle/stylelimits.h"
#include "platform/mapstyle/styleproperty.h"
#include "platform/mapstyle/stylepropertyinfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qvn::mapstyle;

namespace {

// Text that does not parse gives an empty array, and first() of that is an undefined value, not
// null. Text with several elements at its top level keeps only the first, so "1, 2" reads as 1.
QJsonValue json(const QByteArray &text)
{
    // Wrapped so that bare numbers and texts read too.
    return QJsonDocument::fromJson("[" + text + "]").array().first();
}

// Builds a feature from a GeoJSON geometry type name and a JSON object of properties. Only the
// geometry's type is set here. Text that is not a JSON object leaves the feature without
// properties, as "{}" does.
StyleFeature feature(const QString &type, const QByteArray &properties)
{
    StyleFeature f;
    f.geometry.type = styleGeometryTypeFromGeoJson(type);
    const QJsonObject object = QJsonDocument::fromJson(properties).object();
    // A property whose JSON value is null is inserted like the others, so the key is present with
    // a null value. The row "has: present but null" depends on this.
    for (auto it = object.begin(); it != object.end(); ++it)
        f.properties.insert(it.key(), StyleValue::fromJson(it.value()));
    return f;
}

// The answer as "value <compact JSON>" or "error <message>".
QString answer(const QByteArray &expr, const QByteArray &info, const StyleFeature &f, double zoom)
{
    // Wraps the value in a one-element array, because a JSON document holds an array or object at
    // its top, and then cuts the brackets off again. For example 0.7 is written as [0.7], five
    // bytes, of which the middle three are kept.
    const auto asText = [](const StyleValue &v) {
        const QByteArray array = QJsonDocument(QJsonArray { v.toJson() }).toJson(QJsonDocument::Compact);
        return QStringLiteral("value ") + QString::fromUtf8(array.mid(1, array.size() - 2));
    };
    QString message;
    StyleValue value;
    // The word "filter" is not JSON, so this test has to come before the one that parses info as a
    // property description.
    if (info == "filter") {
        // A filter goes straight to compile() with boolean as the wanted type and never through
        // StyleProperty::read(), so the rules that read() adds for properties do not apply to it.
        const auto filter
            = StyleExpression::compile(json(expr), StyleType::of(StyleType::Kind::boolean), &message);
        if (!filter.isValid())
            return QStringLiteral("error ") + message;
        const bool ok = filter.evaluate({ &f, zoom }, value);
        // A failed evaluation counts as false, so "value false" in a filter row stands for a false
        // result as well as for a failure. The check of ok comes first so that value is not used
        // after a failure.
        return asText(StyleValue::fromBool(ok && value.toBool()));
    }
    // The property route: info is read into a description, the expression is read against it, and
    // the result is evaluated. Evaluation problems do not surface as messages here, since the
    // property answers with its default instead.
    if (!info.isEmpty()) {
        const auto description
            = StylePropertyInfo::fromJson(QJsonDocument::fromJson(info).object(), &message);
        // The extra word "info" keeps a bad description apart from a bad expression. No row
        // expects this prefix, so a mistake in one of the descriptions below fails its rows
        // instead of passing as a compile error.
        if (!description)
            return QStringLiteral("error info ") + message;
        const auto property = StyleProperty::read(QStringLiteral("p"), *description, json(expr), &message);
        if (!property)
            return QStringLiteral("error ") + message;
        const auto result = property->evaluate(&f, zoom);
        // An empty result means that the expression gave no usable value and the description has
        // no default to take its place.
        return result ? asText(*result) : QStringLiteral("error no default");
    }
    // The untyped route: no type is wanted and no default exists, so both compile errors and
    // evaluation errors are returned with their message.
    const auto expression = StyleExpression::compile(json(expr), std::nullopt, &message);
    if (!expression.isValid())
        return QStringLiteral("error ") + message;
    if (!expression.evaluate({ &f, zoom }, value, &message))
        return QStringLiteral("error ") + message;
    return asText(value);
}

// The default is 1 so that a row falling back on it can be told from its data: a property holding
// the text "3" must give 1, not 3.
const QByteArray kNumber = R"({"type":"number","default":1})";
// The type is the same as in kNumber, but interpolation is ruled out, which lets the rows show
// that the refusal of a zoom curve comes from this flag and not from the type.
const QByteArray kSortKey = R"({"type":"number","expression":{"interpolated":false}})";
const QByteArray kColor = "{\"type\":\"color\",\"default\":\"#000000\"}";
// Leaves out the default on purpose, to reach the "no default" answer.
const QByteArray kColorNoDefault = R"({"type":"color"})";
const QByteArray kText = R"({"type":"formatted","default":""})";
const QByteArray kDashes = R"({"type":"array","value":"number"})";
const QByteArray kCap = R"({"type":"enum","values":["butt","round","square"],"default":"butt"})";

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. The evaluate pair carries most cases: a row holds texts, feature() and
// answer() turn them into a result text, and evaluate() compares it with the expected one. The
// remaining slots call the compile interface directly for what a result text cannot show.
class TestStyleExpression : public QObject
{
    Q_OBJECT
private slots:
    // Fills the table for evaluate(). Rows with the same expression share a constant and differ in
    // feature or zoom, so a failing row points at one behaviour. Row names should stay unique,
    // since they are how a failure is reported.
    void evaluate_data()
    {
        // Each row streams six values in this order, and their types must match the columns
        // exactly. A plain literal is taken as QString, so JSON texts are wrapped in QByteArray,
        // and zooms are written 15.0 because 15 would be an int.
        QTest::addColumn<QByteArray>("expr");
        QTest::addColumn<QByteArray>("info"); // "" untyped, "filter", or a property description
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("expected"); // "value <JSON>" or the start of "error …"

        // A list in label position sends all its members to one output, here true, and the last
        // element is the fallback for everything else.
        const QByteArray landcover
            = R"(["match", ["get", "class"], ["grass", "wood", "farmland"], true, false])";
        QTest::newRow("match list: member") << landcover << QByteArray("filter") << "Polygon"
                                            << QByteArray(R"({"class":"wood"})") << 15.0 << "value true";
        QTest::newRow("match list: other") << landcover << QByteArray("filter") << "Polygon"
                                           << QByteArray(R"({"class":"park"})") << 15.0 << "value false";
        QTest::newRow("match list: number input takes fallback")
            << landcover << QByteArray("filter") << "Polygon" << QByteArray(R"({"class":5})") << 15.0
            << "value false";
        QTest::newRow("match list: missing property")
            << landcover << QByteArray("filter") << "Polygon" << QByteArray("{}") << 15.0 << "value false";
        // This runs untyped, so a fallback shows as "c" and a failure would show as an error,
        // which a filter row cannot tell apart. The input 2.5 must reach the fallback: it is
        // neither cut to 2 nor rounded to 3.
        const QByteArray numbers = R"(["match", ["get", "n"], [1, 2], "a", 3, "b", "c"])";
        QTest::newRow("match numbers: in list")
            << numbers << QByteArray() << "Point" << QByteArray(R"({"n":2})") << 0.0 << "value \"a\"";
        QTest::newRow("match numbers: single")
            << numbers << QByteArray() << "Point" << QByteArray(R"({"n":3})") << 0.0 << "value \"b\"";
        QTest::newRow("match numbers: fraction")
            << numbers << QByteArray() << "Point" << QByteArray(R"({"n":2.5})") << 0.0 << "value \"c\"";
        QTest::newRow("match numbers: text never equals number")
            << numbers << QByteArray() << "Point" << QByteArray(R"({"n":"2"})") << 0.0 << "value \"c\"";

        // The expression only knows the single forms: a MultiPolygon answers "Polygon", a
        // MultiPoint "Point" and a MultiLineString "LineString". A style therefore needs no
        // separate test for the multi forms.
        const QByteArray isPolygon = R"(["==", ["geometry-type"], "Polygon"])";
        QTest::newRow("geometry-type: polygon")
            << isPolygon << QByteArray("filter") << "Polygon" << QByteArray("{}") << 15.0 << "value true";
        QTest::newRow("geometry-type: multipolygon counts as polygon")
            << isPolygon << QByteArray("filter") << "MultiPolygon" << QByteArray("{}") << 15.0
            << "value true";
        QTest::newRow("geometry-type: point")
            << isPolygon << QByteArray("filter") << "Point" << QByteArray("{}") << 15.0 << "value false";
        QTest::newRow("geometry-type: multipoint")
            << QByteArray(R"(["geometry-type"])") << QByteArray() << "MultiPoint" << QByteArray("{}") << 15.0
            << "value \"Point\"";
        QTest::newRow("geometry-type: multilinestring")
            << QByteArray(R"(["geometry-type"])") << QByteArray() << "MultiLineString" << QByteArray("{}")
            << 15.0 << "value \"LineString\"";

        const QByteArray kindCurrent = R"(["==", ["get", "kind"], "current"])";
        QTest::newRow("==: equal text") << kindCurrent << QByteArray("filter") << "Polygon"
                                        << QByteArray(R"({"kind":"current"})") << 0.0 << "value true";
        QTest::newRow("==: other text") << kindCurrent << QByteArray("filter") << "Polygon"
                                        << QByteArray(R"({"kind":"glow"})") << 0.0 << "value false";
        // The type of a property is unknown when compiling, so this comparison compiles and simply
        // answers false for the text "1". Two constants of different types are refused instead, as
        // the row "== of known different types" shows.
        QTest::newRow("==: no text/number coercion")
            << QByteArray(R"(["==", ["get", "n"], 1])") << QByteArray("filter") << "Point"
            << QByteArray(R"({"n":"1"})") << 0.0 << "value false";
        QTest::newRow("==: number") << QByteArray(R"(["==", ["get", "n"], 1])") << QByteArray("filter")
                                    << "Point" << QByteArray(R"({"n":1.0})") << 0.0 << "value true";
        QTest::newRow("==: boolean is not number")
            << QByteArray(R"(["==", ["get", "b"], 1])") << QByteArray("filter") << "Point"
            << QByteArray(R"({"b":true})") << 0.0 << "value false";
        // Reading an absent property gives null and is not an error, so it equals the null
        // constant. Run untyped, the row would show an error if the lookup failed.
        QTest::newRow("==: missing equals null")
            << QByteArray(R"(["==", ["get", "x"], null])") << QByteArray() << "Point" << QByteArray("{}")
            << 0.0 << "value true";

        QTest::newRow("has: present")
            << QByteArray(R"(["has", "label"])") << QByteArray("filter") << "Polygon"
            << QByteArray(R"({"label":"HG E 1"})") << 19.0 << "value true";
        // Presence of the key decides, not its value, so "has" and a comparison with null answer
        // differently for this feature.
        QTest::newRow("has: present but null")
            << QByteArray(R"(["has", "label"])") << QByteArray("filter") << "Polygon"
            << QByteArray(R"({"label":null})") << 19.0 << "value true";
        QTest::newRow("has: absent") << QByteArray(R"(["has", "label"])") << QByteArray("filter") << "Polygon"
                                     << QByteArray("{}") << 19.0 << "value false";
        // Compiles although a boolean is wanted, because the property's type is only known per
        // feature. The text "yes" then has to end as false and not count as true.
        QTest::newRow("filter: non-boolean property fails to false")
            << QByteArray(R"(["get", "flag"])") << QByteArray("filter") << "Point"
            << QByteArray(R"({"flag":"yes"})") << 0.0 << "value false";

        const QByteArray roadName = R"(["coalesce", ["get", "name:de"], ["get", "name"]])";
        QTest::newRow("coalesce: first")
            << roadName << kText << "LineString" << QByteArray(R"({"name:de":"Hauptstrasse","name":"Main"})")
            << 16.0 << "value \"Hauptstrasse\"";
        QTest::newRow("coalesce: second") << roadName << kText << "LineString"
                                          << QByteArray(R"({"name":"Main"})") << 16.0 << "value \"Main\"";
        // With neither name present the text property answers "", which is also the default in
        // kText. The untyped row after it shows that the coalesce itself ends in null.
        QTest::newRow("coalesce: none is empty text")
            << roadName << kText << "LineString" << QByteArray("{}") << 16.0 << "value \"\"";
        QTest::newRow("coalesce: untyped none is null")
            << roadName << QByteArray() << "LineString" << QByteArray("{}") << 16.0 << "value null";

        // A step gives its first output below the first stop and the next output from the stop on.
        // The stop itself belongs to the upper side: 16.79 gives the code, 16.8 already gives the
        // name.
        const QByteArray buildingName
            = R"(["step", ["zoom"], ["get", "code"], 16.8, ["coalesce", ["get", "name"], ["get", "code"]]])";
        const QByteArray hg = R"({"code":"HG","name":"Hauptgebäude"})";
        QTest::newRow("step: below the stop")
            << buildingName << kText << "Point" << hg << 16.79 << "value \"HG\"";
        QTest::newRow("step: at the stop")
            << buildingName << kText << "Point" << hg << 16.8 << QString::fromUtf8("value \"Hauptgebäude\"");
        // At zoom 17 the second output applies, and its inner coalesce passes over the absent name
        // to the code.
        QTest::newRow("step: no name falls back to code")
            << buildingName << kText << "Point" << QByteArray(R"({"code":"NW"})") << 17.0 << "value \"NW\"";
        // A text property turns the number 5 into "5" instead of falling back on its default. The
        // number property further down does not convert the other way.
        QTest::newRow("step: number label becomes text")
            << QByteArray(R"(["get", "label"])") << kText << "Polygon" << QByteArray(R"({"label":5})") << 19.0
            << "value \"5\"";

        // Outside the stops the nearest output holds, so zoom 12 gives 0.4 and zoom 20 gives 1. At
        // 16 the position is (16 - 15) / (17 - 15) = 0.5, and 0.4 + 0.5 × 0.6 = 0.7.
        const QByteArray unitsOpacity = R"(["interpolate", ["linear"], ["zoom"], 15, 0.4, 17, 1])";
        QTest::newRow("linear: below")
            << unitsOpacity << kNumber << "Polygon" << QByteArray("{}") << 12.0 << "value 0.4";
        QTest::newRow("linear: middle")
            << unitsOpacity << kNumber << "Polygon" << QByteArray("{}") << 16.0 << "value 0.7";
        QTest::newRow("linear: above")
            << unitsOpacity << kNumber << "Polygon" << QByteArray("{}") << 20.0 << "value 1";
        // With base 1.5 the position at zoom 14.5 between the stops 13 and 16 is (1.5^1.5 - 1) /
        // (1.5^3 - 1), about 0.8371 / 2.375 = 0.3525. From 1 to 5 that gives 1 + 4 × 0.3525, about
        // 2.41, where a linear curve would give 3.
        const QByteArray roadWidth
            = R"(["interpolate", ["exponential", 1.5], ["zoom"], 13, 1, 16, 5, 19, 18])";
        QTest::newRow("exponential: middle")
            << roadWidth << kNumber << "LineString" << QByteArray("{}") << 14.5 << "value 2.409881780357699";
        QTest::newRow("exponential: at a stop")
            << roadWidth << kNumber << "LineString" << QByteArray("{}") << 16.0 << "value 5";
        // Two neighbouring stops with the same output make a plateau from 15.2 to 17.1. At 17.5
        // the curve is halfway from 17.1 to 17.9, so 0.08 has dropped to 0.04.
        const QByteArray fade
            = R"(["interpolate", ["linear"], ["zoom"], 14.4, 0, 15.2, 0.08, 17.1, 0.08, 17.9, 0])";
        QTest::newRow("zoom fade: plateau")
            << fade << kNumber << "Polygon" << QByteArray("{}") << 16.0 << "value 0.08";
        QTest::newRow("zoom fade: fading out")
            << fade << kNumber << "Polygon" << QByteArray("{}") << 17.5 << "value 0.04";
        // Halfway between 0 and 255 is 127.5, which is written rounded up as 128.
        QTest::newRow("interpolate: colours")
            << QByteArray("[\"interpolate\", [\"linear\"], [\"zoom\"], 0, \"#000000\", 10, \"#FFFFFF\"]")
            << kColor << "Point" << QByteArray("{}") << 5.0 << "value \"rgba(128,128,128,1)\"";
        // Colours are mixed with their channels multiplied by alpha. The fully transparent blue
        // then contributes nothing: halfway lies red 0.5 at alpha 0.5, which divides back to full
        // red. Mixing the plain channels would give a purple, rgba(128,0,128,0.5).
        QTest::newRow("interpolate: colours premultiplied")
            << QByteArray(
                   R"j(["interpolate", ["linear"], ["zoom"], 0, "rgba(255,0,0,1)", 10, "rgba(0,0,255,0)"])j")
            << kColor << "Point" << QByteArray("{}") << 5.0 << "value \"rgba(255,0,0,0.5)\"";
        // The input "3" looks like a number but is text, so the curve fails for this feature and
        // the property answers its default 1 rather than 3.
        QTest::newRow("interpolate: data input of wrong type gives the default")
            << QByteArray(R"(["interpolate", ["linear"], ["get", "h"], 0, 0, 10, 10])") << kNumber
            << "Polygon" << QByteArray(R"({"h":"3"})") << 0.0 << "value 1";

        QTest::newRow("colour from property")
            << QByteArray(R"(["get", "fill"])") << kColor << "Polygon" << QByteArray("{\"fill\":\"#F8F7F7\"}")
            << 16.0 << "value \"rgba(248,247,247,1)\"";
        QTest::newRow("colour: number property gives default")
            << QByteArray(R"(["get", "fill"])") << kColor << "Polygon" << QByteArray(R"({"fill":5})") << 16.0
            << "value \"rgba(0,0,0,1)\"";
        // Text of the right JSON type that names no colour is an evaluation failure, so the
        // default black is used. The same kind of mistake in a constant is refused at compile
        // time, see "bad colour constant".
        QTest::newRow("colour: no colour text gives default")
            << QByteArray(R"(["get", "fill"])") << kColor << "Polygon" << QByteArray(R"({"fill":"sky"})")
            << 16.0 << "value \"rgba(0,0,0,1)\"";
        QTest::newRow("colour: nothing to fall back on")
            << QByteArray(R"(["get", "fill"])") << kColorNoDefault << "Polygon" << QByteArray("{}") << 16.0
            << "error no default";
        // The fourth pair of hex digits is alpha: 80 is 128, and 128 / 255 = 0.50196. It comes
        // last, after red, green and blue.
        QTest::newRow("colour constant with alpha")
            << QByteArray("\"#FF000080\"") << kColor << "Polygon" << QByteArray("{}") << 0.0
            << "value \"rgba(255,0,0,0.5019607843137255)\"";
        QTest::newRow("number: text property gives default")
            << QByteArray(R"(["get", "h"])") << kNumber << "Polygon" << QByteArray(R"({"h":"3"})") << 16.0
            << "value 1";
        QTest::newRow("number: property") << QByteArray(R"(["get", "h"])") << kNumber << "Polygon"
                                          << QByteArray(R"({"h":3})") << 16.0 << "value 3";
        // An array normally starts with an operator name. Under an array property, a plain array
        // of numbers is taken as the constant itself, and the next row writes a constant as a
        // "literal" expression.
        QTest::newRow("dash array constant")
            << QByteArray("[2, 2]") << kDashes << "LineString" << QByteArray("{}") << 16.0 << "value [2,2]";
        QTest::newRow("literal array") << QByteArray(R"(["literal", [0.5, 2]])") << kDashes << "LineString"
                                       << QByteArray("{}") << 16.0 << "value [0.5,2]";
        QTest::newRow("enum constant") << QByteArray(R"("round")") << kCap << "LineString" << QByteArray("{}")
                                       << 16.0 << "value \"round\"";
        QTest::newRow("untyped get of an object")
            << QByteArray(R"(["get", "o"])") << QByteArray() << "Point" << QByteArray(R"({"o":{"a":1}})")
            << 0.0 << "value {\"a\":1}";
        QTest::newRow("zoom") << QByteArray(R"(["zoom"])") << QByteArray() << "Point" << QByteArray("{}")
                              << 17.25 << "value 17.25";

        // Expressions that do not compile.
        QTest::newRow("unknown operator")
            << QByteArray(R"(["concat", "a", "b"])") << QByteArray() << "Point" << QByteArray("{}") << 0.0
            << "error [0]: Unknown expression \"concat\"";
        // The bracketed number is the place of the offending element, counted with the operator as
        // 0. Here output 1 at place 3 makes the match a number, so the fallback "b" at place 4 is
        // the one reported.
        QTest::newRow("first output fixes the type: match")
            << QByteArray(R"(["match", ["get", "k"], "a", 1, "b"])") << QByteArray() << "Point"
            << QByteArray("{}") << 0.0 << "error [4]: Expected number but found string instead.";
        QTest::newRow("first output fixes the type: step")
            << QByteArray(R"(["step", ["zoom"], "a", 10, 2])") << QByteArray() << "Point" << QByteArray("{}")
            << 0.0 << "error [4]: Expected string but found number instead.";
        QTest::newRow("first output fixes the type: coalesce")
            << QByteArray(R"(["coalesce", 1, "a"])") << QByteArray() << "Point" << QByteArray("{}") << 0.0
            << "error [2]: Expected number but found string instead.";
        // Both sides are constants, so their types are known and the comparison is refused when
        // compiling rather than answering false.
        QTest::newRow("== of known different types")
            << QByteArray(R"(["==", 1, "1"])") << QByteArray() << "Point" << QByteArray("{}") << 0.0
            << "error Cannot compare types 'number' and 'string'.";
        // The check also covers labels within one list, and the place reported is that of the
        // list, not of the repeated label.
        QTest::newRow("match: duplicate label")
            << QByteArray(R"(["match", ["get", "k"], ["a", "a"], 1, 2])") << QByteArray() << "Point"
            << QByteArray("{}") << 0.0 << "error [2]: Branch labels must be unique.";
        QTest::newRow("match: mixed label types")
            << QByteArray(R"(["match", ["get", "k"], ["a", 1], 1, 2])") << QByteArray() << "Point"
            << QByteArray("{}") << 0.0 << "error [2]: Expected string but found number instead.";
        // Only labels are held to whole numbers. A fractional input is allowed and goes to the
        // fallback, as "match numbers: fraction" shows.
        QTest::newRow("match: fractional label")
            << QByteArray(R"(["match", ["get", "k"], 1.5, 1, 2])") << QByteArray() << "Point"
            << QByteArray("{}") << 0.0 << "error [2]: Numeric branch labels must be integer values.";
        QTest::newRow("match: empty label list")
            << QByteArray(R"(["match", ["get", "k"], [], 1, 2])") << QByteArray() << "Point"
            << QByteArray("{}") << 0.0 << "error [2]: Expected at least one branch label.";
        // Stops must rise from one to the next. Place 5 is the second stop, 14, which follows 15.
        QTest::newRow("interpolate: descending stops")
            << QByteArray(R"(["interpolate", ["linear"], ["zoom"], 15, 1, 14, 2])") << QByteArray() << "Point"
            << QByteArray("{}") << 0.0 << "error [5]: Input/output pairs for \"interpolate\"";
        // Stops have to be plain numbers, since their order is checked while compiling, before any
        // feature is at hand.
        QTest::newRow("interpolate: computed stop")
            << QByteArray(R"(["interpolate", ["linear"], ["zoom"], ["get", "a"], 1, 14, 2])") << QByteArray()
            << "Point" << QByteArray("{}") << 0.0 << "error [3]: Input/output pairs";
        // Places inside a nested element are chained: [1][0] is the name at the start of the
        // interpolation element.
        QTest::newRow("interpolate: unknown kind")
            << QByteArray(R"(["interpolate", ["cubic-bezier", 0, 0, 1, 1], ["zoom"], 1, 1, 2, 2])")
            << QByteArray() << "Point" << QByteArray("{}") << 0.0
            << "error [1][0]: Unknown interpolation type";
        // One stop: its output whatever the input, even an input that fails for this feature.
        const QByteArray oneStop = R"(["interpolate", ["linear"], ["get", "rank"], 5, 42])";
        QTest::newRow("interpolate: one stop, input below")
            << oneStop << kNumber << "Point" << QByteArray(R"({"rank":1})") << 0.0 << "value 42";
        QTest::newRow("interpolate: one stop, input above")
            << oneStop << kNumber << "Point" << QByteArray(R"({"rank":9})") << 0.0 << "value 42";
        // Without a property description no default can stand in, so 42 must come from the curve
        // itself. With two stops the text input could not be placed between them.
        QTest::newRow("interpolate: one stop, input not a number")
            << oneStop << QByteArray() << "Point" << QByteArray(R"({"rank":"high"})") << 0.0 << "value 42";
        // Sort keys are not interpolated: a zoom step is fine, a zoom interpolate is refused.
        QTest::newRow("not interpolated: zoom step")
            << QByteArray(R"(["step", ["zoom"], 1, 15, 2])") << kSortKey << "Point" << QByteArray("{}")
            << 16.0 << "value 2";
        // The same shape of expression is accepted for kNumber. Only the interpolated flag of the
        // description makes the difference, and the refusal comes when reading the property, not
        // when evaluating it.
        QTest::newRow("not interpolated: zoom interpolate")
            << QByteArray(R"(["interpolate", ["linear"], ["zoom"], 10, 1, 15, 2])") << kSortKey << "Point"
            << QByteArray("{}") << 12.0
            << "error \"interpolate\" expressions cannot be used with this property";
        // Numbers become text as the style format writes them.
        for (const auto &[number, text] :
            { std::pair { "1e-7", "1e-7" }, std::pair { "0.000001", "0.000001" },
                std::pair { "1000000", "1000000" }, std::pair { "1.5e21", "1.5e+21" },
                std::pair { "-2.5e-8", "-2.5e-8" }, std::pair { "123.456", "123.456" },
                std::pair { "1e20", "100000000000000000000" }, std::pair { "0.1", "0.1" } })
            QTest::newRow(qPrintable(QStringLiteral("number as text: %1").arg(number)))
                << QByteArray(R"(["get", "label"])") << kText << "Point"
                << (QByteArray(R"({"label":)") + number + "}") << 0.0
                << (QStringLiteral("value \"") + text + QStringLiteral("\""));
        QTest::newRow("interpolate: text outputs")
            << QByteArray(R"(["interpolate", ["linear"], ["zoom"], 1, "a", 2, "b"])") << QByteArray()
            << "Point" << QByteArray("{}") << 0.0 << "error Type string is not interpolatable.";
        // The place points one past the end of the interpolation element, where the base should
        // have been.
        QTest::newRow("interpolate: exponential without base")
            << QByteArray(R"(["interpolate", ["exponential"], ["zoom"], 1, 1, 2, 2])") << QByteArray()
            << "Point" << QByteArray("{}") << 0.0
            << "error [1][1]: Exponential interpolation requires a numeric base.";
        // A well-formed step has an even count: input, first output, then pairs of stop and
        // output. Here five arguments follow the operator, so the last stop, 4, has no output.
        QTest::newRow("step: odd argument count")
            << QByteArray(R"(["step", ["zoom"], 1, 2, 3, 4])") << QByteArray() << "Point" << QByteArray("{}")
            << 0.0 << "error Expected an even number of arguments.";
        // A constant is converted when the property is read, so bad text rejects the whole
        // property. A feature's bad text only costs that feature its value and gives the default.
        QTest::newRow("bad colour constant")
            << QByteArray("\"#GGHHII\"") << kColor << "Point" << QByteArray("{}") << 0.0
            << "error Could not parse color from value '#GGHHII'";
        QTest::newRow("number property with text constant")
            << QByteArray(R"("wide")") << kNumber << "Point" << QByteArray("{}") << 0.0
            << "error Expected number but found string instead.";
        // Expected texts for errors are prefixes, so the list of allowed values that may follow is
        // not pinned here.
        QTest::newRow("enum constant outside the values")
            << QByteArray(R"("pointy")") << kCap << "Point" << QByteArray("{}") << 0.0
            << "error Expected one of";
        QTest::newRow("bare object") << QByteArray(R"(["==", {"a": 1}, 1])") << QByteArray() << "Point"
                                     << QByteArray("{}") << 0.0 << "error [1]: Bare objects invalid.";
        QTest::newRow("legacy function")
            << QByteArray(R"({"stops": [[0, 1], [10, 2]]})") << kNumber << "Point" << QByteArray("{}") << 0.0
            << "error Property functions are not supported";
        QTest::newRow("get: extra argument")
            << QByteArray(R"(["get", "a", "b", "c"])") << QByteArray() << "Point" << QByteArray("{}") << 0.0
            << "error Expected 1 argument";
        QTest::newRow("zoom with an argument") << QByteArray(R"(["zoom", 1])") << QByteArray() << "Point"
                                               << QByteArray("{}") << 0.0 << "error Expected no arguments";
        // The same expression compiles untyped in the row "zoom". Reading it for a property adds
        // the rule that zoom may only be the input of a step or interpolate at the top.
        QTest::newRow("property: zoom outside a curve")
            << QByteArray(R"(["zoom"])") << kNumber << "Point" << QByteArray("{}") << 0.0
            << "error \"zoom\" expression may only be used as input to a top-level";
        // The curve itself is well formed, but it sits in an output of a match, so whether zoom
        // matters would depend on the feature.
        QTest::newRow("property: zoom curve below the top")
            << QByteArray(
                   R"(["match", ["get", "k"], "a", ["interpolate", ["linear"], ["zoom"], 1, 1, 2, 2], 0])")
            << kNumber << "Point" << QByteArray("{}") << 0.0 << "error \"zoom\" expression may only be used";
        // The outer step is a valid zoom curve at the top. The interpolate in its second output is
        // another one, and a property may have only one.
        QTest::newRow("property: two zoom curves")
            << QByteArray(R"(["step", ["zoom"], 1, 10, ["interpolate", ["linear"], ["zoom"], 10, 1, 12, 2]])")
            << kNumber << "Point" << QByteArray("{}") << 0.0 << "error Only one zoom-based";
        // A coalesce at the top does not hide the curve from the rule above. Zoom 11 is halfway
        // from 10 to 12, so the answer is 1.5, and the 5 is not reached.
        QTest::newRow("property: zoom curve inside a top-level coalesce")
            << QByteArray(R"(["coalesce", ["interpolate", ["linear"], ["zoom"], 10, 1, 12, 2], 5])")
            << kNumber << "Point" << QByteArray("{}") << 11.0 << "value 1.5";
        // The rule about zoom curves belongs to properties. A filter is compiled without it and
        // may compare the zoom directly.
        QTest::newRow("filter: zoom anywhere")
            << QByteArray(R"(["==", ["zoom"], 15])") << QByteArray("filter") << "Point" << QByteArray("{}")
            << 15.0 << "value true";
        QTest::newRow("empty array") << QByteArray("[]") << QByteArray() << "Point" << QByteArray("{}") << 0.0
                                     << "error Expected an array with at least one element.";
    }

    // Runs one row and compares in one of three ways: bare numbers with a tolerance, other values
    // as parsed JSON, and errors by the start of their text.
    void evaluate()
    {
        QFETCH(QByteArray, expr);
        QFETCH(QByteArray, info);
        QFETCH(QString, type);
        QFETCH(QByteArray, properties);
        QFETCH(double, zoom);
        QFETCH(QString, expected);
        const QString got = answer(expr, info, feature(type, properties), zoom);
        // Both texts must be values to be compared as JSON. If a value was expected and an error
        // came back, the row drops through to the prefix check, which fails and prints the
        // message.
        if (expected.startsWith(QLatin1String("value ")) && got.startsWith(QLatin1String("value "))) {
            // Skips the six characters of "value " and parses both sides again, so the spelling of
            // a number or the spacing of an array does not matter.
            const QJsonValue want = json(expected.mid(6).toUtf8());
            const QJsonValue have = json(got.mid(6).toUtf8());
            // Interpolated results such as 0.7 can differ in the last bits, so they may not be
            // compared exactly. This covers bare numbers only: numbers inside arrays or rgba texts
            // must match as written.
            if (want.isDouble() && have.isDouble()) {
                QVERIFY2(qAbs(want.toDouble() - have.toDouble()) < 1e-9, qPrintable(got));
                return;
            }
            QCOMPARE(have, want);
            return;
        }
        // A prefix is enough, so a row may leave out the end of a long message. A row that expects
        // an error but gets a value fails here too.
        QVERIFY2(got.startsWith(expected), qPrintable(QStringLiteral("got: ") + got));
    }

    // The known properties say which take a zoom "interpolate": sort keys do not.
    void knownPropertiesInterpolate()
    {
        const auto sortKey
            = StylePropertyInfo::find(StyleLayerType::symbol, StylePropertyGroup::layout, u"symbol-sort-key");
        // The lookup result is tested before it is dereferenced below, since QVERIFY leaves the
        // function when the property is not found.
        QVERIFY(sortKey && !sortKey->interpolated);
        const auto curve = json(R"(["interpolate", ["linear"], ["zoom"], 10, 1, 15, 2])");
        QVERIFY(!StyleProperty::read(QStringLiteral("symbol-sort-key"), *sortKey, curve));
        // The counterpart: the very same curve is accepted for a property that allows
        // interpolation, so the refusal above is not caused by the curve.
        const auto size
            = StylePropertyInfo::find(StyleLayerType::symbol, StylePropertyGroup::layout, u"text-size");
        QVERIFY(size && size->interpolated);
        QVERIFY(StyleProperty::read(QStringLiteral("text-size"), *size, curve));
    }

    // Nesting and array length are capped, so hostile documents cost bounded time and stack.
    void limits()
    {
        // Wraps the constant 1 in one coalesce per pass, 100 levels in all. The count has to stay
        // above the nesting cap, or the expression would compile and the test would fail.
        QByteArray deep = "1";
        for (int i = 0; i < 100; ++i)
            deep = R"(["coalesce", )" + deep + "]";
        QString error;
        QVERIFY(!StyleExpression::compile(json(deep), std::nullopt, &error).isValid());
        // The wording is checked as well, so a refusal for some other reason does not pass for the
        // cap at work.
        QVERIFY2(error.contains(QLatin1String("nested deeper")), qPrintable(error));

        // The loop runs up to and including maxArrayLength, which makes exactly one label more
        // than allowed.
        QJsonArray labels;
        for (int i = 0; i <= StyleLimits::maxArrayLength; ++i)
            labels.append(QStringLiteral("l%1").arg(i));
        const QJsonArray huge { QStringLiteral("match"),
            QJsonArray { QStringLiteral("get"), QStringLiteral("k") }, labels, true, false };
        QVERIFY(!StyleExpression::compile(huge, std::nullopt, &error).isValid());
        QVERIFY2(error.contains(QLatin1String("longer than")), qPrintable(error));

        // Within the caps, a long label list still compiles and matches.
        labels.removeLast();
        // Built again because the arrays hold their elements by value: removing a label from the
        // list changes nothing in the first expression. The list now has exactly maxArrayLength
        // labels, the largest size allowed.
        const QJsonArray big { QStringLiteral("match"),
            QJsonArray { QStringLiteral("get"), QStringLiteral("k") }, labels, true, false };
        const auto expression = StyleExpression::compile(big, std::nullopt, &error);
        QVERIFY2(expression.isValid(), qPrintable(error));
        StyleFeature f;
        // The labels now run from l0 to one below maxArrayLength, so this one is found only while
        // the cap is above 4000. Lowering the cap further means choosing another label here.
        f.properties.insert(QStringLiteral("k"), StyleValue::fromString(QStringLiteral("l4000")));
        StyleValue value;
        QVERIFY(expression.evaluate({ &f, 0 }, value));
        QCOMPARE(value, StyleValue::fromBool(true));
    }

    // Constant parts are evaluated when compiled; data and zoom parts are not.
    void constness()
    {
        // Both sides are constants, so the comparison needs neither feature nor zoom.
        const auto constant = StyleExpression::compile(json(R"(["==", "a", "a"])"), std::nullopt);
        QVERIFY(constant.isConstant());
        const auto data = StyleExpression::compile(json(R"(["get", "a"])"), std::nullopt);
        QVERIFY(data.usesFeature() && !data.usesZoom());
        // The outputs are constants, yet the zoom input keeps the whole step from being constant.
        // It must not be marked as using the feature, since no property is read.
        const auto zoom = StyleExpression::compile(json(R"(["step", ["zoom"], 1, 10, 2])"), std::nullopt);
        QVERIFY(zoom.usesZoom() && !zoom.usesFeature());
    }

    /// Only a plain lookup (with the conversion its expected type adds) depends on one property
    /// alone; callers evaluate it once per distinct value.
    void soleProperty_data()
    {
        // An empty property text means that no single property is expected. In the second row the
        // key itself depends on the feature, and coalesce and match are more than a plain lookup
        // even though each reads one property.
        QTest::addColumn<QByteArray>("expr");
        QTest::addColumn<QString>("property");
        QTest::newRow("get as colour") << QByteArray(R"(["get", "fill"])") << QStringLiteral("fill");
        QTest::newRow("computed key") << QByteArray(R"(["get", ["get", "k"]])") << QString();
        QTest::newRow("coalesce") << QByteArray(R"(["coalesce", ["get", "fill"], "red"])") << QString();
        QTest::newRow("match") << QByteArray(R"(["match", ["get", "t"], "a", "red", "blue"])") << QString();
        QTest::newRow("constant") << QByteArray(R"("red")") << QString();
    }
    void soleProperty()
    {
        QFETCH(QByteArray, expr);
        QFETCH(QString, property);
        // Compiling for a colour adds a conversion around the plain lookup, and soleProperty() has
        // to see through it to report "fill".
        const auto compiled = StyleExpression::compile(json(expr), StyleType::of(StyleType::Kind::color));
        QVERIFY(compiled.isValid());
        // A missing answer is turned into empty text so that it compares equal to the rows that
        // expect none.
        QCOMPARE(compiled.soleProperty().value_or(QString()), property);
    }
};

// Runs the tests with a core application only, so no display is needed. The moc include after it
// is required because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestStyleExpression)
#include "tst_styleexpression.moc"
