#include "JovFile/ThreemfWriter.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <QFile>
#include <QIODevice>

#include <cstdint>
#include <iostream>

#include "JovFile/ThreemfMatrix.h"

using namespace NMR;

namespace JovCore {

namespace {

constexpr int kKeepType = -1;

// Where lib3mf's package goes: the device, until its first failure. From
// then on every write and seek "succeeds" without touching the device, so
// that lib3mf never meets an error on its own (its package writer would
// throw from a destructor and end the process); the progress callback then
// asks it to stop, and the failure is the writer's result.
struct DeviceSink {
    QIODevice* device = nullptr;
    bool reportProgress = false;
    bool failed = false;
    QString why;

    void Fail() {
        if (failed) return;
        failed = true;
        why = device->errorString();
    }
};

// The callbacks' return value is lib3mf's error code: 0 is success.
std::uint32_t WriteToSink(std::uint8_t* data, std::uint32_t bytes, void* user) {
    auto* sink = static_cast<DeviceSink*>(user);
    if (sink->failed) return 0;
    const char* at = reinterpret_cast<const char*>(data);
    qint64 left = bytes;
    while (left > 0) {
        const qint64 n = sink->device->write(at, left);
        if (n <= 0) {
            sink->Fail();
            return 0;
        }
        at += n;
        left -= n;
    }
    return 0;
}

std::uint32_t SeekSink(std::uint64_t position, void* user) {
    auto* sink = static_cast<DeviceSink*>(user);
    if (!sink->failed && !sink->device->seek(qint64(position))) sink->Fail();
    return 0;
}

bool WritingTrampoline(int percent, ProgressIdentifier, void* user) {
    const auto* sink = static_cast<const DeviceSink*>(user);
    if (sink->failed) return false;
    return !sink->reportProgress || ThreemfProgressSlot::Writing().Forward(percent);
}

MODELTRANSFORM ToLib3mf(const ThreemfTransform& transform) {
    MODELTRANSFORM result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) result.m_fFields[r][c] = transform.m[r][c];
    }
    return result;
}

}  // namespace

ThreemfWriter::ThreemfWriter() {
    error_ = lib3mf_createmodel(&model_);
    ownsModel_ = error_ == LIB3MF_OK;
    if (!ownsModel_) model_ = nullptr;
    std::cout << "[MEMORY] - ThreemfWriter created..." << std::endl;
}

ThreemfWriter::~ThreemfWriter() {
    for (auto& [name, object] : objectsByName_) lib3mf_release(object);
    if (ownsModel_) lib3mf_release(model_);
    std::cout << "[MEMORY] - ThreemfWriter disposed..." << std::endl;
}

bool ThreemfWriter::Check(int result) {
    error_ |= result;
    return result == LIB3MF_OK;
}

QString ThreemfWriter::MakePartNumber(const PartNumberEntries& entries) {
    return MakePartNumberText(entries);
}

bool ThreemfWriter::AddMesh(const std::string& name, int type, const std::vector<float>& vertices,
                            const std::vector<std::uint32_t>& triangles) {
    if (error_ != 0) return false;
    PLib3MFModelMeshObject* object = nullptr;
    if (!Check(lib3mf_model_addmeshobject(model_, &object))) return false;
    bool ok = Check(lib3mf_object_setnameutf8(object, name.c_str()));
    if (ok && type != kKeepType) ok = Check(lib3mf_object_settype(object, DWORD(type)));
    // An empty mesh stays an object without geometry: lib3mf refuses the
    // null arrays of empty vectors, which would fail the whole save.
    if (ok && !vertices.empty()) {
        // lib3mf copies the arrays; its interface takes them as non-const.
        auto* vertexData = reinterpret_cast<MODELMESHVERTEX*>(const_cast<float*>(vertices.data()));
        auto* triangleData =
            reinterpret_cast<MODELMESHTRIANGLE*>(const_cast<std::uint32_t*>(triangles.data()));
        ok = Check(lib3mf_meshobject_setgeometry(object, vertexData, DWORD(vertices.size() / 3),
                                                 triangleData, DWORD(triangles.size() / 3)));
    }
    KeepObject(name, object);
    return ok && error_ == 0;
}

bool ThreemfWriter::AddModelMeshObject(const std::string& name, const std::vector<float>& vertices,
                                       const std::vector<std::uint32_t>& triangles) {
    return AddMesh(name, kKeepType, vertices, triangles);
}

bool ThreemfWriter::AddMeshObject(const std::string& name, const std::vector<float>& vertices,
                                  const std::vector<std::uint32_t>& triangles) {
    return AddMesh(name, THREEMF_OTHER, vertices, triangles);
}

