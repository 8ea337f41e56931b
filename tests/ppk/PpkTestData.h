/*
 * Supplies the company, the persons, the settings and the month lines from which the PPK tests
 * build their files. Each function returns a fresh value, so a test may change its copy without
 * affecting others. Some values are untidy on purpose of the checks, with spaces, dashes or a
 * country prefix, and must come out normalised. The persons' ids 1 and 2 are what Line refers to.
 */
#pragma once
// A small company with PPK data shared by the PPK file tests: two
// institutions, persons with Polish letters, quotes and a foreigner, and a
// month of approved and draft lines.

#include "domain/uMoney.h"
#include "ppk/uPpkFile.h"

#include <QDate>

namespace ppktest {

// fromParts counts the fraction in ten-thousandths, hence the factor: Amt(1, 50) passes 1 and
// 5000, which is 1.50.
inline Currency Amt(qint64 units, qint64 hundredths = 0) { return Currency::fromParts(units, hundredths * 100); }

inline TCompany Company()
{
    TCompany c;
    c.Id = 1;
    c.Name = QStringLiteral("Piekarnia Łan sp. z o.o.");
    c.Nip = QStringLiteral("PL 526-000-12-46");
    c.Regon = QStringLiteral("012345678");
    return c;
}

inline TPpkSettings Settings(qint32 id, QDate from, QString institution, TPpkFileFormat format,
                             QString contract = QStringLiteral("PPK/2019/77"))
{
    TPpkSettings s = NewPpkSettings(1, from);
    s.Id = id;
    s.Institution = institution;
    s.Account = QStringLiteral("61109010140000071219812874");
    s.ContractNumber = contract;
    s.FileFormat = format;
    // Half a percent; the registration files show it as 0.50 or 0,50.
    s.EmployerExtra = Amt(0, 50);
    return s;
}

inline TContractPerson Person(qint32 id, QString first, QString last, QString pesel)
{
    TContractPerson p;
    p.Id = id;
    p.CompanyId = 1;
    p.FirstName = first;
    p.LastName = last;
    p.Pesel = pesel;
    p.BirthDate = QDate(1990, 1, 1);
    p.City = QStringLiteral("Łódź");
    p.Post = QStringLiteral("Łódź");
    p.PostalCode = QStringLiteral("90-001");
    p.Street = QStringLiteral("Piotrkowska");
    p.HouseNumber = QStringLiteral("12");
    p.Active = true;
    return p;
}

// Anna Żółć (female PESEL), Jan "Kowal" O'Brien; with a second name and
// citizenship "ukraińskie".
inline TContractPersons Persons()
{
    // The space in the PESEL has to be removed before use; the tests expect 90010100029.
    TContractPerson anna = Person(1, QStringLiteral("Anna"), QStringLiteral("Żółć"), QStringLiteral("900101 00029"));
    anna.BirthDate = QDate(1990, 1, 1);
    anna.SecondName = QStringLiteral("Maria");
    anna.Email = QStringLiteral(" anna@example.pl ");
    anna.Phone = QStringLiteral("+48 601-202-303");
    anna.FlatNumber = QStringLiteral("4");
    TContractPerson jan = Person(2, QStringLiteral("Jan \"Kowal\""), QStringLiteral("O'Brien & Syn"),
                                 QStringLiteral("85051512351"));
    jan.BirthDate = QDate(1985, 5, 15);
    jan.Citizenship = QStringLiteral("ukraińskie");
    return {anna, jan};
}

inline TPpkMonthLine Line(qint32 person, QString name, QDate paid, bool approved, QString institution,
                          Currency base, Currency employeeBasic, Currency employeeExtra = {},
                          Currency employerExtra = {})
{
    TPpkMonthLine l;
    // Two lines of one person share this id.
    l.ItemId = person * 10;
    l.PersonId = person;
    l.PersonName = name;
    l.PaymentDate = paid;
    l.Approved = approved;
    l.Base = base;
    l.EmployeeBasic = employeeBasic;
    l.EmployeeExtra = employeeExtra;
    // Always 1.5% of the base, even when the employee's part is reduced: a base of 4000 gives 60,
    // a base of 0 gives 0.
    l.EmployerBasic = ApplyPercent(base, Currency::fromParts(1, 5000));
    l.EmployerExtra = employerExtra;
    l.Institution = institution;
    l.Account = QStringLiteral("61109010140000071219812874");
    return l;
}

}  // namespace ppktest
