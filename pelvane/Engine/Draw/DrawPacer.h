#pragma once
// Keeps a big frame's drawing at most two chunks of corners ahead of the
// rasterizer: a fence closes each chunk, and the next chunk is closed only
// once the fence of the one before has passed. Left to itself, a software
// rasterizer bins a whole frame ahead into more and more scenes and keeps
// the memory of each afterwards. Without fences (before OpenGL 3.2 and
// ARB_sync) it does nothing. The wait on a fence is bounded; the drawing
// is the same either way. GUI thread, the view's context current.
#include <qopengl.h>

#include <cstdint>

class QOpenGLContext;
class QOpenGLExtraFunctions;

class DrawPacer {
  public:
    /// The corners of a chunk.
    static constexpr std::int64_t kChunkCorners = 300000;

    explicit DrawPacer(QOpenGLContext* context);
    ~DrawPacer();
    DrawPacer(const DrawPacer&) = delete;
    DrawPacer& operator=(const DrawPacer&) = delete;

    /// Counts corners sent; closes a chunk when they reach kChunkCorners.
    void Drew(std::int64_t corners);
    /// Chunks closed so far.
    int Chunks() const { return chunks_; }

  private:
    QOpenGLExtraFunctions* gl_ = nullptr;
    GLsync previous_ = nullptr;
    std::int64_t pending_ = 0;
    int chunks_ = 0;
};
