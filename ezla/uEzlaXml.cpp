/*
 * Loads XML text into a tree of TEzlaElement under fixed bounds and turns the known ZUS layouts
 * into e-ZLA documents. Text goes through LoadBounded and its TXmlLoader; ReadEzlaXml then passes
 * the tree to ReadDocuments, which picks a reader by the root element. TryLoadEzlaXml and
 * LoadEzlaXml stop at the tree. Elements are looked up by local name without regard to case or
 * namespace, and a missing one reads as empty text, so the readers need no null checks. Broken or
 * unknown files raise EEzlaError in ReadEzlaXml, while an oversized one becomes a single document
 * that carries the problem.
 */
#include "ezla/uEzlaXml.h"

#include <QLocale>
#include <QXmlStreamReader>

#include <functional>
#include <limits>

namespace {

// Far deeper than any e-ZLA file; a deeper file is refused, so that a hostile
// one cannot exhaust the stack of the recursive loader.
constexpr int MaxDepth = 64;

// Thrown from any depth of the recursion and caught in LoadBounded, which turns it into a false
// result with this reason.
class TXmlRefused {
public:
    QString Reason;
};

// A source beyond the bounds: not an error of its XML, a file too large.
class TXmlTooLarge {
public:
    // The exceeded bound in words, which the callers put in brackets inside their own message.
    QString What;
};

struct TXmlLimits {
    qsizetype Elements = MaxEzlaXmlElements;
    qsizetype TextChars = -1;  // no bound
};

// One loader serves one text: its counters run over the whole tree, not over a single element.
class TXmlLoader {
public:
    TXmlLoader(QXmlStreamReader& reader, const TXmlLimits& limits) : FReader(reader), FLimits(limits) {}

    // The reader must stand on a start element; on return it stands on the matching end element.
    // An element's text includes that of its descendants, in document order: for
    // <a>x<b>y</b>z</a>, b gets y and a gets xyz.
    TEzlaElement ReadElement(int depth)
    {
        // The root has depth 1, so 64 levels pass and the 65th is refused.
        if (depth > MaxDepth)
            throw TXmlRefused{QStringLiteral("elementy są zagnieżdżone głębiej niż %1 poziomy").arg(MaxDepth)};
        if (++FElements > FLimits.Elements)
            throw TXmlTooLarge{QStringLiteral("ponad %1 elementów XML").arg(EzlaCountText(FLimits.Elements))};
        TEzlaElement element;
        // Taken before the first readNext, which moves the reader on and changes its current name.
        element.LocalName = Name(FReader.name());
        // An error also ends this loop, and the unfinished element is returned as if complete.
        // LoadBounded has to check the reader's error afterwards, or a truncated file would pass.
        while (!FReader.atEnd()) {
            switch (FReader.readNext()) {
            case QXmlStreamReader::StartElement: {
                TEzlaElement child = ReadElement(depth + 1);
                // Must come before the move below, which takes the child's text away.
                AddText(element.Text, child.Text);
                element.Children.push_back(std::move(child));
                break;
            }
            case QXmlStreamReader::EndElement:
                return element;
            case QXmlStreamReader::Characters:
                AddText(element.Text, FReader.text());
                break;
            // Predefined entities such as &amp; arrive as ordinary characters and do not come
            // here.
            case QXmlStreamReader::EntityReference:
            case QXmlStreamReader::DTD:
                throw TXmlRefused{QStringLiteral("deklaracje typu dokumentu (DTD) i encje nie są dozwolone")};
            // Comments and processing instructions add nothing to the tree.
            default:
                break;
            }
        }
        return element;
    }

private:
    // Equal names share one string: a file of many elements keeps few names,
    // and an element of a known name costs no allocation.
    QString Name(QStringView name)
    {
        for (const QString& known : FNames)
            if (known.size() == name.size() && QStringView(known) == name)
                return known;
        const QString kept = name.toString();
        // The list is searched from its start for each element, so its length is capped to keep a
        // file of many different names from slowing the load. A further name still works, but is
        // not shared.
        if (FNames.size() < 256)
            FNames.push_back(kept);
        return kept;
    }
    template <typename Text>
    void AddText(QString& to, const Text& text)
    {
        // Counts characters as they are copied, not as they stand in the file: text at depth 3 is
        // added to three elements and counts three times. The bound thus limits what the tree
        // holds. In the example at ReadElement, y counts twice and the total is 4.
        FTextChars += text.size();
        // Tested before appending, so the text that exceeds the bound is not copied.
        if (FLimits.TextChars >= 0 && FTextChars > FLimits.TextChars)
            throw TXmlTooLarge{QStringLiteral("ponad %1 znaków treści").arg(EzlaCountText(FLimits.TextChars))};
        to += text;
    }

