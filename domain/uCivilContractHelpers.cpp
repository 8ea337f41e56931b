/*
 * Builds, cleans, describes and sums civil-contract records in memory, holding no state between
 * calls. A record starts in one of the New functions with its defaults, passes through Normalized,
 * which returns a cleaned copy and leaves the original alone, and is then ready for the checks and
 * the calculation. ClearCalculation and the Delete functions are the ones that change the record
 * or list passed in. The sums over bills read amounts already stored in the bills, so they are
 * only as fresh as the last calculation.
 */
#include "domain/uCivilContractHelpers.h"

#include "domain/uMoney.h"
#include "domain/uRecordLists.h"

namespace {

QString UpperAscii(const QString& text)
{
    // Works on a copy, changed in place through the reference. Only a to z are shifted, so "de"
    // becomes "DE" while a letter such as ł stays as it is.
    QString r = text;
    for (QChar& c : r) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return r;
}

}  // namespace

TContractPerson NewContractPerson(qint32 companyId)
{
    TContractPerson p;
    p.CompanyId = companyId;
    p.CountryCode = QStringLiteral("PL");
    p.Active = true;
    return p;
}

TCivilContract NewCivilContract(qint32 companyId, qint32 personId, TContractKind kind, const QDate& date)
{
    TCivilContract c;
    c.CompanyId = companyId;
    c.PersonId = personId;
    c.Kind = kind;
    // Conclusion and start begin on the same day. The end date is not set here, and
    // ValidateCivilContract checks it only once it is valid.
    c.ConclusionDate = date;
    c.StartDate = date;
    c.PayKind = TContractPayKind::cpkAmount;
    c.Status = TContractStatus::cstActive;
    return c;
}

TContractBill NewContractBill(const TCivilContract& contract, const QDate& date)
{
    TContractBill b;
    b.CompanyId = contract.CompanyId;
    b.PersonId = contract.PersonId;
    b.ContractId = contract.Id;
    // Number, kind and person name are taken over as they stand now. Nothing here refreshes them
    // when the contract changes later.
    b.ContractNumber = contract.Number;
    b.ContractKind = contract.Kind;
    b.PersonName = contract.PersonName;
    b.IssueDate = date;
    b.PaymentDate = date;
    b.PeriodTo = date;
    // The period runs from the first of the month to the given day: 17 March gives 1 to 17 March.
    // An invalid date leaves both ends of the period invalid.
    b.PeriodFrom = date.isValid() ? QDate(date.year(), date.month(), 1) : QDate();
    // An hourly contract starts with zero gross because the hours are not known yet.
    // ValidateContractBill refuses the bill until an amount is filled in.
    b.Gross = contract.PayKind == TContractPayKind::cpkAmount ? contract.Amount : Currency();
    b.Status = TContractBillStatus::cbsDraft;
    return b;
}

TContractPayerSettings NewContractPayerSettings(qint32 companyId)
{
    TContractPayerSettings s;
    s.CompanyId = companyId;
    return s;
}

TPersonAddress TPersonAddressHelper::Normalized(const TPersonAddress& a)
{
    // Starts from an empty record, not from a copy of `a`, so a field added to the address must
    // also be added here or it is lost on cleaning.
    TPersonAddress r;
    r.PostalCode = TrimBlanks(a.PostalCode);
    r.City = NormalizeSpaces(a.City);
    r.Commune = NormalizeSpaces(a.Commune);
    r.Street = NormalizeSpaces(a.Street);
    r.HouseNumber = NormalizeSpaces(a.HouseNumber);
    r.FlatNumber = NormalizeSpaces(a.FlatNumber);
    return r;
}

bool TPersonAddressHelper::IsEmpty(const TPersonAddress& a)
{
    // Trims each part itself, so it gives the same answer for raw input and for a cleaned address.
    // ValidateContractPerson uses it to decide whether the registered address is checked at all.
    return TrimBlanks(a.PostalCode).isEmpty() && TrimBlanks(a.City).isEmpty()
        && TrimBlanks(a.Street).isEmpty() && TrimBlanks(a.HouseNumber).isEmpty();
}

