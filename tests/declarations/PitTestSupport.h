/*
 * Builds small domain records with fixed defaults, serves them to the yearly calculation from
 * memory, and runs an external validator over the resulting XML. The builders agree on company id
 * 1 and tax office 0202, so their results fit together without further setup, and a test
 * overwrites just the fields it is about. TMemorySource takes the place of a database behind the
 * same interface. The functions are inline so that several test sources can include the header.
 */
#pragma once
// Records of the PIT tests: persons with valid PESELs, a payer company,
// approved bills and payroll items, and the run of the official validator
// (xmllint against the official schemas kept in resources/schemas/official,
// offline through their catalog).

#include "tests/common/ExternalTool.h"
#include "core/uCompany.h"
#include "declarations/uDeclarationXml.h"
#include "declarations/uPitYear.h"
#include "domain/uMoney.h"
#include "tests/common/ExpectError.h"
#include "tests/common/TestMoney.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace PitTest {

inline QString Q(const char* text) { return QString::fromUtf8(text); }

// A PESEL with a correct check digit for the birth date; the serial's last
// digit gives the sex (even: a woman).
inline QString Pesel(const QDate& birth, int serial)
{
    // A birth year from 2000 on adds 20 to the month, so March 2004 is written 0423. The two
    // centuries handled are 1900-1999 and 2000-2099.
    const int month = birth.month() + (birth.year() >= 2000 ? 20 : 0);
    // Each part is padded with zeros to a fixed width, ten digits in all. The serial must lie
    // within 0-9999, as a longer one would shift the check digit out of place.
    const QString digits = QStringLiteral("%1%2%3%4")
                               .arg(birth.year() % 100, 2, 10, QLatin1Char('0'))
                               .arg(month, 2, 10, QLatin1Char('0'))
                               .arg(birth.day(), 2, 10, QLatin1Char('0'))
                               .arg(serial, 4, 10, QLatin1Char('0'));
    static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += weights[i] * digits[i].digitValue();
    // Born 1990-05-12 with serial 1011: the digits 9005121011 give a weighted sum of 72, and 10 -
    // 2 makes the check digit 8. The outer remainder turns 10 into 0 when the sum is a multiple of
    // ten.
    return digits + QString::number((10 - sum % 10) % 10);
}

// The serial is derived from the id, so persons born on the same day still get different PESELs: a
// woman with id 3 has 1032, a man 1031. Ids up to 899 keep it within four digits.
inline TContractPerson Person(qint32 id, const char* first, const char* last, const QDate& birth, bool female = false)
{
    TContractPerson p;
    p.Id = id;
    p.CompanyId = 1;
    p.FirstName = Q(first);
    p.LastName = Q(last);
    p.BirthDate = birth;
    p.Pesel = Pesel(birth, 1000 + id * 10 + (female ? 2 : 1));
    p.CountryCode = QStringLiteral("PL");
    p.Voivodeship = QStringLiteral("DOLNOŚLĄSKIE");
    p.County = QStringLiteral("bolesławiecki");
    p.Commune = QStringLiteral("Bolesławiec");
    p.Street = QStringLiteral("Kościuszki");
    p.HouseNumber = QString::number(id);
    p.City = QStringLiteral("Bolesławiec");
    p.PostalCode = QStringLiteral("59-700");
    p.TaxOfficeCode = QStringLiteral("0202");
    p.Active = true;
    return p;
}

// The name holds an ampersand and Polish letters, so a form written for this company depends on
// correct XML escaping and encoding. The NIP is given with its dashes.
inline TCompany Company()
{
    TCompany c;
    c.Id = 1;
    c.ShortName = QStringLiteral("Alfa");
    c.Name = QStringLiteral("Alfa Usługi Księgowe & Kadry sp. z o.o.");
    c.Nip = QStringLiteral("526-025-02-74");
    return c;
}

inline TContractPayer Payer()
{
    return NewContractPayer(Company(), QStringLiteral("0202"));
}

