/*
 * Unpacks LZMA and LZMA2 data into the caller's buffer through a ring window. The constructor
 * checks the properties and allocates; Read then hands LZMA data straight to DecodePacked, while
 * LZMA2 data goes chunk by chunk from ReadChunkHeader to CopyStored or DecodePacked, packed chunks
 * ending in FinishPackedChunk. DecodePacked asks DecodeToWindow for bytes, copies them out and
 * wraps the window; DecodeToWindow keeps the input buffer filled and runs DecodeSymbols in its
 * fast or checked form. These steps share the input buffer, the window, the probabilities and the
 * range coder state, which persist between Read calls.
 */
#include "formats/uLzmaDecoder.h"

#include <algorithm>
#include <cstring>

#if defined(__GNUC__) || defined(__clang__)
#define LZMA_FORCE_INLINE inline __attribute__((always_inline))
#else
#define LZMA_FORCE_INLINE inline
#endif

namespace {

constexpr qint32 InBufferSize = 65536;
// The most input one symbol can take: a symbol decodes at most 48 bits and
// every bit normalizes the range at most once (one byte each). Symbols are
// decoded straight from the buffer while this many bytes are left in it, so
// the inner loop never checks for the end of the input.
constexpr qint32 MaxSymbolInput = 64;

// Once Range falls below this, one shift by 8 brings it back above: a bit leaves at least (2^24 >>
// 11) * 31 = 253952, and that times 256 is over 2^24.
constexpr quint32 TopValue = 1u << 24;
constexpr int ProbBits = 11;
// 1024 of 2048, so both bit values start out equally likely.
constexpr uint16_t ProbInit = 1u << (ProbBits - 1);
constexpr int MoveBits = 5;
constexpr quint32 MatchMinLen = 2;
// Reached only by slot 63 with all its 30 extra bits set: 0xC0000000 + 0x3FFFFFF0 + 15.
constexpr quint32 EndMarkerDistance = 0xFFFFFFFFu;
// Probabilities per literal context: 0x100 for a plain literal and twice 0x100 for one decoded
// against a match byte, chosen by that byte's current bit.
constexpr quint32 LiteralCoderSize = 0x300;
constexpr quint8 MaxLcLpPb = 224;  // (4 * 5 + 4) * 9 + 8

[[noreturn]] void RaiseDamaged()
{
    throw ELzmaError(QStringLiteral("Uszkodzone dane spakowane (LZMA)."));
}

[[noreturn]] void RaiseTruncated()
{
    throw ELzmaError(QStringLiteral("Dane spakowane są niekompletne (nieoczekiwany koniec archiwum)."));
}

// The range decoder's working copy, kept in locals (registers) while symbols
// are decoded and written back once a run of symbols ends. Checked is for
// the last bytes of the source only: there every byte taken is checked
// against End, elsewhere the caller guarantees enough input.
template <bool Checked>
struct TRangeDecoder {
    quint32 Range;
    quint32 Code;
    const uint8_t* In;
    const uint8_t* End;

    LZMA_FORCE_INLINE void Normalize()
    {
        // Runs before a bit is decoded, not after, so a byte is taken only when a further bit
        // needs it. FinishPackedChunk relies on this when it accounts for the last byte of a
        // chunk.
        if (Range < TopValue) {
            if (Checked && In == End)
                RaiseTruncated();
            Range <<= 8;
            Code = (Code << 8) | *In++;
        }
    }

    LZMA_FORCE_INLINE quint32 Bit(uint16_t& prob)
    {
        Normalize();
        // Splits Range in proportion to the chance of a 0 bit. With Range 0xFFFFFFFF and prob 1024
        // the bound is 0x1FFFFF * 1024 = 0x7FFFFC00; a Code below it means 0.
        const quint32 bound = (Range >> ProbBits) * prob;
        if (Code < bound) {
            Range = bound;
            // Moves prob 1/32 of the way towards 2048, for example from 1024 to 1056. The shift
            // rounds down, so prob stays within 31 to 2017 and neither part of the range becomes
            // empty.
            prob = uint16_t(prob + (((1u << ProbBits) - prob) >> MoveBits));
            return 0;
        }
        Range -= bound;
        Code -= bound;
        prob = uint16_t(prob - (prob >> MoveBits));
        return 1;
    }

