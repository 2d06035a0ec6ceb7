// SPDX-License-Identifier: MIT
import QtQuick
import QtWebEngine
import QtWebChannel
import Quorvane.SignIn.Web

// The portal's sign-in page in the browser. The page signs the app in by calling
// window.webkit.messageHandlers.qvnAuth.postMessage(object); that function is defined by a
// script in the top frame only, before any script of the page runs, and hands the object as
// JSON text to a script in a world of its own (the page cannot reach the channel there); that
// one forwards it over the web channel with the posting document's `location.origin`, read
// there when it was posted, queueing what comes before the channel is up. Each message leaves
// as `message` with that origin: never with the address the view shows when the message
// arrives, which a page that posts and at once navigates has already changed.
//
// The top frame goes only where `navigation` (the sheet's PortalNavigation, handed over as a
// plain object: this plugin links nothing of the app) allows; without one it goes nowhere.
// New windows never open.
Item {
    id: root

    property url url
    // The app's PortalWebBridge; cookie changes go there.
    property QtObject bridge
    // The sheet's PortalNavigation: asked before each top-frame navigation.
    property QtObject navigation

    // The address the top frame shows now.
    readonly property url currentUrl: view.url

    signal message(string body, string origin, bool mainFrame)
    signal pageLoaded()
    signal loadFailed(string text)

    function retry() {
        view.url = root.url;
        view.reload();
    }

    // Runs a script in the page's own world (tests fill the provider's form with it).
    function runScript(source) {
        view.runJavaScript(source);
    }

    onUrlChanged: if (view.userScripts.collection.length > 0) view.url = root.url
    onBridgeChanged: if (bridge) PortalBrowser.attach(bridge)

    QtObject {
        id: receiver
        WebChannel.id: "qvnAuthReceiver"
        function post(body, origin, topFrame) {
            root.message(String(body), typeof origin === "string" ? origin : "", topFrame === true);
        }
    }
    WebChannel {
        id: channel
        registeredObjects: [receiver]
    }

    WebEngineView {
        id: view
        objectName: "portalWebView"
        anchors.fill: parent
        profile: PortalBrowser.profile
        webChannel: channel
        webChannelWorld: WebEngineScript.ApplicationWorld

        onNavigationRequested: request => {
            if (request.isMainFrame && !(root.navigation && root.navigation.requestNavigation(request.url)))
                request.reject();
        }
        // Not opened anywhere, the request is dropped.
        onNewWindowRequested: request => {
            if (root.navigation)
                root.navigation.refuseWindow(request.requestedUrl);
        }
        onLoadingChanged: loadRequest => {
            if (loadRequest.status === WebEngineView.LoadSucceededStatus)
                root.pageLoaded();
            else if (loadRequest.status === WebEngineView.LoadFailedStatus)
                root.loadFailed(loadRequest.errorString);
        }
        onRenderProcessTerminated: (status, code) => {
            if (status !== WebEngineView.NormalTerminationStatus)
                root.loadFailed("renderer ended");
        }

        Component.onCompleted: {
            // Set here rather than as `settings.` bindings: those are applied before `profile`,
            // and a view asked for its settings without a profile makes the engine's default
            // profile, a second browser profile started for nothing on the first open.
            view.settings.localContentCanAccessRemoteUrls = false;
            view.settings.javascriptCanOpenWindows = false;
            const page = WebEngine.script();
            page.name = "qvnAuthPage";
            page.injectionPoint = WebEngineScript.DocumentCreation;
            page.worldId = WebEngineScript.MainWorld;
            page.runsOnSubFrames = false;
            page.sourceCode = "(function () {"
                + "  const post = function (body) {"
                + "    let text;"
                + "    try { text = JSON.stringify(body); } catch (e) { return; }"
                + "    if (typeof text !== 'string') return;"
                + "    document.dispatchEvent(new CustomEvent('qvn-auth-message', { detail: text }));"
                + "  };"
                + "  const handler = Object.freeze({ postMessage: post });"
                + "  const handlers = Object.freeze({ qvnAuth: handler });"
                + "  window.webkit = Object.freeze({ messageHandlers: handlers });"
                + "})();";
            const channelLibrary = WebEngine.script();
            channelLibrary.name = "qvnAuthChannel";
            channelLibrary.injectionPoint = WebEngineScript.DocumentCreation;
            channelLibrary.worldId = WebEngineScript.ApplicationWorld;
            channelLibrary.runsOnSubFrames = false;
            channelLibrary.sourceUrl = "qrc:/qtwebchannel/qwebchannel.js";
            const forwarder = WebEngine.script();
            forwarder.name = "qvnAuthForwarder";
            forwarder.injectionPoint = WebEngineScript.DocumentCreation;
            forwarder.worldId = WebEngineScript.ApplicationWorld;
            forwarder.runsOnSubFrames = false;
            forwarder.sourceCode = "(function () {"
                + "  let receiver = null; const queue = [];"
                + "  document.addEventListener('qvn-auth-message', function (event) {"
                + "    const text = event.detail;"
                + "    if (typeof text !== 'string') return;"
                + "    const origin = String(location.origin);"
                + "    const top = window.top === window;"
                + "    if (receiver) receiver.post(text, origin, top); else queue.push([text, origin, top]);"
                + "  });"
                + "  new QWebChannel(qt.webChannelTransport, function (channel) {"
                + "    receiver = channel.objects.qvnAuthReceiver;"
                + "    while (queue.length) { const m = queue.shift(); receiver.post(m[0], m[1], m[2]); }"
                + "  });"
                + "})();";
            view.userScripts.collection = [page, channelLibrary, forwarder];
            view.url = root.url;
        }
    }
}
