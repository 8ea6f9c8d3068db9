/*
 * Checks the panel checksum, which is a static function and needs no loaded library, and the
 * jovfile binding's answers when exports or the library itself are missing.
 */
#include "Common/JovCryptology.h"

#include <gtest/gtest.h>

#include "BindingTestSupport.h"
#include "testing/TempFolder.h"

TEST(JovCryptology, PanelChecksumSumsOffsets256To21759) {
    jov::testing::TempFolder folder("pelvane-crypto");
    // 21760 bytes is the shortest image accepted. The 100 at offset 255 is left out, so the sum is
    // 3 + 4 = 7, padded to three digits.
    std::string image(21760, '\0');
    image[255] = 100;  // before the summed range
    image[256] = 3;
    image[21759] = 4;
    EXPECT_EQ(JovCryptology::GetCheckSum_LCMPanel(QString::fromStdString(folder.Write("a", image))),
              QStringLiteral("007"));
    // Bytes count as unsigned: 21504 of them at 255 give 5483520, and the bytes after offset 21759
    // add nothing.
    std::string full(30000, static_cast<char>(0xFF));
    EXPECT_EQ(JovCryptology::GetCheckSum_LCMPanel(QString::fromStdString(folder.Write("b", full))),
              QString::number(21504 * 255));
    // One byte too few gives an empty text, not a partial sum.
    EXPECT_EQ(JovCryptology::GetCheckSum_LCMPanel(
                  QString::fromStdString(folder.Write("c", std::string(21759, '\1')))),
              QString());
    EXPECT_EQ(JovCryptology::GetCheckSum_LCMPanel(QString::fromStdString(folder.File("none"))),
              QString());
}

TEST(JovCryptology, MissingExportsGiveEmptyTexts) {
    JovCryptology binding;
    binding.EnsureLoaded(NoExportsLibraryPath());
    // Encryption, decryption and hashing all answer a missing export with an empty text, so
    // callers cannot tell the cause from the result.
    EXPECT_EQ(binding.Encrypt_AES_ECB_PKSC7_BASE64(QStringLiteral("text"), QStringLiteral("k")),
              QString());
    EXPECT_EQ(binding.Decrypt_AES_ECB_PKSC7_BASE64(QStringLiteral("dGV4dA=="), QStringLiteral("k")),
              QString());
    EXPECT_EQ(binding.Encrypt_AES_CBC_PKSC7(QStringLiteral("t"), QStringLiteral("k"), "iv"),
              QString());
    EXPECT_EQ(binding.GetChecksum_SHA2(QStringLiteral("/etc/hostname")), QString());
}

TEST(JovCryptology, LoadFailureThrowsItsMessage) {
    JovCryptology binding;
    try {
        binding.EnsureLoaded(TestLibraryPath("no_such_jovfile"));
        FAIL() << "no exception";
    } catch (const char* message) {
        EXPECT_STREQ(message, "jovfile.dll: Failed to load library.");
    }
}
