/*
 * Checks the DES-CBC text cipher against fixed Base64 answers, then its padded lengths, its use of
 * the key and IV bytes, and the inputs it refuses. The cipher functions return an optional, so a
 * failure stays distinct from a successful empty text. The last test goes one level up:
 * CryptoParameter holds key, IV and text, Cryptolizer takes a pointer to it, and CryptoProxy
 * writes the result to an output string.
 */
#include "DesCbc.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "CryptoParameter.h"
#include "CryptoProxy.h"

namespace JovConfig::EncryptProxy {
namespace {

const std::string kKey = "47350618";
const std::string kIv = "61572804";

TEST(DesCbc, KnownAnswersWithTheDefaultKey) {
    // Computed independently with the command-line cipher tool.
    EXPECT_EQ(DesCbcEncryptBase64("", kKey, kIv), "CpREmMSwsrQ=");
    EXPECT_EQ(DesCbcEncryptBase64("Zerin 1.0A", kKey, kIv), "NIzdlZLOFn1ZEeIgwuDARA==");
    EXPECT_EQ(DesCbcDecryptBase64("NIzdlZLOFn1ZEeIgwuDARA==", kKey, kIv), "Zerin 1.0A");
    EXPECT_EQ(DesCbcDecryptBase64("CpREmMSwsrQ=", kKey, kIv), "");
    // One line break after the text, and the empty text itself.
    for (const char* text : {"NIzdlZLOFn1ZEeIgwuDARA==\n", "NIzdlZLOFn1ZEeIgwuDARA==\r\n"})
        EXPECT_EQ(DesCbcDecryptBase64(text, kKey, kIv), "Zerin 1.0A");
    for (const char* text : {"", "\n", "\r\n"}) EXPECT_EQ(DesCbcDecryptBase64(text, kKey, kIv), "");
}

TEST(DesCbc, LengthsFollowThePadding) {
    // Padding adds 1 to 8 bytes, so the cipher text has (plain / 8 + 1) * 8 bytes, and Base64
    // makes 4 characters of each 3 bytes begun. 7 gives 8 bytes and 12 characters, 8 gives 16 and
    // 24, 300 gives 304 and 408.
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 12},  {7, 12},  {8, 24},
                                                         {15, 24}, {16, 32}, {300, 408}};
    for (const auto& [plain, encoded] : cases) {
        std::string text(plain, 'x');
        auto cipher = DesCbcEncryptBase64(text, kKey, kIv);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), encoded) << plain;
        EXPECT_EQ(cipher->find('\n'), std::string::npos);
        EXPECT_EQ(DesCbcDecryptBase64(*cipher, kKey, kIv), text);
    }
}

TEST(DesCbc, OnlyTheFirstEightKeyBytesCount) {
    EXPECT_EQ(DesCbcEncryptBase64("abc", kKey + "tail", kIv + "more"),
              DesCbcEncryptBase64("abc", kKey, kIv));
    // A plain C string ends at its first zero byte, so both calls encrypt the same five
    // characters.
    EXPECT_EQ(DesCbcEncryptBase64("stops\0here", kKey, kIv),
              DesCbcEncryptBase64("stops", kKey, kIv));
}

TEST(DesCbc, BadInputFails) {
    const std::string good = *DesCbcEncryptBase64("hello", kKey, kIv);
    struct Case {
        std::string text, key, iv;
    };
    // A lone carriage return is not a line break, and two line breaks are one too many. Cutting
    // the first character leaves 11, which is no multiple of four.
    const Case decryptCases[] = {
        {"\r", kKey, kIv},          {"not base64!", kKey, kIv},
        {good + "\n\n", kKey, kIv}, {"QUJD", kKey, kIv},  // 3 bytes
        {good, "short", kIv},       {good, kKey, "1234567"},
        {"====", kKey, kIv},        {good.substr(1), kKey, kIv},
    };
    for (const auto& c : decryptCases) {
        EXPECT_EQ(DesCbcDecryptBase64(c.text, c.key, c.iv), std::nullopt) << c.text;
    }
    EXPECT_EQ(DesCbcEncryptBase64("x", "1234567", kIv), std::nullopt);
    EXPECT_EQ(DesCbcEncryptBase64("x", kKey, ""), std::nullopt);
    // A wrong key is not detected: its result is meaningless but bounded.
    auto wrong = DesCbcDecryptBase64(good, "00000000", kIv);
    ASSERT_TRUE(wrong);
    // The cipher text is a single 8-byte block, so no result can be longer than that.
    EXPECT_LE(wrong->size(), 8u);
}

TEST(CryptoProxy, DefaultKeyComesFromTheSetting) {
    CryptoParameter parameter;
    EXPECT_EQ(parameter.key(), kKey);
    EXPECT_EQ(parameter.iv(), kIv);
    // Set before `changed` is built, so that its default key is the new one; the differing cipher
    // text below proves it was used.
    setenv("JOV_CONFIG_DES_KEY", "abcdefgh", 1);
    CryptoParameter changed;
    changed.setText("Zerin 1.0A");
    CryptoProxy proxy(std::make_unique<Cryptolizer>(&changed));
    std::string out;
    ASSERT_TRUE(proxy.encrypt(out));
    EXPECT_NE(out, "NIzdlZLOFn1ZEeIgwuDARA==");
    EXPECT_EQ(changed.text(), "Zerin 1.0A");  // the record is not changed
    // The proxy works on `changed` through the pointer, so decrypt reads the cipher text stored
    // here.
    changed.setText(out);
    ASSERT_TRUE(proxy.decrypt(out));
    EXPECT_EQ(out, "Zerin 1.0A");
    unsetenv("JOV_CONFIG_DES_KEY");
}

}  // namespace
}  // namespace JovConfig::EncryptProxy
