/*
 * Builds the printable HR documents of one employment contract. BuildEmploymentDocument is the
 * entry point: it sends the certificate to its own builder and print class, and hands the other
 * kinds to TEmploymentDocumentBuilder. The constructor loads the contract, then its person and
 * company, and throws if one is missing, so the document methods can rely on those records. Build
 * picks the method by kind; the text helpers it uses add notes to FWarnings as they run, and
 * AddWarnings prints them last.
 */
#include "documents/uEmploymentDocumentBuilder.h"

#include "documents/uEmploymentCertificatePrint.h"
#include "domain/uCivilContractHelpers.h"

QString TEmploymentDocumentKindHelper::Caption(TEmploymentDocumentKind kind)
{
    switch (kind) {
    case edkContract: return QStringLiteral("Umowa o pracę");
    case edkConditions: return QStringLiteral("Informacja o warunkach zatrudnienia (art. 29 § 3 KP)");
    case edkChange: return QStringLiteral("Zmiana warunków umowy (porozumienie zmieniające)");
    case edkTermination: return QStringLiteral("Rozwiązanie umowy (wypowiedzenie, porozumienie stron)");
    case edkMedical: return QStringLiteral("Skierowanie na badania lekarskie wstępne");
    case edkLeaveCard: return QStringLiteral("Karta urlopowa za rok");
    // The default covers edkCertificate, so a newly added kind would also get the certificate's
    // caption until it has a case of its own.
    default: return QStringLiteral("Świadectwo pracy");
    }
}

TEmploymentDocumentRequest NewEmploymentDocumentRequest(TEmploymentDocumentKind kind, qint32 contractId, const QDate& date)
{
    // ChangeId and IncludePay keep their defaults, so a caller that needs an amendment or pay data
    // on the certificate sets them afterwards.
    TEmploymentDocumentRequest r;
    r.Kind = kind;
    r.ContractId = contractId;
    r.Date = date;
    // An invalid date leaves the year at 0, which the request defines as the year of the date.
    r.Year = date.isValid() ? date.year() : 0;
    return r;
}

TPrintDocument BuildEmploymentDocument(IEmploymentDocumentSource* source, const TEmploymentDocumentRequest& request)
{
    if (!source)
        throw EArgumentNullException(QStringLiteral("Dokumenty kadrowe wymagają repozytorium kadr i płac."));
    // The certificate concerns a person, so the contract is looked up only for its PersonId. The
    // request date is passed on as it came, without the fallback to today that the builder's
    // constructor applies.
    if (request.Kind == edkCertificate) {
        TEmploymentContract contract;
        if (!source->FindContract(request.ContractId, contract))
            throw EEmploymentDocumentError(QStringLiteral("Nie znaleziono umowy o pracę - mogła zostać usunięta."));
        return TEmploymentCertificatePrint::Document(
            BuildEmploymentCertificate(source, contract.PersonId, request.Date, request.IncludePay));
    }
    TEmploymentDocumentBuilder builder(source, request);
    return builder.Build();
}

// The source is kept as a plain pointer and is not owned, so it must outlive the builder. An
// invalid request date becomes today in FDate, while FRequest keeps the original value.
TEmploymentDocumentBuilder::TEmploymentDocumentBuilder(IEmploymentDocumentSource* source,
                                                       const TEmploymentDocumentRequest& request)
    : FSource(source), FRequest(request), FDate(request.Date.isValid() ? request.Date : QDate::currentDate())
{
    if (!FSource)
        throw EArgumentNullException(QStringLiteral("Dokumenty kadrowe wymagają repozytorium kadr i płac."));
    // The contract has to be loaded first, because its PersonId and CompanyId are the keys of the
    // next two lookups.
    if (!FSource->FindContract(request.ContractId, FContract))
        throw EEmploymentDocumentError(QStringLiteral("Nie znaleziono umowy o pracę - mogła zostać usunięta."));
    if (!FSource->FindPerson(FContract.PersonId, FPerson))
        throw EEmploymentDocumentError(QStringLiteral("Nie znaleziono pracownika umowy."));
    if (!FSource->FindCompany(FContract.CompanyId, FCompany))
        throw EEmploymentDocumentError(QStringLiteral("Nie znaleziono firmy umowy."));
    // Holds the person's contracts in this company, not just the requested one.
    FContracts = FSource->GetContracts(FCompany.Id, FPerson.Id);
}

