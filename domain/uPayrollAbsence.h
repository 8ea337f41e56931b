#pragma once
// Absences of a person: the record with its enumerations, captions and stored
// codes, the clean-up and checks before saving, and the classification of all
// absences of one person into one day record per calendar day (waiting period,
// employer sick pay within the yearly limit, ZUS benefit, exhausted benefit
// period or care benefit beyond its yearly limit, paid as for leave, unpaid)
// with the pay rate and the counters the later steps need. Pure functions;
// nothing here touches storage.

#include "base/uCurrency.h"
#include "domain/uPayrollError.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

enum TAbsenceKind {
    akSickness,
    akPregnancy,
    akCommute,
    akDonor,
    akWorkAccident,
    akCare,
    akMaternity,
    akUnpaidLeave,
    akExcusedUnpaid,
    akUnexcused,
    akLeave,
    akLeaveOnDemand,
    akOccasional,
    akChildCare,
    akForceMajeure,
    akCarerLeave,
    akRehabilitation,
    akParentalLeave
};

inline constexpr int AbsenceKindCount = 18;

struct TAbsenceKindHelper {
    static int Code(TAbsenceKind value);
    static TAbsenceKind FromCode(int code);
    static QString Caption(TAbsenceKind value);
};

enum TMaternityLeave { mlMaternity, mlMaternityAll, mlParental, mlParentalAll, mlPaternity };

struct TMaternityLeaveHelper {
    static int Code(TMaternityLeave value);
    static TMaternityLeave FromCode(int code);
    static QString Caption(TMaternityLeave value);
    // Benefit rate in percent (81.5 for a benefit claimed for the whole period).
    static Currency Rate(TMaternityLeave value);
};

enum TMaternityOtherTitles { motNone, motThisPayer, motOtherPayer };

struct TMaternityOtherTitlesHelper {
    static int Code(TMaternityOtherTitles value);
    static TMaternityOtherTitles FromCode(int code);
    static QString Caption(TMaternityOtherTitles value);
};

// Whom care benefit is paid for; each group has its own yearly limit of days
// (art. 33 of the benefits act), all of them within one common limit.
enum TCareRecipient { crChild, crChildSpecial, crFamilyMember };

struct TCareRecipientHelper {
    static int Code(TCareRecipient value);
    static TCareRecipient FromCode(int code);
    static QString Caption(TCareRecipient value);
    // Days of care benefit a year for this group: 60, 30 or 14.
    static int YearLimit(TCareRecipient value);
};

// Care benefit days a year for all groups together; 30 while the year has no
// day of care for a child of the 60-day group.
inline constexpr int CareDaysCommonLimit = 60;
inline constexpr int CareDaysCommonLimitWithoutChild = 30;

enum TAbsencePay { apNone, apWaiting, apEmployer, apZus, apExhausted, apPaidLeave };

struct TAbsencePayHelper {
    static QString Caption(TAbsencePay value);
};

enum TAbsenceField {
    afNone,
    afPerson,
    afKind,
    afDateFrom,
    afDateTo,
    afCertificate,
    afBase,
    afHospital,
    afOtherTitles,
    afCompensation,
    afNotes,
    afCare
};

bool IsEmployerSickPayKind(TAbsenceKind kind);
bool IsSicknessKind(TAbsenceKind kind);
bool IsBenefitKind(TAbsenceKind kind);
bool IsJustifiedExceptUnpaidLeave(TAbsenceKind kind);
bool IsExcusedKind(TAbsenceKind kind);
int AbsenceKindRate(TAbsenceKind kind);
bool IsAccidentKind(TAbsenceKind kind);
bool IsPaidLeaveKind(TAbsenceKind kind);
bool IsAnnualLeaveKind(TAbsenceKind kind);
bool MaternityLeaveAllowsOtherTitles(TMaternityLeave leave);
bool IsParentalLeave(TMaternityLeave leave);

struct TAbsence {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TAbsenceKind Kind = akSickness;
    QDate DateFrom;
    QDate DateTo;
    QString Certificate;
    Currency ManualBase;
    TMaternityLeave MaternityLeave = mlMaternity;
    QDate HospitalFrom;
    QDate HospitalTo;
    TMaternityOtherTitles OtherTitles = motNone;
    Currency OtherBenefit;
    QDate CompensationRequest;
    // Care benefit only: whom the care is for, and the days of care benefit of
    // the absence's calendar year that this payer's absences do not show (used
    // by the other parent or with another payer), as the employee states them.
    TCareRecipient CareFor = crChild;
    qint32 CareDaysUsed = 0;
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
    QString PersonName;
};

