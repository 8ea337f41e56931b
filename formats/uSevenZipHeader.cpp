// The header of a 7z archive: the byte cursor, the streams block (packed
// streams, folders, files per folder) and the file list.
#include "formats/uSevenZipReader.h"

#include <algorithm>
#include <limits>

namespace {

// Property ids of the 7z header.
enum : quint64 {
    // idEnd closes the property lists. The type is quint64 so that ids compare directly with what
    // ReadNumber returns.
    idEnd = 0,
    idHeader = 1,
    idArchiveProperties = 2,
    idAdditionalStreams = 3,
    idMainStreams = 4,
    idFilesInfo = 5,
    idPackInfo = 6,
    idUnpackInfo = 7,
    idSubstreamsInfo = 8,
    idSize = 9,
    idCrc = 10,
    idFolder = 11,
    idCodersUnpackSize = 12,
    idNumUnpackStream = 13,
    idEmptyStream = 14,
    idEmptyFile = 15,
    idName = 17,
    idAttributes = 21,
};

[[noreturn]] void RaiseIncomplete()
{
    throw ESevenZipError::Format(QStringLiteral("nagłówek jest niekompletny."));
}

[[noreturn]] void RaiseTooManyItems()
{
    throw ESevenZipError::Format(QStringLiteral("za dużo pozycji w nagłówku (plików, folderów lub strumieni)."));
}

// Called on counts from the header before the loops that build a list entry per item, so a false
// count cannot make them run on.
void CheckItemCount(qint64 count)
{
    if (count > TSevenZipReader::MaxItemCount)
        RaiseTooManyItems();
}

qint64 CountTrue(const QList<bool>& bits)
{
    return std::count(bits.cbegin(), bits.cend(), true);
}

}  // namespace

// ---- THeaderReader ----

quint8 THeaderReader::ReadByte()
{
    if (FPos >= FData.size())
        RaiseIncomplete();
    return quint8(FData[FPos++]);
}

quint32 THeaderReader::ReadUInt32()
{
    if (Remaining() < 4)
        RaiseIncomplete();
    quint32 value = 0;
    // Least significant byte first: 78 56 34 12 gives 0x12345678. The position moves only after
    // the whole value was found to be there.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(FData[FPos + i]);
    FPos += 4;
    return value;
}

quint64 THeaderReader::ReadUInt64()
{
    if (Remaining() < 8)
        RaiseIncomplete();
    quint64 value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | quint8(FData[FPos + i]);
    FPos += 8;
    return value;
}

QByteArray THeaderReader::ReadBytes(qint64 count)
{
    // Checked against the bytes that are left before anything is copied, so the size of the result
    // is bounded by the header itself.
    if (count < 0 || count > Remaining())
        RaiseIncomplete();
    QByteArray result = FData.mid(FPos, count);
    FPos += qint32(count);
    return result;
}

void THeaderReader::Skip(quint64 count)
{
    // Compared as unsigned 64-bit numbers, so a huge count is refused before the cast below could
    // cut it down to a small one.
    if (count > quint64(Remaining()))
        RaiseIncomplete();
    FPos += qint32(count);
}

// The leading 1 bits of the first byte tell how many bytes follow, low byte first; the bits behind
// the first 0 are the top of the value. For 81 02 one byte follows, giving 2, and the remaining 1
// is shifted by 8, which makes 258. With FF all eight bytes follow and the loop runs out.
quint64 THeaderReader::ReadNumber()
{
    const quint8 first = ReadByte();
    quint8 mask = 0x80;
    quint64 value = 0;
    for (int i = 0; i < 8; ++i) {
        if ((first & mask) == 0) {
            const quint64 high = first & (mask - 1u);
            return value | (high << (8 * i));
        }
        value |= quint64(ReadByte()) << (8 * i);
        mask >>= 1;
    }
    return value;
}

