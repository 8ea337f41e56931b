/*
 * Answers the queries of the document builders from public fields that a test fills or changes
 * directly. Queries that return lists or settings mostly ignore the ids they get, while the Find
 * methods compare the id and report a miss by returning false. The constructor sets up person 7 in
 * company 1, and AddContract and Build use the same numbers as constants, so a test that changes
 * Person.Id must not rely on those two.
 */
#pragma once
// The staff data of one person as records, for the builders of the employer
// documents.

#include "documents/uEmploymentCertificate.h"
#include "tests/common/TestMoney.h"

#include <QMap>

// Inline because several test sources include this header; a plain function would be defined more
// than once at link time.
inline QDate D(int y, int m, int d) { return QDate(y, m, d); }

// The staff data of one person, held as records.
class TFakeSource : public IEmploymentDocumentSource {
public:
    TContractPerson Person;
    TCompany Company;
    TEmploymentContracts Contracts;
    // The key is the id of the contract that the changes belong to.
    QMap<qint32, TEmploymentChanges> Changes;
    TAbsenceDays Days;
    TLeaveYear Leave;
    TDeductionTitles Deductions;
    TPayrollItems Items;

    // The record is copied out even when the id does not match, so the result alone tells whether
    // the person exists.
    bool FindPerson(qint32 id, TContractPerson& p) override
    {
        p = Person;
        return id == Person.Id;
    }
    // Compares with Company.Id, so a test can make the company missing by changing
    // Person.CompanyId.
    bool FindCompany(qint32 id, TCompany& c) override
    {
        c = Company;
        return id == Company.Id;
    }
    TEmploymentChanges GetChanges(qint32 id) override { return Changes.value(id); }
    // Uses the program's own helper, so the terms on a day follow the same rules as outside the
    // tests.
    TEmploymentTerms TermsOn(const TEmploymentContract& c, const QDate& day) override
    {
        return TEmploymentChangeArrayHelper::TermsOn(Changes.value(c.Id), c, day);
    }
    // Hands over every day on record, whatever its date; choosing the days of a year or an absence
    // is left to the builder.
    TAbsenceDays AbsenceDays(qint32) override { return Days; }
    // The same figures serve for any year; only the year itself is filled in.
    TLeaveYear LeaveYear(qint32, int year) override
    {
        TLeaveYear l = Leave;
        l.Year = year;
        return l;
    }
    TDeductionTitles GetDeductions(qint32, qint32) override { return Deductions; }
    TPayrollItems GetPersonItems(qint32) override { return Items; }
    bool FindContract(qint32 id, TEmploymentContract& c) override
    {
        for (const TEmploymentContract& x : Contracts)
            if (x.Id == id) {
                c = x;
                return true;
            }
        return false;
    }
    TContractPayerSettings GetPayerSettings(qint32) override { return PayerSettings; }
    int NightStartMinute(qint32) override { return NightStart; }
    QString PpkInstitutionOn(qint32, const QDate&) override { return PpkInstitution; }
    // Keeps an absence that shares at least one day with the range, both ends included. One from
    // 28 December 2024 to 5 January 2025 is returned for either year, uncut.
    TAbsences GetAbsences(qint32, qint32, const QDate& from, const QDate& to) override
    {
        TAbsences list;
        for (const TAbsence& a : Absences)
            if (a.DateTo >= from && a.DateFrom <= to)
                list.append(a);
        return list;
    }
    bool FindAbsence(qint32 id, TAbsence& a) override
    {
        for (const TAbsence& x : Absences)
            if (x.Id == id) {
                a = x;
                return true;
            }
        return false;
    }
    TSicknessSettings SicknessSettings(qint32) override { return Sickness; }
    // The source keeps ownership; the pointer is null until a test sets RatesProvider.
    IPayrollRatesProvider* Rates() override { return RatesProvider.get(); }
    TCivilContracts GetCivilContracts(qint32, qint32) override { return CivilContracts; }
    TContractBills GetPersonBills(qint32, qint32) override { return Bills; }
    // Person 0 asks for the whole company, so the contracts of other employees are added; another
    // id gets the person's own.
    TEmploymentContracts GetContracts(qint32, qint32 personId) override
    {
        if (personId == 0)
            return Contracts + OtherContracts;
        return Contracts;
    }
    TContractPayerSettings PayerSettings;
    TSicknessSettings Sickness;
    IPayrollRatesProviderPtr RatesProvider;
    TCivilContracts CivilContracts;
    TContractBills Bills;
    TEmploymentContracts OtherContracts;  // of other employees of the company
    // Minutes after midnight: 1320 is 22:00.
    int NightStart = 1320;
    QString PpkInstitution;
    TAbsences Absences;

    TFakeSource()
    {
        Person.Id = 7;
        Person.CompanyId = 1;
        Person.FirstName = QStringLiteral("Anna");
        // The spaces are there to be trimmed by the builders.
        Person.SecondName = QStringLiteral(" Maria ");
        Person.LastName = QStringLiteral("Nowak");
        Person.BirthDate = D(1985, 1, 1);
        Company.Id = 1;
        Company.Name = QStringLiteral("Alfa Sp. z o.o.");
        Company.Nip = QStringLiteral("5260250274");
        Company.AddressLine1 = QStringLiteral("ul. Długa 1");
        Company.AddressLine2 = QStringLiteral("00-950 Warszawa");
        Leave.Employed = true;
        Leave.WorkTimeNumerator = 1;
        Leave.WorkTimeDenominator = 1;
    }
    // Adds a full-time contract at 6,000 a month and returns it in place for further settings.
    // Finish with the reference before the next call, since appending may move the list.
    TEmploymentContract& AddContract(qint32 id, TEmploymentKind kind, const QDate& start, const QDate& end)
    {
        TEmploymentContract c;
        c.Id = id;
        c.CompanyId = 1;
        c.PersonId = 7;
        c.Kind = kind;
        c.StartDate = start;
        c.EndDate = end;
        c.Position = QStringLiteral("księgowa");
        c.WorkTimeNumerator = 1;
        c.WorkTimeDenominator = 1;
        c.MonthlySalary = M("6000");
        Contracts.append(c);
        return Contracts.last();
    }
    // Adds one record per calendar day, weekends included, from the first to the last date. The
    // days carry no absence id and no hours.
    void AddDays(TAbsenceKind kind, TAbsencePay pay, const QDate& from, const QDate& to,
                 TMaternityLeave leave = mlMaternity)
    {
        for (QDate d = from; d <= to; d = d.addDays(1)) {
            TAbsenceDay day;
            day.Date = d;
            day.Kind = kind;
            day.Pay = pay;
            day.MaternityLeave = leave;
            Days.append(day);
        }
    }
    TEmploymentCertificate Build(const QDate& issue, bool pay = false)
    {
        return BuildEmploymentCertificate(this, 7, issue, pay);
    }
};