using TAbsences = QList<TAbsence>;

struct TAbsenceValidationResult {
    bool Valid = true;
    TAbsenceField Field = afNone;
    QString Message;
};

struct TAbsenceDay {
    QDate Date;
    qint32 AbsenceId = 0;
    TAbsenceKind Kind = akSickness;
    TAbsencePay Pay = apNone;
    Currency Rate;
    TMaternityLeave MaternityLeave = mlMaternity;
    TMaternityOtherTitles OtherTitles = motNone;
    Currency OtherBenefit;
    QDate CompensationRequest;
    bool Hospital = false;
    bool Accident = false;
    QDate ChainStart;
    qint32 EmployerDay = 0;
    qint32 BenefitDay = 0;
    // Filled by payroll storage, not by the classification.
    Currency Base;
    QString BaseRule;
    Currency DailyPay;
    Currency Hours;
    Currency HourRate;
};

using TAbsenceDays = QList<TAbsenceDay>;

struct TInsurancePeriod {
    QDate DateFrom;
    QDate DateTo;     // empty = open
    bool NoWaiting = false;
};

struct TPreviousSickDays {
    qint32 Year = 0;
    qint32 Days = 0;
    bool SameEmployer = false;
};

struct TSicknessSettings {
    QDate BirthDate;
    QList<TInsurancePeriod> Periods;
    QList<TPreviousSickDays> Previous;
    QDate PriorIncapacityFrom;
    QDate PriorIncapacityTo;
    qint32 PriorBenefitDays = 0;
    bool PriorBenefitZus = false;
};

TAbsence NewAbsence(qint32 companyId, qint32 personId, TAbsenceKind kind, const QDate& dateFrom, const QDate& dateTo);

struct TAbsenceHelper {
    static TAbsence Normalized(const TAbsence& absence);
};

TAbsenceValidationResult ValidateAbsence(const TAbsence& absence);
bool AbsenceHospitalOn(const TAbsence& absence, const QDate& day);
TAbsence AbsenceWithHospital(const TAbsence& absence, const QDate& from, const QDate& to);
int AbsenceCalendarDays(const TAbsence& absence);
bool AbsenceOverlaps(const TAbsence& absence, const QDate& from, const QDate& to);

struct TAbsenceArrayHelper {
    static int Count(const TAbsences& a) { return int(a.size()); }
    static void Add(TAbsences& a, const TAbsence& absence) { a.append(absence); }
    static void Delete(TAbsences& a, int index);
    static int IndexOf(const TAbsences& a, qint32 id);
};

struct TAbsenceDayArrayHelper {
    static int Count(const TAbsenceDays& a) { return int(a.size()); }
    static TAbsenceDays OfAbsence(const TAbsenceDays& a, qint32 absenceId);
    static TAbsenceDays Between(const TAbsenceDays& a, const QDate& from, const QDate& to);
    static int CountOfPay(const TAbsenceDays& a, TAbsencePay pay);
    static Currency EmployerSickPay(const TAbsenceDays& a);
    static bool Find(const TAbsenceDays& a, const QDate& date, TAbsenceDay& day);
};

// 14 days a year once the person turned 50 in an earlier calendar year, else 33.
int EmployerSickDaysLimit(const QDate& birthDate, int year);

struct TAbsenceCalc {
    static int InsuredDaysBefore(const QList<TInsurancePeriod>& periods, const QDate& day);
    static bool WaitingPeriodServed(const TSicknessSettings& settings, const QDate& day);
    static TAbsenceDays Classify(const TAbsences& absences, const TSicknessSettings& settings);
};

// What the day brings, for lists of days: the caption of its pay, but
// "limit zasiłku opiekuńczego wyczerpany" for a day of care beyond the limit.
QString AbsenceDayPayText(const TAbsenceDay& day);
// Three-digit absence code of the ZUS monthly reports, or empty.
QString AbsenceDayZusCode(const TAbsenceDay& day);
bool IsAccidentInsuranceDay(const TAbsenceDay& day);
QString AbsenceBenefitName(TAbsenceKind kind);
// A number with at most two decimals and a decimal comma: "81,5", "80", "7,5".
QString PercentText(Currency rate);
// "1 dzień", "5 dni".
QString DaysText(int n);
