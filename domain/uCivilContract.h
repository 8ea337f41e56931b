#pragma once
// Records of the civil-contract module: persons of the company's register,
// their statements, contracts of mandate and for specific work, bills with
// their full calculation, deductions from a bill and the payer's settings;
// the enumerations used in them with captions and stored codes; the result of
// every check and the list of fields a window may focus.

#include "base/uCurrency.h"
#include "base/uException.h"
#include "domain/uZusPayerKind.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// The error of the whole contract module; messages are complete Polish sentences.
class ECivilContractError : public Exception { using Exception::Exception; };
// Another user changed the row meanwhile.
class ECivilContractConflictError : public ECivilContractError { using ECivilContractError::ECivilContractError; };

enum class TContractKind { ckMandate, ckSpecificWork };
enum class TContractPayKind { cpkAmount, cpkHourly };
enum class TContractStatus { cstActive, cstFinished, cstCancelled };
enum class TPersonBusiness { pbNone, pbStandard, pbStartRelief };
enum class TPensionRight { prNone, prRetirement, prDisability };
enum class TDisabilityDegree { ddNone, ddLight, ddModerate, ddSevere };
enum class TTaxRelief { trNone, trSenior, trFamily, trReturn };
enum class TPit2Fraction { p2None, p2Twelfth, p2TwentyFourth, p2ThirtySixth };
enum class TContractBillStatus { cbsDraft, cbsApproved };
enum class TContractInsurance { ciNone, ciHealthOnly, ciObligatory, ciVoluntary };
enum class TContractTaxMode { ctmAdvance, ctmLumpSum, ctmExempt };
enum class TBillRelief { brNone, brYouth, brReturn, brFamily, brSenior };
enum class TBenefitsPayer { bpAuto, bpPayer, bpZus };

// The input a window puts the cursor on after a refused check.
enum class TContractField {
    cfNone, cfFirstName, cfLastName, cfPesel, cfBirthDate, cfCity, cfPostalCode, cfHouseNumber,
    cfTaxOffice, cfNfz, cfNip, cfNumber, cfConclusionDate, cfStartDate, cfEndDate, cfSubject,
    cfAmount, cfHourlyRate, cfCopyright, cfGross, cfPaymentDate, cfHours, cfPeriod, cfValidFrom,
    cfStatement, cfPayDay, cfZusAccount, cfRegisteredAddress, cfOccupation, cfBankAccount
};

// Stored codes: kinds and statuses as ordinal + 1, enumerations whose first
// value means none as the plain ordinal. FromCode of an unknown code raises
// ECivilContractError naming the code; a caption of a value outside the
// enumeration is the last caption of its list.
struct TContractKindHelper {
    static int Code(TContractKind v);
    static TContractKind FromCode(int code);
    static QString Caption(TContractKind v);
    // "UZ" / "UD": first part of proposed contract numbers.
    static QString Symbol(TContractKind v);
};
struct TContractPayKindHelper {
    static int Code(TContractPayKind v);
    static TContractPayKind FromCode(int code);
    static QString Caption(TContractPayKind v);
};
struct TContractStatusHelper {
    static int Code(TContractStatus v);
    static TContractStatus FromCode(int code);
    static QString Caption(TContractStatus v);
};
struct TCivilContract;
// The state a contract is in on the day: one still marked "W trakcie" whose
// end date has passed is finished, whether or not anyone marked it so.
TContractStatus ContractStatusOn(const TCivilContract& contract, const QDate& day);
struct TPersonBusinessHelper {
    static int Code(TPersonBusiness v);
    static TPersonBusiness FromCode(int code);
    static QString Caption(TPersonBusiness v);
};
struct TPensionRightHelper {
    static int Code(TPensionRight v);
    static TPensionRight FromCode(int code);
    static QString Caption(TPensionRight v);
};
struct TDisabilityDegreeHelper {
    static int Code(TDisabilityDegree v);
    static TDisabilityDegree FromCode(int code);
    static QString Caption(TDisabilityDegree v);
};
struct TTaxReliefHelper {
    static int Code(TTaxRelief v);
    static TTaxRelief FromCode(int code);
    static QString Caption(TTaxRelief v);
};
struct TPit2FractionHelper {
    static int Code(TPit2Fraction v);
    static TPit2Fraction FromCode(int code);
    static QString Caption(TPit2Fraction v);
    // 12, 24 or 36; 0 without a statement.
    static int Divisor(TPit2Fraction v);
};
struct TContractBillStatusHelper {
    static int Code(TContractBillStatus v);
    static TContractBillStatus FromCode(int code);
    static QString Caption(TContractBillStatus v);
};
struct TContractInsuranceHelper {
    static int Code(TContractInsurance v);
    static TContractInsurance FromCode(int code);
    static QString Caption(TContractInsurance v);
    static bool HasSocial(TContractInsurance v);
    static bool HasHealth(TContractInsurance v);
};
struct TContractTaxModeHelper {
    static int Code(TContractTaxMode v);
    static TContractTaxMode FromCode(int code);
    static QString Caption(TContractTaxMode v);
    // "zaliczka", "ryczałt", "zwolniony" for bill lists.
    static QString ShortCaption(TContractTaxMode v);
};
struct TBillReliefHelper {
    static int Code(TBillRelief v);
    static TBillRelief FromCode(int code);
    static QString Caption(TBillRelief v);
};
struct TBenefitsPayerHelper {
    static int Code(TBenefitsPayer v);
    // Never raises: any code outside 0..2 reads as bpAuto.
    static TBenefitsPayer FromCode(int code);
    static QString Caption(TBenefitsPayer v);
};

// The bill relief that a relief claimed in the statement stands for.
TBillRelief BillReliefFor(TTaxRelief relief);

