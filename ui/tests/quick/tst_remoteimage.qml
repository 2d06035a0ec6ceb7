// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui

Item {
    id: root
    width: 390
    height: 844

    Component {
        id: remote
        RemoteImage { width: 160; height: 120; placeholderSymbol: "fish.fill" }
    }

    TestCase {
        name: "RemoteImage"
        when: windowShown

        function cleanup() {
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function test_noUrlShowsTheTile() {
            const view = createTemporaryObject(remote, root);
            compare(view.phase, "tile");
            compare(view.status, RemoteImageView.Null);
            verify(findChild(view, "tile").visible);
            verify(!findChild(view, "loading").visible);
        }

        function test_loadsThenShowsThePicture() {
            const view = createTemporaryObject(remote, root, { url: harness.httpBase + "/dish.png" });
            compare(view.phase, "loading");
            verify(findChild(view, "loading").visible);
            tryCompare(view, "phase", "image", 5000);
            compare(findChild(view, "picture").sourceSize, Qt.size(40, 30));
            tryCompare(findChild(view, "tile"), "visible", false);
            // The picture covers the frame: its green shows at the corners.
            tryVerify(function() {
                const px = grabImage(view).pixel(2, 2);
                return px.g > 0.5 && px.r < 0.3;
            }, 3000);
        }

        function test_notFoundFallsBackToTheTile() {
            const view = createTemporaryObject(remote, root, { url: harness.httpBase + "/missing.png" });
            compare(view.phase, "loading");
            tryCompare(view, "status", RemoteImageView.Error, 5000);
            compare(view.phase, "tile");
        }

        function test_brokenPictureFallsBackToTheTile() {
            const view = createTemporaryObject(remote, root, { url: harness.httpBase + "/broken.png" });
            tryCompare(view, "status", RemoteImageView.Error, 5000);
            compare(view.phase, "tile");
        }

        function test_unsupportedAddressesNeverLoad() {
            const before = harness.httpRequests();
            for (const url of ["file:///etc/passwd", "qrc:/qt-project.org/imports/Quorvane/Ui/qml/LogoMark.qml",
                               "javascript:alert(1)", "http://", "ftp://127.0.0.1/x.png"]) {
                const view = createTemporaryObject(remote, root, { url: url });
                compare(view.status, RemoteImageView.Error, url);
                compare(view.phase, "tile", url);
            }
            compare(harness.httpRequests(), before);
        }

        function test_viewGoingAwayCancels() {
            const before = harness.httpRequests();
            const view = createTemporaryObject(remote, root, { url: harness.httpBase + "/held.png" });
            let gone = false;
            view.Component.destruction.connect(function() { gone = true; });
            // The request is at the server, unanswered, when the view goes.
            tryVerify(function() { return harness.httpRequests() > before; }, 5000);
            compare(view.status, RemoteImageView.Loading);
            view.destroy();
            tryVerify(function() { return gone; }, 5000);
            harness.releaseHeld(); // the answer comes after the view and must find nothing to touch
            const again = createTemporaryObject(remote, root, { url: harness.httpBase + "/dish.png" });
            again.url = harness.httpBase + "/missing.png"; // the first load is dropped
            tryCompare(again, "status", RemoteImageView.Error, 5000);
        }
    }
}