TPrintDocument TEmploymentDocumentBuilder::Build()
{
    switch (FRequest.Kind) {
    case edkContract: return ContractDocument();
    case edkConditions: return ConditionsDocument();
    case edkChange: return ChangeDocument();
    case edkTermination: return TerminationDocument();
    case edkMedical: return MedicalDocument();
    case edkLeaveCard: return LeaveCardDocument();
    // The certificate does not come this way, as BuildEmploymentDocument handles it earlier; a
    // kind without a case yields an empty document.
    default: return {};
    }
}

QString TEmploymentDocumentBuilder::EmployerAddress() const
{
    QStringList parts;
    // Blank lines are dropped before joining, so a company with one address line gets no stray
    // comma, and one with none gets an empty string that callers test for.
    for (const QString& line : {FCompany.AddressLine1.trimmed(), FCompany.AddressLine2.trimmed()})
        if (!line.isEmpty())
            parts << line;
    return parts.join(QStringLiteral(", "));
}

QString TEmploymentDocumentBuilder::EmployerText() const
{
    QString text = FCompany.Name.trimmed();
    // The short name stands in only when the full name is blank. Address and REGON are left out
    // when empty, but the NIP part is always printed.
    if (text.isEmpty())
        text = FCompany.ShortName.trimmed();
    const QString address = EmployerAddress();
    if (!address.isEmpty())
        text += QStringLiteral(", ") + address;
    text += QStringLiteral(", NIP ") + FCompany.FormattedNip();
    if (!FCompany.Regon.trimmed().isEmpty())
        text += QStringLiteral(", REGON ") + FCompany.Regon.trimmed();
    return text;
}

QString TEmploymentDocumentBuilder::RepresentativeText() const
{
    const QString first = FCompany.FirstName.trimmed(), last = FCompany.LastName.trimmed();
    // Both names are required; with just one of them the dotted line is printed, so that the
    // representative is written in by hand.
    return !first.isEmpty() && !last.isEmpty() ? first + QLatin1Char(' ') + last : DottedLine;
}

// Not const, because a missing address adds a warning. Calling it twice for one document would
// list that warning twice.
QString TEmploymentDocumentBuilder::EmployeeText()
{
    QString text = PersonFullName(FPerson);
    const QString address = TContractPersonHelper::AddressLine(FPerson).trimmed();
    if (!address.isEmpty())
        text += QStringLiteral(", zam. ") + address;
    else
        FWarnings << QStringLiteral("Pracownik: brak adresu zamieszkania (kartoteka osób).");
    if (!FPerson.Pesel.trimmed().isEmpty())
        text += QStringLiteral(", PESEL ") + FPerson.Pesel.trimmed();
    return text;
}

// Takes the place from the second address line of the company and warns when none is found. Like
// EmployeeText it changes FWarnings, so call it once per document.
QString TEmploymentDocumentBuilder::PlaceAndDate(const QDate& date)
{
    const QString place = AddressPlace(FCompany.AddressLine2);
    if (place.isEmpty())
        FWarnings << QStringLiteral("Podaj miejscowość sporządzenia dokumentu (adres firmy bez miejscowości).");
    QString text = (place + QStringLiteral(", ") + FormatPrintDate(date)).trimmed();
    // With no place the text begins as a comma followed by the date; the comma is cut so that just
    // the date remains.
    if (text.startsWith(u','))
        text = text.mid(1).trimmed();
    return text;
}

QString TEmploymentDocumentBuilder::WorkTimeDescription(const TEmploymentTerms& terms)
{
    QString text = WorkTimeFractionText(terms.WorkTimeNumerator, terms.WorkTimeDenominator);
    // The same test guards the divisions below against a zero denominator; without a valid
    // fraction the text stays empty.
    if (terms.WorkTimeDenominator > 0) {
        // Scales a full-time day of 8 hours and week of 40 hours: 3/4 gives 6 and 30. Multiplying
        // before dividing matters in integer arithmetic, since 1/3 taken first would be 0; this
        // way the day comes out as 2.67 hours.
        const Currency daily = Currency::fromRaw(Currency::fromInt(8).raw() * terms.WorkTimeNumerator / terms.WorkTimeDenominator);
        const Currency weekly = Currency::fromRaw(Currency::fromInt(40).raw() * terms.WorkTimeNumerator / terms.WorkTimeDenominator);
        text += QStringLiteral(" (%1 godz. na dobę, przeciętnie %2 godz. tygodniowo)").arg(DecimalText(daily), DecimalText(weekly));
    }
    return text;
}

