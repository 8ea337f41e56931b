/*
 * Builds the printout of one contract bill and hands it to the print preview. PrintProc returns a
 * procedure; when that runs, LoadBillDocument gathers the bill, its contract, the contractor and
 * the company from the repository, and BuildBillDocument lays them out as one section of captioned
 * pairs, a table of amounts and closing notes. The layout step looks nothing up and works only on
 * the records passed to it. The contributions are printed as the bill holds them, not calculated
 * again.
 */
#include "contracts/windows/uContractBillPrint.h"

#include "core/uCompany.h"
#include "core/uCompanyRepository.h"
#include "domain/uCivilContractHelpers.h"
#include "ui/uPrintReport.h"

QString BillAmountText(Currency amount) { return FormatPrintAmount(amount) + QStringLiteral(" zł"); }

// The procedure keeps the bare pointer, so the repository must outlive every copy of it. Nothing
// is read until the procedure is called, and an ECivilContractError from the lookups passes
// through to its caller.
TContractBillPrintProc TContractBillPrint::PrintProc(TCivilContractRepository* repository)
{
    return [repository](const TContractBill& bill) {
        TPrintReport::ShowDocument(LoadBillDocument(repository, bill));
    };
}

TPrintDocument LoadBillDocument(TCivilContractRepository* repository, const TContractBill& bill)
{
    if (!repository)
        throw ECivilContractError(QStringLiteral("Nie znaleziono umowy rachunku."));
    TContractBill stored;
    // Id 0 marks a bill not stored yet and skips the lookup. The reference binds to one of the two
    // records without copying it, so `stored` has to live as long as `printed` is used.
    const TContractBill& printed = bill.Id != 0 && repository->FindBill(bill.Id, stored) ? stored : bill;
    TCivilContract contract;
    // The bill names the contract, and the contract names the person and the company, so the
    // contract has to be found first.
    if (!repository->FindContract(printed.ContractId, contract))
        throw ECivilContractError(QStringLiteral("Nie znaleziono umowy rachunku."));
    TContractPerson person;
    if (!repository->FindPerson(contract.PersonId, person))
        throw ECivilContractError(QStringLiteral("Nie znaleziono wykonawcy umowy."));
    TCompany company;
    if (!repository->Companies().FindById(contract.CompanyId, company))
        throw ECivilContractError(QStringLiteral("Nie znaleziono firmy umowy."));
    return BuildBillDocument(company, contract, person, printed);
}

