/*
 * Turns the 7z archive of one list day into a store file. The archive is opened and its JSON
 * member goes as a stream into a one-pass parser, which reads it through a fixed buffer, hashes
 * the same bytes with SHA-512 and hands hashes and masks to a store builder as they come. The
 * header values are kept until the end of the JSON, so the header may stand before or after the
 * lists. The target is written last, once the digest matches the archive's checksum member and the
 * day is the expected one. A parser object serves one run, as its buffer, digest and header fields
 * are not reset.
 */
#include "transfers/uWhiteListFlatFile.h"

#include "formats/uSevenZipReader.h"

#include <QFile>

#include <cstring>

#include <openssl/evp.h>

namespace {

// Names are compared exactly, including case. The first four count as members of the outermost
// object and the next three inside the header.
const QLatin1StringView MemberHeader("naglowek");
const QLatin1StringView MemberActive("skrotyPodatnikowCzynnych");
const QLatin1StringView MemberExempt("skrotyPodatnikowZwolnionych");
const QLatin1StringView MemberMasks("maski");
const QLatin1StringView FieldDate("dataGenerowaniaDanych");
const QLatin1StringView FieldTransformations("liczbaTransformacji");
const QLatin1StringView FieldSchema("schemat");

// Checksum members of this size or more are passed over, which bounds what is read into memory
// whole.
constexpr qint64 MaxChecksumSize = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Covers the characters of numbers and of true, false and null. The run is not checked against the
// JSON grammar; whoever uses the value checks it.
bool IsBareChar(char c)
{
    return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

// Takes either case, so 'b' and 'B' both give 11; -1 marks a character that is no hex digit.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString IsoDay(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

[[noreturn]] void Cancelled() { throw EWhiteListCancelled(); }

}  // namespace

// ---- SHA-512 over the stream ---------------------------------------------------

struct TWhiteListFlatFileParser::TSha {
    // Owned by this struct and freed in its destructor.
    EVP_MD_CTX* Ctx = EVP_MD_CTX_new();
    TSha()
    {
        if (!Ctx || EVP_DigestInit_ex(Ctx, EVP_sha512(), nullptr) != 1)
            throw EWhiteListError(QStringLiteral("Nie można obliczyć skrótu SHA-512."));
    }
    ~TSha() { EVP_MD_CTX_free(Ctx); }
    void Update(const char* data, qint32 count)
    {
        if (EVP_DigestUpdate(Ctx, data, size_t(count)) != 1)
            throw EWhiteListError(QStringLiteral("Nie można obliczyć skrótu SHA-512."));
    }
    // Ends the digest, so it is called once, after the last Update. The result is 128 lower-case
    // hex characters.
    QString Final()
    {
        unsigned char digest[64];
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(Ctx, digest, &len) != 1 || len != 64)
            throw EWhiteListError(QStringLiteral("Nie można obliczyć skrótu SHA-512."));
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 64).toHex());
    }
};

// ---- The reader ------------------------------------------------------------------

TWhiteListFlatFileParser::TWhiteListFlatFileParser(TStream* stream, TWhiteListStoreBuilder* builder,
                                                   TWhiteListReadProgress progress)
    : FStream(stream), FBuilder(builder), FProgress(std::move(progress)), FBuffer(new char[BufferSize]),
      FSha(std::make_unique<TSha>())
{
    // Enough for a 128-character hash, so collecting one hash after another need not grow the
    // text.
    FText.reserve(256);
}

// Defined here, where TSha is a complete type; the smart pointer holding it could not destroy it
// otherwise.
TWhiteListFlatFileParser::~TWhiteListFlatFileParser() = default;

QString TWhiteListFlatFileParser::Parse(TStream* stream, TWhiteListStoreBuilder* builder,
                                        const TWhiteListReadProgress& progress)
{
    if (!stream || !builder)
        throw EArgumentNullException(
            QStringLiteral("Odczyt pliku płaskiego wymaga strumienia i budowniczego pliku danych."));
    TWhiteListFlatFileParser parser(stream, builder, progress);
    return parser.Run();
}