// An approved bill paid on the day.
inline TContractBill Bill(qint32 personId, TContractKind kind, const QDate& paid, const char* gross, const char* costs,
                          const char* tax)
{
    TContractBill b;
    b.PersonId = personId;
    b.CompanyId = 1;
    b.ContractKind = kind;
    b.PaymentDate = paid;
    b.Gross = M(gross);
    b.Costs = M(costs);
    b.Tax = M(tax);
    b.Status = TContractBillStatus::cbsApproved;
    return b;
}

// An approved item of a list paid on the day, with its taxable revenue, costs and advance.
inline TPayrollItem Item(qint32 personId, qint32 contractId, const QDate& paid, const char* revenue, const char* costs,
                         const char* tax)
{
    // Year and Month follow the payment date, so pay for December that is paid in January needs
    // both set afterwards. Gross equals the taxable revenue until a test changes it.
    TPayrollItem i;
    i.PersonId = personId;
    i.ContractId = contractId;
    i.PaymentDate = paid;
    i.Year = paid.year();
    i.Month = paid.month();
    i.PayrollStatus = prsApproved;
    i.Gross = M(revenue);
    i.TaxRevenue = M(revenue);
    i.Costs = M(costs);
    i.Tax = M(tax);
    return i;
}

// Without an end date the contract carries a null QDate.
inline TEmploymentContract Contract(qint32 id, qint32 personId, const QDate& start, const QDate& end = {})
{
    TEmploymentContract c;
    c.Id = id;
    c.PersonId = personId;
    c.CompanyId = 1;
    c.StartDate = start;
    c.EndDate = end;
    c.CostsKind = eckStandard;
    return c;
}

// Records handed to the yearly figures as they are.
class TMemorySource : public IPitYearSource {
public:
    // The lists are returned whole, with no filtering by company or year, so a test has to put in
    // exactly what the calculation should see.
    TContractPersons PersonList;
    TContractBills BillList;
    TPayrollItems ItemList;
    TEmploymentContracts ContractList;
    TPayrollOpenings OpeningList;
    QString Office = QStringLiteral("0202");
    Currency ReliefLimit = M("85528");

    TContractPersons Persons(qint32) override { return PersonList; }
    TContractBills Bills(qint32, int) override { return BillList; }
    TPayrollItems Items(qint32, int) override { return ItemList; }
    TEmploymentContracts Contracts(qint32) override { return ContractList; }
    TPayrollOpenings Openings(qint32) override { return OpeningList; }
    QString PayerTaxOfficeCode(qint32) override { return Office; }
    // Gives the same limit for any date and remembers the date, so that a test can check which day
    // the calculation asked about.
    Currency ReliefLimitOn(const QDate& date) override
    {
        ReliefLimitAsked = date;
        return ReliefLimit;
    }
    // The date of the latest request; null as long as the limit has not been asked for.
    QDate ReliefLimitAsked;
};

inline QString SchemasDir()
{
    return QStringLiteral(PELVO_SCHEMAS_DIR);
}

inline QString Pit11Schema()
{
    return SchemasDir() + QStringLiteral("/crd.gov.pl/wzor/2024/10/15/13535/schemat.xsd");
}

inline QString Pit4RSchema()
{
    return SchemasDir() + QStringLiteral("/crd.gov.pl/wzor/2023/11/07/12978/schemat.xsd");
}

// xmllint --noout --nonet --schema over the text, offline through the
// schemas' catalog; empty when the document is valid, else xmllint's report.
inline QString XmllintErrors(const QString& xml, const QString& schema)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("form.xml"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + file;
    f.write(xml.toUtf8());
    // Closed before xmllint starts, so that the buffered text is on disk when the other process
    // reads it. The directory and the file vanish when the function returns.
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child process alone; the environment of the test itself stays as it was.
    env.insert(QStringLiteral("XML_CATALOG_FILES"), SchemasDir() + QStringLiteral("/catalog.xml"));
    p.setProcessEnvironment(env);
    TestTools::RequireTool(QStringLiteral("xmllint"));
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                         schema, file});
    // Waits without a time limit. False also comes back when the process could not be started.
    if (!p.waitForFinished(-1))
        return QStringLiteral("xmllint did not finish");
    // The exit code is meaningful only after a normal exit, so both are checked.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardError());
}

}  // namespace PitTest
