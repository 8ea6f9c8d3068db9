/*
 * Keeps one constant table of template images and welds them into meshes looked up by slot number.
 * TemplateImage hands out pointers into the table, LoadSupportTemplates feeds them to a set, and
 * SharedSupportTemplates keeps one loaded set.
 */
#include "templates/SupportTemplates.h"

#include <vector>

#include "templates/TemplateShapes.h"

namespace JovSupport {

namespace {

struct BuiltInImages {
    // Slot 9 gets no image, and its empty vector is what TemplateImage turns into null.
    std::vector<std::uint8_t> slots[12];
    BuiltInImages() {
        slots[0] = MakePinImage(0);
        slots[1] = MakePinImage(1);
        slots[2] = MakePinImage(2);
        slots[3] = MakeDiscImage();
        slots[4] = slots[3];
        slots[5] = MakeBallImage();
        slots[6] = MakeHexRingImage(1.2);
        slots[7] = MakeHexRingImage(1.0);
        slots[8] = MakeHexCellClosedImage();
        slots[10] = MakePostImage();
        slots[11] = MakeTabImage();
    }
};

const BuiltInImages& Images() {
    static const BuiltInImages images;
    return images;
}

}  // namespace

TopoModel& SupportTemplates::Slot(int slot) {
    return const_cast<TopoModel&>(static_cast<const SupportTemplates&>(*this).Slot(slot));
}

const TopoModel& SupportTemplates::Slot(int slot) const {
    const TopoModel* all[12] = {&pinLarge,      &pinMedium,     &pinSmall,    &disc,
                                &discCopy,      &ball,          &hexRingThin, &hexRingThick,
                                &hexCellClosed, &spareTemplate, &post,        &tab};
    // A bad number lands on the spare: Slot(-1) and Slot(12) both give slot 9.
    return *all[(slot >= 0 && slot < 12) ? slot : 9];
}

const std::uint8_t* TemplateImage(int slot, std::size_t& size) {
    size = 0;
    if (slot < 0 || slot >= 12) return nullptr;
    const std::vector<std::uint8_t>& image = Images().slots[slot];
    if (image.empty()) return nullptr;
    size = image.size();
    return image.data();
}

void LoadSupportTemplates(SupportTemplates& set) {
    // Slot 9 is left out, so a null image never reaches AddStlImage.
    for (int slot : {5, 3, 4, 0, 1, 2, 6, 7, 8, 10, 11}) {
        std::size_t size = 0;
        const std::uint8_t* image = TemplateImage(slot, size);
        set.Slot(slot).AddStlImage(image, size);
    }
}

const SupportTemplates& SharedSupportTemplates() {
    // The set is filled before it initialises the static, so no caller sees it half loaded.
    static const SupportTemplates shared = [] {
        SupportTemplates set;
        LoadSupportTemplates(set);
        return set;
    }();
    return shared;
}

}  // namespace JovSupport