TContractPerson TContractPersonHelper::Normalized(const TContractPerson& p)
{
    // Starts from a full copy, so fields not named below pass through unchanged.
    TContractPerson r = p;
    for (QString* s : {&r.FirstName, &r.SecondName, &r.LastName, &r.FamilyName, &r.Citizenship,
                       &r.Voivodeship, &r.County, &r.Commune, &r.Street, &r.HouseNumber,
                       &r.FlatNumber, &r.City, &r.Post, &r.Phone})
        *s = NormalizeSpaces(*s);
    r.Registered = TPersonAddressHelper::Normalized(p.Registered);
    // Separators go before the length and checksum checks: a NIP typed as 123-456-32-18 is kept as
    // 1234563218.
    r.Pesel = KeepDigits(p.Pesel);
    r.Nip = KeepDigits(p.Nip);
    // Upper case matters because AddressLine compares the code with "PL" exactly. A blank country
    // becomes Poland, which also makes the Polish postal code format compulsory.
    r.CountryCode = UpperAscii(TrimBlanks(p.CountryCode));
    if (r.CountryCode.isEmpty())
        r.CountryCode = QStringLiteral("PL");
    r.PostalCode = TrimBlanks(p.PostalCode);
    r.TaxOfficeCode = TrimBlanks(p.TaxOfficeCode);
    r.Email = TrimBlanks(p.Email);
    r.Notes = TrimBlanks(p.Notes);
    r.NfzBranch = TrimBlanks(p.NfzBranch).toUpper();
    r.BankAccount = TrimBlanks(p.BankAccount);
    // Trimming handles only the ends; the spaces between groups of digits are removed here.
    r.BankAccount.remove(u' ');
    // An entered birth date wins and the PESEL only fills a gap, so validation can still report a
    // mismatch between the two. This must come after r.Pesel is reduced to digits. If the PESEL
    // gives no date, the field stays invalid.
    if (!r.BirthDate.isValid()) {
        QDate fromPesel;
        if (TryPeselBirthDate(r.Pesel, fromPesel))
            r.BirthDate = fromPesel;
    }
    return r;
}

QString TContractPersonHelper::NameFirstLast(const TContractPerson& p)
{
    // The cleaning also removes the joining space when one of the names is empty.
    return NormalizeSpaces(p.FirstName + u' ' + p.LastName);
}

QString TContractPersonHelper::NameLastFirst(const TContractPerson& p)
{
    return NormalizeSpaces(p.LastName + u' ' + p.FirstName);
}

QString TContractPersonHelper::AddressLine(const TContractPerson& p)
{
    // House 5 with flat 2 becomes "5/2"; without a flat the house number stands alone.
    QString house = p.HouseNumber;
    if (!p.FlatNumber.isEmpty())
        house += u'/' + p.FlatNumber;
    // A place without street names shows just the house number, as in "5, 00-001 Warszawa".
    const QString street = p.Street.isEmpty() ? house : p.Street + u' ' + house;
    QString result = NormalizeSpaces(street);
    const QString town = NormalizeSpaces(p.PostalCode + u' ' + p.City);
    if (!town.isEmpty())
        result = result.isEmpty() ? town : result + QStringLiteral(", ") + town;
    if (!p.CountryCode.isEmpty() && p.CountryCode != u"PL")
        result += QStringLiteral(", ") + p.CountryCode;
    return result;
}

TPersonAddress TContractPersonHelper::ResidenceAddress(const TContractPerson& p)
{
    // The country is not part of the result, so whether the address is Polish has to be asked of
    // the person through HasPolishAddress.
    TPersonAddress a;
    a.PostalCode = p.PostalCode;
    a.City = p.City;
    a.Commune = p.Commune;
    a.Street = p.Street;
    a.HouseNumber = p.HouseNumber;
    a.FlatNumber = p.FlatNumber;
    return a;
}

bool TContractPersonHelper::HasPolishAddress(const TContractPerson& p)
{
    // Accepts a blank or lower-case code, so it can be asked about a person who has not been
    // through Normalized.
    return p.CountryCode.isEmpty() || p.CountryCode.compare(u"PL", Qt::CaseInsensitive) == 0;
}

bool TContractPersonHelper::IsFemale(const TContractPerson& p)
{
    return IsPeselFemale(p.Pesel);
}