    QXmlStreamReader& FReader;
    TXmlLimits FLimits;
    qsizetype FElements = 0;
    qsizetype FTextChars = 0;
    std::vector<QString> FNames;
};

// Declared ahead because ReadEzlaXml uses it before its definition, which stands in the second
// unnamed namespace below.
TEzlaDocuments ReadDocuments(const TEzlaElement& root, const QString& sourceName);

// Loads the text within the limits: false with the reason of a refusal; a
// source beyond the limits raises TXmlTooLarge.
bool LoadBounded(const QString& text, TEzlaElement& root, QString& reason, const TXmlLimits& limits)
{
    QString body = text;
    // A byte order mark left over from decoding is dropped before the text reaches the reader.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    QXmlStreamReader reader(body);
    body.clear();  // the reader keeps a copy of its own
    try {
        TXmlLoader loader(reader, limits);
        bool haveRoot = false;
        // Goes on after the root element has been read, so that stray content behind it shows up
        // as a reader error.
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            // A document type declaration stands before the root, where ReadElement does not see
            // it, so it is refused here as well.
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                throw TXmlRefused{QStringLiteral("deklaracje typu dokumentu (DTD) i encje nie są dozwolone")};
            if (token == QXmlStreamReader::StartElement) {
                root = loader.ReadElement(1);
                haveRoot = true;
            }
        }
        // Comes before the test for a root: a truncated file does have one, though only partly
        // filled, and an empty text gets the reader's own message with its position.
        if (reader.hasError())
            throw TXmlRefused{QStringLiteral("wiersz %1, kolumna %2: %3")
                                  .arg(reader.lineNumber())
                                  .arg(reader.columnNumber())
                                  .arg(reader.errorString())};
        if (!haveRoot)
            throw TXmlRefused{QStringLiteral("brak elementu głównego")};
        return true;
    } catch (const TXmlRefused& refused) {
        // The caller's tree is emptied, so a failed load leaves no half-read elements behind.
        root = TEzlaElement();
        reason = refused.Reason.trimmed();
        return false;
    } catch (const TXmlTooLarge&) {
        root = TEzlaElement();
        // Passed on, since each caller words an oversized source differently: as an answer, as a
        // file, or as a document with a problem.
        throw;
    }
}

// Follows all names but the last as nested elements and returns the text of the last: {"IV", "p1",
// "p2"} is the text of p2 in p1 in IV. Each step takes the first match. A missing step leaves a
// null node, which ends the walk and gives empty text. The path must hold at least one name, since
// the loop looks one step ahead from the start.
QString ChildPathText(const TEzlaElement* node, std::initializer_list<const char*> path)
{
    const TEzlaElement* current = node;
    auto it = path.begin();
    for (; current && std::next(it) != path.end(); ++it)
        current = EzlaChildElement(current, QString::fromLatin1(*it));
    return EzlaChildText(current, QString::fromLatin1(*it));
}

// A whole number of the text, 0 when the text is not one (or does not fit).
int WholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Looser than WholeNumber: other characters around the digits are dropped first, so separate
// numbers run together. Ten digits are let through because the largest int, 2147483647, has ten;
// 3000000000 passes that test, fits the 64-bit value and then gives 0 for being beyond int.
int DigitsNumber(const QString& text)
{
    const QString digits = EzlaDigitsOnly(text);
    if (digits.isEmpty() || digits.size() > 10)
        return 0;
    const qlonglong value = digits.toLongLong();
    return value > std::numeric_limits<int>::max() ? 0 : int(value);
}

