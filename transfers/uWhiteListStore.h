#pragma once
// The local store of one white-list day: a binary file "yyyymmdd.qirwl" of
// a 160-byte header, the sorted 16-byte keys of the active and the exempt
// taxpayers and the virtual-account masks (26 ASCII bytes each). A lookup is
// a binary search on disk; only the masks are held in memory.

#include "transfers/uWhiteList.h"

#include <QFile>
#include <QHash>

#include <memory>
#include <set>
#include <vector>

// The keys of one section while a list is read: fixed-size chunks that are
// never moved, so memory stays at 16 bytes a key plus at most one chunk
// (a doubling array would briefly hold the old and the new copy). Each chunk
// is sorted in place; a merge hands the keys out in order without duplicates.
class TWhiteListKeyChunks {
public:
    static constexpr qint64 ChunkKeys = 1 << 18;  // 4 MiB

    void Add(const TWhiteListHashKey& key);
    qint64 Count() const { return FCount; }
    void SortChunks();
    // Calls `visit` for each distinct key in ascending order (after SortChunks).
    template <typename F>
    void ForEachDistinct(F&& visit) const;
    qint64 CountDistinct() const;

private:
    std::vector<std::unique_ptr<TWhiteListHashKey[]>> FChunks;
    qint64 FCount = 0;
};

class TWhiteListStoreBuilder {
public:
    static constexpr qint32 MaxMasks = 1000000;

    TWhiteListStoreBuilder() = default;

    // Raises EWhiteListError for a null day or fewer than one hash pass.
    void SetHeader(const QDate& fileDate, int transformations);
    // Raises EWhiteListError for a text that is no 128-character hex hash.
    void AddHash(TWhiteListSection section, const QString& hashText);
    // Raises EWhiteListError for an invalid mask; a known mask is ignored.
    void AddMask(const QString& mask);

    // Keys added so far (duplicates count until the file is saved).
    qint32 GetCount(TWhiteListSection section) const;
    qint32 MaskCount() const { return qint32(FMasks.size()); }
    const QDate& FileDate() const { return FFileDate; }
    qint32 Transformations() const { return FTransformations; }

    const QString& SourceHash() const { return FSourceHash; }
    void SetSourceHash(const QString& hash) { FSourceHash = hash; }

    // Sorts and deduplicates the keys and replaces the file atomically: a
    // failed write leaves the previous file of that name in place.
    TWhiteListFileInfo SaveToFile(const QString& fileName);

private:
    QDate FFileDate;
    qint32 FTransformations = 0;
    QString FSourceHash;
    TWhiteListKeyChunks FKeys[2];
    std::set<QString> FMasks;
};

class TWhiteListStore {
public:
    static constexpr qint64 HeaderSize = 160;
    static constexpr qint64 KeySize = 16;
    static constexpr qint64 MaskSize = 26;

    // Opens and validates the file; raises EWhiteListError on any defect.
    explicit TWhiteListStore(const QString& fileName);
    ~TWhiteListStore();
    TWhiteListStore(const TWhiteListStore&) = delete;
    TWhiteListStore& operator=(const TWhiteListStore&) = delete;

    // "yyyymmdd.qirwl" of a day.
    static QString FileNameFor(const QDate& day);
    // The day of a store file's name (extension in any letter case); a null
    // date for any other name.
    static QDate DateFromFileName(const QString& path);

    bool Contains(TWhiteListSection section, const QString& hashText);
    // The active section first, then the exempt one; section is wssActive
    // when nothing is found.
    bool Find(const QString& hashText, TWhiteListSection& section);
    TWhiteListMaskArray MasksForBank(const QString& bankCode) const;
    TWhiteListFileInfo Info() const;

    const QString& FileName() const { return FFileName; }
    const QDate& FileDate() const { return FFileDate; }
    qint32 Transformations() const { return FTransformations; }
    qint32 ActiveCount() const { return FCounts[wssActive]; }
    qint32 ExemptCount() const { return FCounts[wssExempt]; }
    qint32 MaskCount() const { return FMaskCount; }
    QString SourceHash() const;
    QDateTime BuiltAt() const;

private:
    qint64 SectionOffset(TWhiteListSection section) const;

    QString FFileName;
    QFile FFile;
    QDate FFileDate;
    qint32 FTransformations = 0;
    qint32 FCounts[2] = {0, 0};
    qint32 FMaskCount = 0;
    double FBuiltAt = 0;
    QByteArray FSourceHash;  // 64 raw bytes
    QHash<QString, TWhiteListMaskArray> FMasksByBank;
};
