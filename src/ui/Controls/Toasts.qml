pragma Singleton
import QtQuick

// Notifications: Toasts.success(text) / Toasts.error(text). The window's
// UiToastHost shows them at the bottom right for five seconds.
QtObject {
    readonly property ListModel model: ListModel {}
    property int nextId: 1

    function show(kind, text) {
        model.append({ toastId: nextId++, kind: kind, text: text })
    }
    function success(text) { show("success", text) }
    function error(text) { show("error", text) }
    function dismiss(toastId) {
        for (let i = 0; i < model.count; ++i) {
            if (model.get(i).toastId === toastId) {
                model.remove(i)
                return
            }
        }
    }
    function clear() { model.clear() }
}
