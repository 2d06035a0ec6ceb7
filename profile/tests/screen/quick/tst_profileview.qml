// SPDX-License-Identifier: MIT
import QtQuick
import QtTest
import Quorvane.Ui
import Quorvane.Profile

// Journeys through the profile sheet against the dev server.
Item {
    id: root
    width: 390
    height: 844

    Component {
        id: viewComponent
        ProfileView {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "ProfileView"
        when: windowShown

        function cleanup() {
            ThemeStore.appearance = ThemeStore.System;
            harness.failPath("");
            compare(harness.warningCount, 0, "no QML warnings");
        }

        function openView() {
            const view = createTemporaryObject(viewComponent, root);
            verify(view);
            waitForRendering(view);
            return view;
        }

        // Brings a row of the list into the sheet.
        function scrollTo(view, name) {
            const list = findChild(view, "profileList");
            const item = findChild(view, name);
            verify(item, name);
            const y = item.mapToItem(list.contentItem, 0, 0).y;
            list.contentY = Math.max(0, Math.min(y - 100, list.contentHeight - list.height));
            return item;
        }

        // The first item under `item` whose screen-reader name is `name`.
        function byName(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (child.Accessible.name === name && child.visible)
                    return child;
                const found = byName(child, name);
                if (found)
                    return found;
            }
            return null;
        }

        function tapSwitch(toggle) {
            mouseClick(toggle, toggle.width - 40, toggle.height / 2);
        }

        function test_veganIsSavedWithVegetarianAfterAMoment() {
            const view = openView();
            tryCompare(findChild(view, "profileUsername"), "text", "@ada");
            const vegetarian = byName(view, "Vegetarian");
            const vegan = byName(view, "Vegan");
            verify(vegetarian && vegan);
            tryVerify(() => vegan.enabled, 5000, "the controls wait for the profile");
            verify(!vegetarian.checked && !vegan.checked);
            scrollTo(view, "veganSwitch");
            const before = harness.requests("/api/me");
            tapSwitch(vegan);
            verify(vegan.checked && vegetarian.checked);
            harness.advance(0.6);
            compare(harness.requests("/api/me"), before, "nothing goes out within the wait");
            // The wait ends 0.7 s after the tap (a little more: the manual clock counts from a
            // large base, so 0.6 + 0.1 can fall short of it by a rounding step).
            harness.advance(0.15);
            tryVerify(() => profileServer.appDiet() === "vegetarian vegan", 5000, "the app's profile");
            compare(harness.requests("/api/me"), before + 1, "one update");
            const diet = profileServer.stored("u-ada", "diet");
            verify(diet.vegetarian && diet.vegan, JSON.stringify(diet));
        }

        function test_chipsAndStepperByTheirNames() {
            const view = openView();
            const gluten = byName(view, "Gluten");
            verify(gluten);
            tryVerify(() => gluten.enabled, 5000);
            scrollTo(view, "allergenChips");
            harness.clear();
            verify(!gluten.Accessible.checked);
            mouseClick(gluten);
            verify(gluten.Accessible.checked);
            compare(harness.count("selection"), 1);
            const raise = byName(view, "Raise the price cap");
            verify(raise);
            scrollTo(view, "priceCap");
            mouseClick(raise);
            compare(byName(view, "Price cap").Accessible.description, "CHF 0.50");
            harness.advance(0.75);
            tryVerify(() => profileServer.stored("u-ada", "price_cap_chf") === 0.5, 5000);
            compare(profileServer.stored("u-ada", "allergens"), ["gluten"]);
        }

        // The sharing switch to `on` through the screen, as the user flips it.
        function setSharing(view, on) {
            const share = scrollTo(view, "shareSwitch");
            if (share.checked !== on)
                tapSwitch(share);
            compare(share.checked, on);
        }

        function test_privacyRowsBySharingAndPermission_data() {
            return [
                { tag: "off", sharing: false, auth: "whenInUse", info: false, request: false, choose: false },
                { tag: "on, always", sharing: true, auth: "always", info: true, request: false, choose: true },
                { tag: "on, when in use", sharing: true, auth: "whenInUse", info: false, request: true, choose: true },
                { tag: "on, not asked", sharing: true, auth: "notDetermined", info: false, request: true, choose: true },
                { tag: "on, refused", sharing: true, auth: "denied", info: false, request: true, choose: true },
            ];
        }
        function test_privacyRowsBySharingAndPermission(data) {
            profileServer.setAuthorization(data.auth);
            const view = openView();
            setSharing(view, data.sharing);
            compare(findChild(view, "backgroundInfo").visible, data.info, "background information");
            compare(findChild(view, "backgroundRequest").visible, data.request, "background request");
            compare(findChild(view, "chooseWhoSeesMe").visible, data.choose, "choose who sees me");
        }

        function test_backgroundRequestAsksInOrder_data() {
            return [
                { tag: "not asked yet", auth: "notDetermined", asked: ["whenInUse", "always"] },
                { tag: "when in use", auth: "whenInUse", asked: ["always"] },
            ];
        }
        function test_backgroundRequestAsksInOrder(data) {
            profileServer.setAuthorization(data.auth);
            const view = openView();
            setSharing(view, true);
            const before = profileServer.authorizationRequests().length;
            const request = scrollTo(view, "backgroundRequest");
            waitForRendering(view); // the rows settle after the switch
            mouseClick(request);
            compare(profileServer.authorizationRequests().slice(before), data.asked);
            tryVerify(() => findChild(view, "backgroundInfo").visible, 5000, "granted: the information line");
        }

        function openEdit(view) {
            mouseClick(findChild(view, "editProfile"));
            const sheet = findChild(view, "editSheet");
            verify(sheet.open);
            // Taps land where the controls rest, not on their way up.
            tryVerify(() => Math.abs(sheet.panel.y - sheet.panel.restY) < 0.5, 5000, "the sheet has risen");
            const field = findChild(view, "displayNameField");
            tryVerify(() => field && field.visible);
            return field;
        }

        function typeName(field, text) {
            field.forceActiveFocus();
            field.selectAll();
            keyClick(Qt.Key_Delete);
            for (const c of text)
                keyClick(c);
        }

        function test_editSavesTheTrimmedNameAndCloses() {
            const view = openView();
            tryCompare(findChild(view, "profileUsername"), "text", "@ada");
            const field = openEdit(view);
            harness.clear();
            typeName(field, "  Ada L. ");
            mouseClick(findChild(view, "editSave"));
            tryVerify(() => profileServer.stored("u-ada", "display_name") === "Ada L.", 5000);
            tryVerify(() => !findChild(view, "editSheet").open, 5000, "the sheet closes");
            verify(harness.log().includes("notify success"), harness.log());
            tryCompare(findChild(view, "profileName"), "text", "Ada L.");
        }

        function test_editSavesAPresetWithTheName() {
            const view = openView();
            tryCompare(findChild(view, "profileUsername"), "text", "@ada");
            const field = openEdit(view);
            harness.clear();
            typeName(field, "  Jo ");
            tapSwitch(findChild(view, "discoverableSwitch"));
            const presets = findChild(view, "avatarMode");
            presets.activated("preset");
            const cell = findChild(view, "preset-jo");
            tryVerify(() => cell.visible);
            mouseClick(cell);
            harness.clear();
            mouseClick(findChild(view, "editSave"));
            tryVerify(() => profileServer.stored("u-ada", "display_name") === "Jo", 5000);
            const avatar = profileServer.stored("u-ada", "avatar");
            compare(avatar.kind, "preset");
            compare(avatar.preset_id, "jo");
            compare(profileServer.stored("u-ada", "discoverable"), false);
            tryVerify(() => !findChild(view, "editSheet").open, 5000, "the sheet closes");
            compare(harness.log(), ["notify success"]);
            tryCompare(findChild(view, "profileName"), "text", "Jo");
        }

        function test_editWithoutAProfile() {
            profileServer.forgetProfile();
            harness.failPath("/api/me");
            const view = openView();
            const field = openEdit(view);
            compare(field.text, "");
            compare(field.placeholderText, "Name");
            verify(findChild(view, "discoverableSwitch").on, "findable until the profile says otherwise");
            verify(!findChild(view, "editProfileView").model.loaded, "no avatar to start from");
        }

        // The server takes the change but answers something that is no profile: the app shows
        // the change all the same, with the photo the editor left (here none: it was removed).
        function test_anAnswerThatIsNoProfileIsShownAsSent() {
            const address = profileServer.uploadPhoto();
            const view = openView();
            tryVerify(() => profileServer.appPhotoUrl() === address, 5000);
            const field = openEdit(view);
            typeName(field, "Ada K.");
            findChild(view, "avatarMode").activated("photo");
            const remove = findChild(view, "removePhoto");
            tryVerify(() => remove.visible);
            mouseClick(remove);
            harness.answerPath("/api/me", 200, "{\"id\":\"\",\"username\":\"\"}");
            mouseClick(findChild(view, "editSave"));
            tryVerify(() => !findChild(view, "editSheet").open, 5000, "the sheet closes");
            compare(findChild(view, "profileName").text, "Ada K.");
            compare(profileServer.appPhotoUrl(), "");
            profileServer.dropPhoto();
        }

        function test_aFailedEditStaysThenALaterSaveCloses() {
            const view = openView();
            tryCompare(findChild(view, "profileUsername"), "text", "@ada");
            const field = openEdit(view);
            harness.clear();
            typeName(field, "Countess");
            harness.failPath("/api/me");
            mouseClick(findChild(view, "editSave"));
            const pill = findChild(view, "editError");
            tryVerify(() => pill.visible, 5000);
            verify(pill.message.startsWith("Couldn't save: "), pill.message);
            verify(findChild(view, "editSheet").open, "the sheet stays");
            compare(field.text, "Countess", "the edit is kept");
            compare(harness.log(), ["notify error"]);
            harness.failPath("");
            mouseClick(findChild(view, "editSave"));
            tryVerify(() => !findChild(view, "editSheet").open, 5000, "the sheet closes");
            compare(profileServer.stored("u-ada", "display_name"), "Countess");
            compare(harness.log(), ["notify error", "notify success"]);
        }

        // A held save says "Saving…". Cancel closes the sheet at once, and the
        // save still lands in the app when the server answers, even after the profile sheet went.
        function test_aHeldSave_data() {
            return [{ tag: "waited for", cancel: false }, { tag: "cancelled", cancel: true }];
        }
        function test_aHeldSave(data) {
            const view = openView();
            tryCompare(findChild(view, "profileUsername"), "text", "@ada");
            const field = openEdit(view);
            typeName(field, "Lady Ada");
            profileServer.hold("/api/me");
            const save = findChild(view, "editSave");
            mouseClick(save);
            tryVerify(() => profileServer.heldCount() === 1, 5000);
            compare(save.text, "Saving\u2026");
            harness.clear();
            if (data.cancel) {
                mouseClick(findChild(view, "editCancel"));
                verify(!findChild(view, "editSheet").open, "Cancel closes at once");
                view.destroy();
            }
            profileServer.releaseHeld();
            tryVerify(() => harness.log().length > 0, 5000, "the save ends");
            compare(harness.log(), ["notify success"]);
            compare(profileServer.appDisplayName(), "Lady Ada");
            compare(profileServer.stored("u-ada", "display_name"), "Lady Ada");
            if (!data.cancel) {
                verify(!findChild(view, "editSheet").open, "the sheet closes");
                compare(save.text, "Save");
            }
        }

        function test_openingLoadsTheProfileOnce() {
            const before = harness.requests("/api/me");
            const view = openView();
            tryCompare(findChild(view, "profileUsername"), "text", "@ada");
            compare(harness.requests("/api/me"), before + 1);
        }

        function test_stepFreeDimsAndBlocksThePicker() {
            const view = openView();
            const picker = scrollTo(view, "stairsOrLifts");
            const before = harness.requests("/api/me");
            const stepFree = findChild(view, "stepFreeSwitch");
            mouseClick(stepFree, stepFree.width - 40, stepFree.height / 2);
            compare(picker.opacity, 0.5);
            verify(!picker.enabled);
            const chosen = findChild(view, "stairsOrLiftsPicker").value;
            verify(chosen !== "lift");
            mouseClick(findChild(view, "segment_lift"));
            compare(findChild(view, "stairsOrLiftsPicker").value, chosen, "the dimmed picker takes no input");
            mouseClick(stepFree, stepFree.width - 40, stepFree.height / 2);
            compare(picker.opacity, 1.0);
            compare(harness.requests("/api/me"), before, "step-free sends nothing");
        }

        function test_stairsIsSavedToTheAccount() {
            const view = openView();
            scrollTo(view, "stairsOrLifts");
            mouseClick(findChild(view, "segment_stairs"));
            compare(findChild(view, "stairsOrLiftsPicker").value, "stairs");
            tryVerify(() => profileServer.routeVertical("u-ada") === "stairs");
        }

        function test_darkAppearanceSwitchesThePalette() {
            const view = openView();
            scrollTo(view, "appearance");
            mouseClick(findChild(view, "segment_dark"));
            verify(AppPalette.dark);
        }

        // The about footer names the brand the splash and header draw, not the program's file.
        function test_aboutNamesTheBrand() {
            const about = findChild(openView(), "aboutSection");
            verify(about);
            verify(about.footer.startsWith("VismoQHV "), about.footer);
            verify(!about.footer.includes("Quorvane"), about.footer);
        }

        function test_licencesAndBack() {
            const view = openView();
            const row = scrollTo(view, "licencesRow");
            mouseClick(row);
            const list = findChild(view, "licencesList");
            tryVerify(() => list && list.count > 0);
            compare(findChild(view, "barTitle").text, "Licences");
            mouseClick(findChild(view, "backButton"));
            tryCompare(findChild(view, "barTitle"), "text", "Profile");
        }

        // The sharing service took Ada's choices over from the server (Grace, off): each change
        // of the switch has someone to go out for.
        function waitForSharing() {
            tryVerify(() => sharing.sharedUserIds.includes("u-grace"), 5000, "the sharing service started");
        }

        function test_vanishAsksThenTurnsSharingOff_data() {
            return [
                { tag: "sharing on", sharing: true },
                { tag: "already off", sharing: false },
            ];
        }
        function test_vanishAsksThenTurnsSharingOff(data) {
            const view = openView();
            waitForSharing();
            const before = harness.requests("/api/vismo/sharing");
            const changes = findChild(view, "shareSwitch").checked !== data.sharing;
            setSharing(view, data.sharing);
            const settled = before + (changes ? 1 : 0);
            tryVerify(() => harness.requests("/api/vismo/sharing") === settled, 5000, "the switch's own change");
            harness.clear();
            mouseClick(scrollTo(view, "vanishNow"));
            const dialog = findChild(view, "vanishDialog");
            verify(dialog.open);
            const confirm = findChild(dialog, "confirmButton");
            tryVerify(() => confirm.visible && confirm.width > 0);
            mouseClick(confirm);
            verify(!dialog.open);
            verify(harness.log().includes("notify success"), harness.log());
            verify(!findChild(view, "shareSwitch").checked);
            tryVerify(() => harness.requests("/api/vismo/sharing") === settled + 1, 5000,
                "the server is told, also when sharing was off");
        }

        function test_aFailedSharingChangeShowsTheServiceError() {
            const view = openView();
            waitForSharing();
            const line = findChild(view, "sharingError");
            verify(!line.visible);
            harness.failPath("/api/vismo/sharing");
            setSharing(view, !findChild(view, "shareSwitch").checked);
            tryVerify(() => line.visible, 5000, "the failed change");
            verify(line.text !== "");
            compare(line.text, sharing.lastError);
            harness.failPath("");
            harness.advance(2.5); // the service tries again 2 s later
            tryVerify(() => !line.visible, 5000, "the change went through: the line goes");
        }

        function test_editOpensTheSheet() {
            const view = openView();
            mouseClick(findChild(view, "editProfile"));
            verify(findChild(view, "editSheet").open);
        }
    }
}
