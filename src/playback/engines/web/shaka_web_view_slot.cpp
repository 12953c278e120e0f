/*
 * Lends a ShakaPlayerController's web view to this item: it asks for the view when the component
 * completes and again on each change of the controller's initialised state, and hands it back when
 * the controller changes or the slot is destroyed.
 */
#include "shaka_web_view_slot.h"

#include "shaka_player_controller.h"

ShakaWebViewSlot::ShakaWebViewSlot(QQuickItem* parent)
    : QQuickItem(parent) {
    setClip(true);
}

ShakaWebViewSlot::~ShakaWebViewSlot() {
    detach();
}

PlayerController* ShakaWebViewSlot::controller() const {
    return m_controller;
}

void ShakaWebViewSlot::setController(PlayerController* controller) {
    // A controller of any other engine casts to null, so the slot then holds none and shows
    // nothing.
    auto* shaka = qobject_cast<ShakaPlayerController*>(controller);
    if (shaka == m_controller)
        return;
    detach();
    m_controller = shaka;
    if (m_controller) {
        // Kept so detach can cut it; attachWebView only logs until the proxy runs, so this later
        // call is what shows the view.
        m_initialized =
            connect(m_controller, &PlayerController::isInitializedChanged, this, &ShakaWebViewSlot::attach);
        // Before completion, componentComplete makes the first attach instead.
        if (isComponentComplete())
            attach();
    }
    Q_EMIT controllerChanged();
}

void ShakaWebViewSlot::componentComplete() {
    QQuickItem::componentComplete();
    attach();
}

void ShakaWebViewSlot::attach() {
    if (m_controller)
        m_controller->attachWebView(this);
}

void ShakaWebViewSlot::detach() {
    disconnect(m_initialized);
    if (m_controller)
        m_controller->detachWebView(this);
}
