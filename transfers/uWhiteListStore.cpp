/*
 * Builds the binary store of one list day and reads it back. The builder gathers hash keys in
 * chunks and masks in a set; saving sorts the chunks, merges them once to count the distinct keys
 * for the header and again to write them. The reader trusts the header's counts only after the
 * file size agrees with them, loads the masks grouped by bank and leaves the keys on disk for a
 * binary search. Both sides share the header offsets, the section order and the key order, so a
 * change to one needs the same change in the other.
 */
#include "transfers/uWhiteListStore.h"

#include "base/uSafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr char Magic[8] = {'Q', 'I', 'R', 'W', 'L', '0', '1', '\0'};
constexpr qint32 StoreVersion = 1;
const QDate OleEpoch(1899, 12, 30);

template <typename T>
void PutLE(QByteArray& buf, qint64 offset, T value)
{
    qToLittleEndian(value, buf.data() + offset);
}

template <typename T>
T GetLE(const QByteArray& buf, qint64 offset)
{
    return qFromLittleEndian<T>(buf.constData() + offset);
}

// Whole days since OleEpoch plus the elapsed part of the day: 1 January 1900, 06:00 gives 2.25.
double ToOleDate(const QDateTime& time)
{
    return double(OleEpoch.daysTo(time.date())) + time.time().msecsSinceStartOfDay() / 86400000.0;
}

// A damaged header may hold any bit pattern: no time for what is no day
// between the years 1 and 9999.
QDateTime FromOleDate(double value)
{
    // Tested before the conversion to an integer below, which is undefined for NaN, infinity or a
    // value out of range.
    if (!std::isfinite(value) || value < -693593.0 || value > 2958466.0)
        return {};
    // Rounding down, not toward zero, keeps the day part positive before the epoch: -1.25 splits
    // into day -2 and 0.75, which is 18:00 on 28 December 1899, as ToOleDate wrote it.
    const double days = std::floor(value);
    const qint64 msecs = qRound64((value - days) * 86400000.0);
    // The milliseconds are added to midnight because rounding may yield a full 86400000, which is
    // no valid time of day but here carries into the next date.
    return QDateTime(OleEpoch.addDays(qint64(days)), QTime(0, 0)).addMSecs(msecs);
}

// The careful writer's refusal in the store's words: the store lies in the
// program's data folder, so the advice is about that folder.
EWhiteListError StoreWriteError(const EFileWriteError& e)
{
    return EWhiteListError(QStringLiteral("Nie można zapisać pliku danych białej listy %1: %2. %3")
                               .arg(e.FileName(), FileWriteCauseText(e.Cause(), e.SystemCode()),
                                    FileWriteAdvice(e.Cause(), false)));
}

}  // namespace

// ---- Key chunks -------------------------------------------------------------

void TWhiteListKeyChunks::Add(const TWhiteListHashKey& key)
{
    // Position in the last chunk; 0 means that there is no chunk yet or that the last one is full,
    // so key number 262145 opens the second chunk. New chunks are not initialised, and slots past
    // FCount must not be read.
    const qint64 at = FCount % ChunkKeys;
    if (at == 0)
        FChunks.push_back(std::make_unique_for_overwrite<TWhiteListHashKey[]>(ChunkKeys));
    FChunks.back()[at] = key;
    ++FCount;
}

void TWhiteListKeyChunks::SortChunks()
{
    for (size_t i = 0; i < FChunks.size(); ++i) {
        TWhiteListHashKey* keys = FChunks[i].get();
        // The last chunk may be partly filled: of 300000 keys, the second chunk holds 300000 -
        // 262144 = 37856.
        const qint64 n = std::min<qint64>(ChunkKeys, FCount - qint64(i) * ChunkKeys);
        std::sort(keys, keys + n);
    }
}

