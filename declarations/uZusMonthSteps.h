#pragma once
// The steps of one payer's month, in the order the month is built: the lines
// of bills and payroll, maternity and childcare-leave lines, PPK, FEP, the
// sort, the totals and the RSA entries. Internal to TPayerDeclarations.

#include "declarations/uZusMonth.h"
#include "declarations/uZusSource.h"

#include <QHash>

#include <optional>
#include <vector>

class TZusMonthBuilder {
public:
    TZusMonthBuilder(IZusDataSource& source, qint32 companyId, int year, int month);
    TPayerZusMonth Build();

private:
    void ReadRsaDays();
    void MergeLines();
    void MarkAnnualLimit();
    void AddMaternityLines();
    void AddMaternityWithoutPayment();
    void AddChildcareLeave();
    void AddPpk();
    void AddPpkEmployerContributions(const TZusPpkTransfers& transfers);
    void AddFep();
    void SortReports();
    void SumTotals();
    void RsaPaidDays();
    void RsaMaternityComponents();
    void RsaBreaks();
    void FinishRsa();

    bool InList(qint32 personId) const { return FIndex.contains(personId); }
    const TContractPerson& PersonOf(qint32 personId) const { return FPersons.at(FIndex.value(personId)); }
    TPersonStatement StatementOn(qint32 personId, const QDate& date);
    QString EmployeeCodeOn(qint32 personId, const QDate& date);
    const TAbsenceDays& DaysOf(qint32 personId);
    // The company's absences that touch the month, read once for the steps
    // that go through them: the read passes over every earlier absence of
    // the company.
    const TAbsences& MonthAbsences();
    // The person's absence days in from..to.
    TAbsenceDays DaysBetween(qint32 personId, const QDate& from, const QDate& to);
    bool IsPaidByPayer(const TAbsenceDay& day) const;
    bool PayerPays(int year) const { return FPayerPays.value(year, false); }
    QString RsaInsuranceCode(qint32 personId, const QDate& date);
    void AddRsaDay(qint32 personId, const QString& titleCode, const QString& code, const QDate& date, Currency amount);
    qsizetype ReportIndex(qint32 personId, const QString& code) const;
    qsizetype AppendReport(const TPayerZusReport& report);
    bool InRange(const QDate& d) const { return !d.isNull() && d >= FFirst && d <= FLast; }

    IZusDataSource& FSource;
    qint32 FCompanyId;
    int FYear;
    int FMonth;
    QDate FFirst;
    QDate FLast;
    TPayerZusMonth FMonthData;
    TContractPersons FPersons;
    QHash<qint32, qsizetype> FIndex;
    TContractBills FBills;
    TPayrollItems FItems;
    // The approved items paid in the month, in the order of FItems: the steps
    // of the month's payments go through these rather than the year's items
    // again and again (ten thousand items a month at a large employer).
    std::vector<const TPayrollItem*> FPaidInMonth;
    QHash<qint32, TPersonStatements> FStatements;
    QHash<qint32, TAbsenceDays> FDays;
    std::optional<TAbsences> FMonthAbsences;
    // The range of the absence days read for every person at once: a person
    // not in FDays has no absence day within it.
    QDate FDaysFrom;
    QDate FDaysTo;
    QHash<int, bool> FPayerPays;
    // Lines of each person, by index into the month's reports.
    QHash<qint32, QList<qsizetype>> FLinesOf;
    // RSA entries by person, code and last day, for joining the next day.
    QHash<QString, qsizetype> FRsaEnds;
    static QString RsaKey(qint32 personId, const QString& code, const QDate& dateTo);
};