// Must run after both dates have been read. A problem already recorded is kept, because it is the
// more exact one.
void MissingPeriod(TEzlaDocument& d, const QString& problem)
{
    if (d.Problem.isEmpty() && (!d.DateFrom.isValid() || !d.DateTo.isValid()))
        TEzlaDocumentHelper::AddProblem(d, problem);
}

// Takes the series and number from block II, whereas ReadZuszlaDocument finds them in block I.
// Person, period and issue date stay empty, and that is not recorded as a problem.
TEzlaDocument ReadCancellation(const TEzlaElement& block, const QString& sourceName)
{
    TEzlaDocument d;
    d.Source = sourceName;
    d.Series = QLocale().toUpper(ChildPathText(&block, {"II", "p1", "p1"}));
    d.Number = ChildPathText(&block, {"II", "p1", "p2"});
    d.Status = esCancelled;
    d.StatusText = QStringLiteral("Anulowane (ZUS AZLA)");
    return d;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Gives the matches in document order, each with the element that directly holds it. It does not
// look inside a match, so an element of the same name nested there is not listed, and the starting
// node itself is not tested. The pointers lead into the tree and hold as long as it lives
// unchanged.
void CollectWithParents(const TEzlaElement& node, const QString& name,
                        std::vector<std::pair<const TEzlaElement*, const TEzlaElement*>>& out)
{
    for (const TEzlaElement& child : node.Children) {
        if (SameName(child.LocalName, name))
            out.emplace_back(&node, &child);
        else
            CollectWithParents(child, name, out);
    }
}

}  // namespace

const std::vector<TEzlaElement>& EzlaElementChildren(const TEzlaElement& node) { return node.Children; }

// Accepts null and returns null for it, so lookups can be chained without a test at each step.
// Looks at direct children and takes the first of several equal names.
const TEzlaElement* EzlaChildElement(const TEzlaElement* node, const QString& name)
{
    if (!node)
        return nullptr;
    for (const TEzlaElement& child : node->Children)
        if (SameName(child.LocalName, name))
            return &child;
    return nullptr;
}

QString EzlaNodeText(const TEzlaElement* node) { return node ? node->Text.trimmed() : QString(); }

// A missing child and an empty one both give empty text; where the difference matters, the callers
// ask EzlaChildElement.
QString EzlaChildText(const TEzlaElement* node, const QString& name)
{
    return EzlaNodeText(EzlaChildElement(node, name));
}

// Drops the parents that CollectWithParents also gives; its order and its rule for nested matches
// stay.
std::vector<const TEzlaElement*> EzlaFindElements(const TEzlaElement& node, const QString& name)
{
    std::vector<std::pair<const TEzlaElement*, const TEzlaElement*>> found;
    CollectWithParents(node, name, found);
    std::vector<const TEzlaElement*> out;
    out.reserve(found.size());
    for (const auto& f : found)
        out.push_back(f.second);
    return out;
}

bool TryLoadEzlaXml(const QString& text, TEzlaElement& root, QString& reason)
{
    try {
        // The default limits cap the elements but not the text. A report's base64 content in a
        // service answer lies at least five levels deep, so a character bound would count it at
        // least five times.
        return LoadBounded(text, root, reason, TXmlLimits());
    } catch (const TXmlTooLarge& tooLarge) {
        reason = QStringLiteral("odpowiedź jest za duża (%1)").arg(tooLarge.What);
        return false;
    }
}

// Both a refusal and an oversized file end in EEzlaError: the catch leaves loaded false and sets
// the reason, and the throw below serves the two cases.
TEzlaElement LoadEzlaXml(const QString& text, const QString& sourceName)
{
    TEzlaElement root;
    QString reason;
    bool loaded = false;
    try {
        loaded = LoadBounded(text, root, reason, TXmlLimits());
    } catch (const TXmlTooLarge& tooLarge) {
        reason = QStringLiteral("plik jest za duży (%1)").arg(tooLarge.What);
    }
    if (!loaded)
        throw EEzlaError(
            QStringLiteral("%1 nie jest poprawnym plikiem XML: %2").arg(EzlaFileNamePart(sourceName), reason));
    return root;
}

