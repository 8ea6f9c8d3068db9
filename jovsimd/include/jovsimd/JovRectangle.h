#pragma once
// The part of an image that an image operation covers.
#include "platform/Export.h"

/// Left, top, width, height in pixels; passed by value.
class JOV_EXPORT JovRectangle {
  public:
    JovRectangle();
    JovRectangle(int left, int top, int width, int height);
    JovRectangle(const JovRectangle& other) = default;
    JovRectangle& operator=(const JovRectangle& other);
    JovRectangle& operator=(JovRectangle&& other);

    /// One past the last column.
    int GetRight() const;
    /// One past the last row.
    int GetBottom() const;

    int left;
    int top;
    int width;
    int height;
};
