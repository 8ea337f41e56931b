/*
 * Checks the white-list store from both sides: what the builder writes is compared byte by byte
 * with the expected layout, then read back through the store class. A builder collects a header,
 * key hashes and masks in memory, and SaveToFile sorts them, drops duplicates and puts the file in
 * place; the header must be set before that. A store opened on the path checks header and size
 * first and then answers lookups from the file. The failure tests damage or cut such a file, or
 * make the write fail, and compare the error text and what is left in the folder.
 */
#include "transfers/uWhiteListStore.h"

#include "tests/common/FileFaults.h"
#include "tests/common/FileWriteFaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Gives a repeatable key for each number: 128 hex digits in lower case, from a single round of
// hashing. Different numbers give different keys, so tests can name keys that were added and keys
// that were not.
QString H(int i) { return WhiteListHash(QStringLiteral("klucz %1").arg(i), 1); }

// Returns the message of the error that the call raises. A call that raises nothing yields a text
// that equals no expected message, so a missing error fails the comparison. Exceptions of other
// types pass through and fail the test.
template <typename F>
QString ErrorOf(F&& f)
{
    try {
        f();
    } catch (const EWhiteListError& e) {
        return e.message();
    }
    return QStringLiteral("<nie zgłoszono wyjątku>");
}

// A file that cannot be opened reads as empty, so callers notice it through their comparison of
// size or content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed on return, so a store opened next sees all the bytes. A failed assertion
// leaves only this function, not the test that called it.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Each test gets a temporary folder of its own, which is removed with the fixture; the listings of
// leftover files depend on that.
class WhiteListStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const QDate day{2024, 1, 15};

    QString Path(const QString& name) const { return dir.filePath(name); }

    // A store of three active keys (one added twice, in both letter cases),
    // two exempt keys (one shared with the active section) and three masks.
    QString SaveSample(TWhiteListFileInfo* info = nullptr)
    {
        TWhiteListStoreBuilder b;
        b.SetHeader(day, 7);
        b.AddHash(wssActive, H(1));
        b.AddHash(wssActive, H(2));
        b.AddHash(wssActive, H(1).toUpper());
        b.AddHash(wssActive, H(3));
        b.AddHash(wssExempt, H(3));
        b.AddHash(wssExempt, H(4));
        b.AddMask(QStringLiteral("6110901014YYYYXXXXXXXXYYYY"));
        b.AddMask(QStringLiteral("0010901014XXXXXXXXXXXXXXXX"));
        b.AddMask(QStringLiteral("6110901014YYYYXXXXXXXXYYYY"));
        b.AddMask(QStringLiteral("22105000990000XXXXXXXXXXXX"));
        // Hashes are only counted as added, so the repeated one still makes four here and is
        // dropped when saving. Masks are compared on adding: of the four, the repeated one does
        // not count.
        EXPECT_EQ(b.GetCount(wssActive), 4);
        EXPECT_EQ(b.MaskCount(), 3);
        const QString path = Path(TWhiteListStore::FileNameFor(day));
        const TWhiteListFileInfo saved = b.SaveToFile(path);
        if (info)
            *info = saved;
        return path;
    }
};

}  // namespace

