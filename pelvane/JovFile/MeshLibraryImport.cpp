/*
 * Runs one mesh-library conversion under a process-wide lock, checks the result against free
 * memory and the array's size limit, and copies it out before the library frees it.
 */
#include "JovFile/MeshLibraryImport.h"

#include <climits>

#include "Common/MeshLibraryFunctions.h"
#include "Common/PhysicalMemoryChecker.h"
#include "JovFile/LoadResult.h"

std::mutex& MeshLibraryCallMutex() {
    static std::mutex mutex;
    return mutex;
}

int ReadCadThroughMeshLibrary(MeshLibraryFunctions& library, const QString& path,
                              QVector<float>* out, int noTrianglesResult) {
    if (!library.importStep) return noTrianglesResult;
    std::lock_guard<std::mutex> lock(MeshLibraryCallMutex());
    float* soup = nullptr;
    unsigned count = 0;
    library.importStep(path.toUtf8().constData(), &soup, &count);
    int result = LoadResult::kSuccess;
    if (count == 0 || !soup) {
        result = noTrianglesResult;
    } else if (!PhysicalMemoryChecker::IsMemorySufficient(
                   PhysicalMemoryChecker::TriangleBytes(count)) ||
               quint64(count) * 9 > quint64(INT_MAX / int(sizeof(float))) - out->size()) {
        result = LoadResult::kOutOfMemory;
    } else {
        // The test above keeps the old size plus count * 9 within INT_MAX / 4 = 536870911, so
        // these ints can't overflow; an empty out takes up to 59652323 triangles.
        const int floats = int(count * 9);
        const int start = out->size();
        out->resize(start + floats);
        std::copy(soup, soup + floats, out->data() + start);
    }
    // Comes after the copy, as soup is the library's memory, and also runs when the result was
    // refused.
    if (library.freeAllArray) library.freeAllArray();
    return result;
}
