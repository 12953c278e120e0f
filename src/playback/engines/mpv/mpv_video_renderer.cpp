/*
 * Runs on the scene graph's render thread. synchronize() compares the item's core with the one
 * held; on a change it frees the old render context and creates one for the new core. render()
 * draws mpv's frame into Qt's framebuffer object, or clears it to black when there is no context.
 * mpv's update callback is routed to the core's requestFrame().
 */
#include "mpv_video_renderer.h"

#include "mpv_core.h"
#include "mpv_library.h"
#include "mpv_video_item.h"
#include "shell/logger_service.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>

namespace {

// mpv resolves OpenGL functions through this callback, using whatever context is current, which
// here is the scene graph's. It returns null if no context is current.
void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

MpvVideoRenderer::~MpvVideoRenderer() {
    release();
}

QOpenGLFramebufferObject* MpvVideoRenderer::createFramebufferObject(const QSize& size) {
    return new QOpenGLFramebufferObject(size);
}

// Runs while the UI thread is blocked, so reading the item's core here cannot race with
// setController().
void MpvVideoRenderer::synchronize(QQuickFramebufferObject* item) {
    std::shared_ptr<MpvCore> core = static_cast<MpvVideoItem*>(item)->core();
    if (core != m_core) {
        release();
        attach(std::move(core));
    }
}

void MpvVideoRenderer::attach(std::shared_ptr<MpvCore> core) {
    // Comparing against the weak m_failed means a core whose context creation failed is not tried
    // again on every sync. Being weak, it also does not keep that core alive.
    if (!core || core == m_failed.lock())
        return;
    mpv_opengl_init_params gl{&procAddress, nullptr};
    int advancedControl = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advancedControl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const MpvApi& api = MpvLibrary::api();
    // On failure, m_core stays empty because release() already reset it, so render() falls back to
    // clearing.
    if (const int rc = api.mpv_render_context_create(&m_context, core->handle(), params); rc < 0) {
        m_context = nullptr;
        m_failed = core;
        LoggerService::e(QStringLiteral("[MediaKit] Could not create the render context"),
                         QString::fromUtf8(api.mpv_error_string(rc)));
        return;
    }
    m_core = std::move(core);
    // The raw core pointer given as the callback's context stays valid, because m_core holds a
    // share until release() has freed the context.
    api.mpv_render_context_set_update_callback(m_context, &MpvVideoRenderer::onUpdate, m_core.get());
    m_core->postRenderContext(true);
}

void MpvVideoRenderer::release() {
    if (m_context) {
        // No update callback runs once this returns.
        MpvLibrary::api().mpv_render_context_free(m_context);
        m_context = nullptr;
        m_core->postRenderContext(false);
    }
    // The render context is freed before this share is dropped, since dropping it may end the
    // core.
    m_core.reset(); // may end the core: strictly after its render context
}

void MpvVideoRenderer::onUpdate(void* context) {
    static_cast<MpvCore*>(context)->requestFrame();
}

void MpvVideoRenderer::render() {
    QOpenGLFramebufferObject* fbo = framebufferObject();
    // With no context, the frame is cleared to opaque black instead of showing stale contents.
    if (!m_context) {
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
    int flipY = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    MpvLibrary::api().mpv_render_context_render(m_context, params);
    // mpv changes OpenGL state behind Qt's back, so the scene graph's assumed state is restored
    // before it continues.
    QQuickOpenGLUtils::resetOpenGLState();
}
