// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui

Item {
    id: root
    width: 200
    height: 200

    InitialsAvatar {
        id: avatar
        size: 36
    }
    InitialsAvatar {
        id: other
        size: 36
    }

    TestCase {
        name: "InitialsAvatar"
        when: windowShown

        function cleanup() {
            avatar.photoUrl = "";
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function test_initials_data() {
            return [
                { tag: "two words", name: "Ada Lovelace", initials: "AL" },
                { tag: "one word", name: "grace", initials: "G" },
                { tag: "first and last of three", name: "Grace Brewster Hopper", initials: "GH" },
                { tag: "spaces around", name: "  linus   torvalds ", initials: "LT" },
                { tag: "accented", name: "émile zola", initials: "ÉZ" },
                { tag: "surrogate pair", name: "\u{1F600} Smile", initials: "\u{1F600}S" },
                { tag: "empty", name: "", initials: "" },
                { tag: "blank", name: "   ", initials: "" }
            ];
        }
        function test_initials(data) {
            avatar.name = data.name;
            compare(avatar.initials, data.initials);
            compare(findChild(avatar, "initials").text, data.initials);
        }

        function test_colourFollowsTheName() {
            avatar.name = "Ada Lovelace";
            other.name = "Ada Lovelace";
            compare(avatar.circleColor, other.circleColor);
            // Names spread over more than one colour.
            const seen = {};
            for (const name of ["Ada", "Grace", "Linus", "Emmy", "Alan", "Barbara", "Edsger", "Donald"]) {
                other.name = name;
                seen[other.circleColor.toString()] = true;
            }
            verify(Object.keys(seen).length > 1);
            other.name = "";
            compare(other.circleColor, AppPalette.surfaceMuted);
        }

        function test_photoReplacesTheInitials() {
            avatar.name = "Ada Lovelace";
            avatar.photoUrl = harness.httpBase + "/dish.png";
            tryVerify(() => avatar.showsPhoto, 5000);
            verify(!findChild(avatar, "initials").visible);
        }

        function test_brokenPhotoKeepsTheInitials() {
            avatar.name = "Ada Lovelace";
            avatar.photoUrl = harness.httpBase + "/broken.png";
            tryCompare(findChild(avatar, "photo"), "status", RemoteImageView.Error, 5000);
            verify(!avatar.showsPhoto);
            verify(findChild(avatar, "initials").visible);
        }
    }
}
