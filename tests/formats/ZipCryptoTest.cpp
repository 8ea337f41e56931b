// Decryption of ZIP entries: traditional PKWARE encryption as zip, 7z and
// bsdtar write it, WinZip AES of 7z (AE-2) and bsdtar (AE-1 and AE-2), and
// the checks that tell a wrong password from damage.
#include "formats/uZipCrypto.h"
#include "formats/uZipReader.h"

#include "tests/common/ExpectError.h"
#include "tests/formats/ZipTestSupport.h"

#include <gtest/gtest.h>

using namespace ZipTest;

namespace {

const QString Xml = QStringLiteral("zaswiadczenie.xml");
const QString Csv = QStringLiteral("lista.csv");
const QString Empty = QStringLiteral("pusty.txt");

QString WrongPassword(const QString& name)
{
    return QStringLiteral("Nieprawidłowe hasło do pliku %1 w archiwum ZIP.").arg(name);
}

// Each call parses the bytes with a new reader, so a test can alter an archive and see the effect
// at once. Exceptions from opening and from extracting both reach the caller. The name must exist
// in the archive, since the result of IndexOf goes straight to Extract.
QByteArray ExtractEntry(const QByteArray& zip, const QString& name, const QString& password)
{
    const TZipReader reader(zip);
    return reader.Extract(reader.IndexOf(name), password);
}

}  // namespace

TEST(ZipCrypto, EveryKindOfEncryptionExtractsWithItsPassword)
{
    struct {
        const char* File;
        QString Password;
        QString Entry;
        // 1 stands for AE-1 and 2 for AE-2.
        quint16 AesVendor;  // 0: traditional
        // 1, 2 and 3 stand for keys of 128, 192 and 256 bits; 0 goes with traditional encryption.
        quint8 AesStrength;
    } rows[] = {
        {"zip-haslo.zip", PassPolish, Csv, 0, 0},
        {"7z-zipcrypto.zip", PassAscii, Csv, 0, 0},
        {"bsdtar-zipcrypto.zip", PassPolish, Csv, 0, 0},
        {"7z-aes128.zip", PassAscii, Csv, 2, 1},
        {"7z-aes192.zip", PassAscii, Csv, 2, 2},
        {"7z-aes256.zip", PassAscii, Csv, 2, 3},
        {"7z-aes256.zip", PassAscii, QStringLiteral("duzy.bin"), 2, 3},
        {"bsdtar-aes128.zip", PassPolish, Csv, 1, 1},
        {"bsdtar-aes256.zip", PassPolish, Csv, 1, 3},
        // bsdtar writes entries under 20 bytes as AE-2.
        {"bsdtar-aes256.zip", PassPolish, PolishName, 2, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.File) + " " + row.Entry.toStdString());
        const TZipReader reader(Fixture(QString::fromLatin1(row.File)));
        const TZipEntry entry = reader.GetEntry(reader.IndexOf(row.Entry));
        EXPECT_TRUE(entry.Encrypted);
        EXPECT_EQ(entry.AesVendor, row.AesVendor);
        EXPECT_EQ(entry.AesStrength, row.AesStrength);
        // Method 99 is the ZIP marker for WinZip AES; the real compression method sits in the AES
        // extra field. The entry must keep reporting 99, and an entry with traditional encryption
        // must not.
        EXPECT_EQ(entry.Method == 99, row.AesVendor != 0);
        EXPECT_TRUE(reader.Extract(reader.IndexOf(row.Entry), row.Password) == Source(row.Entry));
    }
}

TEST(ZipCrypto, EmptyFilesEncryptedHoldOnlyTheirHeaders)
{
    // AES: salt (16), verifier (2) and code (10); traditional: the 12-byte header.
    const TZipReader aes(Fixture(QStringLiteral("7z-aes256.zip")));
    // 16 + 2 + 10 = 28, so no encrypted byte lies between the verifier and the code. A reader that
    // demands at least one byte of data would refuse this valid entry.
    EXPECT_EQ(aes.GetEntry(aes.IndexOf(Empty)).CompressedSize, 28);
    EXPECT_TRUE(aes.Extract(aes.IndexOf(Empty), PassAscii).isEmpty());
    const TZipReader traditional(Fixture(QStringLiteral("zip-haslo.zip")));
    // All 12 bytes are the encryption header, which leaves 0 bytes of content once it is taken
    // off.
    EXPECT_EQ(traditional.GetEntry(traditional.IndexOf(Empty)).CompressedSize, 12);
    EXPECT_TRUE(traditional.Extract(traditional.IndexOf(Empty), PassPolish).isEmpty());
}

