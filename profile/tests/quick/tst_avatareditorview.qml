// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Profile

// The avatar editor on real editor states: the photo panel's four states, "Remove", modes that
// keep what the other panels hold, the builder's rows and the preset grid's columns.
Item {
    id: root
    width: 360
    height: 900

    Component {
        id: editorView
        AvatarEditorView {
            width: 300
            name: "Ada"
        }
    }

    TestCase {
        name: "AvatarEditorView"
        when: windowShown

        function make(photoUrl, mode) {
            const state = testPhotos.newEditor(photoUrl);
            if (mode)
                state.mode = mode;
            return createTemporaryObject(editorView, root, { editor: state });
        }
        function pickPhoto(view) {
            testPhotos.queuePick(60, 40);
            view.editor.pickPhoto();
            tryVerify(() => view.editor.hasPhotoImage && !view.editor.isLoadingPhoto, 10000, "the pick is read");
        }
        function shown(view, name) {
            const item = findChild(view, name);
            return item !== null && item.visible;
        }
        function panel(view) {
            return {
                preview: shown(view, "pickedPhoto") ? "picked" : shown(view, "existingPhoto") ? "existing"
                                                                                              : "placeholder",
                zoom: shown(view, "zoomRow"),
                picker: findChild(view, "pickPhoto").text,
                remove: shown(view, "removePhoto"),
                removalNote: findChild(view, "photoNote").text === "Your photo is removed when you save.",
            };
        }

        function test_photoPanel_data() {
            return [
                { tag: "no photo", existing: false, marked: false, picked: false,
                  want: { preview: "placeholder", zoom: false, picker: "Add photo", remove: false, removalNote: false } },
                { tag: "existing photo", existing: true, marked: false, picked: false,
                  want: { preview: "existing", zoom: false, picker: "Change photo", remove: true, removalNote: false } },
                { tag: "marked for removal", existing: true, marked: true, picked: false,
                  want: { preview: "placeholder", zoom: false, picker: "Add photo", remove: false, removalNote: true } },
                { tag: "picked photo", existing: false, marked: false, picked: true,
                  want: { preview: "picked", zoom: true, picker: "Change photo", remove: true, removalNote: false } },
            ];
        }
        function test_photoPanel(data) {
            const view = make(data.existing ? testPhotos.address : "", "photo");
            if (data.marked)
                mouseClick(findChild(view, "removePhoto"));
            if (data.picked)
                pickPhoto(view);
            compare(panel(view), data.want);
        }

        function test_removeDropsThePickOverAnExistingPhoto() {
            const view = make(testPhotos.address, "photo");
            pickPhoto(view);
            mouseClick(findChild(view, "removePhoto"));
            compare(panel(view).preview, "existing");
            verify(!shown(view, "zoomRow"));
            verify(!view.editor.removePhoto);
        }

        function test_modesKeepPhotoZoomAndMark() {
            const view = make(testPhotos.address, "photo");
            pickPhoto(view);
            view.editor.photoZoom = 2.5;
            view.editor.mode = "builder";
            verify(shown(view, "avatarBuilder") && !shown(view, "avatarPhoto"));
            view.editor.mode = "photo";
            compare(panel(view).preview, "picked");
            compare(view.editor.photoZoom, 2.5);
        }

        function test_builderRowsWrite() {
            const view = make("", "builder");
            view.editor.skin = 0;
            const swatch = findChild(view, "skin-2");
            mouseClick(swatch);
            compare(view.editor.skin, 2);
            compare(swatch.border.width, 3);
            view.editor.hair = 0;
            mouseClick(findChild(view, "hair-2")); // the first chips show without scrolling
            compare(view.editor.hair, 2);
            verify(findChild(view, "hair-2").selected);
        }

        // Each control writes the editor and plays its own haptic, once.
        function test_tapsPlayTheirHaptic_data() {
            return [
                { tag: "swatch", mode: "builder", tap: "skin-2", field: "skin", haptic: "selection" },
                { tag: "chip", mode: "builder", tap: "hair-2", field: "hair", haptic: "selection" },
                { tag: "preset", mode: "preset", tap: "preset-jo", field: "presetId", haptic: "selection" },
                { tag: "randomize", mode: "builder", tap: "randomize", field: "", haptic: "impact light" },
            ];
        }
        function test_tapsPlayTheirHaptic(data) {
            const view = make("", data.mode);
            view.editor.skin = 0;
            view.editor.hair = 0;
            haptics.clear();
            mouseClick(findChild(view, data.tap));
            compare(haptics.log(), [data.haptic]);
            if (data.field !== "")
                compare(String(view.editor[data.field]), data.tap.split("-")[1]);
        }

        function test_valueOutsideItsListSelectsNothing() {
            const view = make("", "builder");
            view.editor.hair = 9;
            view.editor.skin = 7;
            for (let i = 0; i < 6; ++i) {
                verify(!findChild(view, "hair-" + i).selected, "hair " + i);
                compare(findChild(view, "skin-" + i).border.width, 1, "skin " + i);
            }
        }

        function test_threePresetColumnsAt300() {
            const view = make("", "preset");
            const grid = findChild(view, "avatarPresets");
            compare(grid.width, 300);
            compare(grid.columns, 3);
            mouseClick(findChild(view, "preset-jo"));
            compare(view.editor.presetId, "jo");
        }
    }
}
