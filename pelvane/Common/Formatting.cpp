/*
 * Forwards print-file calls to functions looked up by name in the jovformatting library. Each
 * method states the export's signature itself, resolves it at the moment of the call and passes
 * its arguments on unchanged. The name and the signature are matched by hand, so both have to
 * agree with the library's binary; the compiler cannot check them. Exports that take long rows of
 * integers get their types from the small templates at the top.
 */
#include "Common/Formatting.h"

#include <utility>

namespace {

// Turns any index into int, so that expanding a pack of N indices writes N int parameters.
template <std::size_t>
using IntArg = int;

// For the indices 0, 1, 2 this is int (*)(int, int, int).
template <std::size_t... I>
using IntsExport = int (*)(IntArg<I>...);

// Spreads the array into separate arguments, values[0], values[1] and so on; it must hold at least
// as many values as there are indices.
template <std::size_t... I>
int CallWithInts(IntsExport<I...> f, const int* values, std::index_sequence<I...>) {
    return f(values[I]...);
}

// Calls an export that takes N separate ints with the first N elements of values. The lambda is
// never run: decltype only reads its return type, which is the function pointer type with N
// parameters.
template <std::size_t N, typename Binding>
int CallIntsExport(const Binding& binding, const char* name, const int* values) {
    using Export = decltype([]<std::size_t... I>(std::index_sequence<I...>) {
        return IntsExport<I...>{};
    }(std::make_index_sequence<N>()));
    // The word template is needed because the type of binding is itself a template parameter;
    // without it the < would be read as a comparison.
    auto f = binding.template Resolve<Export>(name);
    return f != nullptr ? CallWithInts(f, values, std::make_index_sequence<N>()) : -1;
}

using DlpRecord = int (*)(int, int, int, int, int, int, int, int, int, int, int, double, int, int,
                          int, int);

}  // namespace

Formatting::Formatting()
    : LibraryBinding("jovformatting", "jovformatting.dll: Failed to load library.") {}

Formatting::~Formatting() = default;

// The object is built once, but EnsureLoaded is called every time, after the static is complete.
// An exception from it therefore leaves the object in place for the next call.
Formatting& Formatting::Instance() {
    static Formatting binding;
    binding.EnsureLoaded();
    return binding;
}

int Formatting::API_Initial(const char* printerModelName, unsigned layerCount, unsigned a, bool b,
                            int c, int d, int e) const {
    using F = int (*)(const char*, unsigned, unsigned, bool, int, int, int);
    auto f = Resolve<F>("API_Initial");
    return f != nullptr ? f(printerModelName, layerCount, a, b, c, d, e) : -1;
}

int Formatting::API_SetFile(const char16_t* path) const {
    auto f = Resolve<int (*)(const char16_t*)>("API_SetFile");
    return f != nullptr ? f(path) : -1;
}

int Formatting::API_SetFileVersion(const char* version) const {
    auto f = Resolve<int (*)(const char*)>("API_SetFileVersion");
    return f != nullptr ? f(version) : -1;
}

int Formatting::API_SetHWID(const char* hardwareId) const {
    auto f = Resolve<int (*)(const char*)>("API_SetHWID");
    return f != nullptr ? f(hardwareId) : -1;
}