QString TEmploymentDocumentBuilder::PayDescription(const TEmploymentTerms& terms)
{
    // Hourly pay prints the hourly rate; every other pay kind prints the monthly salary.
    if (terms.PayKind == epkHourly)
        return QStringLiteral("%1 zł brutto za godzinę pracy").arg(FormatPrintAmount(terms.HourlyRate));
    return QStringLiteral("%1 zł brutto miesięcznie (wynagrodzenie zasadnicze)").arg(FormatPrintAmount(terms.MonthlySalary));
}

// Lays out signature places with spaces and line breaks inside plain text. An empty right caption
// gives a single signature line.
QString TEmploymentDocumentBuilder::SignatureLines(const QString& left, const QString& right)
{
    if (right.isEmpty())
        return QStringLiteral("\r\n\r\n") + DottedLine + QStringLiteral("\r\n   ") + left;
    // The left caption is padded to 45 characters so that the right one starts at a fixed column.
    // A longer caption is not cut but pushes the right one further along.
    return QStringLiteral("\r\n\r\n") + DottedLine + QString(10, u' ') + DottedLine + QStringLiteral("\r\n   ") +
           left.leftJustified(45, u' ') + QString(10, u' ') + right;
}

// Call it after all sections are built, since it prints just the warnings gathered up to that
// moment. With no warnings the section is left out altogether.
void TEmploymentDocumentBuilder::AddWarnings(TPrintDocument& document) const
{
    if (FWarnings.isEmpty())
        return;
    TPrintSection s = TPrintSection::Make(QStringLiteral("Do uzupełnienia i sprawdzenia (poza dokumentem)"));
    // The two widths add up to 100, so widening one column means narrowing the other.
    s.AddColumn(QStringLiteral("Lp."), 6, paRight);
    s.AddColumn(QStringLiteral("Uwaga"), 94, paLeft);
    for (int i = 0; i < FWarnings.size(); ++i)
        s.AddRow({QString::number(i + 1), FWarnings.at(i)});
    AppendPrintSection(document, s);
}

QString TEmploymentDocumentBuilder::Subtitle() const
{
    return QStringLiteral("%1 - %2").arg(FContract.Number, TContractPersonHelper::NameFirstLast(FPerson));
}

QDate TEmploymentDocumentBuilder::ContractDate() const
{
    // Contracts without a recorded conclusion date are dated by their start date.
    return FContract.ConclusionDate.isValid() ? FContract.ConclusionDate : FContract.StartDate;
}

