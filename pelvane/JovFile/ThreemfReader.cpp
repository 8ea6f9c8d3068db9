/*
 * Answers questions about one 3MF package from one of two stores: the plain tables the project
 * scan filled, or a live lib3mf model. A read first clears the earlier state, then has the package
 * checked, and then fills one store. A query tests the sticky error first, then the scanned
 * tables, and only then asks lib3mf, so both stores give answers of the same form. On the lib3mf
 * side the object handles are listed at the first question by id and owned here until the next
 * read or destruction.
 */
#include "JovFile/ThreemfReader.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <algorithm>
#include <iostream>

#include "JovFile/LargeArray.h"
#include "JovFile/ThreemfMatrix.h"

using namespace NMR;

namespace JovCore {

namespace {

// lib3mf takes a plain function pointer, which cannot carry the caller's progress object. The
// object is therefore found through the reading slot, and the user pointer stays unused.
bool ReadingTrampoline(int percent, ProgressIdentifier, void*) {
    return ThreemfProgressSlot::Reading().Forward(percent);
}

// Copies three rows of four values, row for row, without transposing. Callers come here only for
// an item that has a transform; other entries keep the value they were constructed with.
void CopyTransform(const MODELTRANSFORM& from, ThreemfTransform& to) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) to.m[r][c] = from.m_fFields[r][c];
    }
}

}  // namespace

ThreemfReader::ThreemfReader() {
    std::cout << "[MEMORY] - ThreemfReader created..." << std::endl;
}

ThreemfReader::~ThreemfReader() {
    // The object handles go before the model they were obtained from.
    ReleaseObjects();
    if (model_) lib3mf_release(model_);
    std::cout << "[MEMORY] - ThreemfReader disposed...." << std::endl;
}

// Success is 0, so ORing it in changes nothing, and a later success never clears an earlier
// failure. Two different failures mix their bits (1 and 4 give 5), so after several the value says
// that something failed, not what. The return value judges this call alone and can be true while
// the sticky error is set.
bool ThreemfReader::Check(int result) {
    error_ |= result;
    return result == LIB3MF_OK;
}

void ThreemfReader::ReleaseObjects() {
    for (auto& entry : objectsById_) lib3mf_release(entry.second);
    objectsById_.clear();
    // Without this the next model would be taken as already listed, and every lookup would answer
    // null from the empty map.
    objectsListed_ = false;
}

void ThreemfReader::Reset() {
    ReleaseObjects();
    if (model_) {
        lib3mf_release(model_);
        model_ = nullptr;
    }
    scanned_.reset();
    error_ = 0;
}

bool ThreemfReader::CheckPackage(const std::string& pathUtf8, const ThreemfProgress& progress) {
    // A refused package reads as a failed one: no model, and the sticky
    // error makes every later question return nothing.
    packageCheck_ = ThreemfPackageCheck::Check(pathUtf8, limits_,
                                               [&progress] { return !progress || progress(-1); });
    if (packageCheck_ != ThreemfPackageCheck::Result::kFits) {
        // The queries compare the error with 0 only, so it does not matter that the cast may turn
        // the code negative.
        error_ = static_cast<int>(LIB3MF_FAIL);
        return false;
    }
    return true;
}

bool ThreemfReader::ReadFile(const std::string& pathUtf8, const ThreemfProgress& progress) {
    Reset();
    return CheckPackage(pathUtf8, progress) && ReadWithLib3mf(pathUtf8, progress);
}

bool ThreemfReader::ReadProjectFile(const std::string& pathUtf8, const ThreemfProgress& progress) {
    Reset();
    if (!CheckPackage(pathUtf8, progress)) return false;
    // The scan fills a local model that becomes the reader's own only on kRead. Tables left half
    // filled by a scan that gave up or was cancelled are dropped and can never answer a query.
    auto scanned = std::make_unique<ThreemfScannedModel>();
    switch (ThreemfProjectScan::Read(pathUtf8, *scanned, progress)) {
        case ThreemfProjectScan::Result::kRead:
            scanned_ = std::move(scanned);
            return true;
        // A cancel must not fall through to lib3mf, which would start the read again. The error is
        // set so that the queries refuse.
        case ThreemfProjectScan::Result::kCancelled:
            error_ = static_cast<int>(LIB3MF_FAIL);
            return false;
        // No error is set here: the sticky error is still 0 and the scanned tables are null, so
        // the lib3mf read starts as it does from ReadFile.
        case ThreemfProjectScan::Result::kNotProjectLayout:
            break;
    }
    return ReadWithLib3mf(pathUtf8, progress);
}