TEST_F(WhiteListStoreTest, SavesTheLayoutAndFindsKeys)
{
    TWhiteListFileInfo saved;
    const QString path = SaveSample(&saved);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("20240115.qirwl"));
    // The returned counts are those of the file, after duplicates are dropped: four active hashes
    // became three.
    EXPECT_EQ(saved.ActiveCount, 3);
    EXPECT_EQ(saved.ExemptCount, 2);
    EXPECT_EQ(saved.MaskCount, 3);
    EXPECT_EQ(saved.Transformations, 7);
    EXPECT_EQ(saved.FileDate, day);

    const QByteArray bytes = ReadAll(path);
    // A header of 160 bytes, five keys of 16 and three masks of 26 characters make 318 bytes.
    ASSERT_EQ(bytes.size(), 160 + 16 * 5 + 26 * 3);
    // The length is given because the eighth byte is a zero, at which a plain C string would end.
    EXPECT_EQ(bytes.left(8), QByteArray("QIRWL01\0", 8));
    // From offset 8 the header holds 32-bit little-endian numbers: the format version, the day as
    // the number 20240115, the transformations, the counts of active keys, exempt keys and masks,
    // and the size of a key.
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 8), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 12), 20240115);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 16), 7);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 20), 3);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 24), 2);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 28), 3);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 32), 16);
    // The build time, a double, takes offsets 36 to 43. The source hash follows in 64 bytes from
    // 44 and the reserved bytes from 108 to the end of the header.
    EXPECT_EQ(bytes.mid(44, 116), QByteArray(116, '\0'));  // no source hash, reserved zero

    // Each key record holds the first 8 digest bytes reversed, then bytes 16..9.
    QList<QByteArray> records;
    // Only the active section, the first three records. Both lists are sorted as bytes before
    // comparing, because the file is ordered by the keys as numbers, which differs from the order
    // of the reversed bytes.
    for (int i = 0; i < 3; ++i)
        records.append(bytes.mid(160 + 16 * i, 16));
    std::sort(records.begin(), records.end());
    QList<QByteArray> expected;
    for (int i : {1, 2, 3}) {
        const QByteArray digest = QByteArray::fromHex(H(i).toLatin1());
        // Reversing eight bytes gives the little-endian form of a number read with its highest
        // byte first: 01 02 .. 08 is stored as 08 .. 02 01. The remaining 48 bytes of the digest
        // are not stored, so a key is matched by its first 128 bits.
        QByteArray rec = digest.left(8);
        std::reverse(rec.begin(), rec.end());
        QByteArray lo = digest.mid(8, 8);
        std::reverse(lo.begin(), lo.end());
        expected.append(rec + lo);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(records, expected);
    // Masks in ascending order, digits before "X" before "Y".
    EXPECT_EQ(bytes.mid(160 + 80), QByteArray("0010901014XXXXXXXXXXXXXXXX"
                                              "22105000990000XXXXXXXXXXXX"
                                              "6110901014YYYYXXXXXXXXYYYY"));

    TWhiteListStore store(path);
    EXPECT_EQ(store.FileDate(), day);
    EXPECT_EQ(store.Transformations(), 7);
    EXPECT_EQ(store.ActiveCount(), 3);
    EXPECT_EQ(store.ExemptCount(), 2);
    EXPECT_EQ(store.MaskCount(), 3);
    EXPECT_EQ(store.SourceHash(), QString());
    // The build time is taken from the clock when saving, so a minute of difference is allowed.
    EXPECT_LE(qAbs(store.BuiltAt().secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(store.Info().ActiveCount, 3);

    // Starts as exempt, so that reading active afterwards proves that the call set it.
    TWhiteListSection section = wssExempt;
    EXPECT_TRUE(store.Find(H(1).toUpper(), section));
    EXPECT_EQ(section, wssActive);
    EXPECT_TRUE(store.Find(H(3), section));
    EXPECT_EQ(section, wssActive);  // in both sections: active wins
    EXPECT_TRUE(store.Find(H(4), section));
    EXPECT_EQ(section, wssExempt);
    // After a miss the section is set back to active, although the call before left it exempt.
    // Only the returned value tells whether the key was found.
    EXPECT_FALSE(store.Find(H(5), section));
    EXPECT_EQ(section, wssActive);
    EXPECT_FALSE(store.Contains(wssExempt, H(1)));
    // The first 32 hex digits cover the 16 stored bytes, so they are enough for a lookup.
    EXPECT_TRUE(store.Contains(wssExempt, H(4).left(32)));

    // The bank is read from places 3 to 10 of a mask: 61 10901014 YYYY and so on. The two leading
    // characters play no part, so both masks of this bank come back, in file order.
    EXPECT_EQ(store.MasksForBank(QStringLiteral("10901014")),
              QStringList({QStringLiteral("0010901014XXXXXXXXXXXXXXXX"), QStringLiteral("6110901014YYYYXXXXXXXXYYYY")}));
    EXPECT_EQ(store.MasksForBank(QStringLiteral("10500099")), QStringList({QStringLiteral("22105000990000XXXXXXXXXXXX")}));
    EXPECT_TRUE(store.MasksForBank(QStringLiteral("12345678")).isEmpty());
}

TEST_F(WhiteListStoreTest, BinarySearchOverManyKeys)
{
    TWhiteListStoreBuilder b;
    b.SetHeader(day, 1);
    // Multiples of three go to the exempt section, which gives 1000 exempt and 2000 active keys.
    for (int i = 0; i < 3000; ++i)
        b.AddHash(i % 3 ? wssActive : wssExempt, H(i));
    const QString path = Path(QStringLiteral("duzy.qirwl"));
    b.SaveToFile(path);

    const QByteArray bytes = ReadAll(path);
    // Reads a record as its two 64-bit halves; the second begins at 168, eight bytes after the
    // first.
    auto keyAt = [&](int i) {
        return TWhiteListHashKey{qFromLittleEndian<quint64>(bytes.constData() + 160 + 16 * i),
                                 qFromLittleEndian<quint64>(bytes.constData() + 168 + 16 * i)};
    };
    // Binary search needs ascending keys. The strict comparison also rules out duplicates within
    // the active section, records 0 to 1999.
    for (int i = 1; i < 2000; ++i)
        ASSERT_LT(keyAt(i - 1), keyAt(i)) << i;

    TWhiteListStore store(path);
    ASSERT_EQ(store.ActiveCount(), 2000);
    ASSERT_EQ(store.ExemptCount(), 1000);
    for (int i = 0; i < 3000; ++i) {
        TWhiteListSection s;
        ASSERT_TRUE(store.Find(H(i), s)) << i;
        EXPECT_EQ(s, i % 3 ? wssActive : wssExempt) << i;
    }
    // A hundred keys that were never added must be missed, wherever they fall among the stored
    // ones.
    for (int i = 3000; i < 3100; ++i)
        EXPECT_FALSE(store.Contains(wssActive, H(i))) << i;
}

TEST_F(WhiteListStoreTest, EmptyStoreAndSourceHash)
{
    TWhiteListStoreBuilder b;
    b.SetHeader(day, 1);
    const QString sourceHash = WhiteListHash(QStringLiteral("plik json"), 1);
    // The hash goes in with capital letters and must come back in lower case, since it is stored
    // as bytes and not as text.
    b.SetSourceHash(sourceHash.toUpper());
    // Neither folder on this path exists yet; saving creates them.
    const QString path = Path(QStringLiteral("pusty/podkatalog/20240115.qirwl"));
    const TWhiteListFileInfo info = b.SaveToFile(path);
    EXPECT_EQ(info.SourceHash, sourceHash);
    // Without keys and masks the file is the header alone, and it must still open and answer
    // lookups.
    EXPECT_EQ(QFileInfo(path).size(), 160);
    {
        TWhiteListStore store(path);
        EXPECT_EQ(store.SourceHash(), sourceHash);
        EXPECT_EQ(store.Info().SourceHash, sourceHash);
        EXPECT_FALSE(store.Contains(wssActive, H(1)));
        EXPECT_TRUE(store.MasksForBank(QStringLiteral("10901014")).isEmpty());
    }

    // One digit short, the text counts as no hash and clears the one set before, without an error.
    // This differs from AddHash, which refuses a text of this length. The builder can be saved
    // again after the change.
    b.SetSourceHash(sourceHash.left(127));
    b.SaveToFile(path);
    EXPECT_EQ(ReadAll(path).mid(44, 64), QByteArray(64, '\0'));
    EXPECT_EQ(TWhiteListStore(path).SourceHash(), QString());
}

TEST_F(WhiteListStoreTest, RefusesEveryCorruption)
{
    const QByteArray good = ReadAll(SaveSample());
    // Wrong header fields and files too short for a header give the first message. The second is
    // for a header that looks right but has an impossible day or counts that do not fit the file
    // size.
    const QString notStore = QStringLiteral("Plik %1 nie jest plikiem danych białej listy lub jest uszkodzony.");
    const QString badSize = QStringLiteral("Plik danych białej listy %1 jest uszkodzony (nieprawidłowy rozmiar).");
    // Returns a copy of the good file with one 32-bit header number replaced, so each case has a
    // single fault.
    auto patched = [&](int offset, qint32 value) {
        QByteArray b = good;
        qToLittleEndian(value, b.data() + offset);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // Replaces the zero that ends the marker, so a check of only its first seven characters would
    // let this file through.
    QByteArray badMagic = good;
    badMagic[7] = '1';
    // With 4 active keys the header asks for 334 bytes where the file has 318. The largest count
    // asks for over 34 GB of keys, a size that does not fit in 32 bits. The day 20240231 has the
    // right form but is not in the calendar.
    const Case cases[] = {
        {"wersja 2", patched(8, 2), notStore},
        {"rozmiar klucza 32", patched(32, 32), notStore},
        {"ujemna liczba czynnych", patched(20, -1), notStore},
        {"ujemna liczba zwolnionych", patched(24, -1), notStore},
        {"ujemna liczba masek", patched(28, -1), notStore},
        {"zero transformacji", patched(16, 0), notStore},
        {"zły znacznik", badMagic, notStore},
        {"krótszy od nagłówka", good.left(100), notStore},
        {"pusty", QByteArray(), notStore},
        {"bajt więcej", good + '\0', badSize},
        {"bajt mniej", good.left(good.size() - 1), badSize},
        {"31 lutego", patched(12, 20240231), badSize},
        {"dzień zero", patched(12, 0), badSize},
        {"liczba czynnych za duża", patched(20, 4), badSize},
        {"ogromne liczby", patched(20, 0x7fffffff), badSize},
    };
    for (const Case& c : cases) {
        const QString path = Path(QStringLiteral("zepsuty.qirwl"));
        WriteAll(path, c.bytes);
        EXPECT_EQ(ErrorOf([&] { TWhiteListStore s(path); }), c.message.arg(path)) << c.name;
    }

    // The system's own reason follows the colon, so only the beginning of the message is compared.
    const QString missing = Path(QStringLiteral("brak.qirwl"));
    EXPECT_TRUE(ErrorOf([&] { TWhiteListStore s(missing); })
                    .startsWith(QStringLiteral("Nie można otworzyć pliku danych białej listy %1: ").arg(missing)));
}

TEST_F(WhiteListStoreTest, UnreadableBuildTimeIsNoTime)
{
    const QString path = SaveSample();
    QByteArray bytes = ReadAll(path);
    // None of these values can become a date, and converting them to an integer unchecked would be
    // undefined in C++. The build time is only informative, so the store still opens and simply
    // has no valid time.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300}) {
        qToLittleEndian(bad, bytes.data() + 36);
        WriteAll(path, bytes);
        TWhiteListStore store(path);
        EXPECT_FALSE(store.BuiltAt().isValid()) << bad;
        EXPECT_EQ(store.ActiveCount(), 3);
    }
}

TEST_F(WhiteListStoreTest, LookupsOnATruncatedFile)
{
    const QString path = SaveSample();
    TWhiteListStore store(path);
    // The size was checked when the store was opened; the cut comes after that. Keys begin at
    // offset 160, so none of them is left in the file.
    ASSERT_TRUE(QFile::resize(path, 100));
    // A text that yields no key is answered without touching the file...
    EXPECT_FALSE(store.Contains(wssActive, H(1).left(31)));
    QString bad = H(1);
    // The bad character stands within the first 32 digits, the part that forms the key.
    bad[20] = u'z';
    EXPECT_FALSE(store.Contains(wssActive, bad));
    // ...a real lookup hits the missing bytes and reports it.
    EXPECT_TRUE(ErrorOf([&] { store.Contains(wssActive, H(1)); })
                    .startsWith(QStringLiteral("Błąd odczytu pliku danych białej listy")));
}

TEST_F(WhiteListStoreTest, ReplacesTheFileAtomically)
{
    const QString path = SaveSample();
    TWhiteListStoreBuilder b;
    b.SetHeader(day, 2);
    b.AddHash(wssActive, H(9));
    // The new file replaces the old one as a whole: one key, with none of the three from the
    // sample.
    EXPECT_EQ(b.SaveToFile(path).ActiveCount, 1);
    {
        TWhiteListStore store(path);
        EXPECT_EQ(store.ActiveCount(), 1);
        EXPECT_EQ(store.Transformations(), 2);
        EXPECT_TRUE(store.Contains(wssActive, H(9)));
    }

    // A target that cannot be written (a folder of that name) raises and
    // leaves neither a temporary file nor a changed neighbour behind.
    const QByteArray before = ReadAll(path);
    const QString blocked = Path(QStringLiteral("20240116.qirwl"));
    ASSERT_TRUE(QDir().mkdir(blocked));
    EXPECT_TRUE(ErrorOf([&] { b.SaveToFile(blocked); })
                    .startsWith(QStringLiteral("Nie można zapisać pliku danych białej listy")));
    // Only files are listed, so the blocking folder itself does not show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("20240115.qirwl")}));
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(WhiteListStoreTest, AFullDiskKeepsThePreviousStore)
{
    const QString path = SaveSample();
    const QByteArray before = ReadAll(path);
    TWhiteListStoreBuilder b;
    b.SetHeader(day, 2);
    // 70000 keys of 16 bytes are 1120000 bytes, more than the 1 MiB at which one of the failures
    // below sets in.
    for (int i = 0; i < 70000; ++i)  // more than one block of keys
        b.AddHash(wssActive, H(i));
    // The write is made to fail at different points, among them before the first byte, right after
    // the header and in the middle of the keys. The old store has to survive each time and no
    // temporary file may stay behind.
    for (const qint64 bytes : {qint64(0), qint64(TWhiteListStore::HeaderSize), qint64(1 << 20), qint64(-1)}) {
        SCOPED_TRACE(bytes);
        const TestFiles::TWriteFault disk(TestFiles::TWriteFault::In(dir.path()), bytes);
        EXPECT_EQ(ErrorOf([&] { b.SaveToFile(path); }),
                  QStringLiteral("Nie można zapisać pliku danych białej listy %1: na dysku zabrakło miejsca. Zwolnij "
                                 "miejsce na dysku i spróbuj ponownie.")
                      .arg(path));
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(TestFiles::FilesIn(dir.path()), QStringList{QStringLiteral("20240115.qirwl")});
    }
    // The simulated fault ended with the loop body, so this save goes through. The builder still
    // holds its keys after the failed attempts.
    EXPECT_EQ(b.SaveToFile(path).ActiveCount, 70000);
}

TEST_F(WhiteListStoreTest, BuilderRefusesBadInput)
{
    TWhiteListStoreBuilder b;
    // A builder without a header is refused before a file is created.
    EXPECT_EQ(ErrorOf([&] { b.SaveToFile(Path(QStringLiteral("x.qirwl"))); }),
              QStringLiteral("Brak nagłówka pliku płaskiego (data generowania danych)."));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.qirwl"))));
    EXPECT_EQ(ErrorOf([&] { b.SetHeader(QDate(), 1); }), QStringLiteral("Nieprawidłowa data pliku płaskiego."));
    EXPECT_EQ(ErrorOf([&] { b.SetHeader(day, 0); }),
              QStringLiteral("Nieprawidłowa liczba transformacji skrótu: 0."));

    // The message quotes at most 140 of the 150 characters, which keeps a damaged input file from
    // flooding it.
    const QString longBad = QString(150, u'g');
    EXPECT_EQ(ErrorOf([&] { b.AddHash(wssActive, longBad); }),
              QStringLiteral("Nieprawidłowy skrót w pliku płaskim: \"%1\".").arg(QString(140, u'g')));
    // Adding needs all 128 digits, although a lookup gets by with 32.
    EXPECT_EQ(ErrorOf([&] { b.AddHash(wssExempt, H(1).left(127)); }),
              QStringLiteral("Nieprawidłowy skrót w pliku płaskim: \"%1\".").arg(H(1).left(127)));
    // The small x is not accepted for a capital one. The text has 56 characters, of which the
    // message shows the first 40.
    const QString badMask = QStringLiteral("6110901014xxxxXXXXXXXXYYYY") + QString(30, u'9');
    EXPECT_EQ(ErrorOf([&] { b.AddMask(badMask); }),
              QStringLiteral("Nieprawidłowa maska rachunku wirtualnego w pliku płaskim: \"%1\".").arg(badMask.left(40)));
    // Refused entries leave no trace in the builder.
    EXPECT_EQ(b.GetCount(wssActive), 0);
    EXPECT_EQ(b.GetCount(wssExempt), 0);
    EXPECT_EQ(b.MaskCount(), 0);
}

TEST(WhiteListStoreNames, DateFromFileName)
{
    EXPECT_EQ(TWhiteListStore::FileNameFor(QDate(2024, 1, 15)), QStringLiteral("20240115.qirwl"));
    // The folder is ignored and the extension may be in capitals.
    EXPECT_EQ(TWhiteListStore::DateFromFileName(QStringLiteral("/dane/biala lista/20240115.QIRWL")),
              QDate(2024, 1, 15));
    EXPECT_EQ(TWhiteListStore::DateFromFileName(QStringLiteral("20240229.qirwl")), QDate(2024, 2, 29));
    // The whole name has to match: text before or after it, dashes in the date or a shortened
    // extension give no day. 20230229 has the right form, but 2023 was no leap year.
    for (const char* bad : {"20240115.qirwl.tmp", "2024-01-15.qirwl", "20240115", "20240115.qirw", "20230229.qirwl",
                            "x20240115.qirwl"})
        EXPECT_FALSE(TWhiteListStore::DateFromFileName(QString::fromLatin1(bad)).isValid()) << bad;
}
