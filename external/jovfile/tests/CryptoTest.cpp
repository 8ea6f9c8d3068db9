/*
 * Checks AES, Base64 and SHA-256 helpers against known answers, round trips and input they must
 * refuse. Hex turns the written-out vectors into bytes, and a refusal shows as an empty result.
 */
#include "Crypto.h"

#include <gtest/gtest.h>

using namespace jovfile;

namespace {
Bytes Hex(const std::string& hex) {
    Bytes b;
    // Two digits make one byte; an odd last digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        b.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return b;
}
}  // namespace

TEST(Crypto, AesMatchesTheStandardVectorAndPadsAFullBlock) {
    const Bytes key = Hex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = Hex("00112233445566778899aabbccddeeff");
    const auto cipher = AesEncrypt(plain, key, {});
    ASSERT_TRUE(cipher);
    // Sixteen plain bytes fill a block, so the padding adds a second one. The vector covers the
    // first block alone.
    ASSERT_EQ(32u, cipher->size());
    EXPECT_EQ(Hex("69c4e0d86a7b0430d8cdb78070b4c55a"),
              Bytes(cipher->begin(), cipher->begin() + 16));
    EXPECT_EQ(plain, AesDecrypt(*cipher, key, {}));

    const Bytes iv(16, 7);
    const auto cbc = AesEncrypt(plain, key, iv);
    ASSERT_TRUE(cbc);
    EXPECT_NE(*cipher, *cbc);
    EXPECT_EQ(plain, AesDecrypt(*cbc, key, iv));
}

TEST(Crypto, AesRefusesWrongKeysAndBadPadding) {
    // Fifteen bytes is no AES key length, and the next line's IV is shorter than the 16-byte
    // block.
    EXPECT_FALSE(AesEncrypt({1}, Bytes(15, 0), {}));
    EXPECT_FALSE(AesEncrypt({1}, Bytes(16, 0), Bytes(8, 0)));
    EXPECT_FALSE(AesDecrypt(Bytes(16, 0), Bytes(16, 1), {}));  // padding does not check out
    // Ciphertext must be a multiple of 16 bytes.
    EXPECT_FALSE(AesDecrypt(Bytes(15, 0), Bytes(16, 1), {}));
}

TEST(Crypto, Base64AcceptsLineBreaksAndRefusesGarbage) {
    const std::string text = Base64Encode({'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ("aGVsbG8=", text);
    struct Case {
        std::string in;
        bool ok;
    };
    const Case cases[] = {
        {"aGVsbG8=", true},  {"aGVs\nbG8=\n", true},  {"aGVsbG8=\r\n", true}, {"aGVsbG8", false},
        {"aGVs*G8=", false}, {"aGVsbG8=aGVs", false}, {"a===", false},        {"", true}};
    for (const Case& c : cases) {
        const auto out = Base64Decode(c.in);
        EXPECT_EQ(c.ok, out.has_value()) << c.in;
        // Empty input decodes to no bytes, not to hello.
        if (c.ok && !c.in.empty()) {
            EXPECT_EQ(Bytes({'h', 'e', 'l', 'l', 'o'}), *out);
        }
    }
}

TEST(Crypto, Sha256OfAbc) {
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
              Sha256Hex("abc", 3));
}
