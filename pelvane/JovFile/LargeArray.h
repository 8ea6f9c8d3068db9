#pragma once
// Output arrays of an import, written once right after they are allocated.
// Fresh memory is mapped in 4 KiB pages as it is first written, each a fault
// of its own; for arrays of tens of megabytes those faults cost several
// times the copy that fills them. The storage is therefore asked for as huge
// pages and faulted in with one call before it is filled (one call maps
// them faster than the threads that fill them would, each faulting its own
// part). Arrays that are written whole right away skip the zero fill.
#include <QArrayData>
#include <QVector>

#include <climits>
#include <cstddef>
#include <vector>

/// The most floats a QVector<float> holds in Qt 5 (its allocation size is an
/// int of bytes, less the header).
constexpr qint64 kMostVectorFloats = (INT_MAX - 64) / qint64(sizeof(float));

/// Hints that the whole 2 MiB pages inside [data, data + bytes) be backed by
/// huge pages and maps them writable at once. Only advice: a kernel that
/// declines leaves the memory as it was. Nothing for ranges under 4 MiB.
void PrepareLargeArray(void* data, std::size_t bytes);

/// A vector of size elements whose values are unspecified, for an array that
/// the caller writes whole before anything reads it: no zero fill. Its
/// storage has room for exactly size elements and is prepared as above. T
/// must be a type that QVector copies as plain bytes.
template <typename T>
QVector<T> UninitializedLargeArray(int size) {
    static_assert(!QTypeInfo<T>::isComplex && QTypeInfo<T>::isRelocatable);
    if (size <= 0) return QVector<T>();
    QTypedArrayData<T>* data = QTypedArrayData<T>::allocate(std::size_t(size));
    Q_CHECK_PTR(data);
    data->size = size;
    PrepareLargeArray(data->data(), std::size_t(size) * sizeof(T));
    return QVector<T>(QArrayDataPointerRef<T>{data});
}

/// Makes array size value-initialised elements (what it held is not kept),
/// new storage prepared as above.
template <typename T>
void AllocateLargeArray(QVector<T>& array, int size) {
    array.clear();
    if (array.capacity() < size) {
        array.reserve(size);
        PrepareLargeArray(array.data(), std::size_t(array.capacity()) * sizeof(T));
    }
    array.resize(size);
}

template <typename T>
void AllocateLargeArray(std::vector<T>& array, std::size_t size) {
    array.clear();
    if (array.capacity() < size) {
        array.reserve(size);
        PrepareLargeArray(array.data(), array.capacity() * sizeof(T));
    }
    array.resize(size);
}