// An address without a country (the registered address).
struct TPersonAddress {
    QString PostalCode;
    QString City;
    QString Commune;
    QString Street;
    QString HouseNumber;
    QString FlatNumber;
};

// A person of the company's register (contractors and employees alike).
struct TContractPerson {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString FirstName;
    QString SecondName;
    QString LastName;
    QString FamilyName;
    QString Citizenship;
    QString Pesel;
    QString Nip;
    QDate BirthDate;
    QString CountryCode;
    QString Voivodeship;
    QString County;
    QString Commune;
    QString Street;
    QString HouseNumber;
    QString FlatNumber;
    QString City;
    QString PostalCode;
    QString Post;
    TPersonAddress Registered;
    QString TaxOfficeCode;
    QString NfzBranch;
    QString BankAccount;
    QString Email;
    QString Phone;
    QString Notes;
    bool Active = false;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
};

// The contractor's statement on insurance and tax, in force from ValidFrom
// until a later statement of the same person.
struct TPersonStatement {
    qint32 Id = 0;
    qint32 PersonId = 0;
    QDate ValidFrom;
    bool Student = false;
    bool EmployedMinWage = false;
    bool OtherMandateMinWage = false;
    TPersonBusiness Business = TPersonBusiness::pbNone;
    TPensionRight PensionRight = TPensionRight::prNone;
    TDisabilityDegree Disability = TDisabilityDegree::ddNone;
    bool VoluntarySickness = false;
    bool VoluntarySocial = false;
    TPit2Fraction Pit2 = TPit2Fraction::p2None;
    bool YouthReliefWaived = false;
    TTaxRelief Relief = TTaxRelief::trNone;
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
};

struct TCivilContract {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 PersonId = 0;
    TContractKind Kind = TContractKind::ckMandate;
    QString Number;
    QDate ConclusionDate;
    QDate StartDate;
    QDate EndDate;
    QString Subject;
    TContractPayKind PayKind = TContractPayKind::cpkAmount;
    Currency Amount;
    Currency HourlyRate;
    qint32 CopyrightPercent = 0;
    bool AtPayerPremises = false;
    QString OccupationCode;
    bool EnforcementProtected = false;
    TContractStatus Status = TContractStatus::cstActive;
    QDate ZusRegisteredOn;
    QDate ZusDeregisteredOn;
    QDate RudSentOn;
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
    QString PersonName;  // filled when read, not stored
};

// One deduction taken from a bill's net pay.
struct TBillDeduction {
    qint32 TitleId = 0;
    qint32 KindCode = 0;
    Currency Amount;
    QString Description;
};
using TBillDeductions = QList<TBillDeduction>;

// A bill under a contract. The calculated fields are written only by the
// bill calculation.
struct TContractBill {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 ContractId = 0;
    qint32 PersonId = 0;
    QString Number;
    QDate IssueDate;
    QDate PaymentDate;
    QDate PeriodFrom;
    QDate PeriodTo;
    Currency Hours;
    Currency Gross;
    TContractInsurance Insurance = TContractInsurance::ciNone;
    QString InsuranceCode;
    Currency PensionBase;
    Currency SocialBase;
    Currency HealthBase;
    Currency PensionInsured;
    Currency PensionPayer;
    Currency DisabilityInsured;
    Currency DisabilityPayer;
    Currency Sickness;
    Currency Accident;
    Currency LaborFund;
    Currency Fgsp;
    Currency Health;
    TContractTaxMode TaxMode = TContractTaxMode::ctmAdvance;
    Currency ExemptRevenue;
    TBillRelief Relief = TBillRelief::brNone;
    Currency DeductedSocial;
    Currency Costs;
    Currency CopyrightCosts;
    Currency TaxBase;
    Currency Pit2Reduction;
    Currency Tax;
    Currency PpkBase;
    Currency PpkEmployee;
    Currency PpkEmployeeExtra;
    Currency PpkEmployer;
    Currency PpkEmployerExtra;
    Currency PpkIncome;
    TBillDeductions Deductions;
    Currency DeductionTotal;
    Currency Net;
    TContractBillStatus Status = TContractBillStatus::cbsDraft;
    QString Notes;
    QString CreatedBy;
    QDateTime CreatedAt;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
    QString ContractNumber;                                // not stored with the bill
    TContractKind ContractKind = TContractKind::ckMandate;  // not stored with the bill
    QString PersonName;                                    // not stored with the bill
};

// The payer's settings for contracts, one per company.
struct TContractPayerSettings {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString TaxOfficeCode;
    QString OwnerPesel;
    qint32 PayDay = 0;  // 0 = last day of the month
    bool PayNextMonth = false;
    QString ZusAccount;
    TBenefitsPayer BenefitsPayer = TBenefitsPayer::bpAuto;
    // The payer's kind for ZUS (its deadline and DRA code). Until the clerk
    // confirms it in the payer settings window it is proposed from the
    // company's names and PayerKindProposed says so; a save that leaves the
    // proposal unchanged keeps it a proposal.
    TZusPayerKind PayerKind = TZusPayerKind::zpkLegalPerson;
    bool PayerKindProposed = true;
    QString ModifiedBy;
    QDateTime ModifiedAt;
    qint32 Version = 0;
};

// Selection of bills; 0 means "any".
struct TContractBillFilter {
    qint32 Year = 0;
    qint32 Month = 0;
    qint32 ContractId = 0;
    qint32 PersonId = 0;
};

struct TContractValidationResult {
    bool Valid = true;
    TContractField Field = TContractField::cfNone;
    QString Message;
};

using TContractPersons = QList<TContractPerson>;
using TPersonStatements = QList<TPersonStatement>;
using TCivilContracts = QList<TCivilContract>;
using TContractBills = QList<TContractBill>;
