#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <memory>

struct mpv_handle;

// One libmpv core, shared by the controller that drives it and the renderer
// of the video item that draws it. The last owner ends it, and the renderer
// frees its render context before it lets go, so a render context never
// outlives its core. Creating and ending a core run on pool threads.
class MpvCore : public QObject {
    Q_OBJECT

public:
    ~MpvCore() override;

    // A new initialised core (video output "libmpv"). Throws AppError.
    static QCoro::Task<std::shared_ptr<MpvCore>> create();

    mpv_handle* handle() const { return m_handle; }
    bool hasRenderContext() const { return m_hasRenderContext; }

    // Finishes once the core has been ended.
    QFuture<void> ended() const { return m_ended; }

    // Cores made and not yet ended in this process.
    static int liveCount();

    // Options given to every core made after this call, e.g. a null audio
    // output on machines without a sound device.
    static void setExtraOptions(QList<QPair<QByteArray, QByteArray>> options);

    // Any thread: the render context has a new frame to draw.
    void requestFrame();
    // Render thread: the renderer made or freed its render context.
    void postRenderContext(bool attached);

Q_SIGNALS:
    void frameReady();
    void renderContextChanged(bool attached);

private:
    explicit MpvCore(mpv_handle* handle);
    static void end(MpvCore* core);

    mpv_handle* m_handle;
    bool m_hasRenderContext = false;
    QFuture<void> m_ended;
    std::shared_ptr<void> m_endedPromise;
};