// An ordinary document with no data but its source and a problem, so an oversized file shows up
// among the results instead of stopping the reading of others.
TEzlaDocument EzlaTooLargeDocument(const QString& sourceName, const QString& what)
{
    TEzlaDocument d;
    d.Source = sourceName;
    d.Problem = QStringLiteral("Plik %1 jest za duży jak na plik e-ZLA z eZUS (%2) - nie wczytano z niego zaświadczeń. "
                               "Sprawdź, czy to właściwy plik, albo pobierz z eZUS zaświadczenia z krótszego okresu.")
                    .arg(EzlaFileNamePart(sourceName), what);
    return d;
}

QString EzlaCountText(qsizetype count)
{
    // Polish grouping whatever the program's locale, to suit the Polish messages: 100000 is
    // written as 100 000.
    return QLocale(QLocale::Polish, QLocale::Poland).toString(qlonglong(count));
}

// Searches depth first, so a match deep inside an earlier child wins over a direct child that
// comes later. The starting node itself is not tested, so a root of the wanted name is not found.
const TEzlaElement* EzlaFindFirst(const TEzlaElement& node, const QString& name)
{
    for (const TEzlaElement& child : node.Children) {
        if (SameName(child.LocalName, name))
            return &child;
        if (const TEzlaElement* found = EzlaFindFirst(child, name))
            return found;
    }
    return nullptr;
}

TEzlaDocuments ReadEzlaXml(const QString& text, const QString& sourceName)
{
    TEzlaElement root;
    QString reason;
    try {
        TXmlLimits limits;
        // Unlike the two loaders above, this one bounds the text too, counted with its copies in
        // the parent elements.
        limits.TextChars = MaxEzlaXmlText;
        if (!LoadBounded(text, root, reason, limits))
            throw EEzlaError(
                QStringLiteral("%1 nie jest poprawnym plikiem XML: %2").arg(EzlaFileNamePart(sourceName), reason));
    } catch (const TXmlTooLarge& tooLarge) {
        return {EzlaTooLargeDocument(sourceName, tooLarge.What)};
    }
    TEzlaDocuments result = ReadDocuments(root, sourceName);
    // ReadDocuments stops one past the bound, which is how an overrun is told from a file that
    // just reaches it. The documents read so far are dropped, so no partial list passes for the
    // whole file.
    if (result.size() > MaxEzlaDocuments)
        return {EzlaTooLargeDocument(sourceName,
                                     QStringLiteral("ponad %1 zaświadczeń").arg(EzlaCountText(MaxEzlaDocuments)))};
    return result;
}

