/*
 * Builds the records, rates and files that the ZUS tests feed to the declaration code. Persons,
 * items, bills and absences all carry company 1, the id NaturalPersonCompany() has, and are tied
 * to a person only by the id passed in. Item() and Bill() attach fixed contribution amounts
 * instead of calculating them, so a test knows every addend of a sum in advance. On the output
 * side SaveAndValidate() writes a document and hands the file to SchemaErrors(), which runs
 * xmllint without network access, while LeadingBytes() reads raw bytes through xxd.
 */
#pragma once
// A small payer for the ZUS tests: a natural-person company with employees,
// mandate bills, sickness, maternity, childcare leave, PPK and the owner,
// held in memory, plus the helpers every ZUS test uses (records built in a
// line, schema validation with xmllint).

#include "tests/common/ExternalTool.h"
#include "declarations/uKeduMonth.h"
#include "declarations/uZusMonth.h"
#include "declarations/uZusSource.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace ZusTest {

inline Currency M(const char* text) { return Currency::fromString(QString::fromUtf8(text)); }

inline TContractPerson Person(qint32 id, const char* last, const char* first, const char* pesel)
{
    TContractPerson p;
    p.Id = id;
    p.CompanyId = 1;
    p.LastName = QString::fromUtf8(last);
    p.FirstName = QString::fromUtf8(first);
    p.Pesel = QString::fromUtf8(pesel);
    p.Active = true;
    p.CountryCode = QStringLiteral("PL");
    p.City = QStringLiteral("Kraków");
    p.PostalCode = QStringLiteral("30-001");
    p.Commune = QStringLiteral("Kraków");
    p.Street = QStringLiteral("Długa");
    p.HouseNumber = QStringLiteral("5");
    p.NfzBranch = QStringLiteral("06R");
    return p;
}

// An item of a list with the contributions of a base (rates of 2025, no
// rounding subtleties: the tests compare sums, not the calculation).
inline TPayrollItem Item(qint32 id, qint32 personId, int year, int month, const QDate& paid, const char* base,
                         TPayrollStatus status = prsApproved, const QString& code = QStringLiteral("011000"))
{
    TPayrollItem i;
    i.Id = id;
    i.CompanyId = 1;
    i.PersonId = personId;
    // The contract id is derived from the person, so person 2 gets contract 102 and two items of
    // one person share a contract.
    i.ContractId = 100 + personId;
    i.Year = year;
    i.Month = month;
    i.PaymentDate = paid;
    i.PayrollStatus = status;
    i.InsuranceCode = code;
    i.WorkTimeNumerator = 1;
    i.WorkTimeDenominator = 1;
    const Currency b = M(base);
    i.PensionBase = b;
    i.SocialBase = b;
    i.HealthBase = b;
    // The amounts are constants that fit a base of 5000, e.g. 9.76% gives 488.00 and 1.5% gives
    // 75.00. Any other nonzero base, such as 6000, still carries them, so compare contributions
    // only with that in mind. A base of "0" leaves them all at their defaults.
    if (!b.isZero()) {
        i.PensionInsured = M("488.00");
        i.PensionPayer = M("488.00");
        i.DisabilityInsured = M("75.00");
        i.DisabilityPayer = M("325.00");
        i.Sickness = M("122.50");
        i.Accident = M("83.50");
        i.LaborFund = M("122.50");
        i.Fgsp = M("5.00");
        i.Health = M("406.17");
    }
    return i;
}

inline TContractBill Bill(qint32 id, qint32 personId, const QDate& paid, TContractInsurance title, const QString& code,
                          const char* base, TContractBillStatus status = TContractBillStatus::cbsApproved,
                          TContractKind kind = TContractKind::ckMandate)
{
    TContractBill b;
    b.Id = id;
    b.CompanyId = 1;
    b.PersonId = personId;
    b.Number = QStringLiteral("R/%1/2025").arg(id);
    b.PaymentDate = paid;
    b.Status = status;
    b.ContractKind = kind;
    b.Insurance = title;
    b.InsuranceCode = code;
    const Currency base_ = M(base);
    b.HealthBase = base_;
    // Health is set for every title, even one without social insurance; 90.00 is 9% of a base of
    // 1000 and does not follow the base passed in.
    b.Health = M("90.00");
    // Only a title with social insurance gets the pension and disability figures, again constants
    // for a base of 1000. Sickness is never set here.
    if (TContractInsuranceHelper::HasSocial(title)) {
        b.PensionBase = base_;
        b.SocialBase = base_;
        b.PensionInsured = M("97.60");
        b.PensionPayer = M("97.60");
        b.DisabilityInsured = M("15.00");
        b.DisabilityPayer = M("65.00");
        b.Accident = M("16.70");
    }
    return b;
}

