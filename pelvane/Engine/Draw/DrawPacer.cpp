/*
 * Counts the corners drawn and puts a fence after each full chunk, waiting first on the fence
 * before it. A null gl_ turns Drew into a no-op. previous_ owns the one fence held between calls.
 */
#include "Engine/Draw/DrawPacer.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace {
// The longest wait on a chunk's fence; past it drawing goes on.
constexpr GLuint64 kWaitNs = 250000000;
}  // namespace

DrawPacer::DrawPacer(QOpenGLContext* context) {
    if (!context || context->isOpenGLES()) return;
    const bool sync = context->format().version() >= qMakePair(3, 2) ||
                      context->hasExtension(QByteArrayLiteral("GL_ARB_sync"));
    if (sync) gl_ = context->extraFunctions();
}

DrawPacer::~DrawPacer() {
    if (previous_) gl_->glDeleteSync(previous_);
}

void DrawPacer::Drew(std::int64_t corners) {
    if (!gl_) return;
    pending_ += corners;
    if (pending_ < kChunkCorners) return;
    // The excess is dropped: 700000 corners in one call close one chunk, not two.
    pending_ = 0;
    if (previous_) {
        gl_->glClientWaitSync(previous_, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNs);
        gl_->glDeleteSync(previous_);
    }
    previous_ = gl_->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl_->glFlush();
    ++chunks_;
}