// Reads one whole document and returns its digest. The order matters: the object, then the rest of
// the stream, then the header checks, and the digest last.
QString TWhiteListFlatFileParser::Run()
{
    // Steps over a UTF-8 byte order mark. Refill has already hashed the whole block, so the mark
    // still counts in the digest, as it does in a checksum of the file.
    if (Refill() && FLen > 2 && quint8(FBuffer[0]) == 0xEF && quint8(FBuffer[1]) == 0xBB &&
        quint8(FBuffer[2]) == 0xBF)
        FPos = 3;
    SkipWhitespace();
    if (FPos >= FLen || FBuffer[FPos] != '{')
        Fail(QStringLiteral("oczekiwano obiektu JSON."));
    ParseObject(kTop, 0);
    // Besides finding stray data, this reads the stream to its end, so trailing blanks and line
    // ends enter the digest too.
    SkipWhitespace();
    if (FPos < FLen)
        Fail(QStringLiteral("nieoczekiwane dane po końcu obiektu JSON."));

    // The header fields are looked at only now because their place in the object is not fixed. A
    // missing field is an empty text and gives an invalid date.
    const QDate day = WhiteListDayFromKey(FHeaderDate);
    if (!day.isValid())
        Fail(QStringLiteral("brak lub nieprawidłowa data generowania danych w nagłówku."));
    bool ok = false;
    int transformations = FHeaderTransformations.trimmed().toInt(&ok);
    // Text that is no number joins the case of a count below 1, so "abc" and "0" fail with the
    // same message.
    if (!ok)
        transformations = 0;
    if (transformations < 1)
        Fail(QStringLiteral("brak lub nieprawidłowa liczba transformacji w nagłówku."));
    FBuilder->SetHeader(day, transformations);
    const QString hash = FSha->Final();
    FBuilder->SetSourceHash(hash);
    return hash;
}

// Overwrites the buffer, so it may be called only when all of it has been consumed; unread
// characters would be lost. On false both FPos and FLen are 0, which callers see as the end of
// data.
bool TWhiteListFlatFileParser::Refill()
{
    FPos = 0;
    FLen = 0;
    if (FEnd)
        return false;
    qint32 n = FStream->Read(FBuffer.get(), BufferSize);
    if (n <= 0) {
        // Remembers the end, so later calls do not read the stream again.
        FEnd = true;
        return false;
    }
    // Each block is hashed as it arrives, before parsing, so the digest covers the raw bytes
    // whatever the parser skips.
    FSha->Update(FBuffer.get(), n);
    FTotal += n;
    FLen = n;
    // The callback gets the bytes read so far and returns true to stop, which leaves the parser as
    // EWhiteListCancelled.
    if (FProgress && FProgress(FTotal))
        Cancelled();
    return true;
}

// Does not return, and callers rely on it: Peek, for one, reads the buffer right after the call.
void TWhiteListFlatFileParser::Fail(const QString& detail) const
{
    throw EWhiteListError(QStringLiteral("Nieprawidłowy plik płaski (bajt %1): %2").arg(Offset()).arg(detail));
}

// Goes on across buffer borders. The end of data is no error here; the caller tests for it or lets
// the next Peek fail.
void TWhiteListFlatFileParser::SkipWhitespace()
{
    for (;;) {
        while (FPos < FLen && IsBlank(FBuffer[FPos]))
            ++FPos;
        if (FPos < FLen || !Refill())
            return;
    }
}

char TWhiteListFlatFileParser::Peek()
{
    if (FPos >= FLen && !Refill())
        Fail(QStringLiteral("nieoczekiwany koniec danych."));
    return FBuffer[FPos];
}

// Leaves FPos at 1 or more, since the character came from the current buffer. That is why callers
// can step back by one to report its position.
char TWhiteListFlatFileParser::Take()
{
    const char c = Peek();
    ++FPos;
    return c;
}

void TWhiteListFlatFileParser::Expect(char c)
{
    if (Peek() != c)
        Fail(QStringLiteral("oczekiwano znaku \"%1\".").arg(QLatin1Char(c)));
    ++FPos;
}