// The default daily pay of "0" serves days without payment, such as unpaid leave.
inline TAbsenceDay Day(const QDate& date, TAbsenceKind kind, TAbsencePay pay, const char* daily = "0")
{
    TAbsenceDay d;
    d.Date = date;
    d.Kind = kind;
    d.Pay = pay;
    d.DailyPay = M(daily);
    return d;
}

// Sets the period only. Day records are not derived from it, so a test that needs both fills
// AbsenceList and DaysOf itself.
inline TAbsence Absence(qint32 id, qint32 personId, TAbsenceKind kind, const QDate& from, const QDate& to)
{
    TAbsence a;
    a.Id = id;
    a.CompanyId = 1;
    a.PersonId = personId;
    a.Kind = kind;
    a.DateFrom = from;
    a.DateTo = to;
    return a;
}

// Payroll rates with the contribution percentages of 2025.
class TFixedRates : public IPayrollRatesProvider {
public:
    // Gives the same percentages for every date. Payer and insured shares add up to 19.52 for
    // pension and 8.00 for disability, the totals the childcare case expects.
    TPayrollRates RatesOn(const QDate& date) override
    {
        TPayrollRates r;
        r.Date = date;
        r.PensionPayer = M("9.76");
        r.PensionInsured = M("9.76");
        r.DisabilityPayer = M("6.50");
        r.DisabilityInsured = M("1.50");
        r.Sickness = M("2.45");
        r.Accident = M("1.67");
        r.Health = M("9.00");
        return r;
    }
};

inline TCompany NaturalPersonCompany()
{
    TCompany c;
    c.Id = 1;
    // The ampersand has to be escaped when the name is written to XML.
    c.ShortName = QStringLiteral("Nowak Usługi & Syn");
    c.Name = QStringLiteral("Jan Nowak Usługi");
    c.Nip = QStringLiteral("525-000-12-33");
    c.Regon = QStringLiteral("123456785");
    // The first name matters: the due date test clears it and the payer's deadline moves from the
    // 20th to the 15th.
    c.FirstName = QStringLiteral("Jan");
    c.LastName = QStringLiteral("Nowak");
    c.BirthDate = QDate(1985, 5, 5);
    return c;
}

inline TPayerOwnerZus Owner()
{
    TPayerOwnerZus o;
    o.LastName = QStringLiteral("Nowak");
    o.FirstName = QStringLiteral("Jan");
    o.Pesel = QStringLiteral("85050523457");
    o.InsuranceCode = QStringLiteral("051000");
    // The amounts agree with the bases: 19.52% of 5203.80 is 1015.78, 8% is 416.30, and 9% of
    // 4000.00 is 360.00.
    o.PensionBase = M("5203.80");
    o.SocialBase = M("5203.80");
    o.Pension = M("1015.78");
    o.Disability = M("416.30");
    o.Sickness = M("127.49");
    o.Accident = M("86.90");
    o.LaborFund = M("127.49");
    o.HealthBase = M("4000.00");
    o.Health = M("360.00");
    o.TaxForm = 1;
    o.HealthIncome = M("4000.00");
    return o;
}

// xmllint's verdict on a file against the KEDU 5.7 schema: empty when valid.
inline QString SchemaErrors(const QString& fileName)
{
    const QString schemas = QStringLiteral(PELVO_SCHEMAS_DIR);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With --nonet nothing may be downloaded, so the catalog has to lead xmllint from schema
    // addresses to local copies.
    env.insert(QStringLiteral("XML_CATALOG_FILES"), schemas + QStringLiteral("/catalog.xml"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(schemas);
    TestTools::RequireTool(QStringLiteral("xmllint"));
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                                        schemas + QStringLiteral("/www.zus.pl/KEDU_5_7/kedu_5_7.xsd"), fileName});
    // There is no time limit, so false means the process did not run to its end, for instance
    // because it never started. The text returned is not empty, so this cannot pass for a valid
    // file.
    if (!p.waitForFinished(-1))
        return QStringLiteral("xmllint nie zakończył pracy");
    if (p.exitCode() == 0)
        return {};
    return QString::fromUtf8(p.readAllStandardError());
}

// The first bytes of a file in hex, as xxd shows them.
inline QString LeadingBytes(const QString& fileName, int count)
{
    QProcess p;
    TestTools::RequireTool(QStringLiteral("xxd"));
    p.start(QStringLiteral("xxd"), {QStringLiteral("-p"), QStringLiteral("-l"), QString::number(count), fileName});
    if (!p.waitForFinished(-1))
        return {};
    // trimmed() drops the final line end. xxd -p starts a new line after 30 bytes, so a larger
    // count leaves line breaks inside the result.
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// Saves the text as the program saves it and validates the file.
inline QString SaveAndValidate(const QString& xml, const QString& fileName)
{
    // SaveKeduFile takes the file name first, the reverse of this helper's own order.
    SaveKeduFile(fileName, xml);
    return SchemaErrors(fileName);
}

}  // namespace ZusTest