QString TPersonStatementHelper::Summary(const TPersonStatement& s)
{
    // Phrases are collected in a fixed order and joined at the end, so no separator is left over
    // when some do not apply.
    QStringList parts;
    if (s.Student)
        parts << QStringLiteral("uczeń / student");
    if (s.EmployedMinWage)
        parts << QStringLiteral("umowa o pracę (co najmniej minimalne)");
    if (s.OtherMandateMinWage)
        parts << QStringLiteral("inne zlecenie (co najmniej minimalne)");
    if (s.Business == TPersonBusiness::pbStartRelief)
        parts << QStringLiteral("działalność - ulga na start");
    else if (s.Business == TPersonBusiness::pbStandard)
        parts << QStringLiteral("działalność");
    if (s.PensionRight == TPensionRight::prRetirement)
        parts << QStringLiteral("emeryt");
    else if (s.PensionRight == TPensionRight::prDisability)
        parts << QStringLiteral("rencista");
    // The caption is lowered because it stands in the middle of a phrase.
    if (s.Disability != TDisabilityDegree::ddNone)
        parts << QStringLiteral("niepełnosprawność: ") + TDisabilityDegreeHelper::Caption(s.Disability).toLower();
    if (s.VoluntarySickness)
        parts << QStringLiteral("chorobowe");
    if (s.VoluntarySocial)
        parts << QStringLiteral("dobrowolne społeczne");
    // The fraction is shown through its divisor: 24 gives "PIT-2 (1/24)".
    if (s.Pit2 != TPit2Fraction::p2None)
        parts << QStringLiteral("PIT-2 (1/%1)").arg(TPit2FractionHelper::Divisor(s.Pit2));
    if (s.YouthReliefWaived)
        parts << QStringLiteral("bez ulgi dla młodych");
    if (s.Relief != TTaxRelief::trNone)
        parts << TTaxReliefHelper::Caption(s.Relief);
    if (parts.isEmpty())
        return QStringLiteral("bez innych tytułów i ulg");
    return parts.join(QStringLiteral("; "));
}

qsizetype TPersonStatementArrayHelper::IndexOn(const TPersonStatements& list, const QDate& date)
{
    // One pass over the list, which may be in any order. With statements from 1 January and 1
    // March, 15 February finds the first and 1 March already finds the second.
    qsizetype found = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TPersonStatement& s = list[i];
        // Qt orders a null date before every valid one, so an invalid `date` matches no statement
        // that has a valid start.
        if (s.ValidFrom > date)
            continue;
        if (found < 0) {
            found = i;
            continue;
        }
        const TPersonStatement& best = list[found];
        if (s.ValidFrom > best.ValidFrom || (s.ValidFrom == best.ValidFrom && s.Id > best.Id))
            found = i;
    }
    return found;
}

TPersonStatement TPersonStatementArrayHelper::StatementOn(const TPersonStatements& list, const QDate& date)
{
    const qsizetype i = IndexOn(list, date);
    // Callers need no test for a missing statement, because the empty one reads as a person
    // without titles or reliefs.
    return i < 0 ? TPersonStatement() : list[i];
}

void TPersonStatementArrayHelper::Delete(TPersonStatements& list, qsizetype index)
{
    DeleteRecordAt(list, index);
}

TCivilContract TCivilContractHelper::Normalized(const TCivilContract& c)
{
    TCivilContract r = c;
    r.Number = NormalizeSpaces(c.Number);
    r.Subject = TrimBlanks(c.Subject);
    r.Notes = TrimBlanks(c.Notes);
    r.OccupationCode = TrimBlanks(c.OccupationCode);
    r.OccupationCode.remove(u' ');
    // Just one of the two pay fields survives, so a value left from before the pay kind was
    // switched cannot reach the checks or the calculation.
    if (r.PayKind == TContractPayKind::cpkAmount)
        r.HourlyRate = Currency();
    else
        r.Amount = Currency();
    // A specific-work contract keeps neither the premises flag nor an occupation code, so a
    // leftover code cannot fail validation.
    if (r.Kind == TContractKind::ckSpecificWork) {
        r.AtPayerPremises = false;
        r.OccupationCode.clear();
    }
    return r;
}

Currency TCivilContractHelper::FixedAmount(const TCivilContract& c)
{
    // The tax step relies on the zero for hourly contracts: its test for the lump sum asks for an
    // amount above zero.
    return c.PayKind == TContractPayKind::cpkAmount ? c.Amount : Currency();
}

