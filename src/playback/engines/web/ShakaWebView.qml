import QtQuick
import QtWebEngine
import QtWebChannel

// The web view of a ShakaPlayerController, made by the controller and lent
// to its video surfaces. It publishes the host bridge as "quorvelHost" and
// injects the script that reaches it before the page's own scripts run; the
// page's events are passed on as plain signals.
WebEngineView {
    id: view

    required property QtObject bridge
    required property string bridgeScript

    signal pageLoadStarted(string address)
    signal pageLoadSucceeded(string address)
    signal pageLoadFailed(string address, int domain, int code, string message)
    signal consoleLine(int level, string message)
    signal renderProcessGone(int status, int exitCode)

    anchors.fill: parent
    backgroundColor: "transparent"
    settings.playbackRequiresUserGesture: false
    settings.localContentCanAccessFileUrls: false
    settings.showScrollBars: false
    webChannel: WebChannel {
        id: channel
    }

    onLoadingChanged: (info) => {
        const address = info.url.toString()
        if (info.status === WebEngineView.LoadStartedStatus)
            view.pageLoadStarted(address)
        else if (info.status === WebEngineView.LoadSucceededStatus)
            view.pageLoadSucceeded(address)
        else if (info.status === WebEngineView.LoadFailedStatus)
            view.pageLoadFailed(address, info.errorDomain, info.errorCode, info.errorString)
    }
    onJavaScriptConsoleMessage: (level, message, lineNumber, sourceID) => view.consoleLine(level, message)
    onRenderProcessTerminated: (terminationStatus, exitCode) => view.renderProcessGone(terminationStatus, exitCode)

    Component.onCompleted: {
        channel.registerObject("quorvelHost", view.bridge)
        const script = WebEngine.script()
        script.name = "quorvelHost"
        script.sourceCode = view.bridgeScript
        script.injectionPoint = WebEngineScript.DocumentCreation
        script.worldId = WebEngineScript.MainWorld
        script.runOnSubframes = false
        view.userScripts.insert(script)
    }
}