    // A bit tree read from its most significant bit; probs[1] is the root.
    LZMA_FORCE_INLINE quint32 Tree(uint16_t* probs, int bits)
    {
        // The leading 1 makes m the node index and is taken off at the end. For the bits 1, 0, 1
        // it runs 1, 3, 6, 13, and 13 - 8 gives 5.
        quint32 m = 1;
        for (int i = 0; i < bits; ++i)
            m = (m << 1) + Bit(probs[m]);
        return m - (1u << bits);
    }

    // A bit tree read from its least significant bit.
    LZMA_FORCE_INLINE quint32 ReverseTree(uint16_t* probs, int bits)
    {
        // m walks the tree as in Tree, but the first bit read becomes bit 0 of the result: the
        // bits 1, 1, 0 give 3 here and 6 in Tree.
        quint32 m = 1;
        quint32 symbol = 0;
        for (int i = 0; i < bits; ++i) {
            const quint32 bit = Bit(probs[m]);
            m = (m << 1) + bit;
            symbol |= bit << i;
        }
        return symbol;
    }

    // Bits of fixed probability one half.
    LZMA_FORCE_INLINE quint32 Direct(int bits)
    {
        quint32 result = 0;
        // Needs bits to be at least 1, since the body runs before the test; the one caller passes
        // 2 to 26.
        do {
            Normalize();
            Range >>= 1;
            const quint32 bit = Code >= Range ? 1u : 0u;
            // 0 - bit is all ones for a 1 bit and zero otherwise, so the subtraction needs no
            // branch on data that cannot be predicted.
            Code -= Range & (0u - bit);
            result = (result << 1) | bit;
        } while (--bits > 0);
        return result;
    }
};

// Picks one of three trees, giving 0-7, 8-15 or 16-271; the caller adds MatchMinLen, so a match is
// 2 to 273 bytes long. The two short trees exist once per posState, 8 entries each.
template <typename TRc, typename TLen>
LZMA_FORCE_INLINE quint32 DecodeLength(TRc& rc, TLen& len, quint32 posState)
{
    if (rc.Bit(len.Choice) == 0)
        return rc.Tree(len.Low + posState * 8, 3);
    if (rc.Bit(len.Choice2) == 0)
        return 8 + rc.Tree(len.Mid + posState * 8, 3);
    return 16 + rc.Tree(len.High, 8);
}

// The ring position `distance` + 1 bytes behind `pos`.
LZMA_FORCE_INLINE quint32 RingSource(quint32 pos, quint32 distance, quint32 size)
{
    // The subtraction wraps below zero when the source lies behind the start of the ring, and
    // adding size brings it back: pos 2, distance 4, size 4096 gives 4093. The distance must be
    // below size.
    quint32 src = pos - distance - 1;
    if (pos <= distance)
        src += size;
    return src;
}

// Taking the array by reference lets N be deduced, so a whole table is filled whatever its length.
template <size_t N>
void FillProbs(uint16_t (&probs)[N])
{
    std::fill(probs, probs + N, ProbInit);
}

}  // namespace

QString LzmaMethodCaption(TLzmaMethod method)
{
    switch (method) {
    case TLzmaMethod::lmLzma: return QStringLiteral("LZMA");
    case TLzmaMethod::lmLzma2: return QStringLiteral("LZMA2");
    }
    throw ERangeError(QStringLiteral("Nieznana metoda kompresji LZMA: %1.").arg(int(method)));
}