bool ThreemfReader::ReadWithLib3mf(const std::string& pathUtf8, const ThreemfProgress& progress) {
    // Assigned instead of ORed, which loses nothing because both callers have just reset the
    // error. After a failure the handle is set to null so that neither Reset nor the destructor
    // releases it.
    error_ = lib3mf_createmodel(&model_);
    if (error_ != LIB3MF_OK) {
        model_ = nullptr;
        return false;
    }
    PLib3MFModelReader* reader = nullptr;
    if (!Check(lib3mf_model_queryreader(model_, format_.c_str(), &reader))) return false;
    // The slot must hold the progress before lib3mf can call the trampoline, and this object stays
    // in scope until the function returns, past the whole read.
    ThreemfProgressSlot::Use slot(ThreemfProgressSlot::Reading(), progress);
    if (progress &&
        !Check(lib3mf_reader_setprogresscallback(reader, &ReadingTrampoline, nullptr))) {
        lib3mf_release(reader);
        return false;
    }
    // The result is kept in the sticky error, so the reader can be released on success and failure
    // alike before the outcome is judged. After a failed read the model handle stays set until
    // Reset or the destructor; the queries refuse because of the error, not because of a null
    // model.
    Check(lib3mf_reader_readfromfileutf8(reader, pathUtf8.c_str()));
    lib3mf_release(reader);
    return error_ == LIB3MF_OK;
}

// Call only while the scanned tables exist, as each caller checks first. The pointer is borrowed
// and ends with those tables at the next read.
const ThreemfScannedObject* ThreemfReader::FindScanned(int objectId) const {
    const auto found = scanned_->objects.find(objectId);
    return found == scanned_->objects.end() ? nullptr : &found->second;
}

void** ThreemfReader::FindObjectById(int objectId) {
    // The model does not change after the read: its objects are listed once
    // and kept, so that a project of thousands of supports is not walked
    // once per question.
    if (!objectsListed_) {
        // Set before the walk, so a listing that fails midway is not started again.
        objectsListed_ = true;
        PLib3MFModelResourceIterator* iterator = nullptr;
        if (!Check(lib3mf_model_getobjects(model_, &iterator))) return nullptr;
        BOOL hasNext = false;
        while (Check(lib3mf_resourceiterator_movenext(iterator, &hasNext)) && hasNext) {
            PLib3MFModelResource* resource = nullptr;
            if (!Check(lib3mf_resourceiterator_getcurrent(iterator, &resource))) break;
            DWORD id = 0;
            // The map owns a handle only once emplace has taken it. When the id cannot be read, or
            // the id is already listed, the handle is released here or it would leak. For a
            // repeated id the first object stays, and no error is set.
            if (!Check(lib3mf_resource_getresourceid(resource, &id)) ||
                !objectsById_.emplace(int(id), resource).second) {
                lib3mf_release(resource);
            }
        }
        // Only the iterator is released; the listed handles live on in the map.
        lib3mf_release(iterator);
    }
    const auto found = objectsById_.find(objectId);
    return found == objectsById_.end() ? nullptr : found->second;
}

bool ThreemfReader::GetBuildObjects(ThreemfItemEntries& items) {
    items.clear();
    if (error_ != 0) return false;
    if (scanned_) {
        items = scanned_->build;
        return true;
    }
    if (!model_) return false;
    PLib3MFModelBuildItemIterator* iterator = nullptr;
    if (!Check(lib3mf_model_getbuilditems(model_, &iterator))) return false;
    bool ok = true;
    BOOL hasNext = false;
    // The move's result is stored in ok inside the condition to tell two endings apart: a failed
    // move leaves ok false, while running out of items leaves it true. A package without build
    // items therefore returns true with an empty list.
    while (ok && (ok = Check(lib3mf_builditemiterator_movenext(iterator, &hasNext))) && hasNext) {
        PLib3MFModelBuildItem* item = nullptr;
        if (!Check(lib3mf_builditemiterator_getcurrent(iterator, &item))) {
            ok = false;
            break;
        }
        ThreemfItemEntry entry;
        DWORD id = 0;
        BOOL hasTransform = false;
        ok = Check(lib3mf_builditem_getobjectresourceid(item, &id)) &&
             Check(lib3mf_builditem_hasobjecttransform(item, &hasTransform));
        if (ok && hasTransform) {
            MODELTRANSFORM transform;
            ok = Check(lib3mf_builditem_getobjecttransform(item, &transform));
            if (ok) CopyTransform(transform, entry.transform);
        }
        // Released before ok is looked at, so that an item that failed halfway is given back as
        // well.
        lib3mf_release(item);
        if (ok) {
            entry.objectId = static_cast<int>(id);
            items.push_back(entry);
        }
    }
    lib3mf_release(iterator);
    return ok;
}

