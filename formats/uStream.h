#pragma once
// Byte streams of the archive readers and decoders: an abstract stream that
// reads, writes and seeks, a stream over bytes in memory and one over an open
// Qt device (a file, a buffer). Decoders and archive readers are streams
// themselves, so that a caller reads an unpacked file exactly like a plain one
// and can hand it on without knowing where it comes from.
//
// Faults raise exceptions; the classes here raise EStreamError, decoders and
// readers their own classes. A stream is used by one thread at a time.

#include "base/uException.h"

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

class EStreamError : public Exception { using Exception::Exception; };

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Up to `count` bytes into `buffer`; the number delivered. Fewer than
    // asked only at the end of the data (0 there and for a count below 1).
    virtual qint32 Read(void* buffer, qint32 count) = 0;
    // Writes `count` bytes; the number written. Read-only streams raise.
    virtual qint32 Write(const void* buffer, qint32 count) = 0;
    // Moves the position and returns the new one; streams that only read
    // front to back allow just the requests that leave the position as it is.
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;
    // The size of the data; by default found by seeking to the end and back.
    virtual qint64 GetSize();

    qint64 Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(qint64 position) { Seek(position, TSeekOrigin::soBeginning); }

    // Reads until `count` bytes are in or the data ends; the number read.
    qint64 ReadFully(void* buffer, qint64 count);
    // Reads the rest of the stream into memory.
    QByteArray ReadAll();
};

// A stream over bytes in memory: reads, writes (growing the data) and seeks
// anywhere; reading behind the end gives nothing.
class TBytesStream final : public TStream {
public:
    TBytesStream() = default;
    explicit TBytesStream(QByteArray data) : FData(std::move(data)) {}

    qint32 Read(void* buffer, qint32 count) override;
    qint32 Write(const void* buffer, qint32 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 GetSize() override { return FData.size(); }

    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
    qint64 FPosition = 0;
};

// A stream over an open Qt device (QFile, QBuffer, QSaveFile). The device is
// borrowed: it must be open and outlive the stream. A device that cannot
// read, write or seek raises EStreamError with the device's own message.
class TDeviceStream final : public TStream {
public:
    explicit TDeviceStream(QIODevice* device);

    qint32 Read(void* buffer, qint32 count) override;
    qint32 Write(const void* buffer, qint32 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 GetSize() override;

private:
    QIODevice* FDevice;
};
