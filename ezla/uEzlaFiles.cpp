/*
 * Turns the bytes of an e-ZLA source into a list of TEzlaDocument records. ReadEzlaFile loads a
 * file and hands it to ReadEzlaData, which starts a fresh document budget; ReadData then picks
 * archive, XML or CSV by content, and ReadArchive calls it back for its entries, so nested
 * archives recurse under one shared budget. The CSV path goes from SplitCsv through header
 * matching to one record per row. Trouble inside one entry or row is kept in the Problem text of a
 * record, while a password error ends the whole read. Of the readers here, only ReadEzlaFile
 * merges its result.
 */
#include "ezla/uEzlaFiles.h"

#include "ezla/uEzlaXml.h"
#include "formats/uZipReader.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <array>

namespace {

// Two accepted headers of one column. Both must be written as NormalizeEzlaText folds them (lower
// case, no Polish marks), because they are compared with folded header cells for equality; a
// column with a single known header repeats it.
struct TCsvColumn {
    const char16_t* Name;
    const char16_t* Alternative;
};

// The columns of the CSV list, by their folded header names.
enum TCsvField {
    cfSeries, cfNumber, cfPesel, cfFirstName, cfLastName, cfPassport, cfDateFrom, cfDateTo, cfHospitalFrom,
    cfHospitalTo, cfIndication, cfCodes, cfKinship, cfCareBirthDate, cfPayerKind, cfPayerId, cfIssueDate,
    cfStatus, cfCount
};

// Indexed by TCsvField, so the rows must stay in the order of the enumerators; a field added to
// one has to be added at the same place in the other.
constexpr std::array<TCsvColumn, cfCount> CsvColumns{{
    {u"seria", u"seria"},
    {u"numer", u"numer"},
    {u"pesel", u"pesel"},
    {u"imie ubezpieczonego", u"imie"},
    {u"nazwisko ubezpieczonego", u"nazwisko"},
    {u"seria i numer paszportu", u"paszport"},
    {u"data poczatku niezdolnosci", u"niezdolnosc od"},
    {u"data konca niezdolnosci", u"niezdolnosc do"},
    {u"data poczatku pobytu w szpitalu", u"szpital od"},
    {u"data konca pobytu w szpitalu", u"szpital do"},
    {u"wskazanie lekarskie", u"wskazania lekarskie"},
    {u"kody literowe choroby", u"kody literowe"},
    {u"kod pokrewienstwa", u"kod pokrewienstwa osoby pod opieka"},
    {u"data urodzenia osoby pod opieka", u"data urodzenia osoby"},
    {u"rodzaj identyfikatora platnika", u"rodzaj identyfikatora platnika"},
    {u"identyfikator platnika", u"nip platnika"},
    {u"data wystawienia zaswiadczenia", u"data wystawienia"},
    {u"status zaswiadczenia", u"status"},
}};

// Gives 0 for a text without digits and for more than nine of them. Nine digits reach at most
// 999999999, which fits an int, whereas ten could overflow it.
int DigitsNumber(const QString& text)
{
    const QString digits = EzlaDigitsOnly(text);
    if (digits.isEmpty() || digits.size() > 9)
        return 0;
    return digits.toInt();
}

// Selects entries by extension, ignoring case. The extension only decides whether an entry is
// looked at; how it is read is decided from its bytes in ReadData.
bool IsEzlaEntry(const TZipEntry& entry)
{
    if (entry.IsDirectory)
        return false;
    const QString name = entry.Name.toLower();
    return name.endsWith(u".xml") || name.endsWith(u".csv") || name.endsWith(u".zip");
}

// More documents in one read than the bound: the whole source becomes one
// problem document (ReadEzlaData).
class TTooManyDocuments {};

// The documents one read has made so far, over all its archives and entries.
struct TReadBudget {
    qsizetype Documents = 0;
    // Throws as soon as the running total passes the bound. The exception is not an EEzlaError, so
    // the handlers in ReadArchive that turn an entry's failure into a problem document do not stop
    // it, and it travels through all nesting levels to ReadEzlaData.
    void Add(qsizetype count)
    {
        Documents += count;
        if (Documents > MaxEzlaDocuments)
            throw TTooManyDocuments();
    }
};

// Whole megabytes by integer division: 32 * 1024 * 1024 bytes give "ponad 32 MB".
QString SizeText(qint64 bytes)
{
    return QStringLiteral("ponad %1 MB").arg(bytes / (1024 * 1024));
}

// Declared ahead because ReadData and ReadArchive call each other. `outer` is the reader of the
// enclosing archive, null for the source itself.
TEzlaDocuments ReadData(const QByteArray& bytes, const QString& sourceName, const QString& password,
                        const TZipReader* outer, TReadBudget& budget);

// Reads the matching entries in archive order. An unreadable archive, or one without a matching
// entry, raises EEzlaError: for the source itself this reaches the caller, for a nested archive
// the enclosing call turns it into one problem document, so the sibling entries are still read.
TEzlaDocuments ReadArchive(const QByteArray& bytes, const QString& sourceName, const QString& password,
                           const TZipReader* outer, TReadBudget& budget)
{
    const QString fileName = EzlaFileNamePart(sourceName);
    try {
        const TZipReader reader = outer ? outer->OpenNested(bytes) : TZipReader(bytes);
        TEzlaDocuments result;
        bool found = false;
        for (int i = 0; i < reader.Count(); ++i) {
            const TZipEntry entry = reader.GetEntry(i);
            if (!IsEzlaEntry(entry))
                continue;
            found = true;
            // Nested archives extend the path at each level, for example "a.zip/b.zip/c.xml", so a
            // problem can be traced to its entry.
            const QString innerName = sourceName + QLatin1Char('/') + entry.Name;
            // Judged by the size the archive declares, before anything is
            // unpacked (the reader never unpacks past it).
            if (entry.Size > MaxEzlaSourceBytes) {
                result.append(EzlaTooLargeDocument(innerName, SizeText(MaxEzlaSourceBytes)));
                // Problem documents made here count towards the budget too, otherwise an archive
                // of many bad entries could grow the result without bound.
                budget.Add(1);
                continue;
            }
            // Password errors have to leave the loop, since the caller may ask for the password
            // and read the whole source again; other reading errors cost just this entry.
            // EEzlaPasswordError comes from a nested archive already converted and derives from
            // EEzlaError, so its handler must stand before that one.
            try {
                result += ReadData(reader.Extract(i, password), innerName, password, &reader, budget);
            } catch (const EEzlaPasswordError&) {
                throw;
            } catch (const EZipPasswordError&) {
                throw;
            } catch (const EEzlaError& e) {
                TEzlaDocument problem;
                problem.Source = innerName;
                problem.Problem = e.message();
                result.append(problem);
                budget.Add(1);
            } catch (const EZipReaderError& e) {
                TEzlaDocument problem;
                problem.Source = innerName;
                problem.Problem = e.message();
                result.append(problem);
                budget.Add(1);
            }
        }
        if (!found)
            throw EEzlaError(QStringLiteral("Archiwum %1 nie zawiera plików e-ZLA (XML, CSV).").arg(fileName));
        return result;
    } catch (const EZipPasswordError& e) {
        // Translates the reader's exception into the type callers of this unit handle; a password
        // error rethrown in the loop above arrives here as well.
        throw EEzlaPasswordError(e.message());
    } catch (const EZipReaderError& e) {
        throw EEzlaError(QStringLiteral("%1: %2").arg(fileName, e.message()));
    }
}

TEzlaDocuments ReadData(const QByteArray& bytes, const QString& sourceName, const QString& password,
                        const TZipReader* outer, TReadBudget& budget)
{
    // The content decides, not the name: an entry called "x.xml" that begins with a ZIP signature
    // is opened as an archive.
    if (TZipReader::IsZip(bytes))
        return ReadArchive(bytes, sourceName, password, outer, budget);
    const QString text = DecodeEzlaText(bytes);
    // Blanks and control characters before the first "<" are skipped, so XML that starts with
    // empty lines is not taken for CSV.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).unicode() <= 0x20)
        ++i;
    TEzlaDocuments documents =
        i < text.size() && text.at(i) == u'<' ? ReadEzlaXml(text, sourceName) : ReadEzlaCsv(text, sourceName);
    // Documents are counted where they are made. The archive branch returned earlier, so its
    // entries are not counted a second time at the outer level.
    budget.Add(documents.size());
    return documents;
}

}  // namespace