namespace {

// At most one document more than the bound: the caller then knows the file
// is too large without the documents being made.
TEzlaDocuments ReadDocuments(const TEzlaElement& root, const QString& sourceName)
{
    const QString fileName = EzlaFileNamePart(sourceName);
    TEzlaDocuments result;
    // Asked before each append, so with a bound of 2 a third document is still added and a fourth
    // is not.
    auto full = [&result] { return result.size() > MaxEzlaDocuments; };
    if (SameName(root.LocalName, QStringLiteral("raportEzla"))) {
        QString payerNip = EzlaDigitsOnly(ChildPathText(&root, {"daneRaportu", "platnik", "nip"}));
        // A NIP that does not have ten digits is treated as absent, and the documents of the
        // report then carry none.
        if (payerNip.size() != 10)
            payerNip.clear();
        // The parent is kept as well, because the insured person's data stand beside daneDokumentu
        // and not inside it.
        std::vector<std::pair<const TEzlaElement*, const TEzlaElement*>> found;
        CollectWithParents(root, QStringLiteral("daneDokumentu"), found);
        for (const auto& [parent, data] : found) {
            if (full())
                break;
            result.append(ReadEzlaReportDocument(*parent, *data, payerNip, sourceName));
        }
        return result;
    }
    if (SameName(root.LocalName, QStringLiteral("KEDU"))) {
        // Other forms in the set are passed over, so a file without either of these two gives an
        // empty list and no error.
        for (const TEzlaElement& child : root.Children) {
            if (full())
                break;
            if (SameName(child.LocalName, QStringLiteral("ZUSZLA")))
                result.append(ReadZuszlaDocument(child, sourceName));
            else if (SameName(child.LocalName, QStringLiteral("ZUSAZLA")))
                result.append(ReadCancellation(child, sourceName));
        }
        return result;
    }
    if (SameName(root.LocalName, QStringLiteral("Dokument"))) {
        // May be null; the lookups below then find nothing and the file is refused with the
        // message of the last branch.
        const TEzlaElement* content = EzlaChildElement(&root, QStringLiteral("TrescDokumentu"));
        if (EzlaChildElement(content, QStringLiteral("I")))
            result.append(ReadZuszlaDocument(*content, sourceName));
        else if (EzlaChildElement(content, QStringLiteral("DaneONiezdolnosciDoPracy")) ||
                 EzlaChildElement(content, QStringLiteral("UtrataWaznosciZaswiadczeniaLekarskiego")))
            result.append(ReadZlaKDocument(*content, sourceName));
        else
            throw EEzlaError(QStringLiteral("%1 nie jest zaświadczeniem e-ZLA ani ZLA/K.").arg(fileName));
        return result;
    }
    throw EEzlaError(QStringLiteral("%1 nie jest zaświadczeniem e-ZLA ani raportem e-ZLA z ZUS (element %2).")
                         .arg(fileName, root.LocalName));
}

}  // namespace

// Reads the layout with numbered blocks and fields. Absent fields stay empty; a missing or
// unreadable start or end day is recorded as a problem, and the document is returned all the same.
TEzlaDocument ReadZuszlaDocument(const TEzlaElement& block, const QString& sourceName)
{
    TEzlaDocument d;
    d.Source = sourceName;
    const TEzlaElement* b = &block;
    d.Series = QLocale().toUpper(ChildPathText(b, {"I", "p1", "p1"}));
    d.Number = ChildPathText(b, {"I", "p1", "p2"});
    d.Pesel = EzlaDigitsOnly(ChildPathText(b, {"II", "p1"}));
    d.FirstName = ChildPathText(b, {"II", "p2"});
    d.LastName = ChildPathText(b, {"II", "p3"});
    d.Passport = ChildPathText(b, {"II", "p5"});
    ReadEzlaDate(d, d.DateFrom, ChildPathText(b, {"IV", "p1", "p1"}), QStringLiteral("początek niezdolności"));
    ReadEzlaDate(d, d.DateTo, ChildPathText(b, {"IV", "p1", "p2"}), QStringLiteral("koniec niezdolności"));
    ReadEzlaDate(d, d.HospitalFrom, ChildPathText(b, {"IV", "p2", "p1"}), QStringLiteral("pobyt w szpitalu od"));
    ReadEzlaDate(d, d.HospitalTo, ChildPathText(b, {"IV", "p2", "p2"}), QStringLiteral("pobyt w szpitalu do"));
    d.Indication = WholeNumber(ChildPathText(b, {"IV", "p3"}));
    // The codes are spread over four fields, joined in this order before they are normalised.
    d.Codes = NormalizeEzlaCodes(ChildPathText(b, {"IV", "p4"}) + ChildPathText(b, {"IV", "p5"}) +
                                 ChildPathText(b, {"IV", "p6"}) + ChildPathText(b, {"IV", "p7"}));
    d.Kinship = EzlaKinshipCode(ChildPathText(b, {"IV", "p9", "p1"}));
    ReadEzlaDate(d, d.CareBirthDate, ChildPathText(b, {"IV", "p9", "p2"}),
                 QStringLiteral("data urodzenia osoby pod opieką"));
    const QString payerNip = EzlaDigitsOnly(ChildPathText(b, {"V", "p2"}));
    // The number counts as a NIP if p1 says exactly 1 and it has ten digits; otherwise the payer's
    // NIP stays empty, without a problem being recorded.
    if (ChildPathText(b, {"V", "p1"}) == u"1" && payerNip.size() == 10)
        d.PayerNip = payerNip;
    ReadEzlaDate(d, d.IssueDate, ChildPathText(b, {"VIII", "p1"}), QStringLiteral("data wystawienia"));
    MissingPeriod(d, QStringLiteral("brak okresu niezdolności"));
    return d;
}

