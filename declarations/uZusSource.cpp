/*
 * Answers the reads of the ZUS month from lists its owner fills beforehand, so that a month can be
 * computed with no database. The list reads filter by company and, where asked, by year or dates,
 * and keep the order in which the records are held; a record with company id 0 counts for
 * whichever company is asked for. Statements, contract changes and absence days come from hashes,
 * where a missing key gives an empty list. Rates must be supplied before they are read, or the
 * read throws.
 */
#include "declarations/uZusSource.h"

TCompany TZusMemorySource::Company(qint32 companyId)
{
    TCompany c = CompanyRecord;
    if (c.Id == 0)
        c.Id = companyId;
    return c;
}

TZusPayerKind TZusMemorySource::PayerKind(qint32)
{
    if (Kind)
        return *Kind;
    return TZusPayerKindHelper::Propose(CompanyRecord.Name, CompanyRecord.ShortName, CompanyRecord.FirstName,
                                        CompanyRecord.LastName);
}

TContractPersons TZusMemorySource::Persons(qint32 companyId)
{
    TContractPersons list;
    for (const TContractPerson& p : PersonList)
        if (p.CompanyId == companyId || p.CompanyId == 0)
            list.append(p);
    return list;
}

TPersonStatements TZusMemorySource::Statements(qint32 personId) { return StatementsOf.value(personId); }

TContractBills TZusMemorySource::YearBills(qint32 companyId, int year)
{
    TContractBills list;
    // Only the payment date counts: a bill without one has year 0 in Qt and so falls into no real
    // year.
    for (const TContractBill& b : Bills)
        if ((b.CompanyId == companyId || b.CompanyId == 0) && b.PaymentDate.year() == year)
            list.append(b);
    return list;
}

TPayrollItems TZusMemorySource::YearItems(qint32 companyId, int year)
{
    TPayrollItems list;
    // An item can belong to two years: one from the December 2024 list paid on 10 January 2025 is
    // returned for 2024 by its list year and for 2025 by its payment date.
    for (const TPayrollItem& i : Items)
        if ((i.CompanyId == companyId || i.CompanyId == 0) && (i.Year == year || i.PaymentDate.year() == year))
            list.append(i);
    return list;
}

TCivilContracts TZusMemorySource::CivilContracts(qint32 companyId)
{
    TCivilContracts list;
    for (const TCivilContract& c : Civil)
        if (c.CompanyId == companyId || c.CompanyId == 0)
            list.append(c);
    return list;
}

TEmploymentContracts TZusMemorySource::EmploymentContracts(qint32 companyId)
{
    TEmploymentContracts list;
    for (const TEmploymentContract& c : Employment)
        if (c.CompanyId == companyId || c.CompanyId == 0)
            list.append(c);
    return list;
}

TEmploymentChanges TZusMemorySource::Changes(qint32 contractId) { return ChangesOf.value(contractId); }

TPayrolls TZusMemorySource::Payrolls(qint32 companyId)
{
    TPayrolls list;
    for (const TPayroll& p : PayrollList)
        if (p.CompanyId == companyId || p.CompanyId == 0)
            list.append(p);
    return list;
}

TAbsences TZusMemorySource::Absences(qint32 companyId, qint32 personId, const QDate& from, const QDate& to)
{
    TAbsences list;
    for (const TAbsence& a : AbsenceList) {
        if (a.CompanyId != companyId && a.CompanyId != 0)
            continue;
        if (personId != 0 && a.PersonId != personId)
            continue;
        // Only an absence wholly outside the range is left out: for 1 to 31 March one of 25
        // February to 3 March stays.
        if (!to.isNull() && a.DateFrom > to)
            continue;
        if (!from.isNull() && a.DateTo < from)
            continue;
        list.append(a);
    }
    return list;
}

TAbsenceDays TZusMemorySource::AbsenceDays(qint32 personId) { return DaysOf.value(personId); }

QHash<qint32, TAbsenceDays> TZusMemorySource::AbsenceDaysIn(qint32, const QList<qint32>& persons, const QDate& from,
                                                            const QDate& to)
{
    QHash<qint32, TAbsenceDays> days;
    for (qint32 personId : persons) {
        const TAbsenceDays all = DaysOf.value(personId);
        // The range only decides whether the person is included; the value is the person's whole
        // list of days, so the caller must still narrow it to its dates.
        if (!TAbsenceDayArrayHelper::Between(all, from, to).isEmpty())
            days.insert(personId, all);
    }
    return days;
}

bool TZusMemorySource::PayerPaysBenefits(qint32, int year) { return PayerPaysIn.value(year, false); }

TPayrollRates TZusMemorySource::PayrollRatesOn(const QDate& date)
{
    // HasPayrollRates tells beforehand whether this will throw.
    if (!Rates)
        throw EPayrollError(QStringLiteral("Brak stawek płacowych (moduł Wskaźniki)."));
    return Rates->RatesOn(date);
}

TContractRates TZusMemorySource::ContractRatesOn(const QDate& date)
{
    if (!ContractRates)
        throw ECivilContractError(QStringLiteral("Brak stawek (moduł Wskaźniki)."));
    return ContractRates->RatesOn(date);
}

Currency TZusMemorySource::ParentalLeaveBase(qint32 personId, const QDate& leaveStart, const QDate& monthStart)
{
    return ParentalBase ? ParentalBase(personId, leaveStart, monthStart) : Currency();
}

TZusPpkTransfers TZusMemorySource::PpkEmployerTransfers(qint32 companyId, const TPayrollItems& items,
                                                        const TContractBills& bills, int year, int month)
{
    return Ppk ? Ppk(companyId, items, bills, year, month) : TZusPpkTransfers();
}
