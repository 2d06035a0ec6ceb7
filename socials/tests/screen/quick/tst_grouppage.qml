// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls as C
import QtTest
import Quorvane.Ui
import Quorvane.Food
import Quorvane.Socials

// A group's page on the socials tab's stack, on the real models against the dev server: the
// pencil and the editor, where the stack goes when the group is deleted, and "Start swiping".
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
    Component {
        id: stackComponent
        C.StackView {
            width: root.width
            height: root.height
            initialItem: Item { objectName: "listRoot" }
        }
    }
    Component {
        id: pageComponent
        GroupDetailView {}
    }
    Component {
        id: editorComponent
        GroupEditorView {
            property string target
            width: root.width
            height: root.height
            model: screen ? screen.groupEditor(target) : null
            property QtObject screen: null
        }
    }

    TestCase {
        id: test
        name: "GroupPage"
        when: windowShown

        property var view: null
        property var stack: null

        function init() {
            // Sheets and dialogs land at once, so taps find their buttons in place.
            SystemPrefs.reduceMotion = true
            lunchServer.reset()
            lunchServer.putGroup("g-page", "Page crew", ["u-ada", "u-grace"])
            lunchServer.loadGroups()
            tryVerify(function () { return lunchServer.hasMe() && lunchServer.appHasGroup("g-page") }, 10000)
            view = createTemporaryObject(socialsComponent, root)
            stack = createTemporaryObject(stackComponent, root)
            stack.push(pageComponent, { screen: view.screen, lunch: view.lunch, groupId: "g-page" })
            tryCompare(stack, "busy", false)
            harness.clear()
        }
        function cleanup() {
            SystemPrefs.reduceMotion = false
            lunchServer.putGroup("g-page", "", [])
            lunchServer.release()
            lunchServer.reset()
        }

        // The page's own items first: the tab's list behind it has cards with the same names.
        function item(name) {
            const found = findChild(stack, name) || findChild(root, name)
            verify(found, "no item " + name)
            return found
        }
        function tap(name) {
            const target = item(name)
            tryVerify(function () { return target.visible && target.enabled }, 5000, name + " is not tappable")
            mouseClick(target)
        }
        function openEditor() {
            tap("groupEditButton")
            tryVerify(function () { return findChild(root, "groupEditorView") !== null }, 5000)
        }

        function test_editorSections_data() {
            return [
                { tag: "new", target: "new", title: "New group", existing: false },
                { tag: "edit", target: "g-page", title: "Edit group", existing: true }
            ]
        }
        function test_editorSections(data) {
            const editor = createTemporaryObject(editorComponent, root, { screen: view.screen, target: data.target })
            compare(findChild(editor, "editorTitle").text, data.title)
            compare(findChild(editor, "editorPrivacy").visible, data.existing)
            compare(findChild(editor, "editorDeleteCard").visible, data.existing)
            // Sharing is off here: the switch cannot move and the footer says why.
            verify(!findChild(editor, "groupShareSwitch").enabled)
            compare(findChild(editor, "privacyFooter").text,
                    "Location sharing is off, so nobody sees you. Turn it on in Profile → Privacy.")
        }

        function test_header() {
            compare(item("groupTitle").text, "Page crew")
            compare(item("groupMemberSummary").text, "2 members \u00b7 You, Grace Hopper")
            verify(!item("stripOverflow").visible)
        }

        function test_deletedInItsOwnEditorGoesBackToTheList_data() {
            return [
                { tag: "deleted here", here: true, depth: 1 },
                { tag: "gone elsewhere", here: false, depth: 2 }
            ]
        }
        function test_deletedInItsOwnEditorGoesBackToTheList(data) {
            if (data.here) {
                openEditor()
                compare(harness.log(), ["impact light"])
                tap("editorDelete")
                tap("confirmButton")
            } else {
                lunchServer.putGroup("g-page", "", [])
                harness.refreshFriends()
            }
            tryVerify(function () { return !lunchServer.appHasGroup("g-page") }, 10000)
            tryCompare(stack, "depth", data.depth, 5000)
            if (!data.here) {
                // The page keeps the group it was opened with, "Start swiping" included.
                compare(item("groupMemberSummary").text, "2 members \u00b7 You, Grace Hopper")
                verify(item("startSwiping").enabled)
            }
        }

        // The page → the pencil → tick Linus → Save → "Start swiping" starts the round.
        function test_editThenStartSwiping() {
            openEditor()
            // The rows sit in a repeater, which the child search does not reach.
            const rows = item("memberRows")
            let linus = null
            for (let i = 0; i < rows.count; ++i)
                if (rows.itemAt(i).objectName === "memberRow_u-linus")
                    linus = rows.itemAt(i)
            verify(linus)
            mouseClick(linus)
            tap("editorSave")
            tryVerify(function () { return findChild(root, "groupEditorView") === null }, 10000)
            compare(lunchServer.serverMembers("g-page"), ["u-grace", "u-linus", "u-ada"])
            tryCompare(item("groupMemberSummary"), "text", "3 members \u00b7 Grace Hopper, Linus Pauling, You", 5000)
            harness.clear()
            tap("startSwiping")
            compare(harness.log(), ["impact medium"])
            tryVerify(function () { return findChild(view, "foodSwipeDeck") !== null }, 10000)
        }
    }
}