// Reads one value of whatever type and passes a text or bare value on when its kind counts. Unused
// values are still checked for form but not collected, so the length limit does not apply to them.
void TWhiteListFlatFileParser::ParseValue(TKind kind, const QByteArray& name, int depth)
{
    SkipWhitespace();
    const char c = Peek();
    const bool used = kind == kHeaderField || kind == kActive || kind == kExempt || kind == kMasks;
    if (c == '"') {
        ReadString(used);
        if (used)
            Deliver(kind, name);
    } else if (c == '[') {
        // The elements inherit the kind, so each text in the list of active taxpayers is delivered
        // as one of its hashes, even from a nested array.
        ParseArray(kind, depth + 1);
    } else if (c == '{') {
        // Only the value of "naglowek" (also inside arrays) has members that
        // count; any other object is read past.
        ParseObject(kind == kHeaderObject ? kHeaderObject : kIgnored, depth + 1);
    } else {
        ReadBare(used);
        if (used)
            Deliver(kind, name);
    }
}

void TWhiteListFlatFileParser::ParseObject(TKind kind, int depth)
{
    // Bounds the recursion, and with it the stack. The outermost object has depth 0, a header
    // inside it 1 and an array inside that 2.
    if (depth > MaxNesting)
        Fail(QStringLiteral("zbyt głęboko zagnieżdżone dane."));
    Expect('{');
    SkipWhitespace();
    if (Peek() == '}') {
        ++FPos;
        return;
    }
    for (;;) {
        SkipWhitespace();
        // A name is required after a comma as well, so {"a":1,} fails here at the closing brace.
        ReadString(true);
        // A copy, because reading the value overwrites FText.
        const QByteArray name = FText;
        SkipWhitespace();
        Expect(':');
        TKind memberKind = kIgnored;
        // List names count at the outermost level only; the same name deeper down falls to the
        // ignored kind.
        if (kind == kTop) {
            const QLatin1StringView n(name);
            if (n == MemberHeader)
                memberKind = kHeaderObject;
            else if (n == MemberActive)
                memberKind = kActive;
            else if (n == MemberExempt)
                memberKind = kExempt;
            else if (n == MemberMasks)
                memberKind = kMasks;
        } else if (kind == kHeaderObject) {
            memberKind = kHeaderField;
        }
        ParseValue(memberKind, name, depth);
        SkipWhitespace();
        const char c = Take();
        if (c == '}')
            return;
        if (c != ',') {
            // Steps back so the reported position is that of the unexpected character.
            --FPos;
            Fail(QStringLiteral("oczekiwano przecinka lub końca obiektu."));
        }
    }
}

void TWhiteListFlatFileParser::ParseArray(TKind kind, int depth)
{
    if (depth > MaxNesting)
        Fail(QStringLiteral("zbyt głęboko zagnieżdżone dane."));
    Expect('[');
    SkipWhitespace();
    if (Peek() == ']') {
        ++FPos;
        return;
    }
    static const QByteArray NoName;
    for (;;) {
        // A value must follow each comma: for [1,] ReadBare meets the bracket, finds no characters
        // and fails.
        ParseValue(kind, NoName, depth);
        SkipWhitespace();
        const char c = Take();
        if (c == ']')
            return;
        if (c != ',') {
            --FPos;
            Fail(QStringLiteral("oczekiwano przecinka lub końca tablicy."));
        }
    }
}

void TWhiteListFlatFileParser::AppendText(const char* data, qsizetype count)
{
    // Tested before appending, so the collected text stays within the limit. It counts UTF-8
    // bytes, not characters.
    if (FText.size() + count > MaxTextLength)
        Fail(QStringLiteral("zbyt długi tekst (ponad %1 bajtów).").arg(MaxTextLength));
    FText.append(data, count);
}

