// SPDX-License-Identifier: MIT
#include "map/navfloorpillsview.h"

#include "map/floorpillplacement.h"
#include "map/logging.h"
#include "ui/appfonts.h"
#include "ui/themecolor.h"

#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

/// One pill. Its soft shadow is three widening translucent layers (no shader, so it draws the
/// same on every scene graph back end); the mouse area takes the press, so a pill's touch never
/// reaches the map below.
const char kPillQml[] = R"(
import QtQuick
Item {
    id: pill
    property string levelId
    property string title
    property color titleColor
    property color fillColor
    property color borderColor
    property real borderWidth: 0
    property real shadowOpacity: 0.12
    property font titleFont
    // A leader to the pill's floor, when the pill sits away from it: the slab's point on the
    // stack's edge is `leaderDx` right and `leaderDy` down from the pill's right middle.
    property bool leader: false
    property real leaderDx: 8
    property real leaderDy: 0
    property color leaderColor
    signal tapped(string levelId)

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.focusable: true
    Accessible.onPressAction: pill.tapped(pill.levelId)

    Rectangle {
        visible: pill.leader
        x: pill.width
        y: pill.height / 2 - height / 2
        width: Math.sqrt(pill.leaderDx * pill.leaderDx + pill.leaderDy * pill.leaderDy)
        height: 1.5
        transformOrigin: Item.Left
        rotation: Math.atan2(pill.leaderDy, pill.leaderDx) * 180 / Math.PI
        antialiasing: true
        color: pill.leaderColor
    }
    Rectangle {
        visible: pill.leader
        x: pill.width + pill.leaderDx - 2.5
        y: pill.height / 2 + pill.leaderDy - 2.5
        width: 5
        height: 5
        radius: 2.5
        color: pill.leaderColor
    }
    Repeater {
        model: 3
        Rectangle {
            required property int index
            readonly property real spread: 3 * (index + 1) / 3
            x: -spread / 2
            y: 1 - spread / 2
            width: pill.width + spread
            height: pill.height + spread
            radius: 10 + spread / 2
            color: Qt.rgba(0, 0, 0, pill.shadowOpacity / 3)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: pill.fillColor
        border.color: pill.borderColor
        border.width: pill.borderWidth
    }
    Text {
        anchors.centerIn: parent
        text: pill.title
        color: pill.titleColor
        font: pill.titleFont
        textFormat: Text.PlainText
    }
    MouseArea {
        anchors.fill: parent
        onClicked: pill.tapped(pill.levelId)
    }
}
)";

// How far, in points, a pill's centre may lie above or below the view before place drops the pill.
constexpr double kSlack = 40;

} // namespace

NavFloorPillsView::NavFloorPillsView(QQuickItem *parent)
    : QQuickItem(parent)
{
    // The view spans the whole map but is no target of its own: presses beside the pills go on
    // to the map below.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptTouchEvents(false);
    setAcceptHoverEvents(false);
}

// The pills are children of this view, and QObject's destructor would delete them after the
// members are gone. Deleting them here keeps a pill from outliving m_ownEngine.
NavFloorPillsView::~NavFloorPillsView()
{
    // Pills before the component and the engine that made them.
    qDeleteAll(m_pills);
    m_pills.clear();
    m_component.reset();
    m_ownEngine.reset();
}