TEST(ZipCrypto, MissingOrWrongPasswordIsAPasswordError)
{
    // An empty password means none was given and asks for one; a password that does not fit gets
    // the other message. Both are EZipPasswordError, so the text is what separates them.
    struct {
        const char* File;
        QString Entry;
        QString Password;
        QString Message;
    } rows[] = {
        {"7z-aes256.zip", Xml, {}, QStringLiteral("Plik zaswiadczenie.xml w archiwum ZIP jest zaszyfrowany - podaj hasło.")},
        {"zip-haslo.zip", Xml, {}, QStringLiteral("Plik zaswiadczenie.xml w archiwum ZIP jest zaszyfrowany - podaj hasło.")},
        {"7z-aes128.zip", Csv, QStringLiteral("haslo123"), WrongPassword(Csv)},
        {"7z-aes256.zip", Csv, QStringLiteral("Haslo1234"), WrongPassword(Csv)},
        {"7z-zipcrypto.zip", Csv, QStringLiteral("haslo123"), WrongPassword(Csv)},
        // The same letters without their Polish marks are another password.
        {"zip-haslo.zip", Csv, QStringLiteral("Zazolc-gesla"), WrongPassword(Csv)},
        {"bsdtar-aes256.zip", Csv, QStringLiteral("Zazolc-gesla"), WrongPassword(Csv)},
        {"bsdtar-zipcrypto.zip", Csv, QStringLiteral("Zazolc-gesla"), WrongPassword(Csv)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.File) + " " + row.Password.toStdString());
        const TZipReader reader(Fixture(QString::fromLatin1(row.File)));
        // The index is looked up once and used for both attempts, the refused one and the one with
        // the right password. Archives whose names start with 7 were made with PassAscii, the
        // other ones in this table with PassPolish.
        const int index = reader.IndexOf(row.Entry);
        ExpectErrorMessage<EZipPasswordError>([&] { reader.Extract(index, row.Password); }, row.Message);
        // The reader stays usable for the next attempt.
        EXPECT_TRUE(reader.Extract(index, row.File[0] == '7' ? PassAscii : PassPolish) == Source(row.Entry));
    }
}

// Both halves alter one byte in the central directory and leave the encrypted data alone, so a
// refusal can come only from what the check byte is compared with. Offsets within a central
// header: flags at 8, time at 12 and 13, CRC at 16 to 19, low byte first.
TEST(ZipCrypto, TraditionalCheckByteIsTheTimeWithADataDescriptorElseTheCrc)
{
    // zip -P streams (flag bit 3): the check byte is the high byte of the
    // time, so an altered time refuses the right password.
    QByteArray streamed = Fixture(QStringLiteral("zip-haslo.zip"));
    const qint64 streamedHeader = CentralHeader(streamed, Xml);
    // The test rests on this flag. If the fixture were made anew without a data descriptor, the
    // altered time below would prove nothing, so the test stops here.
    ASSERT_EQ(ReadZipUInt16(streamed, streamedHeader + 8) & 0x0008, 0x0008);
    // Offset 13 is the high byte of the time. XOR with 1 is sure to change it, whatever value the
    // fixture holds.
    streamed[streamedHeader + 13] = char(streamed[streamedHeader + 13] ^ 0x01);
    ExpectErrorMessage<EZipPasswordError>([&] { ExtractEntry(streamed, Xml, PassPolish); }, WrongPassword(Xml));

    // 7-Zip writes no data descriptor: the time is not looked at, the high
    // byte of the CRC is.
    const QByteArray direct = Fixture(QStringLiteral("7z-zipcrypto.zip"));
    const qint64 directHeader = CentralHeader(direct, Xml);
    ASSERT_EQ(ReadZipUInt16(direct, directHeader + 8) & 0x0008, 0);
    QByteArray otherTime = direct;
    otherTime[directHeader + 13] = char(otherTime[directHeader + 13] ^ 0x01);
    // The altered time must not matter here, so the right password still gives the whole content.
    EXPECT_TRUE(ExtractEntry(otherTime, Xml, PassAscii) == Source(Xml));
    QByteArray otherCrc = direct;
    // Offset 19 is the high byte of the CRC. The password is right, yet the check byte no longer
    // agrees, and that is reported as a wrong password rather than as damage.
    otherCrc[directHeader + 19] = char(otherCrc[directHeader + 19] ^ 0x01);
    ExpectErrorMessage<EZipPasswordError>([&] { ExtractEntry(otherCrc, Xml, PassAscii); }, WrongPassword(Xml));
}

