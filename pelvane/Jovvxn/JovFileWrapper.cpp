/*
 * Adapts the container library's exports to Qt types. Each operation looks up its export by name
 * when called, converts texts on the way in or out, and falls back to a default or leaves its
 * outputs alone when the lookup finds nothing. Load or LoadHeader opens the one container that the
 * getters then read and Close ends, so a reader's whole sequence belongs inside one lock.
 * ReadSTLVertices joins two steps: ReadSTL fetches the embedded bytes, and StlImageVertices
 * decodes them without the library.
 */
#include "Jovvxn/JovFileWrapper.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <string>

#include "Controller/Printer/PrinterModels.h"
#include "jovfile/JovFile.h"

namespace {

std::u16string WidePath(const QString& path) {
    // Both types hold 16-bit UTF-16 units, so the path is copied as it is, without a conversion
    // that could lose characters.
    return std::u16string(reinterpret_cast<const char16_t*>(path.utf16()), path.size());
}

QString Text(const std::string& s) {
    return QString::fromUtf8(s.data(), int(s.size()));
}

// Binary STL layout: an 80-byte header, a 4-byte facet count, then from byte 84 one 50-byte record
// per facet, made of a 12-byte normal, 36 bytes of corners and a 2-byte attribute.
constexpr std::size_t kStlHeaderBytes = 80;
constexpr std::size_t kStlImageStart = 84;
constexpr std::size_t kStlFacetBytes = 50;
constexpr std::size_t kStlNormalBytes = 12;

}  // namespace

JovFileWrapper::JovFileWrapper()
    : LibraryBinding("jovfile", "jovfile.dll: Failed to load library.") {}

JovFileWrapper::~JovFileWrapper() = default;

JovFileWrapper& JovFileWrapper::Instance() {
    static JovFileWrapper binding;
    // Runs on every call and outside the constructor, so a load that throws still leaves the
    // binding object built.
    binding.EnsureLoaded();
    return binding;
}

int JovFileWrapper::Load(const QString& path) const {
    if (!QFileInfo::exists(path)) return 99;
    // The pointer type comes from the library header's declaration, so the call keeps to that
    // signature.
    auto f = Resolve<decltype(&::Load)>("Load");
    return f ? f(WidePath(path)) : -1;
}

int JovFileWrapper::LoadHeader(const QString& path) const {
    if (!QFileInfo::exists(path)) return 99;
    auto f = Resolve<decltype(&::LoadHeader)>("LoadHeader");
    return f ? f(WidePath(path)) : -1;
}

QString JovFileWrapper::MachineNameOfId(const QString& machineId) {
    for (const PrinterModel& model : PrinterModels()) {
        // A model without a code would otherwise match the bare identifier "00001".
        if (*model.modelCode == '\0') continue;
        if (machineId == QString::fromLatin1(model.modelCode) + QLatin1String("00001"))
            return QString::fromLatin1(model.name);
    }
    return QStringLiteral("Unknown type");
}

QString JovFileWrapper::GetMachineName() const {
    auto f = Resolve<decltype(&::GetMachineID)>("GetMachineID");
    return MachineNameOfId(f ? Text(f()) : QString());
}

void JovFileWrapper::GetFileArguments(int& layerCount, int& printTimeSeconds, QString& resinId,
                                      float& resinAmount, float& layerHeight, int& quality,
                                      int& modelValue, int& compressedTotal, QString& formatVersion,
                                      QString& fileVersion) const {
    auto f = Resolve<decltype(&::GetFileArguments)>("GetFileArguments");
    // Without the export the caller's variables keep their values, so they need initial values
    // before the call.
    if (!f) return;
    std::string resin, format, file;
    f(layerCount, printTimeSeconds, resin, resinAmount, layerHeight, quality, modelValue,
      compressedTotal, format, file);
    resinId = Text(resin);
    formatVersion = Text(format);
    fileVersion = Text(file);
}

