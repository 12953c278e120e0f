#pragma once

#include <QQuickFramebufferObject>
#include <memory>

class MpvCore;
struct mpv_render_context;

// Lives on the scene graph's render thread with the OpenGL context current.
// Owns the render context of the core it draws and a share of that core, so
// the core cannot end before the render context is freed.
class MpvVideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    MpvVideoRenderer() = default;
    ~MpvVideoRenderer() override;

protected:
    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override;
    void synchronize(QQuickFramebufferObject* item) override;
    void render() override;

private:
    void attach(std::shared_ptr<MpvCore> core);
    void release();
    static void onUpdate(void* context);

    std::shared_ptr<MpvCore> m_core;
    std::weak_ptr<MpvCore> m_failed; // not retried on every frame
    mpv_render_context* m_context = nullptr;
};