TPrintDocument TEmploymentDocumentBuilder::ContractDocument()
{
    // The terms come from the contract record through InitialTerms; this method does not read the
    // contract's changes from the source.
    const TEmploymentTerms terms = TEmploymentContractHelper::InitialTerms(FContract);
    const QString kind = TEmploymentKindHelper::Caption(FContract.Kind).toLower();
    TPrintDocument document = TPrintDocument::Make(QStringLiteral("Umowa o pracę"), Subtitle(), false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Umowa o pracę ") + kind);
    s.AddPair(QStringLiteral("Numer umowy"), FContract.Number);
    // PlaceAndDate and EmployeeText may add warnings here, so the order of these rows also sets
    // the order of the list at the end.
    s.AddPair(QStringLiteral("Zawarta (miejscowość i data)"), PlaceAndDate(ContractDate()));
    s.AddPair(QStringLiteral("Pracodawca"), EmployerText());
    s.AddPair(QStringLiteral("reprezentowany przez"), RepresentativeText());
    s.AddPair(QStringLiteral("Pracownik"), EmployeeText());
    s.AddPair(QStringLiteral("Rodzaj umowy"), QStringLiteral("umowa o pracę ") + kind);
    const QString fromTo = QStringLiteral("od %1 do %2").arg(FormatPrintDate(FContract.StartDate), FormatPrintDate(FContract.EndDate));
    // Only probation and fixed-term contracts print a period. Other kinds get no such row, so
    // their end date does not appear.
    if (FContract.Kind == ekProbation) {
        s.AddPair(QStringLiteral("Okres próbny"), fromTo);
        s.AddPair(QStringLiteral("Zamierzony okres umowy po okresie próbnym (art. 25 § 2 KP)"), DottedLine);
    } else if (FContract.Kind == ekFixedTerm) {
        s.AddPair(QStringLiteral("Czas trwania umowy"), fromTo);
    }
    s.AddPair(QStringLiteral("Rodzaj pracy (stanowisko)"), terms.Position);
    const QString address = EmployerAddress();
    // The contract's own workplace wins, then the employer's address, then a dotted line when both
    // are blank.
    s.AddPair(QStringLiteral("Miejsce wykonywania pracy"),
              !FContract.WorkPlace.trimmed().isEmpty() ? FContract.WorkPlace
              : address.isEmpty()                      ? DottedLine
                                                       : QStringLiteral("siedziba pracodawcy: ") + address);
    s.AddPair(QStringLiteral("Wymiar czasu pracy"), WorkTimeDescription(terms));
    QString pay = PayDescription(terms);
    if (FContract.CopyrightPercent > 0)
        pay += QStringLiteral("; w tym %1% wynagrodzenia - za przeniesienie autorskich praw majątkowych do utworów "
                              "stworzonych w ramach obowiązków pracowniczych")
                   .arg(FContract.CopyrightPercent);
    pay += QStringLiteral("; inne składniki - zgodnie z regulaminem wynagradzania (jeśli jest) albo według uzgodnień stron");
    s.AddPair(QStringLiteral("Wynagrodzenie (składniki)"), pay);
    s.AddPair(QStringLiteral("Dzień rozpoczęcia pracy"), FormatPrintDate(FContract.StartDate));
    s.AddPair(QStringLiteral("Termin wypłaty wynagrodzenia"),
              TContractPayerSettingsHelper::PayDayText(FSource->GetPayerSettings(FCompany.Id)));
    // The signatures and the confirmation of receipt belong to the notes, so they are printed with
    // this section and stay ahead of the warnings.
    s.Notes = QStringLiteral("W sprawach nieuregulowanych umową mają zastosowanie przepisy Kodeksu pracy. Zmiana warunków "
                             "umowy wymaga formy pisemnej (art. 29 § 4 KP). Umowę sporządzono w dwóch jednobrzmiących "
                             "egzemplarzach, po jednym dla każdej ze stron. Informację o warunkach zatrudnienia (art. 29 § "
                             "3 KP) pracodawca przekazuje pracownikowi nie później niż w ciągu 7 dni od dopuszczenia do "
                             "pracy.") +
              SignatureLines(QStringLiteral("(podpis pracownika)"),
                             QStringLiteral("(podpis pracodawcy lub osoby reprezentującej pracodawcę)")) +
              QStringLiteral("\r\n\r\nPotwierdzam otrzymanie egzemplarza umowy: ...................... (data i podpis "
                             "pracownika)");
    // These checks only add warnings and do not stop the printout, so an incomplete contract can
    // still be printed and finished by hand.
    if (FContract.Kind == ekProbation)
        FWarnings << QStringLiteral("Okres próbny: wpisz okres zamierzonej umowy (na czas określony albo nieokreślony) - "
                                    "od niego zależy długość okresu próbnego (art. 25 § 2 KP); ewentualne przedłużenie o "
                                    "urlop i inne usprawiedliwione nieobecności - za zgodą stron.");
    if (FContract.WorkPlace.trimmed().isEmpty())
        FWarnings << QStringLiteral("Miejsce wykonywania pracy: w umowie nie wpisano miejsca pracy - program wpisał siedzibę "
                                    "pracodawcy; popraw w umowie, jeśli praca jest wykonywana gdzie indziej albo w kilku "
                                    "miejscach (art. 29 § 1 pkt 2 KP).");
    if (terms.Position.trimmed().isEmpty())
        FWarnings << QStringLiteral("Rodzaj pracy: w umowie brak stanowiska.");
    // The contract section goes in before the warnings, which keeps the list of things to check at
    // the end of the document.
    AppendPrintSection(document, s);
    AddWarnings(document);
    return document;
}