TEzlaDocuments ReadEzlaFile(const QString& path, const QString& password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EEzlaError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(path, file.errorString()));
    // Checked before reading, so that an oversized file is never loaded into memory.
    if (file.size() > MaxEzlaSourceBytes)
        throw EEzlaError(QStringLiteral("Plik %1 jest za duży jak na plik e-ZLA z eZUS (%2) - nie wczytano go. Sprawdź, "
                                        "czy to właściwy plik, albo pobierz z eZUS zaświadczenia z krótszego okresu.")
                             .arg(path, SizeText(MaxEzlaSourceBytes)));
    // One byte more than the bound: if the file turns out longer than the size reported above, the
    // extra byte makes ReadEzlaData refuse it instead of parsing a truncated text.
    const QByteArray bytes = file.read(MaxEzlaSourceBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw EEzlaError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(path, file.errorString()));
    // Directories are cut off here because EzlaFileNamePart does not treat "/" as a separator.
    // Without any separator both searches give -1 and the name is kept from position 0.
    QString name = path;
    name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    return MergeEzlaDocuments(ReadEzlaData(bytes, EzlaFileNamePart(name), password));
}

TEzlaDocuments ReadEzlaData(const QByteArray& bytes, const QString& sourceName, const QString& password)
{
    if (bytes.size() > MaxEzlaSourceBytes)
        throw EEzlaError(QStringLiteral("Plik %1 jest za duży jak na plik e-ZLA z eZUS (%2) - nie wczytano go. Sprawdź, "
                                        "czy to właściwy plik, albo pobierz z eZUS zaświadczenia z krótszego okresu.")
                             .arg(EzlaFileNamePart(sourceName), SizeText(MaxEzlaSourceBytes)));
    TReadBudget budget;
    try {
        // When the budget is exceeded, the documents gathered so far are dropped with the
        // unwinding and the single problem document below stands for the whole source.
        return ReadData(bytes, sourceName, password, nullptr, budget);
    } catch (const TTooManyDocuments&) {
        return {EzlaTooLargeDocument(sourceName, QStringLiteral("ponad %1 zaświadczeń").arg(EzlaCountText(MaxEzlaDocuments)))};
    }
}