QFont NavFloorPillsView::titleFont()
{
    // Registered before the family is asked for, so that the bundled fonts can be found by name.
    AppFonts::registerBundledFonts();
    QFont font(AppFonts::shared()->textFamily());
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

double NavFloorPillsView::pillWidth(const QString &title)
{
    // Built once, on the first call, and shared by later ones. A title 20 points wide gives a pill
    // of 34; one of 8 points would give 22 and is raised to 26.
    static const QFontMetricsF metrics(titleFont());
    return std::max(metrics.horizontalAdvance(title) + 14, 26.0);
}

// Works in two passes: the first creates or updates a pill for each wanted floor and notes its
// level, the second removes pills whose level was not noted. A floor that drops out of wanted
// therefore loses its pill without a separate call.
void NavFloorPillsView::place(const QList<NavFloorSlab> &slabs, const QMap<qsizetype, double> &wanted,
    const QList<double> &slabYs, double stackLeft, bool dark)
{
    const auto token = [dark](ThemeColor::Token t) { return ThemeColor::resolve(t, dark); };
    QColor surface = token(ThemeColor::Token::surface);
    surface.setAlphaF(0.88f);
    QSet<QString> noted;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const double y = it.value();
        // Skips indices outside the list and centres too far out; the negated range test also
        // drops a NaN y. A skipped level is not noted, so a pill it had goes in the second pass.
        if (it.key() < 0 || it.key() >= slabs.size() || !(y > -kSlack && y < height() + kSlack))
            continue;
        const NavFloorSlab &slab = slabs[it.key()];
        noted.insert(slab.levelId);
        QQuickItem *pill = m_pills.value(slab.levelId);
        if (!pill)
            pill = makePill(slab.levelId);
        // A pill that could not be made is not stored either, so the next layout tries again.
        if (!pill)
            continue;
        pill->setProperty("title", slab.name);
        pill->setProperty(
            "titleColor", token(slab.current ? ThemeColor::Token::onAccent : ThemeColor::Token::textPrimary));
        pill->setProperty("fillColor", slab.current ? token(ThemeColor::Token::accent) : surface);
        pill->setProperty("borderColor", token(ThemeColor::Token::accent));
        pill->setProperty("borderWidth", slab.current ? 2.0 : 0.0);
        pill->setProperty("shadowOpacity", slab.current ? 0.35 : 0.12);
        const double w = pillWidth(slab.name);
        // With stackLeft 200 and a width of 34, the pill starts at x 158 and ends at 192, 8 points
        // short of the stack. The wanted y is the pill's centre, hence half the height is taken
        // off.
        pill->setPosition({ stackLeft - w - kGapToStack, y - kHeight / 2 });
        pill->setSize({ w, kHeight });
        // A slab without an entry in slabYs falls back to the pill's own y, an offset of 0.
        const double slabY = slabYs.value(it.key(), y);
        const bool leader = std::isfinite(slabY) && FloorPillPlacement::needsLeader(y, slabY);
        pill->setProperty("leader", leader);
        // The leader's end is measured from the pill's right middle: a pill at y 100 for a slab at
        // y 130 gets leaderDy 30.
        pill->setProperty("leaderDx", kGapToStack);
        pill->setProperty("leaderDy", leader ? slabY - y : 0.0);
        pill->setProperty("leaderColor", token(ThemeColor::Token::accent));
    }
    // Loops over a copy of the keys because removePill changes m_pills.
    const QStringList levels = m_pills.keys();
    for (const QString &level : levels) {
        if (!noted.contains(level))
            removePill(level);
    }
}

// Walks up from this view to the first item that has a QML engine. The view's own engine is made
// when the walk finds none, and kept for later calls. makePill asks once, when it creates the
// component, so later pills come from that same engine.
QQmlEngine *NavFloorPillsView::engine()
{
    for (QQuickItem *item = this; item; item = item->parentItem()) {
        if (QQmlEngine *e = qmlEngine(item))
            return e;
    }
    if (!m_ownEngine)
        m_ownEngine = std::make_unique<QQmlEngine>();
    return m_ownEngine.get();
}

QQuickItem *NavFloorPillsView::makePill(const QString &levelId)
{
    // One component serves every pill, so the QML text is loaded once. The URL names the document
    // in error messages.
    if (!m_component) {
        m_component = std::make_unique<QQmlComponent>(engine());
        m_component->setData(QByteArray(kPillQml), QUrl(QStringLiteral("qrc:/qvn/map/NavFloorPill.qml")));
    }
    // Both values are set before creation completes. The font is given here alone; place does not
    // touch it again.
    QObject *made = m_component->createWithInitialProperties(
        { { QStringLiteral("levelId"), levelId }, { QStringLiteral("titleFont"), titleFont() } });
    auto *pill = qobject_cast<QQuickItem *>(made);
    if (!pill) {
        qCWarning(lcMap) << "floor pill not made:" << m_component->errorString();
        // The object may be null or something other than an item; deleting null does nothing.
        delete made;
        return nullptr;
    }
    // The first parent owns the pill's lifetime, the second makes it appear in the scene; Qt Quick
    // needs both.
    pill->setParent(this);
    pill->setParentItem(this);
    // Connected by name because tapped is declared in QML and has no C++ member to point to.
    connect(pill, SIGNAL(tapped(QString)), this, SLOT(pillTapped(QString)));
    m_pills.insert(levelId, pill);
    return pill;
}

// Expects a level that has a pill, as place ensures by passing keys of m_pills. Taking the entry
// out first frees the level, so a later layout can make a new pill while the old one still awaits
// deletion.
void NavFloorPillsView::removePill(const QString &levelId)
{
    // Later: the pill may be the one whose tap is being handled right now.
    QQuickItem *pill = m_pills.take(levelId);
    // Takes the pill off the screen at once, ahead of its deletion in the event loop.
    pill->setParentItem(nullptr);
    pill->deleteLater();
}

void NavFloorPillsView::pillTapped(const QString &levelId)
{
    // The callback runs inside the pill's own click handling, so a layout it triggers must not
    // delete that pill on the spot.
    if (onTap)
        onTap(levelId);
}

} // namespace qvn

#include "moc_navfloorpillsview.cpp"