void JovFileWrapper::GetPrintInfo2(int& v1, QString& v2, QString& v3, QString& v4, float& v5,
                                   int& v6, QString& v7, float& v8, float& v9, int& v10) const {
    auto f = Resolve<decltype(&::GetPrintInfo2)>("GetPrintInfo2");
    if (!f) return;
    std::string s2, s3, s4, s7;
    f(v1, s2, s3, s4, v5, v6, s7, v8, v9, v10);
    v2 = Text(s2);
    v3 = Text(s3);
    v4 = Text(s4);
    v7 = Text(s7);
}

void JovFileWrapper::GetPrintInfo3(int& v1, QString& v2, QString& v3, QString& v4, float& v5,
                                   int& v6, QString& v7, float& v8, float& v9, int& v10, int& v11,
                                   int& v12, int& v13) const {
    auto f = Resolve<decltype(&::GetPrintInfo3)>("GetPrintInfo3");
    if (!f) return;
    std::string s2, s3, s4, s7;
    f(v1, s2, s3, s4, v5, v6, s7, v8, v9, v10, v11, v12, v13);
    v2 = Text(s2);
    v3 = Text(s3);
    v4 = Text(s4);
    v7 = Text(s7);
}

std::vector<char> JovFileWrapper::ReadSTL() const {
    auto f = Resolve<decltype(&::ReadSTL)>("ReadSTL");
    std::vector<unsigned char> bytes;
    if (f) f(bytes);
    return std::vector<char>(bytes.begin(), bytes.end());
}

QVector<float> JovFileWrapper::GetModelValues() const {
    auto f = Resolve<decltype(&::GetModelValues)>("GetModelValues");
    std::vector<float> values;
    // A non-zero result counts as no values, even if the vector was partly filled.
    if (!f || f(values) != 0) return {};
    return QVector<float>(values.begin(), values.end());
}

QVector<float> JovFileWrapper::StlImageVertices(const std::vector<char>& bytes,
                                                const std::function<bool(int)>& progress) {
    QVector<float> vertices;
    if (bytes.size() < kStlImageStart) return vertices;
    const quint32 count = qFromLittleEndian<quint32>(bytes.data() + kStlHeaderBytes);
    // The count is used as an int below, where a set top bit would turn it negative.
    if (count == 0 || (count & 0x80000000u) != 0) return vertices;
    // The count comes from the file: it must not claim more facets than the
    // bytes hold.
    if ((bytes.size() - kStlImageStart) / kStlFacetBytes < count) return vertices;
    vertices.reserve(int(count) * 9);
    int reported = 0;
    for (quint32 i = 0; i < count; ++i) {
        // Skips the facet's normal: the corners of facet 2 start at byte 84 + 2 * 50 + 12 = 196.
        const char* corners =
            bytes.data() + kStlImageStart + std::size_t(i) * kStlFacetBytes + kStlNormalBytes;
        for (int k = 0; k < 9; ++k) {
            // Reading the bits as a little-endian integer and copying them into the float works on
            // either byte order and needs no alignment of the source.
            const quint32 bits = qFromLittleEndian<quint32>(corners + 4 * k);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            vertices.append(v);
        }
        if (progress) {
            // Reports only when the whole percentage rises: four facets give 25, 50, 75 and 100,
            // and a million facets still give at most 100 calls.
            const int p = int(float(i + 1) / float(count) * 100.0f);
            if (p > reported) {
                reported = p;
                if (!progress(p)) return QVector<float>();
            }
        }
    }
    return vertices;
}

QVector<float> JovFileWrapper::ReadSTLVertices(const std::function<bool(int)>& progress) const {
    return StlImageVertices(ReadSTL(), progress);
}

void JovFileWrapper::Close() const {
    if (auto f = Resolve<decltype(&::Close)>("Close")) f();
}

void JovFileWrapper::LockContainer() const {
    if (auto f = Resolve<decltype(&::LockContainer)>("LockContainer")) f();
}

int JovFileWrapper::TryLockContainer(int timeoutMs) const {
    if (auto f = Resolve<decltype(&::TryLockContainer)>("TryLockContainer")) return f(timeoutMs);
    LockContainer();
    return 0;
}

// The lock nests, so each lock taken needs its own unlock from the same thread.
void JovFileWrapper::UnlockContainer() const {
    if (auto f = Resolve<decltype(&::UnlockContainer)>("UnlockContainer")) f();
}