qint32 THeaderReader::ReadInt()
{
    const quint64 value = ReadNumber();
    // Keeps the result between 0 and 2^31 - 1, so callers need no check for negative counts.
    if (value >= 0x80000000u)
        throw ESevenZipError::Format(QStringLiteral("za duża liczba w nagłówku."));
    return qint32(value);
}

qint64 THeaderReader::ReadSize()
{
    const quint64 value = ReadNumber();
    if (value > quint64(std::numeric_limits<qint64>::max()))
        throw ESevenZipError::Format(QStringLiteral("za duża liczba w nagłówku."));
    return qint64(value);
}

QList<bool> THeaderReader::ReadBoolVector(qint64 count)
{
    // The bits must be there before the list is made, so that a huge count
    // costs no memory.
    if (count < 0 || (count + 7) / 8 > Remaining())
        RaiseIncomplete();
    QList<bool> result;
    result.reserve(count);
    quint8 byte = 0;
    for (qint64 i = 0; i < count; ++i) {
        if (i % 8 == 0)
            byte = ReadByte();
        // The first item is the top bit of each byte: A0 starts with true, false, true. Ten items
        // take two bytes, and the unused low bits of the second are ignored.
        result.append((byte & (0x80 >> (i % 8))) != 0);
    }
    return result;
}

QList<bool> THeaderReader::ReadBoolVectorAll(qint64 count)
{
    // A nonzero first byte means that all items are defined and no bits follow.
    if (ReadByte() == 0)
        return ReadBoolVector(count);
    // Without bits to check the count against, the four-byte values that follow in every use (CRCs
    // or attributes) bound it: 1000 items need 4000 bytes. This keeps a false count from
    // allocating the list.
    if (count < 0 || count > Remaining() / 4)
        RaiseIncomplete();
    return QList<bool>(count, true);
}

void THeaderReader::Expect(quint8 id, const QString& what)
{
    // One byte is enough, since the ids are below 0x80 and such numbers are coded in a single
    // byte.
    if (ReadByte() != id)
        throw ESevenZipError::Format(QStringLiteral("oczekiwano %1.").arg(what));
}

// ---- streams block ----

void TSevenZipReader::ReadStreamsBlock(THeaderReader& reader, TStreamsInfo& info)
{
    // The three parts are optional but come in fixed order: packed streams, folders, files per
    // folder. Each step reads the id of the next, and one that is out of order ends up at the
    // check for idEnd.
    quint64 id = reader.ReadNumber();
    if (id == idPackInfo) {
        info.PackPos = reader.ReadSize();
        const qint32 count = reader.ReadInt();
        CheckItemCount(count);
        for (quint64 property = reader.ReadNumber(); property != idEnd; property = reader.ReadNumber()) {
            if (property == idSize) {
                for (qint32 i = 0; i < count; ++i)
                    info.PackSizes.append(reader.ReadSize());
            } else if (property == idCrc) {
                // The CRCs of the packed streams are not needed: every file
                // has its own.
                const QList<bool> defined = reader.ReadBoolVectorAll(count);
                // The values are read only to move the cursor past them; the bits tell how many
                // there are.
                for (bool d : defined)
                    if (d)
                        reader.ReadUInt32();
            } else {
                // Other properties carry their length, so they can be passed over without knowing
                // them.
                reader.Skip(reader.ReadNumber());
            }
        }
        // Catches both a missing size list and a repeated one, which would append its sizes a
        // second time.
        if (info.PackSizes.size() != count)
            throw ESevenZipError::Format(QStringLiteral("brak rozmiarów danych spakowanych."));
        id = reader.ReadNumber();
    }
    if (id == idUnpackInfo) {
        ReadUnpackInfo(reader, info);
        id = reader.ReadNumber();
    }
    // One file per folder is the default; the substreams block below may replace the count, even
    // with 0.
    for (TFolder& folder : info.Folders)
        folder.SubstreamCount = 1;
    if (id == idSubstreamsInfo) {
        ReadSubstreamsInfo(reader, info);
        id = reader.ReadNumber();
    }
    // A folder of one file that no substreams block described holds that file
    // whole; a file without its own CRC takes the folder's when it is the
    // folder's only file.
    for (TFolder& folder : info.Folders) {
        // Empty sizes with a count of 1 mean that there was no substreams block. A folder with a
        // count of 0 keeps its empty list.
        if (folder.SubstreamSizes.isEmpty() && folder.SubstreamCount == 1)
            folder.SubstreamSizes.append(folder.UnpackSize);
        // Brings the CRC lists up to the length of the sizes, so that ReadArchiveHeader can use
        // one index for all three.
        while (folder.SubstreamHasCrc.size() < folder.SubstreamSizes.size()) {
            const bool single = folder.SubstreamCount == 1 && folder.HasCrc;
            folder.SubstreamHasCrc.append(single);
            folder.SubstreamCrcs.append(single ? folder.Crc : 0);
        }
    }
    if (id != idEnd)
        throw ESevenZipError::Format(QStringLiteral("nieoczekiwana właściwość w opisie strumieni."));
}

