#pragma once
// Streaming decoder of LZMA and LZMA2 packed data (the coders of 7z and xz
// archives). The decoder is a read-only stream: each Read decodes just as
// many bytes as asked, straight from the packed source, so a file of any size
// is unpacked front to back while only the dictionary window, the
// probability tables and a 64 KiB input buffer are held.
//
// LZMA: five property bytes (lc/lp/pb byte, then the window size, 32-bit
// little-endian); lc + lp may reach 12. LZMA2: one property byte, the window
// size code; lc/lp/pb come with the chunks (lc + lp at most 4). The unpack
// size is the number of bytes the data holds, or negative when unknown, in
// which case an LZMA stream must end with its end-of-data symbol and an LZMA2
// stream with its end chunk. A known size is read exactly: the decoder stops
// there without looking behind it.
//
// Outside data never decides alone how much memory is taken: the window is
// the declared size cut to the unpack size (when known), at least 4 KiB and
// at most MaxWindowSize; a larger window is refused before anything is
// allocated. Every fault raises ELzmaError with a Polish message; afterwards
// the decoder is unusable and is only freed.

#include "formats/uStream.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

class ELzmaError : public Exception { using Exception::Exception; };

enum class TLzmaMethod { lmLzma = 0, lmLzma2 = 1 };

// "LZMA" or "LZMA2"; ERangeError for a value outside the enumeration.
QString LzmaMethodCaption(TLzmaMethod method);

class TLzmaDecoderStream final : public TStream {
public:
    // The largest window the decoder allocates (256 MiB): four times what the
    // strongest settings of 7-Zip and xz use, small enough for any desktop.
    static constexpr quint32 MaxWindowSize = 256u << 20;
    static constexpr quint32 MinWindowSize = 4096;

    // Checks the properties, allocates the window and, for LZMA, reads the
    // first five packed bytes. `source` is borrowed and must outlive the
    // decoder; nothing but the decoder may read it meanwhile.
    TLzmaDecoderStream(TStream* source, TLzmaMethod method, const QByteArray& properties, qint64 unpackSize);
    ~TLzmaDecoderStream() override;

    // The window size an LZMA2 property byte stands for: (2 + (v AND 1))
    // shifted left by (v DIV 2 + 11) below 40, 0xFFFFFFFF from 40 on.
    static quint32 Lzma2DictionarySize(quint8 value);

    qint32 Read(void* buffer, qint32 count) override;
    qint32 Write(const void* buffer, qint32 count) override;
    // Only requests that do not move: (current, 0), (beginning, position) and,
    // once a known size is read whole, (end, 0).
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    // The unpack size given to the constructor, negative when unknown.
    qint64 GetSize() override { return FUnpackSize; }

    // The size of the allocated window.
    quint32 WindowSize() const { return FDictSize; }

private:
    struct TLenDecoder {
        uint16_t Choice;
        uint16_t Choice2;
        uint16_t Low[16 * 8];
        uint16_t Mid[16 * 8];
        uint16_t High[256];
    };
    // Every probability but the literal ones, in one block so that the
    // decoding loop reaches all of them through one pointer.
    struct TProbabilities {
        uint16_t IsMatch[12 * 16];
        uint16_t IsRep[12];
        uint16_t IsRepG0[12];
        uint16_t IsRepG1[12];
        uint16_t IsRepG2[12];
        uint16_t IsRep0Long[12 * 16];
        uint16_t PosSlot[4 * 64];
        uint16_t PosDecoders[115];
        uint16_t Align[16];
        TLenDecoder LenDecoder;
        TLenDecoder RepLenDecoder;
    };
    enum class TDecodeEnd { deLimit, deEndMarker };

    void SetLcLpPb(quint8 value);
    void AllocateWindow(quint64 declaredSize);
    void ResetDictionary();
    void ResetCoderState();
    void StartRangeDecoder();
    bool RefillInput();
    quint8 ReadInputByte();
    qint64 InputOffset() const { return FInBase + FInPos; }

    void ReadChunkHeader();
    void FinishPackedChunk();
    qint32 CopyStored(uint8_t* out, qint32 count);
    qint32 DecodePacked(uint8_t* out, qint32 count, bool inChunk);
    TDecodeEnd DecodeToWindow(quint32 dictLimit);
    template <bool Checked>
    TDecodeEnd DecodeSymbols(const uint8_t*& in, const uint8_t* inLimit, quint32 dictLimit);

    TStream* FSource;
    TLzmaMethod FMethod;
    qint64 FUnpackSize;
    qint64 FPosition = 0;
    bool FFinished = false;

    std::unique_ptr<uint8_t[]> FIn;
    qint32 FInPos = 0;
    qint32 FInLen = 0;
    qint64 FInBase = 0;
    bool FSourceEnded = false;

    std::unique_ptr<uint8_t[]> FDict;
    quint32 FDictSize = 0;
    quint32 FDictPos = 0;
    bool FDictFull = false;
    quint64 FTotalPos = 0;

    quint32 FRange = 0;
    quint32 FCode = 0;
    int FLc = 0;
    int FLp = 0;
    int FPb = 0;
    quint32 FState = 0;
    quint32 FRep0 = 0;
    quint32 FRep1 = 0;
    quint32 FRep2 = 0;
    quint32 FRep3 = 0;
    quint32 FPendingLen = 0;
    std::vector<uint16_t> FLitProbs;
    std::unique_ptr<TProbabilities> FProbs;

    quint32 FChunkLeft = 0;
    quint32 FChunkPacked = 0;
    qint64 FChunkInStart = 0;
    bool FChunkUncompressed = false;
    bool FNeedDictReset = true;
    bool FNeedProps = true;
};
