#pragma once
// The employer's PPK (employee capital plan) data and the rules everything
// else of PPK stands on: the company's settings valid from a day, the
// participation entries of its employees, which of them are in force on a
// day, the rates of a person on a day (resignation, the automatic
// re-enrolment every four years, the age limit of 55) and the day on which an
// employee completes the three months of employment after which the employer
// must enrol him. Pure: no storage, no clock.
//
// Percentages are held in the money type (2.00 is 2 %); a null date means
// "not set".

#include "base/uCurrency.h"
#include "domain/uCivilContract.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollValidation.h"
#include "domain/uPpkRates.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// The format in which the financial institution takes PPK files.
enum TPpkFileFormat { pffXml, pffCsv };
// When the employer's contribution becomes the employee's taxable income.
enum TPpkIncomeMoment { pimNextMonth, pimSameMonth };

struct TPpkFileFormatHelper {
    // Stored as ordinal + 1.
    static int Code(TPpkFileFormat value);
    // Lenient: 2 is CSV, every other code reads as XML.
    static TPpkFileFormat FromCode(int code);
    static QString Caption(TPpkFileFormat value);
    // ".PPK" or ".csv".
    static QString Extension(TPpkFileFormat value);
};

struct TPpkIncomeMomentHelper {
    static int Code(TPpkIncomeMoment value);
    // Lenient: 2 is the same month, every other code the next month.
    static TPpkIncomeMoment FromCode(int code);
    static QString Caption(TPpkIncomeMoment value);
};

// The company's PPK settings from a day on (the agreement with the financial
// institution on managing the PPK, or a change of it).
struct TPpkSettings {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QDate ValidFrom;
    QString Institution;
    QString Account;
    QString ContractNumber;
    TPpkFileFormat FileFormat = pffXml;
    Currency EmployerExtra;
    TPpkIncomeMoment IncomeMoment = pimNextMonth;
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
};

// One participation entry of a person, in force from DateFrom until the next
// entry of the person. A resignation declared before enrolment is an entry
// whose DateFrom and ResignDate are both the day of the declaration.
struct TPpkMember {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    QDate DateFrom;
    QDate ResignDate;
    Currency EmployeeBasic;
    Currency EmployeeExtra;
    bool EmployerExtraOwn = false;
    Currency EmployerExtra;
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
    QString PersonName;  // filled by storage for lists
};

using TPpkSettingsList = QList<TPpkSettings>;
using TPpkMembers = QList<TPpkMember>;

TPpkSettings NewPpkSettings(qint32 companyId, const QDate& day);
TPpkMember NewPpkMember(qint32 companyId, qint32 personId, const QDate& day);

struct TPpkSettingsHelper {
    // Texts trimmed, the account without any space.
    static TPpkSettings Normalized(const TPpkSettings& settings);
    // The empty record ValidOn gives when no settings are in force.
    static bool IsEmpty(const TPpkSettings& settings) { return settings.Id == 0; }
};

struct TPpkMemberHelper {
    // Notes trimmed; the employer's own rate cleared unless the entry has one.
    static TPpkMember Normalized(const TPpkMember& member);
    // A resignation declared before the entry started contributions: the
    // first day of the resignation's month is not after DateFrom.
    static bool ResignedBeforeStart(const TPpkMember& member);
};

struct TPpkSettingsArrayHelper {
    static int Count(const TPpkSettingsList& list) { return int(list.size()); }
    static void Add(TPpkSettingsList& list, const TPpkSettings& s) { list.append(s); }
    static int IndexOf(const TPpkSettingsList& list, qint32 id);
    // The settings in force on the day: the latest ValidFrom not after it, of
    // equal days the higher Id; an empty record (Id 0) when none.
    static TPpkSettings ValidOn(const TPpkSettingsList& list, const QDate& day);
};

struct TPpkMemberArrayHelper {
    static int Count(const TPpkMembers& list) { return int(list.size()); }
    static void Add(TPpkMembers& list, const TPpkMember& m) { list.append(m); }
    static int IndexOf(const TPpkMembers& list, qint32 id);
    // The person's entries in list order.
    static TPpkMembers OfPerson(const TPpkMembers& list, qint32 personId);
    // The person's entry in force on the day (latest DateFrom not after it,
    // of equal days the higher Id); false and an empty record when none.
    static bool InForce(const TPpkMembers& list, qint32 personId, const QDate& day, TPpkMember& member);
    // The person's latest entry (the one in force on 31 December 2099).
    static bool Latest(const TPpkMembers& list, qint32 personId, TPpkMember& member);
};

// The person has reached the age on the day (a birthday on 29 February is
// reached on 28 February of a common year); never for an unknown birth date.
bool PpkAgeReached(const QDate& birthDate, const QDate& day, int years);
// 1 April of the first re-enrolment year (2023, 2027, 2031, ...) whose
// 1 March falls after the resignation day.
QDate PpkReenrolmentDate(const QDate& resignDate);
// The last day of February of the day's year: the employer's deadline to
// inform the employee of the re-enrolment of that year.
QDate PpkReenrolmentNoticeDate(const QDate& day);
// The PPK rates of the person on the day, from the person's entry in force and
// the company's settings in force.
TPpkRates PpkRatesForPerson(const TPpkMembers& members, const TPpkSettingsList& settings,
                            const TContractPerson& person, const QDate& day);
// The day on which the employee completes three months of employment with the
// employer (earlier employment of the last 12 months counts); a null date when
// no contract of the person is in force on the day. employmentStart receives
// the start of the continuous employment in force on the day (null with it).
QDate PpkObligationDate(const TEmploymentContracts& contracts, qint32 personId, const QDate& day,
                        QDate& employmentStart);
QDate PpkObligationDate(const TEmploymentContracts& contracts, qint32 personId, const QDate& day);
// The 10th day of the month after the day's month: the last day on which the
// PPK contract may be made.
QDate PpkEnrolmentDeadline(const QDate& day);

TPayrollValidationResult ValidatePpkSettings(const TPpkSettings& settings);
TPayrollValidationResult ValidatePpkMember(const TPpkMember& member);

// Equal ignoring the case of the letters A to Z only (institution names of
// the month groups and files: "ALFA" and "alfa" are one, "Ł" and "ł" are not).
bool PpkSameInstitution(const QString& a, const QString& b);