// Raises EEzlaError for an empty list or one lacking required columns, but reports a damaged row
// in the Problem of its own document, so that the other rows remain usable.
TEzlaDocuments ReadEzlaCsv(const QString& text, const QString& sourceName)
{
    const QString fileName = EzlaFileNamePart(sourceName);
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    // The separator is guessed from the header line alone: "seria;numer;pesel" has two semicolons
    // and no comma, so ";" is chosen. A tie, also 0 to 0, gives a comma.
    qsizetype lineEnd = 0;
    while (lineEnd < body.size() && body.at(lineEnd) != u'\r' && body.at(lineEnd) != u'\n')
        ++lineEnd;
    const QStringView firstLine = QStringView(body).left(lineEnd);
    const QChar separator = firstLine.count(u';') > firstLine.count(u',') ? u';' : u',';
    // The header and one row more than the bound: enough to tell a list too
    // large without making its documents.
    bool exceeded = false;
    const QList<TCsvRow> rows = SplitCsv(body, separator, {MaxEzlaDocuments + 2, MaxEzlaCsvFields}, &exceeded);
    // The row count is tested besides `exceeded` because a last row without a line break is closed
    // after SplitCsv has settled that flag. A header with exactly MaxEzlaDocuments rows still
    // passes.
    if (exceeded || rows.size() > MaxEzlaDocuments + 1)
        return {EzlaTooLargeDocument(sourceName, rows.size() > MaxEzlaDocuments + 1
                                                     ? QStringLiteral("ponad %1 wierszy").arg(EzlaCountText(MaxEzlaDocuments))
                                                     : QStringLiteral("ponad %1 pól").arg(EzlaCountText(MaxEzlaCsvFields)))};
    if (rows.isEmpty())
        throw EEzlaError(QStringLiteral("Plik %1 jest pusty.").arg(fileName));

    const TCsvRow& header = rows.first();
    QStringList folded;
    for (const QString& cell : header)
        folded.append(NormalizeEzlaText(cell));
    // Column index of each field, or -1 when the header has neither name. Whole cells are
    // compared, so "seria" does not match "seria i numer paszportu"; if a header occurs twice, the
    // last one is used.
    std::array<int, cfCount> position{};
    for (int c = 0; c < cfCount; ++c) {
        position[c] = int(folded.lastIndexOf(QString::fromUtf16(CsvColumns[c].Name)));
        if (position[c] < 0)
            position[c] = int(folded.lastIndexOf(QString::fromUtf16(CsvColumns[c].Alternative)));
    }
    QStringList missing;
    for (TCsvField c : {cfSeries, cfNumber, cfDateFrom, cfDateTo})
        if (position[c] < 0)
            missing.append(QString::fromUtf16(CsvColumns[c].Name));
    // One way of identifying the person is enough: PESEL is reported as missing only when there is
    // no passport column either.
    if (position[cfPesel] < 0 && position[cfPassport] < 0)
        missing.append(QStringLiteral("pesel"));
    if (!missing.isEmpty())
        throw EEzlaError(QStringLiteral("Plik %1 nie jest zestawieniem e-ZLA z eZUS (brak kolumn: %2).")
                             .arg(fileName, missing.join(QStringLiteral(", "))));

    TEzlaDocuments result;
    for (int r = 1; r < rows.size(); ++r) {
        const TCsvRow& row = rows.at(r);
        // SplitCsv drops empty lines itself; this catches a line holding just spaces, which
        // arrives as a single blank field.
        if (row.size() == 1 && row.first().trimmed().isEmpty())
            continue;
        // An absent optional column and a row too short for the column both read as an empty text,
        // so the assignments below need no checks of their own.
        auto cell = [&](TCsvField c) { return position[c] < 0 ? QString() : CsvCell(row, position[c]); };
        TEzlaDocument d;
        d.Source = sourceName;
        // The rest of the row is still read, but the recorded problem keeps the document from
        // being merged with others. The number counts the rows SplitCsv returned, the header being
        // 1, so skipped empty lines are not included.
        if (row.size() != header.size())
            TEzlaDocumentHelper::AddProblem(
                d, QStringLiteral("wiersz %1: %2 pól zamiast %3 - plik uszkodzony, pobierz go ponownie z eZUS")
                       .arg(r + 1)
                       .arg(row.size())
                       .arg(header.size()));
        d.Series = QLocale().toUpper(cell(cfSeries));
        d.Number = cell(cfNumber);
        d.Pesel = EzlaDigitsOnly(cell(cfPesel));
        d.FirstName = cell(cfFirstName);
        d.LastName = cell(cfLastName);
        d.Passport = cell(cfPassport);
        ReadEzlaDate(d, d.DateFrom, cell(cfDateFrom), QStringLiteral("początek niezdolności"));
        ReadEzlaDate(d, d.DateTo, cell(cfDateTo), QStringLiteral("koniec niezdolności"));
        ReadEzlaDate(d, d.HospitalFrom, cell(cfHospitalFrom), QStringLiteral("pobyt w szpitalu od"));
        ReadEzlaDate(d, d.HospitalTo, cell(cfHospitalTo), QStringLiteral("pobyt w szpitalu do"));
        d.Indication = DigitsNumber(cell(cfIndication));
        d.Codes = NormalizeEzlaCodes(cell(cfCodes));
        d.Kinship = EzlaKinshipCode(cell(cfKinship));
        ReadEzlaDate(d, d.CareBirthDate, cell(cfCareBirthDate), QStringLiteral("data urodzenia osoby pod opieką"));
        const QString payerKind = EzlaDigitsOnly(cell(cfPayerKind));
        const QString payerId = EzlaDigitsOnly(cell(cfPayerId));
        // The identifier is stored as NIP only with kind 1 or no kind given, and only with ten
        // digits: "123-456-78-90" becomes "1234567890". In other cases PayerNip stays empty, as
        // the record requires.
        if ((payerKind == u"1" || payerKind.isEmpty()) && payerId.size() == 10)
            d.PayerNip = payerId;
        ReadEzlaDate(d, d.IssueDate, cell(cfIssueDate), QStringLiteral("data wystawienia"));
        d.StatusText = cell(cfStatus);
        d.Status = TEzlaStatusHelper::FromText(d.StatusText);
        // Empty date cells count as valid and leave null dates without a message, so a missing
        // period is noticed here. The test for an empty Problem avoids a second message when an
        // invalid date has already been reported.
        if (d.Problem.isEmpty() && (!d.DateFrom.isValid() || !d.DateTo.isValid()))
            TEzlaDocumentHelper::AddProblem(d, QStringLiteral("brak okresu niezdolności"));
        result.append(d);
    }
    return result;
}

