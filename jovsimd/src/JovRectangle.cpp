/*
 * Integer rectangle kept as a corner plus a size; right and bottom are exclusive, so left 10 with
 * width 5 spans columns 10 to 14.
 */
#include "jovsimd/JovRectangle.h"

JovRectangle::JovRectangle() : left(0), top(0), width(0), height(0) {}

JovRectangle::JovRectangle(int left_, int top_, int width_, int height_)
    : left(left_), top(top_), width(width_), height(height_) {}

JovRectangle& JovRectangle::operator=(const JovRectangle& other) = default;

JovRectangle& JovRectangle::operator=(JovRectangle&& other) = default;

int JovRectangle::GetRight() const {
    return left + width;
}

int JovRectangle::GetBottom() const {
    return top + height;
}