TLzmaDecoderStream::TLzmaDecoderStream(TStream* source, TLzmaMethod method, const QByteArray& properties,
                                       qint64 unpackSize)
    : FSource(source), FMethod(method), FUnpackSize(unpackSize)
{
    if (!source)
        throw EArgumentNullException(QStringLiteral("Dekompresja wymaga strumienia danych spakowanych."));
    // Both buffers must exist before the LZMA path below, which fills the probabilities and reads
    // its first bytes through FIn.
    FIn = std::make_unique<uint8_t[]>(InBufferSize);
    FProbs = std::make_unique<TProbabilities>();
    if (method == TLzmaMethod::lmLzma2) {
        if (properties.isEmpty())
            throw ELzmaError(QStringLiteral("Nieprawidłowe właściwości kompresji LZMA2 (oczekiwano 1 bajtu)."));
        const auto value = quint8(properties[0]);
        // 40 is accepted although it stands for nearly 4 GiB; AllocateWindow decides, after the
        // cut to the unpack size, whether the window is too large.
        if (value > 40)
            throw ELzmaError(QStringLiteral("Nieprawidłowy rozmiar słownika LZMA2."));
        AllocateWindow(Lzma2DictionarySize(value));
        ResetDictionary();
        // The first chunk must then restart the dictionary, and the first packed one must carry
        // its own lc/lp/pb byte; ReadChunkHeader raises otherwise.
        FNeedDictReset = true;
        FNeedProps = true;
        return;
    }
    if (method != TLzmaMethod::lmLzma)
        throw ERangeError(QStringLiteral("Nieznana metoda kompresji LZMA: %1.").arg(int(method)));
    if (properties.size() < 5)
        throw ELzmaError(QStringLiteral("Nieprawidłowe właściwości kompresji LZMA (oczekiwano 5 bajtów)."));
    // Must come before ResetCoderState, because it sets the size of the literal table that is
    // filled there.
    SetLcLpPb(quint8(properties[0]));
    quint32 declared = 0;
    // Goes from the last byte to the first: the bytes 00 00 10 00 give 0x00100000, a window of 1
    // MiB.
    for (int i = 4; i >= 1; --i)
        declared = (declared << 8) | quint8(properties[i]);
    AllocateWindow(declared);
    ResetDictionary();
    ResetCoderState();
    FNeedDictReset = false;
    FNeedProps = false;
    StartRangeDecoder();
}

TLzmaDecoderStream::~TLzmaDecoderStream() = default;

quint32 TLzmaDecoderStream::Lzma2DictionarySize(quint8 value)
{
    // The formula would need 2 << 31 here, which does not fit in 32 bits. The largest value it
    // handles is 39, giving 3 << 30; 24 gives 2 << 23, or 16 MiB.
    if (value >= 40)
        return 0xFFFFFFFFu;
    return (2u | (value & 1u)) << (value / 2 + 11);
}

// Unpacks value = (pb * 5 + lp) * 9 + lc. For 93 that is lc 3, lp 0 and pb 2. Entries added by the
// resize are zero, so ResetCoderState has to follow before a literal is decoded.
void TLzmaDecoderStream::SetLcLpPb(quint8 value)
{
    if (value > MaxLcLpPb)
        throw ELzmaError(QStringLiteral("Nieprawidłowe właściwości kompresji LZMA (lc/lp/pb)."));
    FLc = value % 9;
    FLp = (value / 9) % 5;
    FPb = value / 45;
    FLitProbs.resize(size_t(LiteralCoderSize) << (FLc + FLp));
}

void TLzmaDecoderStream::AllocateWindow(quint64 declaredSize)
{
    // The window never needs to be larger than the data; the limit applies
    // after that cut, so a huge declared window is fine for a small file.
    quint64 size = declaredSize;
    if (FUnpackSize >= 0 && quint64(FUnpackSize) < size)
        size = quint64(FUnpackSize);
    // The lower bound gives even an empty file a window, so the ring arithmetic never works with
    // size 0.
    size = std::max<quint64>(size, MinWindowSize);
    if (size > MaxWindowSize)
        throw ELzmaError(QStringLiteral("Za duży słownik kompresji - archiwum nie jest obsługiwane."));
    // Left uninitialised on purpose: the pages are taken only as the data
    // fills them, and nothing reads a byte before it was written.
    FDict.reset(new uint8_t[size]);
    FDictSize = quint32(size);
}

// The old bytes stay in the window, but with FDictFull cleared a distance reaching FDictPos or
// beyond is refused, so no match can see them. FTotalPos restarts too, as posState and the literal
// context are counted from the reset.
void TLzmaDecoderStream::ResetDictionary()
{
    FDictPos = 0;
    FDictFull = false;
    FTotalPos = 0;
}