bool ThreemfReader::IsKind(void** object, bool mesh) {
    // lib3mf 1 casts the handle to the kind a call is made for and calls
    // through that kind's virtual table: a mesh call on a components object
    // (or the other way round) lands in the wrong function.
    BOOL is = false;
    const int result = mesh ? lib3mf_object_ismeshobject(object, &is)
                            : lib3mf_object_iscomponentsobject(object, &is);
    return Check(result) && is;
}

bool ThreemfReader::GetComponentItems(int objectId, ThreemfItemEntries& items) {
    items.clear();
    if (error_ != 0) return false;
    if (scanned_) {
        const ThreemfScannedObject* object = FindScanned(objectId);
        if (!object || !object->isComponents) return false;
        items = object->components;
        return true;
    }
    if (!model_) return false;
    void** object = FindObjectById(objectId);
    // Asking a mesh object for components is an ordinary false and sets no error, so the parsers
    // may go on with other objects.
    if (!object || !IsKind(object, false)) return false;
    DWORD count = 0;
    bool ok = Check(lib3mf_componentsobject_getcomponentcount(object, &count));
    for (DWORD i = 0; ok && i < count; ++i) {
        PLib3MFModelComponent* component = nullptr;
        if (!(ok = Check(lib3mf_componentsobject_getcomponent(object, i, &component)))) break;
        ThreemfItemEntry entry;
        DWORD id = 0;
        BOOL hasTransform = false;
        ok = Check(lib3mf_component_getobjectresourceid(component, &id)) &&
             Check(lib3mf_component_hastransform(component, &hasTransform));
        if (ok && hasTransform) {
            MODELTRANSFORM transform;
            ok = Check(lib3mf_component_gettransform(component, &transform));
            if (ok) CopyTransform(transform, entry.transform);
        }
        lib3mf_release(component);
        entry.objectId = static_cast<int>(id);
        if (ok) items.push_back(entry);
    }
    return ok && error_ == 0;
}

bool ThreemfReader::GetObjectType(int objectId, int& type, bool& isComponents) {
    if (error_ != 0) return false;
    if (scanned_) {
        const ThreemfScannedObject* object = FindScanned(objectId);
        if (!object) return false;
        isComponents = object->isComponents;
        type = object->type;
        return true;
    }
    if (!model_) return false;
    void** object = FindObjectById(objectId);
    if (!object) return false;
    BOOL components = false;
    DWORD objectType = 0;
    // Both questions can be put to either kind of object, so IsKind is not needed first.
    const bool ok = Check(lib3mf_object_iscomponentsobject(object, &components)) &&
                    Check(lib3mf_object_gettype(object, &objectType));
    if (!ok) return false;
    isComponents = components > 0;
    // The value is unsigned, so one comparison covers 0 to 3. For a 4 the caller's type stays and
    // the call still returns true; the project parser presets THREEMF_MODEL, so there an unknown
    // type counts as a model.
    if (objectType <= THREEMF_SOLIDSUPPORT) {
        type = static_cast<int>(objectType);
    } else {
        std::cerr << "undefined object type." << std::flush;
    }
    return true;
}