// Leaves the text in FText as UTF-8 until the next read. Plain runs are copied in one piece, and a
// text may cross any number of buffers. Bytes of multi-byte characters pass unchanged, since none
// of them equals a quote or a backslash.
void TWhiteListFlatFileParser::ReadString(bool collect)
{
    FText.resize(0);
    if (Peek() != '"')
        Fail(QStringLiteral("oczekiwano tekstu."));
    ++FPos;
    for (;;) {
        if (FPos >= FLen && !Refill())
            Fail(QStringLiteral("nieoczekiwany koniec danych."));
        // The plain run up to the next quote or backslash in the buffer.
        const char* start = FBuffer.get() + FPos;
        const char* end = FBuffer.get() + FLen;
        const char* p = start;
        while (p < end && *p != '"' && *p != '\\')
            ++p;
        if (collect && p > start)
            AppendText(start, p - start);
        FPos = qint32(p - FBuffer.get());
        // The buffer ended inside the text; the next turn refills it and goes on.
        if (p == end)
            continue;
        ++FPos;
        // Must look at *p before Take, which may refill the buffer that p points into.
        if (*p == '"')
            return;
        const char e = Take();
        char single = 0;
        switch (e) {
        case '"': single = '"'; break;
        case '\\': single = '\\'; break;
        case '/': single = '/'; break;
        case 'b': single = '\b'; break;
        case 'f': single = '\f'; break;
        case 'n': single = '\n'; break;
        case 'r': single = '\r'; break;
        case 't': single = '\t'; break;
        case 'u': {
            int code = 0;
            for (int i = 0; i < 4; ++i) {
                // Taken digit by digit through Peek, because the four digits may lie across a
                // buffer border.
                const int d = HexDigit(Peek());
                if (d < 0)
                    Fail(QStringLiteral("nieprawidłowy znak \\u w tekście."));
                ++FPos;
                code = code * 16 + d;
            }
            char bytes[3];
            qsizetype n = 0;
            if (code < 0x80) {
                bytes[n++] = char(code);
            } else if (code < 0x800) {
                bytes[n++] = char(0xC0 | (code >> 6));
                bytes[n++] = char(0x80 | (code & 0x3F));
            } else {
                bytes[n++] = char(0xE0 | (code >> 12));
                bytes[n++] = char(0x80 | ((code >> 6) & 0x3F));
                bytes[n++] = char(0x80 | (code & 0x3F));
            }
            if (collect)
                AppendText(bytes, n);
            continue;
        }
        default:
            --FPos;
            Fail(QStringLiteral("nieprawidłowa sekwencja w tekście."));
        }
        if (collect)
            AppendText(&single, 1);
    }
}

// Reads a value without quotes up to the first character that cannot belong to it, which stays
// unread for the caller. The end of data merely ends the value; the caller fails when it looks for
// the comma or bracket.
void TWhiteListFlatFileParser::ReadBare(bool collect)
{
    FText.resize(0);
    // Counted apart from FText, which stays empty when the value is not collected.
    qint64 length = 0;
    for (;;) {
        if (FPos >= FLen && !Refill())
            break;
        const char* start = FBuffer.get() + FPos;
        const char* end = FBuffer.get() + FLen;
        const char* p = start;
        while (p < end && IsBareChar(*p))
            ++p;
        if (collect && p > start)
            AppendText(start, p - start);
        length += p - start;
        FPos = qint32(p - FBuffer.get());
        if (p < end)
            break;
    }
    if (length == 0)
        Fail(QStringLiteral("oczekiwano wartości."));
}

// Takes the value from FText, so it must run before anything else is read. Quoted and bare values
// arrive alike: 10 and "10" give the same header text.
void TWhiteListFlatFileParser::Deliver(TKind kind, const QByteArray& name)
{
    switch (kind) {
    case kHeaderField: {
        const QLatin1StringView n(name);
        // Other header fields are dropped, and a repeated field replaces the earlier value.
        if (n == FieldDate)
            FHeaderDate = QString::fromUtf8(FText);
        else if (n == FieldTransformations)
            FHeaderTransformations = QString::fromUtf8(FText);
        else if (n == FieldSchema)
            FHeaderSchema = QString::fromUtf8(FText);
        break;
    }
    case kActive:
        FBuilder->AddHash(wssActive, QString::fromUtf8(FText));
        break;
    case kExempt:
        FBuilder->AddHash(wssExempt, QString::fromUtf8(FText));
        break;
    case kMasks:
        FBuilder->AddMask(QString::fromUtf8(FText));
        break;
    default:
        break;
    }
}

// ---- The archive -------------------------------------------------------------------

QString TWhiteListFlatFile::ChecksumFromText(const QString& text)
{
    // Accepts a bare hash and the sha512sum layout, where blanks or " *" separate hash and file
    // name: the text is cut at the first of these and lower-cased. Anything but a valid hash in
    // front gives an empty string, which the caller treats as a missing checksum.
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size()) {
        const QChar c = t.at(end);
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'*')
            break;
        ++end;
    }
    const QString hash = t.left(end).toLower();
    return IsValidWhiteListHash(hash) ? hash : QString();
}

