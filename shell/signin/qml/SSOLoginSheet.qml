// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.SignIn

// The university portal's sign-in sheet: the inline title "QHV sign-in" with "Cancel" where a
// sheet's cancellation goes (`showsBar`; the re-authentication sheet brings its own bar), the
// host the browser shows now (with a lock only over https), and the portal's page `url` in the
// browser. The browser plugin is loaded the first time the sheet is shown, never before. A page
// that does not load or a browser that dies leaves a message with "Try again", never a blank
// sheet.
//
// The browser stays on the portal: its top frame opens only the API's origin and
// `providerOrigins` (`navigation`); anything else, and every new window, is refused and the
// refusal shows above the page, which stays as it was.
//
// The page's messages go to this sheet's `coordinator`: a session gives `sessionDelivered`
// once per showing (the owner takes it from the coordinator), an object that is no session
// gives `failed` with the page's text. Showing the sheet again after a session starts afresh.
Item {
    id: sheet
    objectName: "ssoLoginSheet"

    property url url
    // The configured identity providers' origins, where the portal sends the browser to sign in.
    property var providerOrigins: []
    property bool showsBar: true
    property string title: qsTr("QHV sign-in")
    property SSOLoginCoordinator coordinator: SSOLoginCoordinator {
        pageUrl: sheet.url
    }
    readonly property PortalNavigation navigation: PortalNavigation {
        pageUrl: sheet.url
        providerOrigins: sheet.providerOrigins
    }
    // The browser item once loaded (null in screen tests that script the page's messages).
    property Item browser: null
    // Why the page is not shown; empty while it is.
    property string loadError: ""
    readonly property bool pageLoaded: _pageLoaded

    property bool _pageLoaded: false

    signal cancelled()
    signal sessionDelivered(SSOLoginCoordinator coordinator)
    signal failed(string detail)

    // A message of the page with the posting document's origin, as the browser hands it over
    // (screen tests call it directly).
    function receive(body, origin, mainFrame) {
        coordinator.receive(body, origin, mainFrame);
    }

    function retry() {
        loadError = "";
        navigation.clearRefusal();
        _pageLoaded = false;
        if (browser)
            browser.retry();
        else
            ensureBrowser();
    }

    function ensureBrowser() {
        if (browser || !PortalWebBridge.browserEnabled)
            return;
        if (!PortalWebBridge.prepareBrowserEngine()) {
            loadError = qsTr("The sign-in page cannot open: its browser does not run as root unless QVN_BROWSER_NO_SANDBOX=1 is set.");
            return;
        }
        try {
            const made = Qt.createQmlObject("import Quorvane.SignIn.Web\nPortalWebView {}", page, "portalBrowser");
            made.anchors.fill = page;
            made.message.connect(sheet.receive);
            made.pageLoaded.connect(() => { sheet._pageLoaded = true; sheet.loadError = ""; });
            made.loadFailed.connect(() => { sheet._pageLoaded = false; sheet.loadError = qsTr("The sign-in page could not be loaded."); });
            made.bridge = PortalWebBridge;
            // Before the address: the first page is asked for too.
            made.navigation = navigation;
            navigation.currentUrl = Qt.binding(() => made.currentUrl);
            made.url = Qt.binding(() => sheet.url);
            browser = made;
        } catch (error) {
            console.warn("sign-in browser unavailable:", error.qmlErrors ? error.qmlErrors.map(e => e.message).join("; ") : error);
            loadError = qsTr("The sign-in page could not be loaded.");
        }
    }

    // Each showing after a delivered session starts with a fresh receiver and page.
    function startShowing() {
        if (coordinator.done) {
            coordinator = coordinatorComponent.createObject(sheet, { pageUrl: sheet.url });
            navigation.clearRefusal();
            if (browser)
                browser.retry();
        }
        ensureBrowser();
    }

    onVisibleChanged: if (visible) startShowing()
    Component.onCompleted: if (visible) startShowing()

    Component {
        id: coordinatorComponent
        SSOLoginCoordinator {}
    }
    Connections {
        target: sheet.coordinator
        function onSessionDelivered() { sheet.sessionDelivered(sheet.coordinator); }
        function onFailed(detail) { sheet.failed(detail); }
    }

    Item {
        id: bar
        visible: sheet.showsBar
        width: parent.width
        height: sheet.showsBar ? 52 : 0

        Text {
            anchors.centerIn: parent
            text: sheet.title
            textFormat: Text.PlainText
            font: AppFonts.buttonLabel
            color: AppPalette.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        SecondaryButton {
            objectName: "ssoCancel"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Cancel")
            Accessible.name: text
            onClicked: sheet.cancelled()
        }
    }
    ThemedDivider {
        visible: sheet.showsBar
        anchors.top: bar.bottom
        width: parent.width
    }
    // Where the browser is: the host, with a lock only when the page came over https.
    Row {
        id: address
        objectName: "ssoAddress"
        anchors.top: bar.bottom
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        height: 22
        spacing: 4
        Accessible.role: Accessible.StaticText
        Accessible.name: sheet.navigation.secure ? qsTr("Secure page on %1").arg(host.text) : host.text

        AppIcon {
            objectName: "ssoLock"
            visible: sheet.navigation.secure
            anchors.verticalCenter: parent.verticalCenter
            name: "lock.fill"
            size: 12
            color: AppPalette.textSecondary
        }
        Text {
            id: host
            objectName: "ssoHost"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, sheet.width - 48)
            elide: Text.ElideMiddle
            text: sheet.navigation.hostText
            textFormat: Text.PlainText
            font: AppFonts.captionLabel
            color: AppPalette.textSecondary
        }
    }
    ErrorPill {
        id: refusal
        objectName: "ssoRefusal"
        visible: sheet.navigation.refusal !== ""
        message: sheet.navigation.refusal
        anchors.top: address.bottom
        anchors.topMargin: visible ? 6 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, parent.width - 24)
        height: visible ? implicitHeight : 0
    }
    Item {
        id: page
        objectName: "ssoPage"
        anchors.top: refusal.bottom
        anchors.topMargin: 6
        anchors.bottom: parent.bottom
        width: parent.width
        visible: sheet.loadError === ""
    }
    Column {
        objectName: "ssoLoadError"
        visible: sheet.loadError !== ""
        anchors.top: refusal.bottom
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48
        spacing: 14

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: sheet.loadError
            color: AppPalette.textSecondary
            font: AppFonts.subheadline
        }
        SecondaryButton {
            objectName: "ssoTryAgain"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Try again")
            Accessible.name: text
            onClicked: sheet.retry()
        }
    }
}
