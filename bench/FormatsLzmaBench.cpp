// Speed of the LZMA/LZMA2 decoder against liblzma (what `xz -dc` runs) on
// the same packed bytes, single-threaded, and of extracting a 7z archive
// through the reader. The input is made at start: a white-list-like JSON
// file (hex SHA-512 hashes, the flat file's bulk) and word-like text, packed
// by liblzma with preset 6. The goal is at least 0.9 times liblzma's speed.
#include "formats/uLzmaDecoder.h"
#include "formats/uSevenZipReader.h"

#include <QCryptographicHash>

#include <benchmark/benchmark.h>
#include <lzma.h>
#include <zlib.h>

#include <random>

namespace {

// Each of the 100,000 rows is 132 bytes: 128 hex digits, two quotes, a comma and a line break, so
// about 13 MB in all. The last row leaves a comma behind, and the empty string added at the end
// keeps the array valid JSON.
QByteArray WhiteListJson()
{
    QByteArray data = "{\"naglowek\":{\"dataGenerowaniaDanych\":\"20240115\",\"liczbaTransformacji\":\"5000\"},"
                      "\"skrotyPodatnikowCzynnych\":[\n";
    for (int i = 0; i < 100000; ++i) {
        data += '"';
        data += QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512).toHex();
        data += "\",\n";
    }
    return data + "\"\"]}\n";
}

QByteArray WordText()
{
    static const char* const words[] = {"podatnik", "czynny", "zwolniony", "rachunek", "NIP",
                                        "maska",    "wykaz",  "bank",      "przelew"};
    // The fixed seed makes the text the same in every run, so times of different runs compare. The
    // loop stops at the first token that reaches 32 MiB, so the size can pass it by a few bytes.
    std::mt19937 random(1);
    QByteArray data;
    while (data.size() < (32 << 20)) {
        data += words[random() % std::size(words)];
        data += QByteArray::number(int(random() % 1000));
        data += random() % 10 == 0 ? '\n' : ' ';
    }
    return data;
}

struct TSample {
    QByteArray Plain;
    QByteArray Lzma2;
    QByteArray Lzma;
};

// Raw LZMA data has no header that names its settings, so Pack and DecodeLiblzma must both take
// their filters from here. The arrays are static, and the next call overwrites what the returned
// pointer shows. The entry with LZMA_VLI_UNKNOWN ends the list, as liblzma requires.
lzma_filter* Filters(bool lzma2)
{
    static lzma_options_lzma options;
    static lzma_filter filters[2];
    lzma_lzma_preset(&options, 6);  // window 8 MiB, lc 3, lp 0, pb 2
    filters[0] = {lzma2 ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1, &options};
    filters[1] = {LZMA_VLI_UNKNOWN, nullptr};
    return filters;
}

QByteArray Pack(const QByteArray& plain, bool lzma2)
{
    // Half as much again plus 64 KiB leaves room for input that doesn't shrink, since the encoder
    // works in one call and fails if the output doesn't fit. A failure gives an empty array, which
    // DecodeLiblzma then reports as a wrong size.
    QByteArray packed(plain.size() + plain.size() / 2 + 65536, '\0');
    size_t size = 0;
    if (lzma_raw_buffer_encode(Filters(lzma2), nullptr, reinterpret_cast<const uint8_t*>(plain.constData()),
                               size_t(plain.size()), reinterpret_cast<uint8_t*>(packed.data()), &size,
                               size_t(packed.size()))
        != LZMA_OK)
        return QByteArray();
    packed.resize(qsizetype(size));
    return packed;
}

const TSample& Sample(int kind)
{
    // Each sample is made and packed once, on the first call for its kind, and kept for the later
    // benchmarks. Callers fetch it before their timed loop, so the packing isn't measured. The
    // kind must be 0 or 1, as it indexes the array.
    static TSample samples[2];
    TSample& s = samples[kind];
    if (s.Plain.isEmpty()) {
        s.Plain = kind == 0 ? WhiteListJson() : WordText();
        s.Lzma2 = Pack(s.Plain, true);
        s.Lzma = Pack(s.Plain, false);
    }
    return s;
}

// The LZMA2 property byte gives the window as (2 | lowest bit) << (byte / 2 + 11); for 22 that is
// 2 << 22, or 8 MiB, the window Filters packs with.
const QByteArray Lzma2Properties(1, char(22));  // 8 MiB
// The first byte packs the three model settings as (pb * 5 + lp) * 9 + lc: (2 * 5 + 0) * 9 + 3 =
// 93 = 0x5D. The other four are the window in little-endian order, 0x00800000 or 8 MiB. They must
// agree with Filters.
const QByteArray LzmaProperties = QByteArray::fromHex("5d00008000");

void DecodeOurs(benchmark::State& state, bool lzma2)
{
    const TSample& sample = Sample(int(state.range(0)));
    QByteArray buffer(65536, '\0');
    for (auto _ : state) {
        // A stream can be read through only once, so the source and decoder are made anew in each
        // round, and their set-up counts in the time, as lzma_raw_decoder does in DecodeLiblzma.
        TBytesStream source(lzma2 ? sample.Lzma2 : sample.Lzma);
        TLzmaDecoderStream decoder(&source, lzma2 ? TLzmaMethod::lmLzma2 : TLzmaMethod::lmLzma,
                                   lzma2 ? Lzma2Properties : LzmaProperties, -1);
        qint64 total = 0;
        for (qint32 n; (n = decoder.Read(buffer.data(), qint32(buffer.size()))) > 0;)
            total += n;
        // Only the length is compared, so the check costs next to nothing in the measured time but
        // still catches a decoder that stops early.
        if (total != sample.Plain.size())
            state.SkipWithError("wrong size");
    }
    state.SetBytesProcessed(state.iterations() * sample.Plain.size());
}