TWhiteListFileInfo TWhiteListFlatFile::ProcessArchiveStream(TStream* archive, const QString& targetFile,
                                                            const QDate& expectedDay,
                                                            const TWhiteListProgressProc& progress)
{
    // Filled during extraction, before the checksum is known. If a later check throws, it is
    // discarded and the target file has not been written.
    TWhiteListStoreBuilder builder;
    QString jsonHash, expectedHash;
    bool jsonFound = false, checksumFound = false;
    try {
        TSevenZipReader reader(archive);
        qint32 jsonIndex = -1;
        qint64 jsonSize = 0;
        for (const TSevenZipEntry& entry : reader.Entries())
            if (entry.HasStream && entry.FileName().toLower().endsWith(QStringLiteral(".json"))) {
                // The first JSON member with data is chosen before extraction, so its size is at
                // hand as the progress total and further JSON members are not parsed.
                jsonIndex = entry.Index;
                jsonSize = entry.Size;
                break;
            }
        if (jsonIndex < 0)
            throw EWhiteListError(QStringLiteral("Archiwum nie zawiera pliku płaskiego (*.json)."));

        // The JSON and its checksum may come in either order, so both hashes are kept and compared
        // after the extraction.
        reader.Extract([&](const TSevenZipEntry& entry, TStream& data) {
            if (entry.Index == jsonIndex) {
                jsonFound = true;
                TWhiteListReadProgress readProgress;
                if (progress)
                    readProgress = [&](qint64 done) {
                        // Starts as false for each report, as the progress callback expects.
                        bool cancel = false;
                        progress(TWhiteListProgress{wlsExtract, done, jsonSize}, cancel);
                        return cancel;
                    };
                jsonHash = TWhiteListFlatFileParser::Parse(&data, &builder, readProgress);
            } else if (entry.FileName().toLower().endsWith(QStringLiteral(".json.sha512sum")) &&
                       entry.Size < MaxChecksumSize) {
                checksumFound = true;
                expectedHash = ChecksumFromText(QString::fromLatin1(data.ReadAll()));
            }
        });
    } catch (const ESevenZipError& e) {
        // Translated into EWhiteListError, whose text ApplyFailure in the download code shows
        // without its general prefix.
        throw EWhiteListError(QStringLiteral("Archiwum pliku płaskiego jest uszkodzone: ") + e.message());
    } catch (const EStreamError& e) {
        throw EWhiteListError(QStringLiteral("Nie można odczytać archiwum pliku płaskiego: ") + e.message());
    }

    if (!jsonFound)
        throw EWhiteListError(QStringLiteral("Archiwum nie zawiera pliku płaskiego (*.json)."));
    if (!checksumFound || expectedHash.isEmpty())
        throw EWhiteListError(QStringLiteral("Archiwum nie zawiera sumy kontrolnej pliku płaskiego (*.sha512sum)."));
    // Compares the digest of the extracted JSON, not of the archive, with the published one.
    if (jsonHash.compare(expectedHash, Qt::CaseInsensitive) != 0)
        throw EWhiteListError(QStringLiteral(
            "Suma kontrolna SHA-512 pliku płaskiego jest niezgodna z plikiem .sha512sum - plik jest uszkodzony."));
    // An invalid expected day switches this check off and accepts whatever day the header names.
    if (expectedDay.isValid() && builder.FileDate() != expectedDay)
        throw EWhiteListError(QStringLiteral("Plik płaski zawiera dane z dnia %1 zamiast %2.")
                                  .arg(IsoDay(builder.FileDate()), IsoDay(expectedDay)));
    // The last point at which the caller can cancel before the target is written. The zero total
    // makes Percent return -1.
    if (progress) {
        bool cancel = false;
        progress(TWhiteListProgress{wlsSave, 0, 0}, cancel);
        if (cancel)
            Cancelled();
    }
    return builder.SaveToFile(targetFile);
}

TWhiteListFileInfo TWhiteListFlatFile::ProcessArchiveFile(const QString& archiveFile, const QString& targetFile,
                                                          const QDate& expectedDay,
                                                          const TWhiteListProgressProc& progress)
{
    QFile file(archiveFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EWhiteListError(QStringLiteral("Nie można otworzyć archiwum pliku płaskiego %1: %2")
                                  .arg(archiveFile, file.errorString()));
    // Borrows the file, which is declared first and so outlives the stream; it closes when this
    // method returns.
    TDeviceStream stream(&file);
    return ProcessArchiveStream(&stream, targetFile, expectedDay, progress);
}