void TLzmaDecoderStream::ResetCoderState()
{
    TProbabilities& p = *FProbs;
    FillProbs(p.IsMatch);
    FillProbs(p.IsRep);
    FillProbs(p.IsRepG0);
    FillProbs(p.IsRepG1);
    FillProbs(p.IsRepG2);
    FillProbs(p.IsRep0Long);
    FillProbs(p.PosSlot);
    FillProbs(p.PosDecoders);
    FillProbs(p.Align);
    for (TLenDecoder* len : {&p.LenDecoder, &p.RepLenDecoder}) {
        len->Choice = ProbInit;
        len->Choice2 = ProbInit;
        FillProbs(len->Low);
        FillProbs(len->Mid);
        FillProbs(len->High);
    }
    // Covers the table at its current size, so in ReadChunkHeader this has to run after a new
    // lc/lp/pb byte has been applied.
    std::fill(FLitProbs.begin(), FLitProbs.end(), ProbInit);
    // States 0 to 6 mean that the last symbol was a literal, 7 to 11 that it was a match or a
    // repeat.
    FState = 0;
    FRep0 = FRep1 = FRep2 = FRep3 = 0;
    FPendingLen = 0;
}

// Takes five bytes: a zero, then the first 32 bits of Code, most significant byte first. Code has
// to start below Range, hence the refusal of 0xFFFFFFFF.
void TLzmaDecoderStream::StartRangeDecoder()
{
    FRange = 0xFFFFFFFFu;
    const quint8 first = ReadInputByte();
    quint32 code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | ReadInputByte();
    FCode = code;
    if (first != 0 || code == 0xFFFFFFFFu)
        RaiseDamaged();
}

// Moves the unread tail to the front and reads until MaxSymbolInput bytes are there or the source
// ends. False means that the source has ended, though up to 63 bytes may still be waiting.
bool TLzmaDecoderStream::RefillInput()
{
    if (FInPos > 0) {
        FInLen -= FInPos;
        std::memmove(FIn.get(), FIn.get() + FInPos, size_t(FInLen));
        // Counts the dropped bytes, so InputOffset gives the same value before and after the move.
        FInBase += FInPos;
        FInPos = 0;
    }
    // Loops because a source may return fewer bytes than asked; a result of zero or less counts as
    // its end for good.
    while (!FSourceEnded && FInLen < MaxSymbolInput) {
        const qint32 n = FSource->Read(FIn.get() + FInLen, InBufferSize - FInLen);
        if (n <= 0)
            FSourceEnded = true;
        else
            FInLen += n;
    }
    return FInLen >= MaxSymbolInput;
}

quint8 TLzmaDecoderStream::ReadInputByte()
{
    if (FInPos == FInLen) {
        // The result is ignored, since one byte is enough here and RefillInput returns false with
        // fewer than 64.
        RefillInput();
        if (FInPos == FInLen)
            RaiseTruncated();
    }
    return FIn[FInPos++];
}