// Merges the sorted chunks with a heap that holds one cursor per chunk. Equal keys come out one
// after another, so comparing with the last key is enough to drop duplicates: chunks (2, 5) and
// (2, 7) give 2, 5, 7. Unsorted chunks would break both the order and the removal of duplicates.
template <typename F>
void TWhiteListKeyChunks::ForEachDistinct(F&& visit) const
{
    struct TCursor {
        const TWhiteListHashKey* At;
        const TWhiteListHashKey* End;
    };
    std::vector<TCursor> heap;
    for (size_t i = 0; i < FChunks.size(); ++i) {
        const qint64 n = std::min<qint64>(ChunkKeys, FCount - qint64(i) * ChunkKeys);
        // Add creates a chunk only to put a key in it, so no cursor starts at its end and the
        // comparison may read *At.
        heap.push_back({FChunks[i].get(), FChunks[i].get() + n});
    }
    // The standard heap keeps the greatest element on top; the reversed comparison brings up the
    // smallest key instead.
    const auto greater = [](const TCursor& a, const TCursor& b) { return *b.At < *a.At; };
    std::make_heap(heap.begin(), heap.end(), greater);
    bool any = false;
    TWhiteListHashKey last;
    while (!heap.empty()) {
        // Moves the cursor with the smallest key to the back, outside the heap, where it can be
        // advanced without disturbing the heap order. It is then dropped when its chunk is used
        // up, or pushed back in.
        std::pop_heap(heap.begin(), heap.end(), greater);
        TCursor& c = heap.back();
        // Before the first visit `last` holds no key of the list, so `any` lets the first key
        // through whatever its value.
        if (!any || !(*c.At == last)) {
            last = *c.At;
            any = true;
            visit(last);
        }
        if (++c.At == c.End)
            heap.pop_back();
        else
            std::push_heap(heap.begin(), heap.end(), greater);
    }
}

// Costs a full merge and, like it, needs SortChunks first.
qint64 TWhiteListKeyChunks::CountDistinct() const
{
    qint64 n = 0;
    ForEachDistinct([&n](const TWhiteListHashKey&) { ++n; });
    return n;
}

// ---- Builder ----------------------------------------------------------------

void TWhiteListStoreBuilder::SetHeader(const QDate& fileDate, int transformations)
{
    if (!fileDate.isValid())
        throw EWhiteListError(QStringLiteral("Nieprawidłowa data pliku płaskiego."));
    if (transformations < 1)
        throw EWhiteListError(QStringLiteral("Nieprawidłowa liczba transformacji skrótu: %1.").arg(transformations));
    FFileDate = fileDate;
    FTransformations = transformations;
}

void TWhiteListStoreBuilder::AddHash(TWhiteListSection section, const QString& hashText)
{
    const auto key = IsValidWhiteListHash(hashText) ? TWhiteListHashKey::FromText(hashText) : std::nullopt;
    if (!key)
        throw EWhiteListError(QStringLiteral("Nieprawidłowy skrót w pliku płaskim: \"%1\".").arg(hashText.left(140)));
    // Checked before adding, so the count never exceeds what the 32-bit header fields and GetCount
    // can hold.
    if (FKeys[section].Count() >= std::numeric_limits<qint32>::max())
        throw EWhiteListError(QStringLiteral("Plik płaski zawiera zbyt wiele skrótów."));
    FKeys[section].Add(*key);
}

void TWhiteListStoreBuilder::AddMask(const QString& mask)
{
    if (!IsValidWhiteListMask(mask))
        throw EWhiteListError(
            QStringLiteral("Nieprawidłowa maska rachunku wirtualnego w pliku płaskim: \"%1\".").arg(mask.left(40)));
    // Masks are held in memory until the file is written; a real list has
    // tens of thousands of them.
    if (FMasks.size() >= size_t(MaxMasks) && !FMasks.contains(mask))
        throw EWhiteListError(
            QStringLiteral("Plik płaski zawiera zbyt wiele masek rachunków wirtualnych (ponad %1).").arg(MaxMasks));
    // The limit above applies to distinct masks: once the set is full, a mask it already holds
    // still passes and changes nothing.
    FMasks.insert(mask);
}

qint32 TWhiteListStoreBuilder::GetCount(TWhiteListSection section) const { return qint32(FKeys[section].Count()); }

