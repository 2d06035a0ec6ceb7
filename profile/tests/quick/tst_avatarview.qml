// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Profile

// AvatarView: badge rules, the bob, the ring's width, the photo over the figure and back
// after a reset, and the accessibility name.
Item {
    id: root
    width: 300
    height: 300

    Component {
        id: avatarComponent
        AvatarView {}
    }

    TestCase {
        name: "AvatarView"
        when: windowShown

        function make(props) {
            const view = createTemporaryObject(avatarComponent, root, props)
            verify(view)
            return view
        }

        function test_badge_data() {
            return [
                { tag: "32, eating", size: 32, animated: true, pose: "eating", badge: true },
                { tag: "31.5, eating", size: 31.5, animated: true, pose: "eating", badge: false },
                { tag: "not animated", size: 72, animated: false, pose: "eating", badge: false },
                { tag: "idle", size: 72, animated: true, pose: "idle", badge: false },
                { tag: "unknown pose", size: 72, animated: true, pose: "Eating", badge: false },
            ]
        }
        function test_badge(row) {
            const view = make({ size: row.size, animated: row.animated, pose: row.pose,
                                avatar: { kind: "preset", preset_id: "jo" } })
            compare(view.showsBadge, row.badge)
        }

        function test_bob() {
            const still = make({ size: 72, animated: false, avatar: { kind: "preset", preset_id: "jo" } })
            verify(!still.bobbing)
            const idle = make({ size: 72, animated: true, pose: "idle", avatar: { kind: "preset", preset_id: "jo" } })
            verify(idle.bobbing)
            const initials = make({ size: 72, animated: true, name: "Ada" })
            verify(!initials.bobbing) // only the figure bobs
        }

        function test_ringWidth_data() {
            return [ { tag: "20", size: 20, width: 2 }, { tag: "33", size: 33, width: 2 },
                     { tag: "72", size: 72, width: 4.32 } ]
        }
        function test_ringWidth(row) {
            const view = make({ size: row.size })
            fuzzyCompare(view.ringWidth, row.width, 1e-9)
        }

        function test_photoReplacesTheFigure() {
            testPhotos.reset()
            const view = make({ size: 72, avatar: { kind: "builder" }, photoUrl: testPhotos.address })
            verify(view.showsFigure)
            tryVerify(() => view.showsPhoto, 10000)
            verify(!view.showsFigure)
            testPhotos.reset()
            // Back to the figure, and being on screen it asks for the photo again.
            verify(view.showsFigure)
            tryVerify(() => view.showsPhoto, 10000)
        }

        function test_photoRecordLoadsOncePerAddress() {
            const before = testPhotos.gets()
            testPhotos.reset()
            const views = []
            for (let i = 0; i < 10; ++i)
                views.push(make({ size: 24, avatar: { kind: "photo", photo_url: testPhotos.address } }))
            tryVerify(() => views.every(v => v.showsPhoto), 10000)
            // One request at most: a load an earlier test left under way is stored after the
            // reset and may serve these views without a request of their own.
            verify(testPhotos.gets() - before <= 1, "requests: " + (testPhotos.gets() - before))
        }

        function test_hiddenViewDoesNotAsk() {
            testPhotos.reset()
            tryVerify(() => !testPhotos.asked(), 10000) // loads of earlier tests are over
            const view = make({ size: 40, visible: false, photoUrl: testPhotos.address })
            verify(!testPhotos.asked())
            verify(!view.showsPhoto)
            view.visible = true
            verify(testPhotos.asked())
        }

        function test_accessibleName() {
            compare(make({ name: "Grace Hopper" }).Accessible.name, "Grace Hopper's avatar")
            compare(make({ name: "" }).Accessible.name, "Avatar")
        }

        function test_initial() {
            compare(make({ name: "émile" }).initial, "É")
        }
    }
}