// Decodes symbols into the window from FDictPos up to dictLimit (at most the
// window's end). The fast run (Checked false) goes on while symbols start
// at or before inLimit, which leaves each of them MaxSymbolInput bytes; the
// checked run decodes one symbol from the last bytes of the source, up to
// inLimit and not beyond.
template <bool Checked>
TLzmaDecoderStream::TDecodeEnd TLzmaDecoderStream::DecodeSymbols(const uint8_t*& in, const uint8_t* inLimit,
                                                                 quint32 dictLimit)
{
    TRangeDecoder<Checked> rc{FRange, FCode, in, inLimit};
    TProbabilities& p = *FProbs;
    uint16_t* const literals = FLitProbs.data();
    uint8_t* const dict = FDict.get();
    const quint32 dictSize = FDictSize;
    const quint32 startPos = FDictPos;
    quint32 dictPos = startPos;
    // Constant for the run: dictLimit is at most the window's end, and only DecodePacked and
    // CopyStored wrap the position.
    const bool full = FDictFull;
    quint32 state = FState;
    quint32 rep0 = FRep0, rep1 = FRep1, rep2 = FRep2, rep3 = FRep3;
    const int lc = FLc;
    const quint32 lpMask = (1u << FLp) - 1;
    const quint32 pbMask = (1u << FPb) - 1;
    // Bytes since the dictionary reset (modulo 2^32: only the low bits
    // matter) are posBase + dictPos.
    const quint32 posBase = quint32(FTotalPos) - startPos;
    quint32 pending = 0;
    TDecodeEnd end = TDecodeEnd::deLimit;

    do {
        const quint32 processed = posBase + dictPos;
        const quint32 posState = processed & pbMask;

        if (rc.Bit(p.IsMatch[state * 16 + posState]) == 0) {
            // Right after a dictionary reset there is no previous byte and 0 stands in; at the
            // start of a wrapped ring it is the last byte of the window.
            const quint32 previous = dictPos > 0 ? dict[dictPos - 1] : (full ? dict[dictSize - 1] : 0u);
            // The context joins the low lp bits of the position with the top lc bits of the
            // previous byte. With lc 3, lp 0 and previous 0xE1 it is 7, so the table starts at 7 *
            // 0x300.
            uint16_t* probs = literals + LiteralCoderSize * (((processed & lpMask) << lc) + (previous >> (8 - lc)));
            quint32 symbol = 1;
            if (state < 7) {
                do
                    symbol = (symbol << 1) + rc.Bit(probs[symbol]);
                while (symbol < 0x100);
            } else {
                if (!full && rep0 >= dictPos)
                    RaiseDamaged();
                // After a match the literal is decoded against the byte at the last distance,
                // since it probably differs from that byte.
                quint32 matchByte = dict[RingSource(dictPos, rep0, dictSize)];
                quint32 offset = 0x100;
                do {
                    matchByte <<= 1;
                    const quint32 matchBit = matchByte & offset;
                    const quint32 bit = rc.Bit(probs[offset + matchBit + symbol]);
                    symbol = (symbol << 1) + bit;
                    // offset stays 0x100 while the decoded bits equal those of the match byte. At
                    // the first difference it becomes 0, matchBit is then 0 as well, and the
                    // remaining bits use the plain literal tree.
                    offset &= matchBit ^ (bit - 1u);
                } while (symbol < 0x100);
            }
            // The cast drops the leading 1 that ended the loop at 0x100.
            dict[dictPos++] = uint8_t(symbol);
            state = state < 4 ? 0 : (state < 10 ? state - 3 : state - 6);
            // In a do loop this jumps to the condition at the bottom, so the limits are still
            // tested after each literal.
            continue;
        }

        quint32 len;
        if (rc.Bit(p.IsRep[state]) != 0) {
            if (!full && dictPos == 0)
                RaiseDamaged();
            if (rc.Bit(p.IsRepG0[state]) == 0) {
                if (rc.Bit(p.IsRep0Long[state * 16 + posState]) == 0) {
                    if (!full && rep0 >= dictPos)
                        RaiseDamaged();
                    state = state < 7 ? 9 : 11;
                    // A short repeat copies a single byte from the last distance and has no length
                    // coded.
                    dict[dictPos] = dict[RingSource(dictPos, rep0, dictSize)];
                    ++dictPos;
                    continue;
                }
            } else {
                quint32 distance;
                if (rc.Bit(p.IsRepG1[state]) == 0) {
                    distance = rep1;
                } else {
                    if (rc.Bit(p.IsRepG2[state]) == 0) {
                        distance = rep2;
                    } else {
                        distance = rep3;
                        rep3 = rep2;
                    }
                    rep2 = rep1;
                }
                // The chosen distance moves to the front and those before it move down one place:
                // 10, 20, 30, 40 with the third chosen becomes 30, 10, 20, 40.
                rep1 = rep0;
                rep0 = distance;
            }
            // Checked again on reuse, because a stored chunk can restart the dictionary while the
            // distances are kept.
            if (!full && rep0 >= dictPos)
                RaiseDamaged();
            len = DecodeLength(rc, p.RepLenDecoder, posState);
            state = state < 7 ? 8 : 11;
        } else {
            len = DecodeLength(rc, p.LenDecoder, posState);
            // The slot tree depends on the length before MatchMinLen is added; 3 and above share
            // the last tree.
            const quint32 slot = rc.Tree(p.PosSlot + (len < 3 ? len : 3) * 64, 6);
            quint32 distance = slot;
            if (slot >= 4) {
                const int directBits = int(slot >> 1) - 1;
                // Slots 0 to 3 are the distance itself. Above that a slot gives the top two bits
                // and the count of bits below: slot 5 has one more bit and covers 6 and 7.
                distance = (2u | (slot & 1u)) << directBits;
                if (slot < 14) {
                    // Subtracting slot packs the trees of slots 4 to 13 into one table. Slot 13
                    // starts at 96 - 13 = 83 and uses entries up to 114, the last one.
                    distance += rc.ReverseTree(p.PosDecoders + (distance - slot), directBits);
                } else {
                    // Far distances have 6 to 30 lower bits: all but the last four come at fixed
                    // probability, the last four through the Align tree.
                    distance += rc.Direct(directBits - 4) << 4;
                    distance += rc.ReverseTree(p.Align, 4);
                }
            }
            // Has to precede the range check below, which would report the marker as damage.
            if (distance == EndMarkerDistance) {
                end = TDecodeEnd::deEndMarker;
                break;
            }
            // A distance must stay inside the window and, until the ring has wrapped once, inside
            // what was written since the reset.
            if (distance >= dictSize || (!full && distance >= dictPos))
                RaiseDamaged();
            rep3 = rep2;
            rep2 = rep1;
            rep1 = rep0;
            rep0 = distance;
            state = state < 7 ? 7 : 10;
        }

        len += MatchMinLen;
        // A match may run past dictLimit; the rest waits in FPendingLen for the next
        // DecodeToWindow. With 10 bytes to copy and room for 4, count is 4 and pending 6.
        quint32 count = std::min(len, dictLimit - dictPos);
        pending = len - count;
        quint32 src = RingSource(dictPos, rep0, dictSize);
        uint8_t* dest = dict + dictPos;
        dictPos += count;
        if (src + count <= dictSize) {
            const uint8_t* from = dict + src;
            // Eight bytes at a time where source and destination lie at least
            // that far apart; byte by byte otherwise, since a match may
            // overlap its own output.
            if (rep0 >= 7) {
                for (; count >= 8; count -= 8, from += 8, dest += 8)
                    std::memcpy(dest, from, 8);
            }
            for (; count > 0; --count)
                *dest++ = *from++;
        } else {
            do {
                *dest++ = dict[src];
                if (++src == dictSize)
                    src = 0;
            } while (--count > 0);
        }
        if (pending > 0)
            break;
    } while (!Checked && dictPos < dictLimit && rc.In <= inLimit);

    in = rc.In;
    // The locals go back to the members only here, so leaving the loop by any way but an exception
    // must pass this point.
    FRange = rc.Range;
    FCode = rc.Code;
    FDictPos = dictPos;
    FTotalPos += dictPos - startPos;
    FState = state;
    FRep0 = rep0;
    FRep1 = rep1;
    FRep2 = rep2;
    FRep3 = rep3;
    FPendingLen = pending;
    return end;
}