TWhiteListFileInfo TWhiteListStoreBuilder::SaveToFile(const QString& fileName)
{
    if (!FFileDate.isValid())
        throw EWhiteListError(QStringLiteral("Brak nagłówka pliku płaskiego (data generowania danych)."));
    qint32 counts[2];
    for (int section : {wssActive, wssExempt}) {
        FKeys[section].SortChunks();
        // The header precedes the keys in the file, so the distinct count must be known before any
        // key is written. The merge during writing has to yield the same number, or the reader
        // will reject the file for its size.
        counts[section] = qint32(FKeys[section].CountDistinct());
    }

    // Zero-filled, so bytes that no field below covers have a fixed value.
    QByteArray header(TWhiteListStore::HeaderSize, '\0');
    std::memcpy(header.data(), Magic, sizeof Magic);
    PutLE<qint32>(header, 8, StoreVersion);
    // The day as a decimal number: 15 March 2024 is stored as 20240315.
    PutLE<qint32>(header, 12, WhiteListDayKey(FFileDate).toInt());
    PutLE<qint32>(header, 16, FTransformations);
    PutLE<qint32>(header, 20, counts[wssActive]);
    PutLE<qint32>(header, 24, counts[wssExempt]);
    PutLE<qint32>(header, 28, MaskCount());
    PutLE<qint32>(header, 32, qint32(TWhiteListStore::KeySize));
    PutLE<double>(header, 36, ToOleDate(QDateTime::currentDateTime()));
    // 128 hex digits make 64 raw bytes, at offsets 44 to 107. Without a valid hash they stay zero,
    // which SourceHash reports as no hash.
    if (IsValidWhiteListHash(FSourceHash)) {
        const QByteArray raw = QByteArray::fromHex(FSourceHash.toLatin1());
        std::memcpy(header.data() + 44, raw.constData(), 64);
    }

    const QString folder = QFileInfo(fileName).path();
    if (!folder.isEmpty() && !QDir(folder).exists() && !QDir().mkpath(folder))
        throw EWhiteListError(
            QStringLiteral("Nie można utworzyć katalogu danych białej listy %1.").arg(QDir::toNativeSeparators(folder)));

    // Written whole or not at all (base/uSafeFile.h): a failed write leaves
    // the previous store in place and no temporary file beside it.
    try {
        TSafeFile file(fileName);
        file.Write(header);
        // Written in blocks of 64 Ki keys (1 MiB), never as one copy of a section.
        constexpr qsizetype BlockKeys = 65536;
        QByteArray block(BlockKeys * TWhiteListStore::KeySize, '\0');
        // Array order becomes file order, and SectionOffset expects the active keys first, so
        // wssActive must stay the first index.
        for (const auto& keys : FKeys) {
            qsizetype n = 0;
            keys.ForEachDistinct([&](const TWhiteListHashKey& key) {
                PutLE<quint64>(block, n * 16, key.Hi);
                PutLE<quint64>(block, n * 16 + 8, key.Lo);
                if (++n == BlockKeys) {
                    file.Write(block);
                    n = 0;
                }
            });
            // The rest after the full blocks: 70000 keys are one block of 65536 and a remainder of
            // 4464. An empty section writes nothing.
            if (n > 0)
                file.Write(block.left(n * TWhiteListStore::KeySize));
        }
        QByteArray masks;
        masks.reserve(qsizetype(FMasks.size()) * TWhiteListStore::MaskSize);
        // Masks follow each other without separators; the reader cuts them apart by length, which
        // relies on AddMask having validated each one.
        for (const QString& mask : FMasks)
            masks += mask.toLatin1();
        file.Write(masks);
        file.Commit();
    } catch (const EFileWriteError& e) {
        throw StoreWriteError(e);
    }

    TWhiteListFileInfo info;
    info.FileDate = FFileDate;
    info.Transformations = FTransformations;
    info.ActiveCount = counts[wssActive];
    info.ExemptCount = counts[wssExempt];
    info.MaskCount = MaskCount();
    // Lower case, like the hex text the reader's SourceHash returns.
    info.SourceHash = FSourceHash.toLower();
    return info;
}

// ---- Reader -----------------------------------------------------------------

TWhiteListStore::TWhiteListStore(const QString& fileName) : FFileName(fileName), FFile(fileName)
{
    if (!FFile.open(QIODevice::ReadOnly))
        throw EWhiteListError(QStringLiteral("Nie można otworzyć pliku danych białej listy %1: %2")
                                  .arg(fileName, FFile.errorString()));
    QByteArray header = FFile.read(HeaderSize);
    // A file too short for a header is replaced by zeros, so the field reads below stay within the
    // buffer and the magic check rejects it.
    if (header.size() < HeaderSize)
        header = QByteArray(HeaderSize, '\0');

    const qint32 version = GetLE<qint32>(header, 8);
    const qint32 day = GetLE<qint32>(header, 12);
    FTransformations = GetLE<qint32>(header, 16);
    FCounts[wssActive] = GetLE<qint32>(header, 20);
    FCounts[wssExempt] = GetLE<qint32>(header, 24);
    FMaskCount = GetLE<qint32>(header, 28);
    const qint32 keySize = GetLE<qint32>(header, 32);
    FBuiltAt = GetLE<double>(header, 36);
    FSourceHash = header.mid(44, 64);

    if (std::memcmp(header.constData(), Magic, sizeof Magic) != 0 || version != StoreVersion || keySize != KeySize ||
        FCounts[wssActive] < 0 || FCounts[wssExempt] < 0 || FMaskCount < 0 || FTransformations < 1)
        throw EWhiteListError(
            QStringLiteral("Plik %1 nie jest plikiem danych białej listy lub jest uszkodzony.").arg(fileName));

    FFileDate = WhiteListDayFromKey(QString::number(day));
    // Computed in 64 bits from counts already known not to be negative. With 1000 active keys, 200
    // exempt keys and 50 masks: 160 + 16 * 1200 + 26 * 50 = 20660 bytes. Demanding the exact size
    // catches a truncated or extended file and keeps later key offsets inside it.
    const qint64 expected =
        HeaderSize + KeySize * (qint64(FCounts[wssActive]) + FCounts[wssExempt]) + MaskSize * qint64(FMaskCount);
    if (!FFileDate.isValid() || FFile.size() != expected)
        throw EWhiteListError(
            QStringLiteral("Plik danych białej listy %1 jest uszkodzony (nieprawidłowy rozmiar).").arg(fileName));

    if (FMaskCount > 0) {
        const qint64 length = MaskSize * FMaskCount;
        if (!FFile.seek(expected - length))
            throw EWhiteListError(QStringLiteral("Błąd odczytu pliku danych białej listy %1: %2")
                                      .arg(fileName, FFile.errorString()));
        const QByteArray block = FFile.read(length);
        if (block.size() != length)
            throw EWhiteListError(QStringLiteral("Błąd odczytu pliku danych białej listy %1: %2")
                                      .arg(fileName, FFile.errorString()));
        for (qint64 i = 0; i < FMaskCount; ++i) {
            const QString mask = QString::fromLatin1(block.constData() + i * MaskSize, MaskSize);
            // Grouped once here, so MasksForBank needs a single hash lookup and no file access.
            FMasksByBank[AccountBankCode(mask)].append(mask);
        }
    }
}