// Reads a ZLA/K, which ends an incapacity early: IsEnd is set and DateTo is the day established in
// it. DateFrom stays empty, so MissingPeriod, which wants both days, is not used here.
TEzlaDocument ReadZlaKDocument(const TEzlaElement& content, const QString& sourceName)
{
    TEzlaDocument d;
    d.IsEnd = true;
    d.Source = sourceName;
    const TEzlaElement* t = &content;
    d.Series = QLocale().toUpper(
        ChildPathText(t, {"UtrataWaznosciZaswiadczeniaLekarskiego", "SeriaZaswiadczeniaLekarskiego"}));
    d.Number = ChildPathText(t, {"UtrataWaznosciZaswiadczeniaLekarskiego", "NumerZaswiadczeniaLekarskiego"});
    // Series and number fall back separately to the fields directly under the content, so one may
    // come from the block above and the other from here.
    if (d.Series.isEmpty())
        d.Series = QLocale().toUpper(EzlaChildText(t, QStringLiteral("Seria")));
    if (d.Number.isEmpty())
        d.Number = EzlaChildText(t, QStringLiteral("Numer"));
    const TEzlaElement* person = EzlaChildElement(t, QStringLiteral("DaneIdentyfikacyjneUbezpieczonego"));
    d.Pesel = EzlaDigitsOnly(EzlaChildText(person, QStringLiteral("PESEL")));
    d.Passport = EzlaChildText(person, QStringLiteral("SeriaNumerPaszportu"));
    d.FirstName = EzlaChildText(person, QStringLiteral("Imie"));
    d.LastName = EzlaChildText(person, QStringLiteral("Nazwisko"));
    const QString payerNip = EzlaDigitsOnly(ChildPathText(t, {"DanePlatnika", "NIP"}));
    if (payerNip.size() == 10)
        d.PayerNip = payerNip;
    ReadEzlaDate(d, d.DateTo, ChildPathText(t, {"DaneONiezdolnosciDoPracy", "DataUstaleniaNiezdolnosciDoPracy"}),
                 QStringLiteral("niezdolność ustalona do dnia"));
    ReadEzlaDate(d, d.IssueDate, ChildPathText(t, {"DaneONiezdolnosciDoPracy", "DataWystawieniaDokumentu"}),
                 QStringLiteral("data wystawienia"));
    // Added if nothing was recorded before, so an earlier problem keeps its own wording.
    if (d.Problem.isEmpty() && !d.DateTo.isValid())
        TEzlaDocumentHelper::AddProblem(d, QStringLiteral("ZLA/K bez daty ustalenia niezdolności"));
    return d;
}