// Reads all folder descriptions first, then the unpack sizes of all folders, then their optional
// CRCs. The header stores them in this order, so the sizes can only be assigned once every
// folder's stream count is known.
void TSevenZipReader::ReadUnpackInfo(THeaderReader& reader, TStreamsInfo& info)
{
    reader.Expect(idFolder, QStringLiteral("listy folderów"));
    const qint32 folderCount = reader.ReadInt();
    CheckItemCount(folderCount);
    if (reader.ReadByte() != 0)
        throw ESevenZipError::Format(QStringLiteral("foldery w osobnym strumieniu nie są obsługiwane."));
    const auto invalidFolder = [] {
        return ESevenZipError::Format(QStringLiteral("nieprawidłowy opis folderu."));
    };
    qint64 firstPackStream = 0;
    for (qint32 f = 0; f < folderCount; ++f) {
        TFolder folder;
        folder.CoderCount = reader.ReadInt();
        // 7-Zip itself writes at most 64 coders, each with at most 64 streams
        // a side; more is damage, and would only cost time and memory here.
        if (folder.CoderCount < 1 || folder.CoderCount > 64)
            throw invalidFolder();
        qint64 totalIn = 0;
        qint64 totalOut = 0;
        for (qint32 c = 0; c < folder.CoderCount; ++c) {
            // The low four bits are the length of the method id, 0x10 announces stream counts and
            // 0x20 properties. 0x23, for example, means a three-byte id followed by properties,
            // with one stream in and one out.
            const quint8 flags = reader.ReadByte();
            if (flags & 0x80)
                throw ESevenZipError::Format(QStringLiteral("metody alternatywne nie są obsługiwane."));
            const QByteArray methodId = reader.ReadBytes(flags & 0x0F);
            qint64 inStreams = 1;
            qint64 outStreams = 1;
            if (flags & 0x10) {
                inStreams = reader.ReadInt();
                outStreams = reader.ReadInt();
                if (inStreams > 64 || outStreams > 64)
                    throw invalidFolder();
                folder.Complex = true;
            }
            QByteArray properties;
            if (flags & 0x20)
                properties = reader.ReadBytes(reader.ReadInt());
            folder.MethodIds.append(methodId);
            // Only the first coder's id and properties are kept on their own; the ids of all
            // coders are in MethodIds. Folders with several coders or explicit stream counts are
            // marked Complex.
            if (c == 0) {
                folder.MethodId = methodId;
                folder.Properties = properties;
            }
            totalIn += inStreams;
            totalOut += outStreams;
        }
        if (folder.CoderCount > 1)
            folder.Complex = true;
        // Must be checked before totalOut - 1 is used as a count.
        if (totalOut < 1)
            throw invalidFolder();
        // The folder's result is the one out stream that no bind pair feeds
        // into another coder.
        const qint64 bindPairs = totalOut - 1;
        QList<bool> bound(totalOut, false);
        for (qint64 i = 0; i < bindPairs; ++i) {
            reader.ReadNumber();  // the in stream that consumes it
            const quint64 out = reader.ReadNumber();
            // Refusing an out stream that is already bound makes the totalOut - 1 pairs mark
            // different ones, so exactly one stays free and indexOf below always finds it.
            if (out >= quint64(totalOut) || bound[qsizetype(out)])
                throw invalidFolder();
            bound[qsizetype(out)] = true;
        }
        folder.OutStreamCount = totalOut;
        folder.MainOutStream = bound.indexOf(false);
        // In streams that no pair feeds must come from the archive. One coder with 4 in streams
        // and three with 1 make 7; with 4 out streams there are 3 pairs, which leaves 4 packed
        // streams.
        folder.PackStreamCount = totalIn - bindPairs;
        if (folder.PackStreamCount < 1)
            throw invalidFolder();
        // The order of the packed streams is stored only when there is more than one. It is not
        // kept, but has to be read to reach the next folder.
        if (folder.PackStreamCount > 1)
            for (qint64 i = 0; i < folder.PackStreamCount; ++i)
                reader.ReadNumber();
        // Folders take their packed streams one after another, so the running sum is the index of
        // each folder's first one.
        folder.FirstPackStream = firstPackStream;
        firstPackStream += folder.PackStreamCount;
        info.Folders.append(std::move(folder));
    }
    reader.Expect(idCodersUnpackSize, QStringLiteral("rozmiarów danych rozpakowanych"));
    for (TFolder& folder : info.Folders)
        for (qint64 out = 0; out < folder.OutStreamCount; ++out) {
            // A size is stored for every out stream and each must be read; only that of the main
            // stream is the folder's size.
            const qint64 size = reader.ReadSize();
            if (out == folder.MainOutStream)
                folder.UnpackSize = size;
        }
    for (quint64 property = reader.ReadNumber(); property != idEnd; property = reader.ReadNumber()) {
        if (property == idCrc) {
            const QList<bool> defined = reader.ReadBoolVectorAll(info.Folders.size());
            for (qsizetype f = 0; f < defined.size(); ++f)
                if (defined[f]) {
                    info.Folders[f].HasCrc = true;
                    info.Folders[f].Crc = reader.ReadUInt32();
                }
        } else {
            reader.Skip(reader.ReadNumber());
        }
    }
}

