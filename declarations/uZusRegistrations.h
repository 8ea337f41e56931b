#pragma once
// The registrations the payer owes ZUS: ZUA or ZZA when insurance begins,
// ZWUA when it ends or the title changes, RUD for a contract for specific
// work; derived afresh from the stored contracts, statements and filings,
// each with its due date (7 days after the event) and the day it was filed.

#include "declarations/uZusMonth.h"
#include "declarations/uZusSource.h"

#include <functional>

struct TZusRegistrationKindHelper {
    // "ZUS ZUA", "ZUS ZZA", "ZUS ZWUA", "ZUS RUD".
    static QString Caption(TZusRegistrationKind kind);
    // Stored code of an employee's filing: ordinal + 1.
    static int Code(TZusRegistrationKind kind) { return int(kind) + 1; }
};

// One event of a civil contract.
struct TContractRegistration {
    TCivilContract Contract;
    TContractPerson Person;
    TZusRegistrationKind Kind = TZusRegistrationKind::crkZua;
    QString InsuranceCode;
    TContractInsurance Insurance = TContractInsurance::ciNone;
    bool VoluntarySickness = false;
    QDate DueDate;
    QDate FiledOn;
};
using TContractRegistrations = QList<TContractRegistration>;

// The end of employment as block V of ZUS ZWUA reports it.
struct TPayerTermination {
    QDate EndDate;
    QString ModeCode;
    QString LegalBasisCode;
    QString LegalBasisText;
    int InitiatedBy = 0;  // 1 the employee, 2 the employer, 0 not given
};

struct TPayerTerminationHelper {
    static bool IsEmpty(const TPayerTermination& t);
};

struct TPayerRegistration {
    TZusRegistrationKind Kind = TZusRegistrationKind::crkZua;
    TPayerZusSource Source = TPayerZusSource::pzsBills;
    TContractPerson Person;
    TContractRegistration Civil;
    QString ContractNumber;
    QString InsuranceCode;
    QDate EventDate;
    QString ReasonCode;  // "100" end of contract or employment, "600" change of title code
    QDate DueDate;
    QDate FiledOn;
    TContractInsurance Insurance = TContractInsurance::ciNone;
    bool VoluntarySickness = false;
    QString OccupationCode;
    TPayerTermination Termination;
    bool DataChange = false;
    QDate InsuredFrom;
};

struct TPayerRegistrationHelper {
    static bool IsFiled(const TPayerRegistration& r) { return !r.FiledOn.isNull(); }
    static bool IsOverdue(const TPayerRegistration& r, const QDate& today);
    static QString TitleCaption(const TPayerRegistration& r);
    static QString ReasonCaption(const TPayerRegistration& r);
    // The record of an employee's event as filed on the date.
    static TZusFiling ToZusFiling(const TPayerRegistration& r, const QDate& filedOn);
};

struct TPayerRegistrationArrayHelper {
    static void Add(TPayerRegistrations& list, const TPayerRegistration& r) { list.append(r); }
    static TPayerRegistrations Unfiled(const TPayerRegistrations& list);
};

// One continuous employment made of consecutive employment contracts.
struct TEmploymentPeriod {
    QDate StartDate;
    QDate EndDate;  // null = open
    QString Numbers;
    TEmploymentContracts Contracts;
};

// The events of the civil contracts (cancelled contracts and contracts of
// persons outside the list give none).
TContractRegistrations ContractRegistrations(const TCivilContracts& contracts, const TContractPersons& persons,
                                             const TZusStatementsFunc& statements, const TContractRates& rates,
                                             const QDate& asOf);