bool ThreemfReader::GetModelObject(int objectId, std::vector<float>& vertices,
                                   std::vector<std::uint32_t>& triangles) {
    // The float and index buffers are handed to lib3mf as arrays of these structs. Any padding in
    // them would shift each element after the first, so a different layout must stop the build.
    static_assert(sizeof(MODELMESHVERTEX) == 3 * sizeof(float));
    static_assert(sizeof(MODELMESHTRIANGLE) == 3 * sizeof(std::uint32_t));
    if (error_ != 0) return false;
    if (scanned_) {
        const ThreemfScannedObject* object = FindScanned(objectId);
        if (!object || object->isComponents) return false;
        // Both arrays get their full size first, because std::copy writes into existing elements
        // and does not grow the target.
        AllocateLargeArray(triangles, object->triangles.size());
        AllocateLargeArray(vertices, object->vertices.size());
        std::copy(object->triangles.cbegin(), object->triangles.cend(), triangles.begin());
        std::copy(object->vertices.cbegin(), object->vertices.cend(), vertices.begin());
        return true;
    }
    if (!model_) return false;
    void** object = FindObjectById(objectId);
    if (!object || !IsKind(object, true)) return false;
    DWORD triangleCount = 0;
    DWORD vertexCount = 0;
    bool ok = Check(lib3mf_meshobject_gettrianglecount(object, &triangleCount)) &&
              Check(lib3mf_meshobject_getvertexcount(object, &vertexCount));
    if (ok) {
        // Widened before multiplying: 1,500,000,000 triangles need 4,500,000,000 indices, which
        // would wrap around in a 32-bit DWORD.
        AllocateLargeArray(triangles, std::size_t(triangleCount) * 3);
        AllocateLargeArray(vertices, std::size_t(vertexCount) * 3);
        // The arrays are read whole: one call each instead of one per index.
        if (triangleCount > 0) {
            ok = Check(lib3mf_meshobject_gettriangleindices(
                object, reinterpret_cast<MODELMESHTRIANGLE*>(triangles.data()), triangleCount,
                nullptr));
        }
        // With a count of zero the call is skipped, as for the triangles above, since an empty
        // vector's data pointer may be null. A mesh without content still returns true with empty
        // arrays.
        if (ok && vertexCount > 0) {
            ok = Check(lib3mf_meshobject_getvertices(
                object, reinterpret_cast<MODELMESHVERTEX*>(vertices.data()), vertexCount, nullptr));
        }
    }
    return ok && error_ == 0;
}

bool ThreemfReader::GetPartNumber(int objectId, PartNumberEntries& entries) {
    entries.clear();
    if (error_ != 0) return false;
    if (scanned_) {
        const ThreemfScannedObject* object = FindScanned(objectId);
        if (!object) return false;
        // An object without a part number is no failure: the entries stay empty and the call
        // returns true, as it does for a needed size of 0 from lib3mf.
        if (!object->partNumber.empty())
            entries = SplitPartNumberText(QString::fromUtf8(object->partNumber.c_str()));
        return true;
    }
    if (!model_) return false;
    void** object = FindObjectById(objectId);
    if (!object) return false;
    ULONG needed = 0;
    // The first call passes no buffer and only asks for the size. For a size of 10 the text below
    // gets 11 zeroed characters, leaving room for a terminator, and the second call fills it.
    bool ok = Check(lib3mf_object_getpartnumberutf8(object, nullptr, 0, &needed));
    if (ok && needed > 0) {
        std::string text(std::size_t(needed) + 1, '\0');
        ok = Check(lib3mf_object_getpartnumberutf8(object, text.data(), needed + 1, &needed));
        if (ok) {
            // The second call has overwritten the size, so it is held to the buffer's length.
            // Reading through c_str then stops at the first zero character, whether or not the
            // size counted the terminator.
            text.resize(std::min<std::size_t>(needed, text.size()));
            entries = SplitPartNumberText(QString::fromUtf8(text.c_str()));
        }
    }
    return ok;
}

bool ThreemfReader::GetTriangleCount(int objectId, int& count) {
    if (error_ != 0) return false;
    if (scanned_) {
        const ThreemfScannedObject* object = FindScanned(objectId);
        if (!object || object->isComponents) return false;
        // Three indices make a triangle, so 36 stored indices give 12. The count is left as given
        // whenever the call returns false.
        count = static_cast<int>(object->triangles.size() / 3);
        return true;
    }
    if (!model_) return false;
    void** object = FindObjectById(objectId);
    if (!object || !IsKind(object, true)) return false;
    DWORD triangles = 0;
    const bool ok = Check(lib3mf_meshobject_gettrianglecount(object, &triangles));
    if (ok) count = static_cast<int>(triangles);
    return ok;
}

}  // namespace JovCore
