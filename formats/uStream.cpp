/*
 * Supplies the shared stream helpers and two concrete streams, one over a byte array and one over
 * a Qt device. The helpers rest on Read and Seek alone, so a subclass that overrides those gets
 * size, full-length reads and read-to-end with them. Both concrete streams turn a seek request
 * into an absolute position through the same checked function. A short read shows in the returned
 * count, while device faults and impossible positions raise EStreamError.
 */
#include "formats/uStream.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The position a seek request asks for, checked for overflow and for a
// position before the start.
qint64 SeekTarget(qint64 offset, TSeekOrigin origin, qint64 current, qint64 size)
{
    qint64 base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = current; break;
    case TSeekOrigin::soEnd: base = size; break;
    }
    qint64 target = 0;
    // The sum is tested as it is made, since plain signed overflow is undefined. With size 10 and
    // soEnd, offset -3 gives 7, while -11 gives -1 and raises. There is no upper limit: a target
    // behind the end passes.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        throw EStreamError(QStringLiteral("Nieprawidłowa pozycja w strumieniu danych: %1.").arg(offset));
    return target;
}

}  // namespace

qint64 TStream::GetSize()
{
    // Taken before the seek to the end, which would otherwise lose the caller's place.
    const qint64 position = Position();
    const qint64 size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

qint64 TStream::ReadFully(void* buffer, qint64 count)
{
    auto* out = static_cast<char*>(buffer);
    qint64 done = 0;
    while (done < count) {
        // Read counts in 32 bits, so a larger request is split; a short chunk just leads to
        // another round.
        const auto chunk = qint32(std::min<qint64>(count - done, std::numeric_limits<qint32>::max()));
        const qint32 n = Read(out + done, chunk);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

QByteArray TStream::ReadAll()
{
    QByteArray result;
    char block[65536];
    for (;;) {
        const qint32 n = Read(block, qint32(sizeof block));
        if (n <= 0)
            break;
        result.append(block, n);
    }
    return result;
}

qint32 TBytesStream::Read(void* buffer, qint32 count)
{
    // Seek may have left the position behind the end, where the subtraction below would turn
    // negative.
    if (count < 1 || FPosition >= FData.size())
        return 0;
    const auto n = qint32(std::min<qint64>(count, FData.size() - FPosition));
    std::memcpy(buffer, FData.constData() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

qint32 TBytesStream::Write(const void* buffer, qint32 count)
{
    if (count < 1)
        return 0;
    // With 10 bytes held and the position at 8, writing 5 gives end 13: two bytes are overwritten
    // and three added.
    const qint64 end = FPosition + count;
    if (end > FData.size())
        FData.resize(end);
    std::memcpy(FData.data() + FPosition, buffer, size_t(count));
    FPosition = end;
    return count;
}

qint64 TBytesStream::Seek(qint64 offset, TSeekOrigin origin)
{
    FPosition = SeekTarget(offset, origin, FPosition, FData.size());
    return FPosition;
}

TDeviceStream::TDeviceStream(QIODevice* device) : FDevice(device)
{
    if (!device)
        throw EArgumentNullException(QStringLiteral("Strumień danych wymaga otwartego pliku."));
}

qint32 TDeviceStream::Read(void* buffer, qint32 count)
{
    if (count < 1)
        return 0;
    const qint64 n = FDevice->read(static_cast<char*>(buffer), count);
    if (n < 0)
        throw EStreamError(QStringLiteral("Nie można odczytać danych z pliku: %1.").arg(FDevice->errorString()));
    return qint32(n);
}

qint32 TDeviceStream::Write(const void* buffer, qint32 count)
{
    if (count < 1)
        return 0;
    const qint64 n = FDevice->write(static_cast<const char*>(buffer), count);
    // A partial write counts as a failure, so a caller gets either the full count or an exception.
    if (n != count)
        throw EStreamError(QStringLiteral("Nie można zapisać danych do pliku: %1.").arg(FDevice->errorString()));
    return count;
}

qint64 TDeviceStream::Seek(qint64 offset, TSeekOrigin origin)
{
    // Position() arrives here; answering from pos() avoids a real seek on the device.
    if (origin == TSeekOrigin::soCurrent && offset == 0)
        return FDevice->pos();
    const qint64 target = SeekTarget(offset, origin, FDevice->pos(), FDevice->size());
    if (!FDevice->seek(target))
        throw EStreamError(QStringLiteral("Nie można ustawić pozycji w pliku: %1.").arg(FDevice->errorString()));
    return target;
}

qint64 TDeviceStream::GetSize()
{
    return FDevice->size();
}