TLzmaDecoderStream::TDecodeEnd TLzmaDecoderStream::DecodeToWindow(quint32 dictLimit)
{
    // Finishes the match that the last limit cut. FRep0 is still its distance, and RingSource
    // finds the source even if FDictPos has wrapped to 0 since then.
    if (FPendingLen > 0) {
        quint32 count = std::min(FPendingLen, dictLimit - FDictPos);
        FPendingLen -= count;
        FTotalPos += count;
        quint32 src = RingSource(FDictPos, FRep0, FDictSize);
        uint8_t* dict = FDict.get();
        while (count-- > 0) {
            dict[FDictPos++] = dict[src];
            if (++src == FDictSize)
                src = 0;
        }
    }
    while (FDictPos < dictLimit) {
        const uint8_t* in = FIn.get() + FInPos;
        const qint32 left = FInLen - FInPos;
        if (left >= MaxSymbolInput) {
            // With at least MaxSymbolInput bytes left the limit is not before in, so the first
            // symbol has its full reserve.
            const TDecodeEnd end = DecodeSymbols<false>(in, FIn.get() + FInLen - MaxSymbolInput, dictLimit);
            FInPos = qint32(in - FIn.get());
            if (end == TDecodeEnd::deEndMarker)
                return end;
            continue;
        }
        if (RefillInput())
            continue;
        // The source has ended: the last symbols are decoded one at a time,
        // each byte checked, so that a symbol that needs more than there is
        // means the packed data is cut short.
        in = FIn.get() + FInPos;
        const TDecodeEnd end = DecodeSymbols<true>(in, FIn.get() + FInLen, dictLimit);
        FInPos = qint32(in - FIn.get());
        if (end == TDecodeEnd::deEndMarker)
            return end;
    }
    return TDecodeEnd::deLimit;
}