// Sets the files of each folder: their count, sizes and CRCs. Expects SubstreamCount to be 1
// already, which stays in force when the block has no counts.
void TSevenZipReader::ReadSubstreamsInfo(THeaderReader& reader, TStreamsInfo& info)
{
    quint64 id = reader.ReadNumber();
    qint64 totalFiles = 0;
    if (id == idNumUnpackStream) {
        for (TFolder& folder : info.Folders) {
            folder.SubstreamCount = reader.ReadInt();
            totalFiles += folder.SubstreamCount;
            // Tested on the running total, so many folders with moderate counts are stopped too,
            // before any sizes are read.
            CheckItemCount(totalFiles);
        }
        id = reader.ReadNumber();
    }
    const auto sizesMismatch = [] {
        return ESevenZipError::Format(QStringLiteral("rozmiary plików nie zgadzają się z rozmiarem folderu."));
    };
    for (TFolder& folder : info.Folders) {
        if (folder.SubstreamCount == 0)
            continue;
        qint64 sum = 0;
        // Without a size list a folder gets just one size, its whole length. If it has several
        // files, ReadArchiveHeader raises on reaching the second.
        if (id == idSize)
            for (qint32 j = 1; j < folder.SubstreamCount; ++j) {
                const qint64 size = reader.ReadSize();
                // Sizes may be as large as 2^63 - 1, so two of them can overflow the sum; a
                // wrapped sum could pass the comparison below.
                if (__builtin_add_overflow(sum, size, &sum))
                    throw sizesMismatch();
                folder.SubstreamSizes.append(size);
            }
        if (sum > folder.UnpackSize)
            throw sizesMismatch();
        // The last file's size is not stored but is what remains: 100 bytes with stored sizes 30
        // and 50 leave 20.
        folder.SubstreamSizes.append(folder.UnpackSize - sum);
    }
    // The sizes of all folders form one list under a single id, so the next id is read only after
    // the last folder.
    if (id == idSize)
        id = reader.ReadNumber();

    qint64 digestsNeeded = 0;
    // A folder of one file with its own CRC has no entry in the digest list. With one such folder
    // and another of 3 files, 3 digests are stored.
    for (const TFolder& folder : info.Folders)
        if (!(folder.SubstreamCount == 1 && folder.HasCrc))
            digestsNeeded += folder.SubstreamCount;
    for (; id != idEnd; id = reader.ReadNumber()) {
        if (id != idCrc) {
            reader.Skip(reader.ReadNumber());
            continue;
        }
        const QList<bool> defined = reader.ReadBoolVectorAll(digestsNeeded);
        qsizetype next = 0;
        for (TFolder& folder : info.Folders) {
            // Cleared first so that a repeated CRC property replaces the lists instead of
            // lengthening them.
            folder.SubstreamHasCrc.clear();
            folder.SubstreamCrcs.clear();
            if (folder.SubstreamCount == 1 && folder.HasCrc) {
                folder.SubstreamHasCrc.append(true);
                folder.SubstreamCrcs.append(folder.Crc);
                continue;
            }
            for (qint32 j = 0; j < folder.SubstreamCount; ++j) {
                // next runs on through all folders. It skips the same folders as the count above,
                // so it ends exactly at digestsNeeded.
                const bool has = defined[next++];
                folder.SubstreamHasCrc.append(has);
                folder.SubstreamCrcs.append(has ? reader.ReadUInt32() : 0);
            }
        }
    }
}

