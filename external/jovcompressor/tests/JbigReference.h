#pragma once
// jbigkit's encoders with the options the library's encoders reproduce, as
// the reference their bytes are compared with.
#include <cstddef>
#include <vector>

/// The T.82 BIE (jbg_enc_*) and the T.85 BIE (jbg85_enc_*) of widthBits x
/// rows pixels packed in rows of widthBits / 8 bytes.
std::vector<unsigned char> ReferenceT82(const unsigned char* rows, unsigned long widthBits,
                                        unsigned long rowCount);
std::vector<unsigned char> ReferenceT85(const unsigned char* rows, unsigned long widthBits,
                                        unsigned long rowCount);

/// jbigkit's output callback for both encoders: appends the bytes to the
/// std::vector<unsigned char> that file points to.
inline void AppendBytes(unsigned char* start, std::size_t length, void* file) {
    auto* out = static_cast<std::vector<unsigned char>*>(file);
    out->insert(out->end(), start, start + length);
}
