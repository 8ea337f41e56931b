/*
 * Validates finished XML against the schemas built into the program and turns the findings into
 * Polish sentences that say whose data to mend and where. The RequireValid functions pass the text
 * to Problems, which gets a compiled schema from BuiltInSchemaSet and returns the validator's
 * findings. DeclarationSentence or KeduSentence works out the person and field from each finding's
 * path, and Sentence words it. Repeated sentences are dropped, the raw findings go to the log, and
 * the form's own exception carries the rest. A valid file makes these functions return without
 * effect.
 */
#include "declarations/uFormSchemaCheck.h"

#include "base/uLog.h"
#include "declarations/uDeclarationXml.h"
#include "declarations/uFormFieldRules.h"
#include "declarations/uKeduWriter.h"
#include "declarations/uSchemaCatalog.h"
#include "domain/uCivilContractHelpers.h"
#include "formats/uXmlSchemaCheck.h"

#include <QHash>
#include <QRegularExpression>

#include <memory>
#include <mutex>

namespace {

const QString Crd = QStringLiteral("http://crd.gov.pl/");
const QString Dz = QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/");

// Maps a resource name to the address under which its text is registered in a schema set. A schema
// that imports another finds it by this address, so an entry must match the address written in the
// importing schema.
const QHash<QString, QString>& OfficialUrls()
{
    static const QHash<QString, QString> urls{
        {QStringLiteral("XSD_01"), Crd + QStringLiteral("wzor/2025/12/19/14090/schemat.xsd")},
        {QStringLiteral("XSD_05"), Crd + QStringLiteral("wzor/2025/06/25/13775/schemat.xsd")},
        {QStringLiteral("XSD_07"), Dz + QStringLiteral("2022/09/13/eD/DefinicjeTypy/StrukturyDanych_v12-0E.xsd")},
        {QStringLiteral("XSD_08"), Dz + QStringLiteral("2023/09/06/eD/KodyKrajow/KodyKrajow_v13-0E.xsd")},
        {QStringLiteral("XSD_09"), Dz + QStringLiteral("2022/01/05/eD/KodyUrzedowSkarbowych/KodyUrzedowSkarbowych_v8-0E.xsd")},
        {QStringLiteral("XSD_14"), Dz + QStringLiteral("2022/01/05/eD/DefinicjeTypy/StrukturyDanych_v10-0E.xsd")},
        {QStringLiteral("XSD_15"), Dz + QStringLiteral("2022/01/05/eD/DefinicjeTypy/KodyKrajow_v10-0E.xsd")},
        {QStringLiteral("XSD_16"), Dz + QStringLiteral("2022/01/05/eD/DefinicjeTypy/ElementarneTypyDanych_v10-0E.xsd")},
        {QStringLiteral("XSD_17"), QStringLiteral("http://www.zus.pl/KEDU_5_7/kedu_5_7.xsd")},
        {QStringLiteral("XSD_18"), QStringLiteral("http://www.zus.pl/KEDU_5_6/kedu_5_6.xsd")},
        {QStringLiteral("XSD_19"), QStringLiteral("http://www.w3.org/TR/xmldsig-core/xmldsig-core-schema.xsd")},
        {QStringLiteral("XSD_29"), Dz + QStringLiteral("2021/12/23/eD/KodyUrzedowSkarbowychExWUS/"
                                                       "KodyUrzedowSkarbowychExWUS_v8-0E.xsd")},
        {QStringLiteral("XSD_31"), Dz + QStringLiteral("2022/09/13/eD/ORDZU/ORD-ZU(3)_v10-0E.xsd")},
        {QStringLiteral("XSD_70"), Crd + QStringLiteral("wzor/2024/10/15/13535/schemat.xsd")},
        {QStringLiteral("XSD_71"), Crd + QStringLiteral("wzor/2023/11/07/12978/schemat.xsd")},
        {QStringLiteral("XSD_73"), Dz + QStringLiteral("2024/07/08/eD/DefinicjeTypy/StrukturyDanych_v13-0E.xsd")},
        {QStringLiteral("XSD_74"), Dz + QStringLiteral("2024/07/08/eD/ORDZU/ORD-ZU(3)_v11-0E.xsd")},
        {QStringLiteral("XSD_75"), Dz + QStringLiteral("2024/10/08/eD/PITR/PIT-R(22)_Z_v1-0E.xsd")},
    };
    return urls;
}

// The compiled schema of a main resource with every embedded file it may
// import; compiled on first use and kept for the run.
const TXmlSchemaSet& BuiltInSchemaSet(const QString& mainResource)
{
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<TXmlSchemaSet>> sets;
    // Held through compilation as well, so two threads asking for the same schema at once do not
    // compile it twice; the second waits and finds it ready.
    const std::lock_guard<std::mutex> guard(lock);
    if (const auto it = sets.constFind(mainResource); it != sets.constEnd())
        return **it;
    QList<TXmlSchemaText> texts;
    // Every listed schema that is embedded goes in, not just those the main one needs, which
    // spares keeping a list of imports per form. Names without an embedded text are skipped.
    for (auto it = OfficialUrls().constBegin(); it != OfficialUrls().constEnd(); ++it)
        if (IsSchemaEmbedded(it.key()))
            texts.append({it.value(), LoadSchemaResource(it.key()).toUtf8()});
    // Stored only after it compiles: if the constructor throws, nothing is cached and the next
    // call tries again. The returned reference stays valid when the hash grows, because the hash
    // holds pointers and entries are not removed.
    auto set = std::make_shared<TXmlSchemaSet>(SchemaOfficialUrl(mainResource), texts);
    sets.insert(mainResource, set);
    return *set;
}

// The problems of the text against the built-in schema; a schema that cannot
// be loaded or compiled is a fault of the program: it is logged and the file
// refused with `refuse` (the form's own exception), never let through.
template <typename F>
TXmlValidationProblems Problems(const QString& xml, const QString& resource, F refuse)
{
    // Compiling and validating share one try block, so a failure in either refuses the file.
    try {
        return BuiltInSchemaSet(resource).Validate(xml.toUtf8());
    } catch (const Exception& e) {
        LogError(QStringLiteral("Sprawdzenie pliku ze schematem %1: %2").arg(resource, e.message()));
        // refuse is expected to throw. Should it return, the throw below passes the original
        // exception on, so the caller cannot mistake the failure for an empty list of problems.
        refuse(QStringLiteral("Nie można sprawdzić pliku ze schematem wbudowanym w program (%1) - plik nie został "
                              "zapisany ani wysłany.")
                   .arg(e.message()));
        throw;
    }
}

// libxml2's own findings with their lines, for the log.
QString RawMessages(const TXmlValidationProblems& problems)
{
    // Joins all findings into one log entry, each with its line and its path written with slashes.
    QStringList list;
    for (const TXmlValidationProblem& p : problems)
        list << QStringLiteral("wiersz %1 %2: %3").arg(p.Line).arg(p.Path.join(u'/'), p.Message);
    return list.join(QStringLiteral(" | "));
}

// The pronoun must agree with the caption's grammatical gender, as it ends the sentence: "skróć
// ją" for ulica, "skróć go" for numer domu.
struct TFieldName {
    const char16_t* Caption;
    const char16_t* Pronoun;
};

// The e-Declarations elements a clerk can mend, by local name.
const QHash<QString, TFieldName>& DeclarationFields()
{
    static const QHash<QString, TFieldName> fields{
        {QStringLiteral("ImiePierwsze"), {u"pierwsze imię", u"je"}},
        {QStringLiteral("Nazwisko"), {u"nazwisko", u"je"}},
        {QStringLiteral("DataUrodzenia"), {u"data urodzenia", u"ją"}},
        {QStringLiteral("PESEL"), {u"PESEL", u"go"}},
        {QStringLiteral("NIP"), {u"NIP", u"go"}},
        {QStringLiteral("PelnaNazwa"), {u"pełna nazwa", u"ją"}},
        {QStringLiteral("KodKraju"), {u"kod kraju", u"go"}},
        {QStringLiteral("Wojewodztwo"), {u"województwo", u"je"}},
        {QStringLiteral("Powiat"), {u"powiat", u"go"}},
        {QStringLiteral("Gmina"), {u"gmina", u"ją"}},
        {QStringLiteral("Ulica"), {u"ulica", u"ją"}},
        {QStringLiteral("NrDomu"), {u"numer domu", u"go"}},
        {QStringLiteral("NrLokalu"), {u"numer lokalu", u"go"}},
        {QStringLiteral("Miejscowosc"), {u"miejscowość", u"ją"}},
        {QStringLiteral("KodPocztowy"), {u"kod pocztowy", u"go"}},
        {QStringLiteral("KodUrzedu"), {u"kod urzędu skarbowego", u"go"}},
        {QStringLiteral("Rok"), {u"rok", u"go"}},
    };
    return fields;
}

// The sentence of one problem: "<who>: ulica ma 67 znaków, a formularz
// przyjmuje najwyżej 65 - skróć ją <where>." for a length, else the field and
// its value (libxml2's own reason, in English, goes to the log).
QString Sentence(const TXmlValidationProblem& p, const QString& who, const QString& caption, const QString& pronoun,
                 const QString& where)
{
    // Relies on libxml2's English wording. "length of '67'; this exceeds the allowed maximum
    // length of '65'" gives 67 znaków and 65; if the wording differs, the sentence falls back to
    // the general one at the end.
    static const QRegularExpression tooLong(QStringLiteral("length of '(\\d+)'; this exceeds the allowed maximum length of '(\\d+)'"));
    static const QRegularExpression tooShort(QStringLiteral("length of '(\\d+)'; this underruns the allowed minimum length"));
    // The values go in through a single arg call, so a percent sign followed by a digit in a name
    // or caption is not taken for another placeholder.
    if (const auto m = tooLong.match(p.Message); m.hasMatch())
        return QStringLiteral("%1: %2 ma %3, a formularz przyjmuje najwyżej %4 - skróć %5 %6.")
            .arg(who, caption, CharactersText(m.captured(1).toInt()), m.captured(2), pronoun, where);
    // A text below the minimum length is described to the clerk as an empty field.
    if (tooShort.match(p.Message).hasMatch())
        return QStringLiteral("%1: pole „%2” jest puste - uzupełnij je %3.").arg(who, caption, where);
    // A finding with no element path belongs to no field; it is reported as broken XML with its
    // line number, the only position there is.
    if (p.Path.isEmpty())
        return QStringLiteral("%1: plik nie jest poprawnym XML (wiersz %2) - popraw dane i zapisz go ponownie.")
            .arg(who)
            .arg(p.Line);
    return QStringLiteral("%1: %2 „%3” nie spełnia wzoru formularza - popraw %4 %5.")
        .arg(who, caption, p.Value.trimmed(), pronoun, where);
}

// The path decides whose data is at fault: below Podmiot1 the payer, below Podmiot2 the taxpayer,
// otherwise the form as a whole. An empty taxpayer name, as PIT-4R passes, leaves Podmiot2 with
// the general wording.
QString DeclarationSentence(const TXmlValidationProblem& p, const QString& taxpayer)
{
    QString who = QStringLiteral("Formularz");
    QString where = QStringLiteral("w danych formularza");
    if (p.Path.contains(QStringLiteral("Podmiot1"))) {
        who = QStringLiteral("Płatnik");
        where = QStringLiteral("w danych firmy");
    } else if (p.Path.contains(QStringLiteral("Podmiot2")) && !taxpayer.isEmpty()) {
        who = QStringLiteral("Podatnik ") + taxpayer;
        where = QStringLiteral("w danych osoby");
    }
    // An element outside the table is still reported, under its XML name as "pozycja", with the
    // pronoun that fits that word.
    const auto field = DeclarationFields().constFind(p.Element());
    if (field != DeclarationFields().constEnd())
        return Sentence(p, who, QString::fromUtf16(field->Caption), QString::fromUtf16(field->Pronoun), where);
    const QString caption = p.Element().isEmpty() ? QStringLiteral("dokument") : QStringLiteral("pozycja ") + p.Element();
    return Sentence(p, who, caption, QStringLiteral("ją"), where);
}

// Both kinds of failure, an unusable schema and an invalid file, go out through RaiseMissingData
// with the same header, so the clerk sees them in the same form as missing data.
void RequireValidDeclaration(const QString& xml, const QString& resource, const QString& header, const QString& taxpayer)
{
    const TXmlValidationProblems problems =
        Problems(xml, resource, [&header](const QString& m) { RaiseMissingData({m}, header); });
    if (problems.isEmpty())
        return;
    QStringList lines;
    for (const TXmlValidationProblem& p : problems) {
        const QString line = DeclarationSentence(p, taxpayer);
        // Several findings can concern one value and come out as the same sentence; the clerk sees
        // it once, in the order first found, while the log below keeps them all.
        if (!lines.contains(line))
            lines << line;
    }
    LogWarning(header + QStringLiteral(": ") + RawMessages(problems));
    RaiseMissingData(lines, header);
}

// KEDU: sections and fields a clerk can mend, "section/field" or
// "section/block/field" below the document.
const QHash<QString, TFieldName>& KeduFields()
{
    static const QHash<QString, TFieldName> fields{
        {QStringLiteral("II/p6"), {u"nazwa skrócona", u"ją"}},
        {QStringLiteral("II/p7"), {u"nazwisko", u"je"}},
        {QStringLiteral("II/p8"), {u"imię", u"je"}},
        {QStringLiteral("II/p9"), {u"data urodzenia", u"ją"}},
        {QStringLiteral("III/A/p1"), {u"nazwisko", u"je"}},
        {QStringLiteral("III/A/p2"), {u"imię", u"je"}},
        {QStringLiteral("III/A/p4"), {u"PESEL", u"go"}},
        {QStringLiteral("III/p1"), {u"PESEL", u"go"}},
        {QStringLiteral("III/p5"), {u"nazwisko", u"je"}},
        {QStringLiteral("III/p6"), {u"imię", u"je"}},
        {QStringLiteral("III/p7"), {u"data urodzenia", u"ją"}},
    };
    return fields;
}

// Works like DeclarationSentence, but KEDU elements have numbers for names, so the person is named
// from the texts in Around, which is indexed like Path. The payer's section is tested first: a
// fault there must not be put down to an insured person the same document names.
QString KeduSentence(const TXmlValidationProblem& p)
{
    // Path: KEDU, the document (ZUSRCA ...), the section, its blocks.
    const QString document = p.Path.size() > 1 ? p.Path.at(1) : QStringLiteral("KEDU");
    QString who = QStringLiteral("Dokument ") + document;
    QString where = QStringLiteral("w danych dokumentu");
    if (p.Path.size() > 2 && p.Path.at(2) == u"II") {
        who = QStringLiteral("Płatnik (%1)").arg(document);
        where = QStringLiteral("w danych firmy");
    } else if (p.Path.size() > 2 && p.Path.at(2) == u"III" && p.Around.at(2).contains(QStringLiteral("A/p1"))) {
        const QHash<QString, QString>& block = p.Around.at(2);
        who = QStringLiteral("Ubezpieczony %1 %2 (%3)")
                  .arg(block.value(QStringLiteral("A/p2")), block.value(QStringLiteral("A/p1")), document);
        where = QStringLiteral("w danych osoby");
    } else if (p.Path.size() > 1 && p.Around.at(1).contains(QStringLiteral("III/p5"))) {
        const QHash<QString, QString>& doc = p.Around.at(1);
        who = QStringLiteral("Ubezpieczony %1 %2 (%3)")
                  .arg(doc.value(QStringLiteral("III/p6")), doc.value(QStringLiteral("III/p5")), document);
        where = QStringLiteral("w danych osoby");
    }
    // Drops KEDU and the document name: KEDU/ZUSRCA/III/A/p1 becomes III/A/p1, found in the table
    // as nazwisko. A path of two steps or fewer gives an empty field, reported as "dokument".
    const QString field = p.Path.mid(2).join(u'/');
    const auto known = KeduFields().constFind(field);
    if (known != KeduFields().constEnd())
        return Sentence(p, who, QString::fromUtf16(known->Caption), QString::fromUtf16(known->Pronoun), where);
    return Sentence(p, who, field.isEmpty() ? QStringLiteral("dokument") : QStringLiteral("pole ") + field,
                    QStringLiteral("je"), where);
}

}  // namespace

