#pragma once
// A small writer of legacy segmented project files for the tests: markers,
// lengths, counts, type words, coordinates and support entry values through
// the program's substitution table; header, padding, normals and the bytes
// that the reader skips as they are.
#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "JovFile/LegacyByteTable.h"
#include "testing/MeshFixtures.h"

class LegacyWriter {
  public:
    explicit LegacyWriter(std::uint8_t version = 0x01) {
        bytes_.append(char(0x3D));
        bytes_.append(char(version));
        bytes_.append(2, '\0');
    }
    LegacyWriter& Marker(std::uint8_t second) {
        Encoded(0xFF);
        Encoded(second);
        return *this;
    }
    LegacyWriter& Word(std::uint32_t word) {
        for (int i = 0; i < 4; ++i) Encoded(std::uint8_t(word >> (8 * i)));
        return *this;
    }
    LegacyWriter& Float(float value) {
        std::uint32_t word;
        std::memcpy(&word, &value, 4);
        return Word(word);
    }
    LegacyWriter& Double(double value) {
        std::uint64_t word;
        std::memcpy(&word, &value, 8);
        return Word(std::uint32_t(word)).Word(std::uint32_t(word >> 32));
    }
    LegacyWriter& Floats(std::initializer_list<float> values) {
        for (float value : values) Float(value);
        return *this;
    }
    /// The head of a support segment whose payload of payloadBytes follows.
    LegacyWriter& SupportHead(std::uint32_t payloadBytes) {
        return Marker(0xCB).Word(payloadBytes);
    }
    LegacyWriter& Raw(int count, char value = 0) {
        bytes_.append(count, value);
        return *this;
    }
    LegacyWriter& Segment(std::uint8_t marker, int payload) {
        return Marker(marker).Word(std::uint32_t(payload)).Raw(payload, 'x');
    }
    /// A mesh record of the soup; extra adds to the length field only.
    LegacyWriter& Mesh(const jov::testing::Soup& soup, int extra = 0) {
        const std::uint32_t n = std::uint32_t(soup.TriangleCount());
        Marker(0xCA).Word(84 + 50 * n + std::uint32_t(extra)).Raw(80).Word(n);
        for (std::size_t t = 0; t < n; ++t) {
            Raw(12);
            for (int c = 0; c < 9; ++c) {
                std::uint32_t word;
                std::memcpy(&word, &soup.corners[t * 9 + std::size_t(c)], 4);
                Word(word);
            }
            Raw(2);
        }
        Raw(extra);
        return *this;
    }
    /// One support segment of kind and item size with count items.
    LegacyWriter& Support(std::uint32_t typeWord, std::uint32_t count, int itemBytes) {
        return Marker(0xCB)
            .Word(8 + count * std::uint32_t(itemBytes))
            .Word(typeWord)
            .Word(count)
            .Raw(int(count) * itemBytes, 's');
    }
    LegacyWriter& EmptySupport() { return Marker(0xCB).Word(0); }
    LegacyWriter& Base(std::uint32_t baseType) {
        return Marker(0xCB).Word(8).Word(1013 | baseType << 16).Raw(4);
    }
    std::string Bytes() const { return bytes_.toStdString(); }
    int Size() const { return int(bytes_.size()); }

  private:
    void Encoded(std::uint8_t value) { bytes_.append(char(LegacyByteTable::Encode(value))); }
    QByteArray bytes_;
};