void DecodeLiblzma(benchmark::State& state, bool lzma2)
{
    const TSample& sample = Sample(int(state.range(0)));
    const QByteArray& packed = lzma2 ? sample.Lzma2 : sample.Lzma;
    QByteArray buffer(65536, '\0');
    for (auto _ : state) {
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&stream, Filters(lzma2)) != LZMA_OK)
            state.SkipWithError("liblzma");
        stream.next_in = reinterpret_cast<const uint8_t*>(packed.constData());
        stream.avail_in = size_t(packed.size());
        qint64 total = 0;
        lzma_ret result = LZMA_OK;
        while (result == LZMA_OK) {
            // The same 64 KiB buffer is filled again on each call and its old content dropped.
            // DecodeOurs uses a buffer of the same size, so both decoders hand over their output
            // in equal pieces.
            stream.next_out = reinterpret_cast<uint8_t*>(buffer.data());
            stream.avail_out = size_t(buffer.size());
            result = lzma_code(&stream, LZMA_RUN);
            total += buffer.size() - qint64(stream.avail_out);
            // A call that succeeds but writes nothing means the input ran out before the end of
            // the stream. Leaving here avoids further calls without progress, and the size check
            // below reports it.
            if (result == LZMA_OK && stream.avail_out == size_t(buffer.size()))
                break;
        }
        lzma_end(&stream);
        if (total != sample.Plain.size())
            state.SkipWithError("wrong size");
    }
    state.SetBytesProcessed(state.iterations() * sample.Plain.size());
}

void BM_Lzma2Decode(benchmark::State& state) { DecodeOurs(state, true); }
void BM_Lzma2DecodeLiblzma(benchmark::State& state) { DecodeLiblzma(state, true); }
void BM_LzmaDecode(benchmark::State& state) { DecodeOurs(state, false); }
void BM_LzmaDecodeLiblzma(benchmark::State& state) { DecodeLiblzma(state, false); }

// Argument 0: white-list JSON; 1: word text.
BENCHMARK(BM_Lzma2Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lzma2DecodeLiblzma)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzmaDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzmaDecodeLiblzma)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- a 7z archive of the JSON file, header written here ----

QByteArray Number(quint64 value)
{
    // Writes the variable-length integer of the 7z format: the count of leading one bits in the
    // first byte tells how many little-endian bytes follow, and its remaining bits hold the top of
    // the value. For 300, one extra byte is enough since 300 < 16384; the first byte is 0x80 | 1
    // and the second 0x2C, giving 81 2C.
    int extra = 0;
    while (extra < 8 && value >= (quint64(1) << (8 * extra + 7 - extra)))
        ++extra;
    // With eight extra bytes the first byte is all ones and holds no part of the value; the
    // condition also avoids a shift by 64 bits, which is undefined.
    QByteArray bytes(1, char(((0xFF00 >> extra) & 0xFF) | (extra < 8 ? int(value >> (8 * extra)) : 0)));
    for (int i = 0; i < extra; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

QByteArray Le(quint64 value, int bytes)
{
    QByteArray result;
    for (int i = 0; i < bytes; ++i)
        result.append(char((value >> (8 * i)) & 0xFF));
    return result;
}

quint32 Crc(const QByteArray& data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

QByteArray SevenZipOf(const QByteArray& plain, const QByteArray& lzma2)
{
    const QString name = QStringLiteral("20240115.json");
    // The leading zero byte marks the names as stored in place, and the two zeros at the end close
    // the UTF-16 name. All of it counts in the size written before the names: 1 + 26 + 2 = 29
    // bytes here.
    QByteArray names(1, '\0');
    names.append(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    names.append(2, '\0');
    // Header, main streams: one packed stream at 0; one folder of one LZMA2
    // coder (id 21, one property byte) with the file's size and CRC; then
    // the file list with its name.
    const QByteArray header = QByteArray::fromHex("0104" "0600") + Number(1) + QByteArray(1, '\x09')
        + Number(lzma2.size()) + QByteArray::fromHex("00" "070b010001212101") + QByteArray(1, char(22))
        + QByteArray(1, '\x0c') + Number(plain.size()) + QByteArray::fromHex("0a01") + Le(Crc(plain), 4)
        + QByteArray::fromHex("0000" "0501" "11") + Number(names.size()) + names + QByteArray(2, '\0');
    // The header's offset counts from the end of the 32-byte start block (8 + 4 + 20), and the
    // packed stream lies between them, so the offset equals the packed size. The header's CRC goes
    // in here, and the CRC of these 20 bytes goes before them.
    const QByteArray tail = Le(lzma2.size(), 8) + Le(header.size(), 8) + Le(Crc(header), 4);
    // The length 8 is given because the signature holds a zero byte, at which a plain C string
    // would end.
    return QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8) + Le(Crc(tail), 4) + tail + lzma2 + header;
}

void BM_SevenZipExtract(benchmark::State& state)
{
    const TSample& sample = Sample(0);
    static const QByteArray archiveBytes = SevenZipOf(sample.Plain, sample.Lzma2);
    QByteArray buffer(1 << 20, '\0');
    for (auto _ : state) {
        TBytesStream archive(archiveBytes);
        TSevenZipReader reader(&archive);
        // The callback reads the entry to its end, so that the whole decoding falls in the
        // measured time; the bytes are dropped.
        reader.Extract([&](const TSevenZipEntry&, TStream& data) {
            while (data.Read(buffer.data(), qint32(buffer.size())) > 0) {
            }
        });
    }
    state.SetBytesProcessed(state.iterations() * sample.Plain.size());
}
BENCHMARK(BM_SevenZipExtract)->Unit(benchmark::kMillisecond);

}  // namespace