TPrintDocument BuildBillDocument(const TCompany& company, const TCivilContract& contract,
                                 const TContractPerson& person, const TContractBill& bill)
{
    const QString kind = TContractKindHelper::Caption(contract.Kind);
    TPrintDocument document = TPrintDocument::Make(
        QStringLiteral("Rachunek ") + bill.Number,
        QStringLiteral("%1 z dnia %2").arg(kind + QStringLiteral(" nr ") + contract.Number,
                                            FormatPrintDate(contract.ConclusionDate)),
        false);
    // The month in the file name is that of the issue date, else of the period's end: issued
    // 2025-04-02 for work up to 2025-03-31 gives April. With neither date the name ends after the
    // contractor.
    const QDate month = bill.IssueDate.isValid() ? bill.IssueDate : bill.PeriodTo;
    QStringList name{QStringLiteral("Rachunek ") + bill.Number, TContractPersonHelper::NameLastFirst(person)};
    if (month.isValid())
        name << PrintFileMonth(month.year(), month.month());
    document.FileName = name.join(QStringLiteral(" - "));
    TPrintSection section = TPrintSection::Make(QStringLiteral("Rachunek ") + bill.Number);

    section.AddPair(QStringLiteral("Data wystawienia"), FormatPrintDate(bill.IssueDate));
    section.AddPair(QStringLiteral("Wykonawca (wystawca rachunku)"), TContractPersonHelper::NameFirstLast(person));
    section.AddPair(QStringLiteral("PESEL"), person.Pesel);
    section.AddPair(QStringLiteral("Adres zamieszkania"), TContractPersonHelper::AddressLine(person));
    if (!person.BankAccount.isEmpty())
        section.AddPair(QStringLiteral("Rachunek bankowy do wypłaty"), person.BankAccount);
    // The space separates the name from the tax number; without a number, trimmed() below takes it
    // off again.
    QString payer = company.Name + u' ';
    if (!company.Nip.isEmpty())
        payer += QStringLiteral("NIP ") + company.FormattedNip();
    section.AddPair(QStringLiteral("Zamawiający (płatnik)"), payer.trimmed());
    const QString payerAddress = (company.AddressLine1 + u' ' + company.AddressLine2).trimmed();
    if (!payerAddress.isEmpty())
        section.AddPair(QStringLiteral("Adres zamawiającego"), payerAddress);
    section.AddPair(QStringLiteral("Umowa"), QStringLiteral("%1 nr %2 z dnia %3")
                                                 .arg(kind, contract.Number, FormatPrintDate(contract.ConclusionDate)));
    QString subject = contract.Subject;
    // The pair is replaced before the single characters: "a\r\nb" becomes "a b", while the reverse
    // order would leave two spaces.
    subject.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // A subject typed in the program holds bare line feeds; they break the line just the same.
    subject.replace(u'\n', u' ').replace(u'\r', u' ');
    section.AddPair(QStringLiteral("Przedmiot umowy"), subject);
    // One valid end of the period is enough for the row.
    if (bill.PeriodFrom.isValid() || bill.PeriodTo.isValid())
        section.AddPair(QStringLiteral("Okres wykonania"),
                        FormatPrintDate(bill.PeriodFrom) + QStringLiteral(" - ") + FormatPrintDate(bill.PeriodTo));
    if (bill.Hours > Currency())
        section.AddPair(QStringLiteral("Liczba godzin"), FormatPrintAmount(bill.Hours));
    section.AddPair(QStringLiteral("Dzień wypłaty"), FormatPrintDate(bill.PaymentDate));

    section.AddColumn(QStringLiteral("Pozycja"), 70, paLeft);
    section.AddColumn(QStringLiteral("Kwota"), 30, paRight);
    const auto row = [&section](const QString& caption, Currency amount, bool bold = false) {
        section.AddRow({caption, BillAmountText(amount)}, bold);
    };
    // Decides both the contractor's social rows in the table and the payer's contributions in the
    // notes.
    const bool social = TContractInsuranceHelper::HasSocial(bill.Insurance);
    row(QStringLiteral("Wynagrodzenie brutto (przychód)"), bill.Gross, true);
    if (social) {
        row(QStringLiteral("Składka emerytalna (finansowana przez wykonawcę)"), bill.PensionInsured);
        row(QStringLiteral("Składki rentowe (finansowane przez wykonawcę)"), bill.DisabilityInsured);
        if (bill.Sickness > Currency())
            row(QStringLiteral("Składka chorobowa"), bill.Sickness);
    }
    if (TContractInsuranceHelper::HasHealth(bill.Insurance))
        row(QStringLiteral("Składka na ubezpieczenie zdrowotne"), bill.Health);
    // One tax mode applies to a bill, so the costs and the tax base appear only with the advance,
    // the mode they are used in.
    switch (bill.TaxMode) {
    case TContractTaxMode::ctmAdvance:
        row(QStringLiteral("Koszty uzyskania przychodu"), bill.Costs);
        row(QStringLiteral("Podstawa obliczenia zaliczki"), bill.TaxBase);
        row(QStringLiteral("Zaliczka na podatek dochodowy"), bill.Tax);
        break;
    case TContractTaxMode::ctmLumpSum:
        row(QStringLiteral("Zryczałtowany podatek dochodowy (art. 30 ust. 1 pkt 5a)"), bill.Tax);
        break;
    case TContractTaxMode::ctmExempt:
        // The zero is written out instead of leaving the row away, so that the bill still names
        // the reason for no tax.
        row(QStringLiteral("Podatek - przychód zwolniony (ulga w PIT)"), Currency());
        break;
    }
    // Without deductions the table goes straight to the total. With them, the subtotal comes first
    // and each deduction gets its own row, so the reader can follow the way down to the amount
    // paid out.
    if (bill.DeductionTotal != Currency()) {
        row(QStringLiteral("Kwota przed potrąceniami"), TContractBillHelper::NetBeforeDeductions(bill));
        for (const TBillDeduction& d : bill.Deductions)
            row(QStringLiteral("Potrącenie: ") + d.Description, d.Amount);
    }
    section.AddTotal({QStringLiteral("Do wypłaty"), BillAmountText(bill.Net)});

    const QString crlf = QStringLiteral("\r\n");
    QString notes;
    // The payer's contributions do not reduce the amount paid out, so they stay out of the table
    // and are only mentioned in the notes.
    if (social)
        notes = QStringLiteral("Składki finansowane przez płatnika (informacyjnie): emerytalna %1, rentowe %2, "
                               "wypadkowa %3, Fundusz Pracy i Solidarnościowy %4, FGŚP %5.")
                    .arg(BillAmountText(bill.PensionPayer), BillAmountText(bill.DisabilityPayer),
                         BillAmountText(bill.Accident), BillAmountText(bill.LaborFund), BillAmountText(bill.Fgsp)) +
                crlf + crlf;
    // The signature captions are placed by counting characters: the second dotted line starts
    // after 52 + 16 = 68 characters, its caption after 6 + 16 + 53 = 75. A change to one of the
    // texts or widths shifts this alignment.
    notes += QStringLiteral("Oświadczam, że prace objęte umową zostały wykonane. Proszę o wypłatę wynagrodzenia.") +
             crlf + crlf + QString(52, u'.') + QString(16, u' ') + QString(52, u'.') + crlf + QString(6, u' ') +
             QStringLiteral("podpis wykonawcy") + QString(53, u' ') + QStringLiteral("zatwierdzam (zamawiający)");
    section.Notes = notes;
    AppendPrintSection(document, section);
    return document;
}