// Reads v[0] to v[11], so the array needs twelve entries; it is not touched when the export is
// missing.
void Formatting::API_SetModulesVersion(const char* const* v) const {
    using C = const char*;
    using F = void (*)(C, C, C, C, C, C, C, C, C, C, C, C);
    if (auto f = Resolve<F>("API_SetModulesVersion")) {
        f(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
    }
}

int Formatting::API_SetPreviewImageData(const void* png, unsigned byteCount) const {
    auto f = Resolve<int (*)(const void*, unsigned)>("API_SetPreviewImageData");
    return f != nullptr ? f(png, byteCount) : -1;
}

int Formatting::API_SetSTL2(const void* stl, unsigned byteCount, float sizeX, float sizeY,
                            float sizeZ, float posX, float posY, float posZ, float scaleX,
                            float scaleY, float scaleZ) const {
    using F = int (*)(const void*, unsigned, float, float, float, float, float, float, float, float,
                      float);
    auto call = Resolve<F>("API_SetSTL2");
    return call != nullptr
               ? call(stl, byteCount, sizeX, sizeY, sizeZ, posX, posY, posZ, scaleX, scaleY, scaleZ)
               : -1;
}

int Formatting::API_SetResin(const char* name, const char* resin, unsigned index, float value,
                             int level) const {
    auto f = Resolve<int (*)(const char*, const char*, unsigned, float, int)>("API_SetResin");
    return f != nullptr ? f(name, resin, index, value, level) : -1;
}

// With no result to return, a missing export goes unnoticed by the caller.
void Formatting::API_SetLowResoResin(bool enable, unsigned value) const {
    if (auto f = Resolve<void (*)(bool, unsigned)>("API_SetLowResoResin")) {
        f(enable, value);
    }
}

// The 11 is both the number of parameters of the export and the number of ints read from values11;
// a change to one is a change to the other.
int Formatting::API_AddPrintParameterLSU(const int* values11) const {
    return CallIntsExport<11>(*this, "API_AddPrintParameterLSU", values11);
}

// The double sits in the middle of the record as the twelfth argument, after v[0] to v[10] and
// before w[0] to w[3].
int Formatting::API_AddPrintParameterDLP(const int* v, double layerValue, const int* w) const {
    auto f = Resolve<DlpRecord>("API_AddPrintParameterDLP");
    return f != nullptr ? f(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                            layerValue, w[0], w[1], w[2], w[3])
                        : -1;
}

// Uses the same DlpRecord layout as API_AddPrintParameterDLP, so a change to that type changes
// both calls.
int Formatting::API_AddPrintParameterAV120vR(const int* v, double layerValue, const int* w) const {
    auto f = Resolve<DlpRecord>("API_AddPrintParameterAV120vR");
    return f != nullptr ? f(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                            layerValue, w[0], w[1], w[2], w[3])
                        : -1;
}

int Formatting::API_AddPrintParameterAV150vR(const int* values19) const {
    return CallIntsExport<19>(*this, "API_AddPrintParameterAV150vR", values19);
}

int Formatting::API_SetThreadNumber(unsigned count) const {
    auto f = Resolve<int (*)(unsigned)>("API_SetThreadNumber");
    return f != nullptr ? f(count) : -1;
}

// Check for a negative result before using it as an index: -1 is what a missing export gives.
int Formatting::API_GetAvailableImageIndex(int timeoutMs) const {
    auto f = Resolve<int (*)(int)>("API_GetAvailableImageIndex");
    return f != nullptr ? f(timeoutMs) : -1;
}

// progress is a plain function pointer and cannot carry captured state; this call has no context
// argument either.
int Formatting::API_GenerateLayerDataThread3(unsigned layer, unsigned image, const void* bits,
                                             unsigned byteCount, LayerProgress progress) const {
    using F = int (*)(unsigned, unsigned, const void*, unsigned, LayerProgress);
    auto f = Resolve<F>("API_GenerateLayerDataThread3");
    return f != nullptr ? f(layer, image, bits, byteCount, progress) : -1;
}

// Here bits is writable, because draw fills it. Since draw runs on the library's thread, whatever
// context points to must be usable from a thread other than the caller's.
int Formatting::API_GenerateLayerDataThread4(unsigned layer, unsigned image, void* bits,
                                             unsigned byteCount, DrawLayer draw, void* context,
                                             LayerProgress progress) const {
    using F = int (*)(unsigned, unsigned, void*, unsigned, DrawLayer, void*, LayerProgress);
    auto f = Resolve<F>("API_GenerateLayerDataThread4");
    return f != nullptr ? f(layer, image, bits, byteCount, draw, context, progress) : -1;
}

int Formatting::API_SetLayerPixelBytes(int bytes) const {
    auto f = Resolve<int (*)(int)>("API_SetLayerPixelBytes");
    return f != nullptr ? f(bytes) : -1;
}

int Formatting::API_WaitAllThreads2(int timeoutMs) const {
    auto f = Resolve<int (*)(int)>("API_WaitAllThreads2");
    return f != nullptr ? f(timeoutMs) : -1;
}

int Formatting::API_GeneratePrintFile() const {
    auto f = Resolve<int (*)()>("API_GeneratePrintFile");
    return f != nullptr ? f() : -1;
}

void Formatting::API_Close() const {
    if (auto f = Resolve<void (*)()>("API_Close")) {
        f();
    }
}