TEST(ZipCrypto, TraditionalGarbageAfterThePasswordCheckIsAWrongPassword)
{
    // A wrong password passes the one-byte check once in 256 times; the
    // garbage it then gives cannot be told from a wrong password either.
    QByteArray zip = Fixture(QStringLiteral("7z-zipcrypto.zip"));
    // The first 12 bytes are the encryption header with the check byte at its end. Offset 40 is
    // byte 28 of the data behind it, so the password check still passes and the trouble shows up
    // later. The cipher's keys depend on the decrypted bytes, so one changed bit also spoils what
    // follows.
    zip[EntryData(zip, Csv) + 40] ^= 0x10;
    ExpectErrorMessage<EZipPasswordError>([&] { ExtractEntry(zip, Csv, PassAscii); }, WrongPassword(Csv));
    QByteArray stored = Fixture(QStringLiteral("zip-haslo.zip"));
    // Offset 100 also lies behind the 12-byte header, at byte 88 of the data.
    stored[EntryData(stored, QStringLiteral("losowe.bin")) + 100] ^= 0x10;
    ExpectErrorMessage<EZipPasswordError>([&] { ExtractEntry(stored, QStringLiteral("losowe.bin"), PassPolish); },
                                          WrongPassword(QStringLiteral("losowe.bin")));
}

TEST(ZipCrypto, AesCrcIsCheckedForAe1Only)
{
    QByteArray ae2 = Fixture(QStringLiteral("7z-aes256.zip"));
    const qint64 ae2Header = CentralHeader(ae2, Csv);
    EXPECT_EQ(ReadZipUInt32(ae2, ae2Header + 16), 0u);  // 7-Zip leaves the CRC out
    // Any CRC must be ignored for AE-2, where the authentication code vouches for the data.
    // Comparing it would refuse this entry, and the untouched one as well, since its field holds
    // 0.
    PutU32(ae2, ae2Header + 16, 0x12345678);
    EXPECT_TRUE(ExtractEntry(ae2, Csv, PassAscii) == Source(Csv));

    QByteArray ae1 = Fixture(QStringLiteral("bsdtar-aes256.zip"));
    // This entry is AE-1, which keeps a real CRC; changing its lowest bit is enough for a
    // mismatch.
    ae1[CentralHeader(ae1, Csv) + 16] ^= 0x01;
    // After AES the data are authentic: a mismatch is damage, not a password.
    ExpectErrorMessage<EZipReaderError>(
        [&] { ExtractEntry(ae1, Csv, PassPolish); },
        QStringLiteral("Plik lista.csv w archiwum ZIP jest uszkodzony (suma kontrolna)."));
}