// UTF-8 has to be tried first, because Windows-1250 text with Polish letters rarely forms valid
// UTF-8 while the reverse mistake would go unnoticed. For example "ł" is the single byte B3 in
// Windows-1250, which cannot start a UTF-8 sequence, so the fallback is taken.
QString DecodeEzlaText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder("windows-1250");
    return decoder.decode(bytes);
}

// Walks from lead byte to lead byte; the high bits of each tell how many continuation bytes
// (10xxxxxx) must follow. C5 82 passes: C5 asks for one, 82 is one, and the walk moves on by two.
// Plain ASCII and empty input are valid.
bool IsValidUtf8(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const quint8 b = quint8(bytes.at(i));
        int follow = 0;
        if (b < 0x80)
            follow = 0;
        else if ((b & 0xE0) == 0xC0)
            follow = 1;
        else if ((b & 0xF0) == 0xE0)
            follow = 2;
        else if ((b & 0xF8) == 0xF0)
            follow = 3;
        else
            return false;
        if (follow > 0 && i + follow >= n)
            return false;  // a sequence cut off by the end
        for (int k = 1; k <= follow; ++k)
            if ((quint8(bytes.at(i + k)) & 0xC0) != 0x80)
                return false;
        i += follow + 1;
    }
    return true;
}