QString SchemaOfficialUrl(const QString& resourceName)
{
    // A name that is not in the table gives an empty string.
    return OfficialUrls().value(resourceName);
}

void RequireValidPit11(const QString& xml, const TContractPit11& pit)
{
    // The person's name is passed on so that faults below Podmiot2 say which taxpayer's data to
    // mend, which matters when many forms are made at once.
    RequireValidDeclaration(xml, QStringLiteral("XSD_70"), QStringLiteral("PIT-11 - plik niezgodny ze wzorem PIT-11 (29)"),
                            TContractPersonHelper::NameFirstLast(pit.Person));
}

void RequireValidPit4R(const QString& xml)
{
    RequireValidDeclaration(xml, QStringLiteral("XSD_71"), QStringLiteral("PIT-4R - plik niezgodny ze wzorem PIT-4R (13)"),
                            QString());
}

void RequireWellFormedDeclaration(const QString& xml, const QString& form)
{
    // Tests the syntax alone, with no schema. The parser's reason goes to the log, and the clerk's
    // message names just the form.
    const QString error = XmlWellFormedError(xml.toUtf8());
    if (error.isEmpty())
        return;
    LogWarning(QStringLiteral("%1 - plik nie jest poprawnym XML: %2").arg(form, error));
    throw ECivilContractError(QStringLiteral("%1 - plik nie jest poprawnym XML - popraw dane i zapisz go ponownie.").arg(form));
}

void RequireValidKedu(const QString& xml)
{
    // The lambda throws, so a schema that cannot be used reaches the caller as EPayerKeduError,
    // the same type as an invalid file.
    const TXmlValidationProblems problems = Problems(xml, QStringLiteral("XSD_17"), [](const QString& m) {
        throw EPayerKeduError(QStringLiteral("Plik KEDU niezgodny ze schematem KEDU 5.7:\r\n") + m);
    });
    if (problems.isEmpty())
        return;
    QStringList lines;
    for (const TXmlValidationProblem& p : problems) {
        const QString line = KeduSentence(p);
        if (!lines.contains(line))
            lines << line;
    }
    // Logged before the throw below, because the exception carries only the Polish sentences and
    // the validator's own reasons would be lost.
    LogWarning(QStringLiteral("Plik KEDU niezgodny ze schematem: ") + RawMessages(problems));
    throw EPayerKeduError(QStringLiteral("Plik KEDU niezgodny ze schematem KEDU 5.7:\r\n") + lines.join(QStringLiteral("\r\n")));
}