qint32 TLzmaDecoderStream::DecodePacked(uint8_t* out, qint32 count, bool inChunk)
{
    qint32 done = 0;
    while (done < count) {
        const quint32 start = FDictPos;
        // Stops at the window's end, so the new bytes lie in one piece and one memcpy hands them
        // out. With 100 bytes wanted and 30 left in the window, the loop runs twice.
        const quint32 limit = start + quint32(std::min<qint64>(count - done, FDictSize - start));
        const TDecodeEnd end = DecodeToWindow(limit);
        const quint32 produced = FDictPos - start;
        std::memcpy(out + done, FDict.get() + start, produced);
        done += qint32(produced);
        if (FDictPos == FDictSize) {
            FDictPos = 0;
            FDictFull = true;
        }
        if (end == TDecodeEnd::deEndMarker) {
            // LZMA2 chunks are ended by their sizes, so an end marker inside one is damage.
            if (inChunk)
                RaiseDamaged();
            FFinished = true;
            break;
        }
    }
    return done;
}

// Stored bytes go into the window as well as to the caller, since matches in later chunks may
// refer back to them. FTotalPos advances for the same reason: it sets posState for those chunks.
qint32 TLzmaDecoderStream::CopyStored(uint8_t* out, qint32 count)
{
    qint32 done = 0;
    while (done < count) {
        if (FInPos == FInLen) {
            RefillInput();
            if (FInPos == FInLen)
                RaiseTruncated();
        }
        const auto n = qint32(std::min<qint64>({qint64(count - done), qint64(FInLen - FInPos),
                                                qint64(FDictSize - FDictPos)}));
        std::memcpy(FDict.get() + FDictPos, FIn.get() + FInPos, size_t(n));
        std::memcpy(out + done, FIn.get() + FInPos, size_t(n));
        FInPos += n;
        FDictPos += quint32(n);
        FTotalPos += quint32(n);
        done += n;
        if (FDictPos == FDictSize) {
            FDictPos = 0;
            FDictFull = true;
        }
    }
    return done;
}

void TLzmaDecoderStream::ReadChunkHeader()
{
    const quint8 control = ReadInputByte();
    if (control == 0x00) {
        FFinished = true;
        return;
    }
    if (control == 0x01 || control == 0x02) {
        if (control == 0x01) {
            ResetDictionary();
            FNeedDictReset = false;
        } else if (FNeedDictReset) {
            RaiseDamaged();
        }
        // Sizes are stored less one, high byte first: 0F FF means 4096 bytes.
        quint32 size = quint32(ReadInputByte()) << 8;
        size |= ReadInputByte();
        FChunkLeft = size + 1;
        FChunkUncompressed = true;
        return;
    }
    if (control < 0x80)
        RaiseDamaged();
    // The low five control bits are bits 16 to 20 of the unpacked size less one, so a packed chunk
    // holds at most 2 MiB.
    quint32 unpacked = quint32(control & 0x1F) << 16;
    unpacked |= quint32(ReadInputByte()) << 8;
    unpacked |= ReadInputByte();
    quint32 packed = quint32(ReadInputByte()) << 8;
    packed |= ReadInputByte();
    // Each level adds to the one before: 0 keeps everything, 1 resets the coder state, 2 also
    // brings new properties, 3 also restarts the dictionary.
    const int level = (control >> 5) & 3;
    if (level == 3) {
        ResetDictionary();
        FNeedDictReset = false;
    } else if (FNeedDictReset) {
        RaiseDamaged();
    }
    if (level >= 2) {
        SetLcLpPb(ReadInputByte());
        if (FLc + FLp > 4)
            RaiseDamaged();
        FNeedProps = false;
    } else if (FNeedProps) {
        RaiseDamaged();
    }
    if (level >= 1)
        ResetCoderState();
    else if (FPendingLen > 0)
        RaiseDamaged();
    FChunkLeft = unpacked + 1;
    FChunkPacked = packed + 1;
    FChunkUncompressed = false;
    // Taken before the range decoder starts, because the packed size includes its five opening
    // bytes. Even a level 0 chunk restarts the range decoder and keeps only probabilities, state
    // and distances.
    FChunkInStart = InputOffset();
    StartRangeDecoder();
}