void TContractBillHelper::ClearCalculation(TContractBill& b)
{
    // CalculateContractBill calls this first, so a step it skips leaves zero instead of a figure
    // from the previous run.
    b.Insurance = TContractInsurance::ciNone;
    b.InsuranceCode.clear();
    // A new calculated amount must be added to this list, or its old value would survive a
    // recalculation.
    for (Currency* m : {&b.PensionBase, &b.SocialBase, &b.HealthBase, &b.PensionInsured, &b.PensionPayer,
                        &b.DisabilityInsured, &b.DisabilityPayer, &b.Sickness, &b.Accident, &b.LaborFund,
                        &b.Fgsp, &b.Health, &b.ExemptRevenue, &b.DeductedSocial, &b.Costs, &b.CopyrightCosts,
                        &b.TaxBase, &b.Pit2Reduction, &b.Tax, &b.PpkBase, &b.PpkEmployee, &b.PpkEmployeeExtra,
                        &b.PpkEmployer, &b.PpkEmployerExtra, &b.PpkIncome, &b.DeductionTotal, &b.Net})
        *m = Currency();
    // Advance is the resting value; a bill without a positive gross keeps it.
    b.TaxMode = TContractTaxMode::ctmAdvance;
    b.Relief = TBillRelief::brNone;
    // The deductions go together with DeductionTotal. The calculation does not put them back, so
    // they have to be applied after it.
    b.Deductions.clear();
}

Currency TContractBillHelper::SocialInsured(const TContractBill& b)
{
    // The part withheld from the contractor: 97.60 + 15.00 + 24.50 gives 137.10. Accident
    // insurance is borne by the payer and is counted in SocialPayer.
    return b.PensionInsured + b.DisabilityInsured + b.Sickness;
}

Currency TContractBillHelper::SocialPayer(const TContractBill& b)
{
    // Labour Fund and FGŚP are left out here; ZusTotal and PayerCost add them separately, so
    // including them would count them twice.
    return b.PensionPayer + b.DisabilityPayer + b.Accident;
}

Currency TContractBillHelper::ZusTotal(const TContractBill& b)
{
    return SocialInsured(b) + SocialPayer(b) + b.Health + b.LaborFund + b.Fgsp;
}

Currency TContractBillHelper::PayerCost(const TContractBill& b)
{
    // The gross already contains the contractor's contributions, health and tax, so only what the
    // payer bears on top is added.
    return b.Gross + SocialPayer(b) + b.LaborFund + b.Fgsp + PpkEmployerTotal(b);
}

Currency TContractBillHelper::PpkEmployeeTotal(const TContractBill& b)
{
    return b.PpkEmployee + b.PpkEmployeeExtra;
}

Currency TContractBillHelper::PpkEmployerTotal(const TContractBill& b)
{
    return b.PpkEmployer + b.PpkEmployerExtra;
}

Currency TContractBillHelper::NetBeforeDeductions(const TContractBill& b)
{
    // Holds when Net has already been lowered by DeductionTotal. Straight after a calculation the
    // total is zero and the result equals Net.
    return b.Net + b.DeductionTotal;
}

int TContractBillHelper::YearMonth(const TContractBill& b)
{
    // A missing payment date gives 0, which matches no real month; 5 March 2024 gives 202403.
    if (!b.PaymentDate.isValid())
        return 0;
    return b.PaymentDate.year() * 100 + b.PaymentDate.month();
}

QDate TContractPayerSettingsHelper::PaymentDate(const TContractPayerSettings& s, int year, int month)
{
    // Built on day 1, which exists in each month, so the pay day can be fitted afterwards. A month
    // such as 13 gives a null date.
    QDate first(year, month, 1);
    if (!first.isValid())
        return QDate();
    // December rolls into January of the next year.
    if (s.PayNextMonth)
        first = first.addMonths(1);
    // Zero, or a day the month does not have, means the last day: 31 in April gives 30 April. The
    // length is that of the month moved to above, so this must follow the shift.
    const int day = (s.PayDay > 0 && s.PayDay <= first.daysInMonth()) ? s.PayDay : first.daysInMonth();
    return QDate(first.year(), first.month(), day);
}

