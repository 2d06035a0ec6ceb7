// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Food
import Quorvane.Socials

// The groups on the socials list open the group editor from the tab itself: the "New group"
// tile for a new group, a card's pencil for that group. Real models on the dev server.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: socialsComponent
        SocialsView {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        id: test
        name: "GroupCards"
        when: windowShown

        property var view: null
        property string madeGroupId: ""

        function init() {
            SystemPrefs.reduceMotion = true
            lunchServer.reset()
            lunchServer.loadGroups()
            tryVerify(function () { return lunchServer.groupCount() > 0 }, 10000)
            view = createTemporaryObject(socialsComponent, root)
        }
        function cleanup() {
            SystemPrefs.reduceMotion = false
            lunchServer.reset()
            // A group made here goes again, so later tests see the seed's groups only.
            if (madeGroupId !== "") {
                const before = lunchServer.groupCount()
                lunchServer.putGroup(madeGroupId, "", [])
                lunchServer.loadGroups()
                tryVerify(function () { return lunchServer.groupCount() === before - 1 }, 10000)
                madeGroupId = ""
            }
        }

        function item(name) {
            const found = findChild(view, name)
            verify(found, "no item " + name)
            return found
        }
        // Scrolls the list to `name` and taps it.
        function tapInList(name) {
            tryVerify(function () { return findChild(view, name) !== null }, 10000, "no " + name)
            const scroll = item("socialsScroll")
            const target = item(name)
            const at = target.mapToItem(scroll.contentItem, 0, 0)
            scroll.contentY = Math.max(0, Math.min(at.y - 100, scroll.contentHeight - scroll.height))
            tryVerify(function () { return target.visible && target.enabled }, 5000)
            mouseClick(target)
        }
        function cardTitled(parent, title) {
            for (let i = 0; i < parent.children.length; ++i) {
                const child = parent.children[i]
                if (String(child.objectName).startsWith("groupCard_")) {
                    const label = findChild(child, "groupTitle")
                    if (label && label.text === title)
                        return child
                }
                const inner = cardTitled(child, title)
                if (inner)
                    return inner
            }
            return null
        }
        function editor() {
            tryVerify(function () {
                const found = findChild(view.Window.window.contentItem, "groupEditorView")
                return found !== null && found.visible
            }, 5000, "the editor sheet did not open")
            return findChild(view.Window.window.contentItem, "groupEditorView")
        }

        function test_newGroupFromTheTileShowsItsCard() {
            const before = lunchServer.groupCount()
            tapInList("newGroupTile")
            const sheet = editor()
            compare(findChild(sheet, "editorTitle").text, "New group")
            verify(!findChild(sheet, "editorSave").enabled)
            mouseClick(findChild(sheet, "groupNameField"))
            for (const ch of "Board games")
                keyClick(ch)
            mouseClick(findChild(sheet, "memberRow_u-grace"))
            tryVerify(function () { return findChild(sheet, "editorSave").enabled })
            mouseClick(findChild(sheet, "editorSave"))
            tryCompare(view, "editorTarget", "", 10000)
            tryVerify(function () { return lunchServer.groupCount() === before + 1 }, 10000)
            tryVerify(function () { return cardTitled(view, "Board games") !== null }, 10000)
            madeGroupId = cardTitled(view, "Board games").groupId
            compare(lunchServer.serverMembers(madeGroupId).sort(), ["u-ada", "u-grace"])
        }

        function test_aCardsPencilEditsThatGroupAndCancelCloses() {
            tryVerify(function () { return findChild(view, "groupCard_g-lunch") !== null }, 10000)
            const scroll = item("socialsScroll")
            const at = item("groupCard_g-lunch").mapToItem(scroll.contentItem, 0, 0)
            scroll.contentY = Math.max(0, Math.min(at.y - 100, scroll.contentHeight - scroll.height))
            const pencil = findChild(item("groupCard_g-lunch"), "editGroupButton")
            verify(pencil)
            tryVerify(function () { return pencil.visible && pencil.enabled }, 5000)
            mouseClick(pencil)
            const sheet = editor()
            compare(findChild(sheet, "editorTitle").text, "Edit group")
            compare(findChild(sheet, "groupNameField").text, "Lunch crew")
            // The pencil opens the editor, not the group's page.
            verify(findChild(view, "groupDetailPage") === null)
            mouseClick(findChild(sheet, "editorCancel"))
            tryCompare(view, "editorTarget", "", 5000)
        }
    }

    Component {
        id: narrowCard
        SocialsGroupCard {
            width: 280
        }
    }

    // A card's lines on a narrow phone: one line each, cut with "…" before the pencil's column,
    // however long the names or whatever line breaks they carry.
    TestCase {
        name: "GroupCardLines"
        when: windowShown

        function test_aLongLineEndsInAnEllipsis_data() {
            const names = "You, Grace Hopper, Linus Torvalds, Emmy Noether, Anna Ammann, Bruno Keller"
            return [
                { tag: "members", label: "groupMembers", field: "memberLine", text: "9 members \u00B7 " + names },
                { tag: "members with a line break", label: "groupMembers", field: "memberLine",
                  text: "3 members \u00B7 You, Gr\nace, Linus" },
                { tag: "title", label: "groupTitle", field: "title", text: "The very long lunch crew of the third floor" },
                { tag: "last lunch", label: "groupLastLunch", field: "lastLunch",
                  text: "Last: Mensa Forum upstairs by the lake, yesterday" }
            ]
        }
        function test_aLongLineEndsInAnEllipsis(data) {
            const values = { id: "g-narrow", title: "Crew", memberLine: "2 members", lastLunch: "Last: Forum" }
            values[data.field] = data.text
            const card = createTemporaryObject(narrowCard, root, { card: values })
            verify(card)
            const label = findChild(card, data.label)
            compare(label.text, data.text)
            verify(label.truncated, "not cut")
            compare(label.lineCount, 1)
            // Within the text column, left of the pencil.
            const pencil = findChild(card, "editGroupButton")
            const right = label.mapToItem(card, label.width, 0).x
            verify(right <= pencil.x, right + " runs under the pencil at " + pencil.x)
            verify(label.contentWidth <= label.width + 0.5, "drawn wider than its place")
        }
    }
}