void TLzmaDecoderStream::FinishPackedChunk()
{
    // A match may not reach over the end of its chunk.
    if (FPendingLen > 0)
        RaiseDamaged();
    // Encoders normalize the range behind the last bit before they flush,
    // so the chunk's packed size counts that last normalization too.
    if (FRange < TopValue) {
        FRange <<= 8;
        FCode = (FCode << 8) | ReadInputByte();
    }
    // The decoder must have used exactly the packed size; otherwise the next control byte would be
    // read from the wrong place.
    if (InputOffset() - FChunkInStart != qint64(FChunkPacked))
        RaiseDamaged();
}

qint32 TLzmaDecoderStream::Read(void* buffer, qint32 count)
{
    if (count < 1 || FFinished)
        return 0;
    qint64 wanted = count;
    if (FUnpackSize >= 0) {
        // At the known end wanted becomes 0 and nothing more is read from the source.
        wanted = std::min(wanted, FUnpackSize - FPosition);
        if (wanted <= 0)
            return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    auto want = qint32(wanted);
    qint32 done = 0;
    if (FMethod == TLzmaMethod::lmLzma) {
        done = DecodePacked(out, want, false);
    } else {
        // One call may cross several chunks, and a chunk may be spread over several calls;
        // FChunkLeft carries the rest over.
        while (done < want) {
            if (FChunkLeft == 0) {
                ReadChunkHeader();
                if (FFinished)
                    break;
            }
            const auto n = qint32(std::min<qint64>(want - done, FChunkLeft));
            if (FChunkUncompressed)
                CopyStored(out + done, n);
            else
                DecodePacked(out + done, n, true);
            // Both calls above either deliver all n bytes or raise, so n can be counted without
            // looking at their results.
            done += n;
            FChunkLeft -= quint32(n);
            if (FChunkLeft == 0 && !FChunkUncompressed)
                FinishPackedChunk();
        }
    }
    FPosition += done;
    // The stream ended by its own mark before the known size was reached, for instance after 60 of
    // 100 bytes. This raises even if the current call decoded some bytes.
    if (FFinished && FUnpackSize >= 0 && FPosition < FUnpackSize)
        throw ELzmaError(QStringLiteral("Dane spakowane są niekompletne (koniec strumienia przed końcem danych)."));
    return done;
}

qint32 TLzmaDecoderStream::Write(const void*, qint32)
{
    throw ELzmaError(QStringLiteral("Strumień rozpakowywany jest tylko do odczytu."));
}

qint64 TLzmaDecoderStream::Seek(qint64 offset, TSeekOrigin origin)
{
    const bool stays = (origin == TSeekOrigin::soCurrent && offset == 0)
        || (origin == TSeekOrigin::soBeginning && offset == FPosition)
        || (origin == TSeekOrigin::soEnd && offset == 0 && FUnpackSize >= 0 && FPosition == FUnpackSize);
    if (!stays)
        throw ELzmaError(QStringLiteral("Strumień rozpakowywany obsługuje tylko odczyt sekwencyjny."));
    return FPosition;
}