// ---- file list ----

void TSevenZipReader::ReadArchiveHeader(THeaderReader& reader)
{
    // Reads the streams block, then collects the file properties in local lists and joins both
    // into FEntries and FEntryFolders at the end, once names, flags and attributes are all there.
    reader.Expect(idHeader, QStringLiteral("nagłówka"));
    quint64 id = reader.ReadNumber();
    if (id == idArchiveProperties) {
        for (quint64 property = reader.ReadNumber(); property != idEnd; property = reader.ReadNumber())
            reader.Skip(reader.ReadNumber());
        id = reader.ReadNumber();
    }
    if (id == idAdditionalStreams)
        throw ESevenZipError::Format(QStringLiteral("dodatkowe strumienie nagłówka nie są obsługiwane."));
    if (id == idMainStreams) {
        ReadStreamsBlock(reader, *FStreams);
        id = reader.ReadNumber();
    }

    qint32 fileCount = 0;
    QList<bool> emptyStream;
    QList<bool> emptyFile;
    QList<QString> names;
    QList<bool> attributeDefined;
    QList<quint32> attributes;
    if (id == idFilesInfo) {
        fileCount = reader.ReadInt();
        CheckItemCount(fileCount);
        for (quint64 property = reader.ReadNumber(); property != idEnd; property = reader.ReadNumber()) {
            const quint64 size = reader.ReadNumber();
            if (size > quint64(reader.Remaining()))
                RaiseIncomplete();
            // Each property gets a reader of its own over just its bytes, so one that is unknown
            // or not read to its end leaves the main cursor at the next property.
            THeaderReader data(reader.ReadBytes(qint64(size)));
            if (property == idEmptyStream) {
                emptyStream = data.ReadBoolVector(fileCount);
            } else if (property == idEmptyFile) {
                // Holds one bit per file without data, not per file, so idEmptyStream has to come
                // first; without it the count is 0 and the list stays empty.
                emptyFile = data.ReadBoolVector(CountTrue(emptyStream));
            } else if (property == idName) {
                if (data.Eof() || data.ReadByte() != 0)
                    throw ESevenZipError::Format(
                        QStringLiteral("nazwy plików w osobnym strumieniu nie są obsługiwane."));
                // Copied first: the text starts at an odd offset, and UTF-16
                // is read from aligned memory.
                const QByteArray utf16 = data.ReadBytes(data.Remaining() & ~qint64(1));
                const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()),
                                                        utf16.size() / 2);
                // Only as many names as there are files are kept, whatever the
                // header holds.
                names.clear();
                qsizetype start = 0;
                while (names.size() < fileCount && start <= text.size()) {
                    qsizetype end = text.indexOf(QChar(0), start);
                    // A last name without its terminating zero takes the rest of the text.
                    if (end < 0)
                        end = text.size();
                    names.append(text.mid(start, end - start));
                    start = end + 1;
                }
            } else if (property == idAttributes) {
                attributeDefined = data.ReadBoolVectorAll(fileCount);
                if (data.ReadByte() != 0)
                    throw ESevenZipError::Format(
                        QStringLiteral("atrybuty w osobnym strumieniu nie są obsługiwane."));
                attributes.clear();
                // Undefined files get a 0 so that the list stays indexed by file; only the defined
                // ones have a value in the header.
                for (bool defined : attributeDefined)
                    attributes.append(defined ? data.ReadUInt32() : 0);
            }
        }
        id = reader.ReadNumber();
    }
    if (id != idEnd)
        throw ESevenZipError::Format(QStringLiteral("nieoczekiwana właściwość nagłówka."));

    // The files with data are dealt out to the folders in order: folder and inFolder mark the next
    // free place, and emptyIndex counts the files without data.
    const QList<TFolder>& folders = FStreams->Folders;
    qsizetype folder = 0;
    qint32 inFolder = 0;
    qsizetype emptyIndex = 0;
    for (qint32 i = 0; i < fileCount; ++i) {
        TSevenZipEntry entry;
        entry.Index = i;
        // Missing names, or missing bits in the lists below, are not an error: the entry then has
        // an empty name or counts as having data.
        entry.Name = i < names.size() ? names[i] : QString();
        if (i < emptyStream.size() && emptyStream[i]) {
            // An entry without data is a directory unless the emptyFile bit says that it is an
            // empty file. Attributes, where defined, overrule this with their directory bit.
            entry.IsDirectory = !(emptyIndex < emptyFile.size() && emptyFile[emptyIndex]);
            ++emptyIndex;
            if (i < attributeDefined.size() && attributeDefined[i])
                entry.IsDirectory = (attributes[i] & 0x10) != 0;
            FEntries.append(entry);
            // FEntryFolders runs parallel to FEntries, and -1 stands for an entry without a
            // folder.
            FEntryFolders.append(-1);
            continue;
        }
        // A loop, because folders may hold no files at all: with counts 2, 0, 1 the third file
        // goes to the third folder.
        while (folder < folders.size() && inFolder >= folders[folder].SubstreamCount) {
            ++folder;
            inFolder = 0;
        }
        if (folder >= folders.size())
            throw ESevenZipError::Format(QStringLiteral("więcej plików niż danych w archiwum."));
        const TFolder& f = folders[folder];
        // Also covers the two CRC lists, which ReadStreamsBlock made at least as long as the
        // sizes.
        if (inFolder >= f.SubstreamSizes.size())
            throw ESevenZipError::Format(QStringLiteral("brak rozmiarów plików w folderze."));
        entry.HasStream = true;
        entry.Size = f.SubstreamSizes[inFolder];
        entry.HasCrc = f.SubstreamHasCrc[inFolder];
        entry.Crc = f.SubstreamCrcs[inFolder];
        ++inFolder;
        FEntries.append(entry);
        FEntryFolders.append(qint32(folder));
    }
}
