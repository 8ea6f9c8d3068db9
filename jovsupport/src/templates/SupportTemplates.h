#pragma once
// The twelve built-in meshes that generators place instead of building
// geometry: base cells, posts, tabs and marker shapes.
#include <cstddef>
#include <cstdint>

#include "core/TopoModel.h"

namespace JovSupport {

struct SupportTemplates {
    TopoModel pinLarge;       // slot 0
    TopoModel pinMedium;      // slot 1
    TopoModel pinSmall;       // slot 2
    TopoModel disc;           // slot 3
    TopoModel discCopy;       // slot 4
    TopoModel ball;           // slot 5
    TopoModel hexRingThin;    // slot 6
    TopoModel hexRingThick;   // slot 7
    TopoModel hexCellClosed;  // slot 8
    TopoModel spareTemplate;  // slot 9, always empty
    TopoModel post;           // slot 10
    TopoModel tab;            // slot 11

    TopoModel& Slot(int slot);
    const TopoModel& Slot(int slot) const;
};

/// Welds the built-in images into their slots (slot 9 stays empty).
void LoadSupportTemplates(SupportTemplates& set);

/// The built-in templates, loaded once on first use (thread-safe) and
/// constant for the library's life: what LoadSupportTemplates gives a fresh
/// set.
const SupportTemplates& SharedSupportTemplates();

/// A built-in image by slot; null (size 0) for slot 9 or a bad slot. The
/// images are constant and live as long as the library.
const std::uint8_t* TemplateImage(int slot, std::size_t& size);

}  // namespace JovSupport