// Splits in one pass with quoting as its state, so separators and line breaks within quotes belong
// to the field and a doubled quote stands for one: a;"x;""y""" gives the fields a and x;"y". A
// quote left open takes in the rest of the text.
QList<TCsvRow> SplitCsv(const QString& text, QChar separator, const TCsvLimits& limits, bool* exceeded)
{
    QList<TCsvRow> rows;
    TCsvRow row;
    QString field;
    bool quoted = false;
    // Tells an empty line from a row whose only field is empty: a line of just "" sets it and
    // yields a row, an empty line yields none.
    bool content = false;
    qsizetype fields = 0;
    bool stop = false;
    // Fields are counted over all rows, and reaching the bound already stops the split.
    auto addField = [&]() {
        row.append(field);
        field.clear();
        if (limits.MaxFields >= 0 && ++fields >= limits.MaxFields)
            stop = true;
    };
    auto endRow = [&]() {
        if (content || !field.isEmpty()) {
            addField();
            rows.append(row);
            // Reaching MaxRows stops the split even if nothing follows, so a caller that accepts N
            // rows must ask for N + 1 to tell a full list from one too long.
            if (limits.MaxRows >= 0 && rows.size() >= limits.MaxRows)
                stop = true;
        }
        row.clear();
        field.clear();
        content = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && !stop; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    // The end of the quoting; what follows is read normally.
                    quoted = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            content = true;
        } else if (c == separator) {
            addField();
            content = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            endRow();
        } else {
            field.append(c);
            content = true;
        }
    }
    // A row still being built at the stop is left out; only completed rows are returned.
    if (stop) {
        if (exceeded)
            *exceeded = true;
        return rows;
    }
    if (exceeded)
        *exceeded = false;
    // Closes a last row that has no line break after it; when the text ended with one, nothing is
    // pending and no row is added.
    endRow();
    return rows;
}

QString CsvCell(const TCsvRow& row, int index)
{
    return index >= 0 && index < row.size() ? row.at(index).trimmed() : QString();
}