TEST(ZipCrypto, DamagedAesEntriesAreRefused)
{
    // The offsets below are taken once from the untouched archive. They hold for each damaged copy
    // because the rows overwrite bytes in place and do not change the length. A row that inserts
    // or removes bytes would have to look them up again.
    const QByteArray zip = Fixture(QStringLiteral("7z-aes128.zip"));
    const qint64 header = CentralHeader(zip, Csv);
    // Within the AES extra field the identifier is at 0, the vendor version at 4, the strength at
    // 8 and the actual method at 9 and 10.
    const qint64 extra = AesExtra(zip, Csv);
    const QString unknownAes = QStringLiteral("Plik lista.csv: nieznany rodzaj szyfrowania AES.");
    const QString damaged = QStringLiteral("Archiwum ZIP jest uszkodzone albo niepełne.");
    struct {
        const char* Case;
        // The lambdas capture the offsets above by reference, so they may run only while this
        // test's locals exist.
        std::function<void(QByteArray&)> Damage;
        QString Password;
        QString Message;
        // Says which exception type is expected. An empty password is reported even when the
        // strength is invalid too, so that row expects the password error while the row with the
        // same damage and a password does not.
        bool PasswordError;
    } rows[] = {
        {"encrypted byte altered", [&](QByteArray& z) { z[EntryData(z, Csv) + 30] ^= 0x01; }, PassAscii,
         QStringLiteral("Plik lista.csv w archiwum ZIP jest uszkodzony albo zmieniony (kod uwierzytelnienia AES)."),
         false},
        {"authentication code altered",
         [&](QByteArray& z) { z[EntryData(z, Csv) + ReadZipUInt32(z, header + 20) - 1] ^= 0x01; }, PassAscii,
         QStringLiteral("Plik lista.csv w archiwum ZIP jest uszkodzony albo zmieniony (kod uwierzytelnienia AES)."),
         false},
        {"strength 4", [&](QByteArray& z) { z[extra + 8] = 4; }, PassAscii, unknownAes, false},
        {"no AES extra field", [&](QByteArray& z) { PutU16(z, extra, 0x9902); }, PassAscii, unknownAes, false},
        {"empty password before the strength", [&](QByteArray& z) { z[extra + 8] = 4; }, {},
         QStringLiteral("Plik lista.csv w archiwum ZIP jest zaszyfrowany - podaj hasło."), true},
        // Salt 8 + verifier 2 + code 10 is the least an AES-128 entry holds.
        {"shorter than salt, verifier and code", [&](QByteArray& z) { PutU32(z, header + 20, 19); }, PassAscii,
         damaged, false},
        {"not encrypted, method 99", [&](QByteArray& z) { z[header + 8] = char(z[header + 8] & ~0x01); }, PassAscii,
         damaged, false},
        {"actual method unknown", [&](QByteArray& z) { PutU16(z, extra + 9, 14); }, PassAscii,
         QStringLiteral("Plik lista.csv jest spakowany nieobsługiwaną metodą kompresji (14) - spakuj go metodą "
                        "Deflate."),
         false},
        {"actual method stored although deflated", [&](QByteArray& z) { PutU16(z, extra + 9, 0); }, PassAscii,
         QStringLiteral("Plik lista.csv w archiwum ZIP jest uszkodzony (suma kontrolna)."), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        // Each row starts from a fresh copy, so damage does not add up across rows.
        QByteArray bad = zip;
        row.Damage(bad);
        if (row.PasswordError)
            ExpectErrorMessage<EZipPasswordError>([&] { ExtractEntry(bad, Csv, row.Password); }, row.Message);
        else
            ExpectErrorMessage<EZipReaderError>(
                [&] {
                    // Should EZipPasswordError count as an EZipReaderError, the outer check alone
                    // would accept it. Catching it here makes the wrong type a failure of its own
                    // and lets its text be seen.
                    try {
                        ExtractEntry(bad, Csv, row.Password);
                    } catch (const EZipPasswordError& e) {
                        ADD_FAILURE() << "password error: " << e.what();
                    }
                },
                row.Message);
    }
}

TEST(ZipCrypto, ShortTraditionalDataAreDamage)
{
    QByteArray zip = Fixture(QStringLiteral("7z-zipcrypto.zip"));
    // 11 is one byte less than the 12-byte encryption header. With no complete header there is no
    // check byte to judge the password by, so this must be damage and not a password error.
    PutU32(zip, CentralHeader(zip, Xml) + 20, 11);
    ExpectErrorMessage<EZipReaderError>([&] { ExtractEntry(zip, Xml, PassAscii); },
                                        QStringLiteral("Archiwum ZIP jest uszkodzone albo niepełne."));
}

TEST(ZipCrypto, PrimitivesFollowTheirStandards)
{
    // RFC 2202, test case 2.
    EXPECT_EQ(HmacSha1(QByteArrayLiteral("what do ya want for nothing?"), QByteArrayLiteral("Jefe")).toHex(),
              QByteArrayLiteral("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"));
    // WinZip's counter blocks under the FIPS-197 AES-128 key, XORed onto
    // zeros: AES of 01 00 .. 00, then of 02 00 .. 00 (little-endian counter
    // from 1), the last block cut to the data.
    const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    // XOR with zeros shows the key stream itself. 20 bytes take one full block of 16 and 4 bytes
    // of the second, so the result covers both the counter's step and the cut.
    EXPECT_EQ(AesCtrCrypt(key, QByteArray(20, '\0')).toHex(),
              QByteArrayLiteral("e37cd363dd7c87a09aff0e3e60e09c82fb8ae31b"));
    // Counter mode encrypts and decrypts by the same XOR. This works because each call starts its
    // counter at 1 again; a counter carried over between calls would not give the text back.
    EXPECT_TRUE(AesCtrCrypt(key, AesCtrCrypt(key, QByteArrayLiteral("Zaświadczenie"))) ==
                QByteArrayLiteral("Zaświadczenie"));
    // Empty data need no cipher at all, even with an unusable key.
    EXPECT_TRUE(AesCtrCrypt(QByteArray(15, 'k'), QByteArray()).isEmpty());
    // AES takes keys of 16, 24 or 32 bytes, so 15 must fail as soon as there is data to process.
    ExpectErrorMessage<EZipReaderError>([&] { AesCtrCrypt(QByteArray(15, 'k'), QByteArray(4, 'x')); },
                                        QStringLiteral("Błąd odszyfrowania archiwum ZIP (EVP_aes_ecb), kod 0x00000000."));
}