TWhiteListStore::~TWhiteListStore() = default;

QString TWhiteListStore::FileNameFor(const QDate& day) { return WhiteListDayKey(day) + QStringLiteral(".qirwl"); }

QDate TWhiteListStore::DateFromFileName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || name.mid(dot).compare(QStringLiteral(".qirwl"), Qt::CaseInsensitive) != 0)
        return {};
    return WhiteListDayFromKey(name.left(dot));
}

qint64 TWhiteListStore::SectionOffset(TWhiteListSection section) const
{
    return section == wssActive ? HeaderSize : HeaderSize + KeySize * qint64(FCounts[wssActive]);
}

// Binary search with one 16-byte read per step, about 20 for a million keys. It relies on the
// ascending order written by SaveToFile, so the key comparison must be the one used for sorting.
bool TWhiteListStore::Contains(TWhiteListSection section, const QString& hashText)
{
    const auto wanted = TWhiteListHashKey::FromText(hashText);
    if (!wanted)
        return false;
    const qint64 base = SectionOffset(section);
    // An empty section gives hi = -1 and the loop does not run.
    qint64 lo = 0, hi = qint64(FCounts[section]) - 1;
    while (lo <= hi) {
        const qint64 mid = (lo + hi) / 2;
        QByteArray record;
        if (FFile.seek(base + KeySize * mid))
            record = FFile.read(KeySize);
        // A failed seek leaves the record empty, so this one test covers both failures. It raises
        // instead of returning false, because a read error must not pass for a hash that is not on
        // the list.
        if (record.size() != KeySize)
            throw EWhiteListError(QStringLiteral("Błąd odczytu pliku danych białej listy %1: %2")
                                      .arg(FFileName, FFile.errorString()));
        const TWhiteListHashKey stored{GetLE<quint64>(record, 0), GetLE<quint64>(record, 8)};
        if (stored == *wanted)
            return true;
        if (stored < *wanted)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return false;
}

bool TWhiteListStore::Find(const QString& hashText, TWhiteListSection& section)
{
    section = wssActive;
    if (Contains(wssActive, hashText))
        return true;
    // Reached only when the active section lacks the hash, so a hash present in both counts as
    // active.
    if (Contains(wssExempt, hashText)) {
        section = wssExempt;
        return true;
    }
    return false;
}

TWhiteListMaskArray TWhiteListStore::MasksForBank(const QString& bankCode) const
{
    // An unknown bank code gives an empty array.
    return FMasksByBank.value(bankCode);
}

TWhiteListFileInfo TWhiteListStore::Info() const
{
    TWhiteListFileInfo info;
    info.FileDate = FFileDate;
    info.Transformations = FTransformations;
    info.ActiveCount = ActiveCount();
    info.ExemptCount = ExemptCount();
    info.MaskCount = FMaskCount;
    info.SourceHash = SourceHash();
    return info;
}

QString TWhiteListStore::SourceHash() const
{
    if (FSourceHash.count('\0') == FSourceHash.size())
        return {};
    return QString::fromLatin1(FSourceHash.toHex());
}

// The constructor does not validate this field; a value out of range gives an invalid time here
// instead of a refused file.
QDateTime TWhiteListStore::BuiltAt() const { return FromOleDate(FBuiltAt); }
