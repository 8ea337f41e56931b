#pragma once
// The payer's certificate ZUS Z-3 for a benefit ZUS pays (sickness, care,
// maternity or rehabilitation benefit): its content as one record, filled
// from the staff and payroll data of one employee. Nothing is written. What
// the data cannot give, or what the user must check before copying it onto
// the form, becomes a line of Warnings; how the pay table and the base were
// chosen, a line of Remarks.

#include "documents/uEmploymentDocumentSource.h"
#include "documents/uZ3Period.h"
#include "domain/uPayrollError.h"
#include "domain/uSicknessBase.h"

class EZ3CertificateError : public EPayrollError { using EPayrollError::EPayrollError; };

enum TZ3Benefit { zbSickness, zbCare, zbMaternity, zbRehabilitation };
enum TZ3Cause { zcNone, zcWorkAccident, zcCommute };

QString Z3BenefitCaption(TZ3Benefit benefit);
QString Z3CauseCaption(TZ3Cause cause);
TZ3Benefit Z3BenefitOfKind(TAbsenceKind kind);
// How a day of an absence is described in the lists of the certificate;
// empty for a day of paid leave.
QString Z3DayText(const TAbsenceDay& day);

struct TZ3Month {
    int Year = 0;
    int Month = 0;
    int WorkedDays = 0;
    int RequiredDays = 0;
    QString Reason;
    Currency Fixed;
    Currency Proportional;
    Currency Actual;
    Currency SocialRate;
    Currency BaseWage;
    bool Counted = false;
};

struct TZ3PeriodicBonus {
    TBonusPeriod Period = bnpQuarterly;
    int Year = 0;
    int Quarter = 0;
    Currency Amount;
    int WorkedDays = 0;
    int RequiredDays = 0;
    QString Reason;
    Currency SocialRate;
};

struct TZ3OtherIncome {
    int Year = 0;
    int Month = 0;
    Currency Amount;
};

struct TZ3Certificate {
    bool Continuation = false;
    QString PayerNip;
    QString PayerRegon;
    QString PayerPesel;
    QString PayerName;
    QString PayerStreet;
    QString PayerHouse;
    QString PayerFlat;
    QString PayerPostalCode;
    QString PayerCity;
    QString PayerPhone;
    TContractPerson Person;
    TZ3Benefit Benefit = zbSickness;
    TZ3Periods BenefitPeriods;
    QDate EmploymentFrom;
    QDate EmploymentTo;
    TEmploymentKind ContractKind = ekIndefinite;
    int WorkTimeNumerator = 0;
    int WorkTimeDenominator = 0;
    QDate WorkTimeFrom;
    bool TemporaryWork = false;
    bool WorkAbroad = false;
    bool CauseApplies = false;
    TZ3Cause Cause = zcNone;
    TZ3Periods LeavePeriods;
    TZ3Periods MaternityPeriods;
    TZ3Periods SickPayPeriods;
    bool PaidSicknessBenefit = false;
    bool PaidMaternityBenefit = false;
    int InsuredCount = 0;
    bool Over20 = false;
    QList<TZ3Month> Months;
    QList<TZ3PeriodicBonus> PeriodicBonuses;
    bool OtherContract = false;
    QString OtherContractText;
    QList<TZ3OtherIncome> OtherIncome;
    QStringList Remarks;
    QDate FillDate;
    qint32 AbsenceId = 0;
    TAbsenceKind AbsenceKind = akSickness;
    QDate AbsenceFrom;
    QDate AbsenceTo;
    QString Certificate;
    QDate IncapacityStart;
    QDate ReferenceDate;
    QDate ZusFrom;
    int SickPayDays = 0;
    int PreviousSickDays = 0;
    int SickPayLimit = 0;
    int BenefitDay = 0;
    int BenefitLimit = 0;
    QString InsuranceCode;
    QDate SicknessInsuredFrom;
    Currency ProgramBase;
    QString ProgramBaseRule;
    bool AfterEmployment = false;
    TZ3Periods Breaks;
    QStringList SkippedMonths;
    QStringList Warnings;
};

struct TZ3CertificateHelper {
    static bool HasSickPayPeriods(const TZ3Certificate& c) { return !c.SickPayPeriods.isEmpty(); }
    static bool BaseCarriedOver(const TZ3Certificate& c)
    {
        return c.ReferenceDate.isValid() && c.ReferenceDate < c.IncapacityStart;
    }
};

// "Kościuszki 12A m. 3" split into the street, the house and the flat.
void SplitStreetAddress(const QString& line, QString& street, QString& house, QString& flat);

class TZ3Builder {
public:
    // EZ3CertificateError for a missing person or company; a null today is
    // the current date.
    TZ3Builder(IEmploymentDocumentSource* source, qint32 personId, const QDate& today);
    TZ3Certificate ForAbsence(const TAbsence& absence);
    TZ3Certificate ForDate(const QDate& date);

private:
    void Fill(TZ3Certificate& c);
    void FillPayer(TZ3Certificate& c);
    void FillEmployment(TZ3Certificate& c, const QDate& day);
    void FillReferenceDate(TZ3Certificate& c);
    void FillSickPay(TZ3Certificate& c);
    void FillInsured(TZ3Certificate& c);
    void FillMonths(TZ3Certificate& c);
    void FillPeriodicBonuses(TZ3Certificate& c);
    void FillOtherContracts(TZ3Certificate& c);
    void FillProgramInfo(TZ3Certificate& c);
    void FillProgramBase(TZ3Certificate& c);

    int ContractIndexOn(const QDate& day) const;
    bool HasContractOn(const QDate& day) const { return ContractIndexOn(day) >= 0; }
    bool TermsOn(const QDate& day, TEmploymentTerms& terms) const;
    QDate LastContractDay(const QDate& high, const QDate& low) const;
    bool FindDay(const QDate& day, TAbsenceDay& found) const;
    static QDate WindowStart(const TZ3Certificate& c);
    Currency EmployeeSocialRate(const QDate& day) const;
    Currency ContractMonthPay(const TEmploymentTerms& terms, const QDate& day) const;
    QString AbsenceSummary(const QDate& first, const QDate& last) const;

    IEmploymentDocumentSource* FSource;
    QDate FToday;
    TCompany FCompany;
    TContractPerson FPerson;
    TEmploymentContracts FContracts;
    QList<TEmploymentChanges> FChanges;
    TAbsences FAbsences;
    TAbsenceDays FDays;
    TPayrollItems FItems;
    TSicknessSettings FSettings;
};

TZ3Certificate BuildZ3ForAbsence(IEmploymentDocumentSource* source, qint32 absenceId, const QDate& today);

// Two work-time fractions are the same when a × d = b × c (1/2 equals 2/4).
bool SameFraction(int a, int b, int c, int d);