QString TContractPayerSettingsHelper::PayDayText(const TContractPayerSettings& s)
{
    QString text = s.PayDay > 0 ? QStringLiteral("%1. dzień").arg(s.PayDay) : QStringLiteral("ostatni dzień");
    text += s.PayNextMonth ? QStringLiteral(" następnego miesiąca") : QStringLiteral(" miesiąca");
    return text;
}

qsizetype TContractPersonArrayHelper::IndexOfId(const TContractPersons& list, qint32 id)
{
    return IndexOfRecordId(list, id);
}

void TCivilContractArrayHelper::Delete(TCivilContracts& list, qsizetype index)
{
    DeleteRecordAt(list, index);
}

qsizetype TCivilContractArrayHelper::IndexOfId(const TCivilContracts& list, qint32 id)
{
    return IndexOfRecordId(list, id);
}

void TContractBillArrayHelper::Delete(TContractBills& list, qsizetype index)
{
    DeleteRecordAt(list, index);
}

qsizetype TContractBillArrayHelper::IndexOfId(const TContractBills& list, qint32 id)
{
    return IndexOfRecordId(list, id);
}

Currency TContractBillArrayHelper::TotalGross(const TContractBills& list)
{
    // Starts at zero, which is also the result for an empty list.
    Currency total;
    for (const TContractBill& b : list)
        total += b.Gross;
    return total;
}

Currency TContractBillArrayHelper::TotalNet(const TContractBills& list)
{
    Currency total;
    for (const TContractBill& b : list)
        total += b.Net;
    return total;
}

Currency TContractBillArrayHelper::TotalZus(const TContractBills& list)
{
    Currency total;
    for (const TContractBill& b : list)
        total += TContractBillHelper::ZusTotal(b);
    return total;
}

Currency TBillDeductionArrayHelper::Total(const TBillDeductions& list)
{
    Currency total;
    for (const TBillDeduction& d : list)
        total += d.Amount;
    return total;
}

Currency TBillDeductionArrayHelper::TotalOfTitle(const TBillDeductions& list, qint32 titleId)
{
    Currency total;
    for (const TBillDeduction& d : list) {
        if (d.TitleId == titleId)
            total += d.Amount;
    }
    return total;
}

QStringList NfzBranchItems()
{
    // The order is the numbering: the position plus one becomes the branch code, so the names must
    // not be sorted or moved.
    static const char16_t* const names[16] = {
        u"Dolnośląski", u"Kujawsko-Pomorski", u"Lubelski", u"Lubuski", u"Łódzki", u"Małopolski",
        u"Mazowiecki", u"Opolski", u"Podkarpacki", u"Podlaski", u"Pomorski", u"Śląski",
        u"Świętokrzyski", u"Warmińsko-Mazurski", u"Wielkopolski", u"Zachodniopomorski"};
    QStringList items;
    // The number is padded to two digits, so index 0 gives "01R - Dolnośląski".
    for (int i = 0; i < 16; ++i)
        items << QStringLiteral("%1R - %2").arg(i + 1, 2, 10, QChar(u'0')).arg(QString::fromUtf16(names[i]));
    return items;
}

QString NfzBranchCodeOf(const QString& item)
{
    // Relies on the code being the first three characters of the item. A bare "07r" gives "07R",
    // and an empty item gives an empty code.
    return item.left(3).trimmed().toUpper();
}

QStringList VoivodeshipNames()
{
    // Spelled out separately because these forms differ from the branch names by more than letter
    // case.
    static const char16_t* const names[16] = {
        u"DOLNOŚLĄSKIE", u"KUJAWSKO-POMORSKIE", u"LUBELSKIE", u"LUBUSKIE", u"ŁÓDZKIE", u"MAŁOPOLSKIE",
        u"MAZOWIECKIE", u"OPOLSKIE", u"PODKARPACKIE", u"PODLASKIE", u"POMORSKIE", u"ŚLĄSKIE",
        u"ŚWIĘTOKRZYSKIE", u"WARMIŃSKO-MAZURSKIE", u"WIELKOPOLSKIE", u"ZACHODNIOPOMORSKIE"};
    QStringList list;
    for (const char16_t* n : names)
        list << QString::fromUtf16(n);
    return list;
}