bool ThreemfWriter::AddSupportObject(const std::string& name, const PartNumberEntries& entries) {
    if (error_ != 0) return false;
    if (entries.isEmpty()) return true;
    PLib3MFModelMeshObject* object = nullptr;
    if (!Check(lib3mf_model_addmeshobject(model_, &object))) return false;
    const QByteArray partNumber = MakePartNumber(entries).toUtf8();
    Check(lib3mf_object_setnameutf8(object, name.c_str())) &&
        Check(lib3mf_object_settype(object, DWORD(THREEMF_SUPPORT))) &&
        Check(lib3mf_object_setpartnumberutf8(object, partNumber.constData()));
    KeepObject(name, object);
    return error_ == 0;
}

bool ThreemfWriter::AddComponentsObject(const std::string& name, const PartNumberEntries& entries) {
    if (error_ != 0) return false;
    PLib3MFModelComponentsObject* object = nullptr;
    if (!Check(lib3mf_model_addcomponentsobject(model_, &object))) return false;
    const QByteArray partNumber = MakePartNumber(entries).toUtf8();
    Check(lib3mf_object_setnameutf8(object, name.c_str())) &&
        Check(lib3mf_object_setpartnumberutf8(object, partNumber.constData()));
    KeepObject(name, object);
    return error_ == 0;
}

void ThreemfWriter::KeepObject(const std::string& name, void** object) {
    if (!objectsByName_.emplace(name, object).second) lib3mf_release(object);
}

void** ThreemfWriter::FindObjectByName(const std::string& name) const {
    const auto found = objectsByName_.find(name);
    return found == objectsByName_.end() ? nullptr : found->second;
}

bool ThreemfWriter::AddComponent(const std::string& parentName, const std::string& childName,
                                 const ThreemfTransform& transform) {
    if (error_ != 0) return false;
    void** parent = FindObjectByName(parentName);
    void** child = FindObjectByName(childName);
    bool added = false;
    if (parent && child) {
        BOOL isComponents = false;
        if (Check(lib3mf_object_iscomponentsobject(parent, &isComponents)) && isComponents) {
            MODELTRANSFORM matrix = ToLib3mf(transform);
            PLib3MFModelComponent* component = nullptr;
            added = Check(lib3mf_componentsobject_addcomponent(parent, child, &matrix, &component));
            if (component) lib3mf_release(component);
        }
    }
    return added && error_ == 0;
}

bool ThreemfWriter::AddBuildItem(const std::string& objectName, const ThreemfTransform& transform) {
    if (error_ != 0) return false;
    void** object = FindObjectByName(objectName);
    if (!object) return false;
    MODELTRANSFORM matrix = ToLib3mf(transform);
    PLib3MFModelBuildItem* item = nullptr;
    Check(lib3mf_model_addbuilditem(model_, object, &matrix, &item));
    if (item) lib3mf_release(item);
    return error_ == 0;
}

bool ThreemfWriter::WriteFile(const std::string& pathUtf8, const ThreemfProgress& progress) {
    if (error_ != 0) return false;
    QFile file(QString::fromStdString(pathUtf8));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    bool written = WriteTo(file, progress);
    written = file.flush() && written;
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        return false;
    }
    return true;
}

bool ThreemfWriter::WriteTo(QIODevice& device, const ThreemfProgress& progress, QString* why) {
    if (why) why->clear();
    if (error_ != 0) return false;
    PLib3MFModelWriter* writer = nullptr;
    if (!Check(lib3mf_model_querywriter(model_, format_.c_str(), &writer))) return false;
    ThreemfProgressSlot::Use slot(ThreemfProgressSlot::Writing(), progress);
    DeviceSink sink;
    sink.device = &device;
    sink.reportProgress = bool(progress);
    // The callback also stops lib3mf after a failed write, progress or not.
    bool ok = Check(lib3mf_writer_setprogresscallback(writer, &WritingTrampoline, &sink));
    if (ok) {
        const LIB3MFRESULT result =
            lib3mf_writer_writetocallback(writer, reinterpret_cast<void*>(&WriteToSink),
                                          reinterpret_cast<void*>(&SeekSink), &sink);
        // A stop asked for by a failed write is the device's failure, which
        // leaves the model as it was for another try.
        ok = sink.failed ? false : Check(result);
    }
    lib3mf_release(writer);
    if (sink.failed && why) *why = sink.why;
    return ok && !sink.failed;
}

}  // namespace JovCore