// Takes one entry of a raportEzla: document is the element around daneDokumentu and holds the
// person, data is daneDokumentu itself. The payer's NIP comes from the report's header and is the
// same for all its entries.
TEzlaDocument ReadEzlaReportDocument(const TEzlaElement& document, const TEzlaElement& data, const QString& payerNip,
                                     const QString& sourceName)
{
    TEzlaDocument d;
    d.Source = sourceName;
    d.PayerNip = payerNip;
    const TEzlaElement* p = &document;
    const TEzlaElement* dd = &data;
    // Either sign is enough. The letter must be a capital K, unlike the names compared elsewhere,
    // and dataZwolnieniaDo counts by being there, even when empty.
    d.IsEnd = document.LocalName.endsWith(u'K') || EzlaChildElement(dd, QStringLiteral("dataZwolnieniaDo"));
    const TEzlaElement* insured = EzlaChildElement(p, QStringLiteral("daneUbezpieczonego"));
    const TEzlaElement* identifier = EzlaChildElement(insured, QStringLiteral("identyfikator"));
    const QString kind = EzlaChildText(identifier, QStringLiteral("typ"));
    const QString value = EzlaChildText(identifier, QStringLiteral("wartosc"));
    // Matches the beginning of the word in either case, so both Paszport and PASZPORT count. Other
    // kinds, a missing one included, are taken as a PESEL and reduced to digits.
    if (QLocale().toUpper(kind).startsWith(u"PASZ"))
        d.Passport = value;
    else
        d.Pesel = EzlaDigitsOnly(value);
    d.FirstName = EzlaChildText(insured, QStringLiteral("imie"));
    d.LastName = EzlaChildText(insured, QStringLiteral("nazwisko"));
    d.Series = QLocale().toUpper(EzlaChildText(dd, QStringLiteral("seria")));
    d.Number = EzlaChildText(dd, QStringLiteral("numer"));
    // An end document needs just its last day. It returns here, before the status, the period and
    // the codes, which keep their defaults.
    if (d.IsEnd) {
        ReadEzlaDate(d, d.DateTo, EzlaChildText(dd, QStringLiteral("dataZwolnieniaDo")),
                     QStringLiteral("zwolnienie do (ZLA/K)"));
        if (d.Problem.isEmpty() && !d.DateTo.isValid())
            TEzlaDocumentHelper::AddProblem(d, QStringLiteral("ZLA/K bez daty końca zwolnienia"));
        return d;
    }
    d.StatusText = EzlaChildText(dd, QStringLiteral("status"));
    d.Status = TEzlaStatusHelper::FromText(d.StatusText);
    // Must follow the status read from the text, which would otherwise overwrite the cancellation.
    // StatusText keeps the wording of the report.
    if (IsYesText(EzlaChildText(dd, QStringLiteral("czyAnulowane"))))
        d.Status = esCancelled;
    ReadEzlaDate(d, d.IssueDate, EzlaChildText(dd, QStringLiteral("dataWystawienia")),
                 QStringLiteral("data wystawienia"));
    ReadEzlaDate(d, d.DateFrom, ChildPathText(dd, {"okresZwolnienia", "dataOd"}), QStringLiteral("początek zwolnienia"));
    ReadEzlaDate(d, d.DateTo, ChildPathText(dd, {"okresZwolnienia", "dataDo"}), QStringLiteral("koniec zwolnienia"));
    ReadEzlaDate(d, d.HospitalFrom, ChildPathText(dd, {"okresWSzpitalu", "dataOd"}),
                 QStringLiteral("pobyt w szpitalu od"));
    ReadEzlaDate(d, d.HospitalTo, ChildPathText(dd, {"okresWSzpitalu", "dataDo"}),
                 QStringLiteral("pobyt w szpitalu do"));
    QString codes;
    // Each letter has a field of its own, kodChorobyA to kodChorobyE, and is added unless IsNoText
    // accepts the field's text. If it accepts those of B, D and E, the codes are AC, in
    // alphabetical order without further normalising.
    for (QChar letter : QStringLiteral("ABCDE"))
        if (!IsNoText(EzlaChildText(dd, QStringLiteral("kodChoroby") + letter)))
            codes.append(letter);
    d.Codes = codes;
    // Uses DigitsNumber where the numbered layout uses WholeNumber, so words around the digit do
    // not turn the value into 0.
    d.Indication = DigitsNumber(EzlaChildText(dd, QStringLiteral("wskazaniaLekarskie")));
    d.Kinship = EzlaKinshipCode(EzlaChildText(dd, QStringLiteral("kodPokrewienstwa")));
    ReadEzlaDate(d, d.CareBirthDate, EzlaChildText(dd, QStringLiteral("dataUrodzeniaOsoby")),
                 QStringLiteral("data urodzenia osoby pod opieką"));
    MissingPeriod(d, QStringLiteral("brak okresu zwolnienia"));
    return d;
}
