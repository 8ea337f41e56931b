#pragma once
// The payroll repository: the one object through which the payroll side
// reads and writes its data. It creates the civil-contract repository on its
// own connection and owns it as the company's person register (Persons), so
// both share the connection, its transactions and one clock.
//
// It keeps employment contracts with their changes of terms, payroll lists
// and their items (the tables of the schema module "Place",
// uPayrollSchema.h). It gathers every input of an item, hands it to the pure
// calculation of the domain and stores the result in the transaction of the
// change that caused it.
//
// Every change that can alter a person's pay runs as snapshot and recheck,
// all inside one transaction that first takes the write lock (BEGIN
// IMMEDIATE on SQLite, an application lock on SQL Server): the list's status
// and the results of the person's approved items are read, the change is
// written, the person's draft items (and contract bills) are recalculated and
// stored, and the change is refused and rolled back when an approved item
// would pay or report differently. Checks made before the transaction only
// give an early answer; the ones that decide are made again under the lock.
//
// Inputs kept by later parts of the program (absences, schedules, PPK
// members, deduction titles, opening data, bonuses) enter through the seams
// of uPayrollInputs.cpp, which give nothing until their tables are kept.
//
// On the contract side it installs the clock, the question before a person
// is deleted, the notice of a changed statement and the question before a
// person's bills change.
//
// Refusals are EPayrollError with a Polish message; a row changed by another
// user meanwhile is EPayrollConflictError. Every write validates and reads
// first, then runs all its statements in one transaction (RunInTransaction).
//
// The reads of a calculation (contracts, persons, statements, rates) are
// kept for the length of one operation only; nothing is cached between
// operations.

#include "domain/uCivilContract.h"
#include "domain/uContractCalc.h"
#include "domain/uEmploymentContract.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollLeave.h"
#include "domain/uSicknessBase.h"
#include "domain/uWorkSchedule.h"
#include "domain/uPayrollCalc.h"
#include "domain/uPayrollOpening.h"
#include "domain/uPayrollPrepare.h"
#include "domain/uPpkMonth.h"
#include "domain/uPpkRules.h"
#include "domain/uWorkRecord.h"
#include "domain/uWorkSchedule.h"
#include "domain/uWorkTimeRecord.h"
#include "domain/uZusFiling.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDbRow.h"
#include "core/uDbValues.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class TdmDatabase;
class TCompanyRepository;

using TPayrollClockFunc = std::function<QDateTime()>;
// Progress of a long run: persons done out of all.
using TPayrollProgressFunc = std::function<void(int done, int total)>;

// A person whose figures on a list a write would change: the gross and the
// amount to pay as stored and as the write would leave them.
struct TPayrollFigureChange {
    qint32 ItemId = 0;
    QString PersonName;
    Currency OldGross;
    Currency NewGross;
    Currency OldNet;
    Currency NewNet;
};
using TPayrollFigureChanges = QList<TPayrollFigureChange>;

// The module name of the payroll schema steps.
inline constexpr char16_t PayrollSchemaModule[] = u"Place";

// Who pays sickness benefits in a year: the payer's own choice, or, left to
// the program, the payer when more than 20 persons were insured for sickness
// on 30 November of the year before (or on the first start within the year of
// a payer that had nobody insured then).
struct TPayrollBenefitsPayer {
    int Year = 0;
    TBenefitsPayer Setting = TBenefitsPayer::bpAuto;
    bool PayerPays = false;
    int Insured = 0;
    QDate CountDate;
    // The explanation shown beside absences.
    QString Text() const;
};

class TPayrollRepository {
public:
    // The connection is not owned. Raises EArgumentNullException without one
    // and EPayrollError for a database other than SQL Server or SQLite. The
    // rates may be absent; no item can be calculated then.
    TPayrollRepository(TdmDatabase* connection, IPayrollRatesProviderPtr rates, IContractRatesProviderPtr contractRates);
    ~TPayrollRepository();
    TPayrollRepository(const TPayrollRepository&) = delete;
    TPayrollRepository& operator=(const TPayrollRepository&) = delete;

    // "SQL Server" or "SQLite", letter case aside.
    static bool IsSupportedProvider(const QString& provider);
    // The contract module's tables (with the companies'), then the pending
    // steps of "Place" once that module has any; a failure raises EPayrollError.
    void CreateSchema();

    TdmDatabase* Connection() const { return FConnection; }
    // The civil-contract repository: the person register of every company.
    TCivilContractRepository& Persons() const { return *FPersons; }
    // The company repository of the person register; payroll keeps none of its own.
    TCompanyRepository& Companies() const;
    const IPayrollRatesProviderPtr& Rates() const { return FRates; }

    // The clock of the audit columns of both repositories.
    QDateTime Now() const { return FClock(); }
    // An empty function restores the system clock.
    void SetClock(TPayrollClockFunc clock);

    // The company exists.
    bool CanUsePayroll(qint32 companyId);
    // EPayrollError "Nie znaleziono firmy (id %d)." when it does not.
    void RequirePayroll(qint32 companyId);

    // Runs a write in a transaction, or inside the caller's when one is open.
    void RunInTransaction(const std::function<void()>& work);

    // --- Employees and employment contracts (uPayrollContracts.cpp) ---
    // The persons of the company's register (employees and contractors alike).
    TContractPersons GetEmployees(qint32 companyId, bool includeInactive);
    // The company's contracts, of one person when personId is not 0; the
    // latest start first.
    TEmploymentContracts GetContracts(qint32 companyId, qint32 personId);
    bool FindContract(qint32 id, TEmploymentContract& contract);
    // "UP/<highest of the year + 1>/<year>".
    QString NextContractNumber(qint32 companyId, int year);
    // Inserts (Id 0) or updates; on return the contract as stored.
    void SaveContract(TEmploymentContract& contract, const QString& user);
    // Deletes the contract with its changes; refused once it is on a list.
    void DeleteContract(qint32 id);

    // --- Changes of terms (uPayrollContracts.cpp) ---
    TEmploymentChanges GetChanges(qint32 contractId);
    void SaveChange(TEmploymentChange& change, const QString& user);
    void DeleteChange(qint32 id);
    TEmploymentTerms TermsOn(const TEmploymentContract& contract, const QDate& date);
    // Warnings shown beside a contract; a null date means its start date.
    QStringList ContractWarnings(const TEmploymentContract& contract, const QDate& date);

    // --- Payroll lists (uPayrollLists.cpp) ---
    // The company's lists, newest first; non-null dates bound the payment day.
    TPayrolls GetPayrolls(qint32 companyId, const QDate& dateFrom, const QDate& dateTo);
    bool FindPayroll(qint32 id, TPayroll& payroll);
    // The list's own row, without its item count and totals (which read
    // every item of the list).
    bool FindPayrollHeading(qint32 id, TPayroll& payroll);
    // The heading of the company's newest list (GetPayrolls' first).
    bool NewestPayrollHeading(qint32 companyId, TPayroll& payroll);
    // The latest payment day of every company's lists and bills (null when
    // none): how far ahead the indicators must already be known.
    QDate LatestPaymentDate();
    // The headings of the company's lists that are not approved (a few): the
    // lists a write to items or a change of a list's status may recalculate.
    TPayrolls DraftPayrollHeadings(qint32 companyId);
    // "LP/<highest of the year + 1>/<year>".
    QString NextPayrollNumber(qint32 companyId, int year);
    // An unsaved list of the month with its number, pay day and accident rate.
    TPayroll NewPayroll(qint32 companyId, int year, int month);
    // Inserts (Id 0) or updates a draft list; on return the list as stored.
    void SavePayroll(TPayroll& payroll, const QString& user);
    // Deletes a draft list with its items, their components and deductions.
    void DeletePayroll(qint32 id);
    void ApprovePayroll(qint32 id, const QString& user);
    // The list's items keep the figures they were approved with (paid, filed,
    // sent to the bank); the drafts that counted them as approved are
    // recalculated, refused when an approved list would change.
    void UnapprovePayroll(qint32 id, const QString& user);
    // What `write` (a recalculation, an item's save, an approval of the list)
    // would do to the gross and the amount to pay of the list's persons:
    // the write runs in a transaction that is rolled back, so nothing stays.
    // Its refusals pass on. The windows ask before such a write of a list
    // whose money was already sent.
    TPayrollFigureChanges FigureChangesOf(qint32 payrollId, const std::function<void()>& write);
    // The company of a list may be changed (it exists).
    void RequireEditablePeriod(const TPayroll& payroll);

    // --- Items and components (uPayrollItems.cpp) ---
    // The items of a list by the person's name (Polish order, letter case
    // aside), then by id.
    TPayrollItems GetItems(qint32 payrollId);
    bool FindItem(qint32 id, TPayrollItem& item);
    // All items of a person on all lists, by id.
    TPayrollItems GetPersonItems(qint32 personId);
    // All items of a company's lists by id; with a year only those whose list
    // year is that year or which are paid in it.
    TPayrollItems GetCompanyItems(qint32 companyId, int year);
    // The items of a company's lists paid in the month, by id (none for a
    // month that is no month).
    TPayrollItems GetCompanyItemsPaidIn(qint32 companyId, int year, int month);

    // --- Calculation of an item (uPayrollItemCalc.cpp) ---
    // Calculates the item in place against the person's items (all of them,
    // stored or being recalculated), bills and priced absence days. Without
    // prepare the item's components, hours and days stay as they are and only
    // gross to net runs (approved items).
    void CalculateWith(TPayrollItem& item, const TPayrollItems& personItems, const TContractBills& personBills,
                       bool prepare, const TAbsenceDays& absenceDays);
    // Calculates an item (new or being edited) from the current data; writes nothing.
    void Calculate(TPayrollItem& item);
    // The payer pays no Labour Fund and FGŚP contributions for the contract in the month.
    bool FundsExemptIn(const TEmploymentContract& contract, int year, int month);

    // --- Recalculation and approved-list protection (uPayrollRecalc.cpp) ---
    struct TApprovedResult {
        qint32 Id = 0;
        QString PayrollNumber;
        Currency Zus;
        Currency Tax;
        Currency Net;
        Currency Ppk;
        // Every stored money figure of the calculated copy (revenue, costs,
        // bases, contributions, tax, PPK, deductions, net and the rest), as
        // filings, payments and printouts read them, and its deductions by
        // title.
        QList<Currency> Figures;
        QList<QPair<qint32, Currency>> Deductions;
    };
    // The approved items of a person and, where taken, the approved bills.
    struct TApprovedResults {
        QList<TApprovedResult> Items;
        TCivilContractRepository::TApprovedBillResults Bills;
        bool WithBills = false;
        // Taken for a write of known reach (TWriteReach): Items holds only
        // the approved items the write can reach, Approved every approved
        // item of the moment.
        bool Narrowed = false;
        QList<qint32> Approved;
    };

    // Recalculates and stores the person's draft items whose list year or
    // payment year is not before the year of fromDate (a null date: all).
    void RecalculateItems(qint32 personId, const QDate& fromDate);
    // The draft items, then the draft contract bills, then the items again.
    void RecalculatePerson(qint32 personId, const QDate& fromDate);
    // Every person of a draft list, refused when an approved list would change.
    void RecalculatePayroll(qint32 payrollId);
    // Every person with items on the company's lists, one transaction per
    // person, each checked against the approved lists; the progress is told
    // after each person.
    void RecalculateCompany(qint32 companyId, const TPayrollProgressFunc& progress);
    // The results of the person's approved items, calculated afresh on their
    // stored components, and with withBills those of the approved bills.
    TApprovedResults ApprovedResultsOf(qint32 personId, bool withBills = true);
    // Refuses (EPayrollError naming the bill or the list) when an approved
    // bill's contributions, tax or net, or any stored figure of an approved
    // item now differs from the snapshot.
    void RequireApprovedUnchanged(qint32 personId, const TApprovedResults& snapshot);
    // Runs a change with the recalculation and check of the given persons
    // (an empty change: the recalculation and check alone).
    void ChangeAndRecalculate(const QList<qint32>& persons, const std::function<void()>& change);
    // The persons having items on any list of the company.
    QList<qint32> CompanyPersons(qint32 companyId);
    // Told after each person is recalculated and checked by the writes that
    // go person by person in one transaction (approving a list, adding the
    // employees, recalculating a list, a change of the PPK settings and the
    // others that recheck their persons): the persons done and all of them,
    // each person once, in the order of the write. An exception it raises
    // stops the write, which is then rolled back whole. Empty: nothing is told.
    void SetProgress(TPayrollProgressFunc progress) { FProgress = std::move(progress); }
    const TPayrollProgressFunc& Progress() const { return FProgress; }

    // --- Adding employees and editing items (uPayrollItemEdit.cpp) ---
    // Adds an item for every contract of the company covering the list's month
    // and not yet on it; the number added.
    int AddEmployees(qint32 payrollId);
    TPayrollItem AddItem(qint32 payrollId, qint32 contractId, const QString& user);
    // Saves a new or changed item; on return the item as stored after the
    // recalculation. A stored item is saved over the version the editor read
    // (asRead): when another user saved any input of it meanwhile (hours,
    // overtime, night hours, notes, components), the save is refused with
    // EPayrollConflictError.
    void SaveItem(TPayrollItem& item, const TPayrollItem& asRead);
    // The same without the editor's reading: the last save wins.
    void SaveItem(TPayrollItem& item);
    void DeleteItem(qint32 id);
    // The item's warnings, the notes of its calculation on indicator values
    // it lacked among them.
    QStringList ItemWarnings(const TPayrollItem& item);
    // The numbers of the other lists that carry the salary of the item's
    // contract for its month (approved, or stored before it); empty when the
    // item carries the whole month itself or the contract is not found.
    QStringList MonthSalaryLists(const TPayrollItem& item);

    // --- Absences (uPayrollAbsences.cpp, uPayrollAbsencesPay.cpp) ---
    // The company's absences (of one person when personId is not 0) touching
    // from..to (a null bound leaves that side open), by first day then id.
    TAbsences GetAbsences(qint32 companyId, qint32 personId, const QDate& from, const QDate& to);
    bool FindAbsence(qint32 id, TAbsence& absence);
    // Inserts (Id 0) or updates; on return the absence as stored.
    void SaveAbsence(TAbsence& absence, const QString& user);
    // Refused with EPayrollConflictError when the stored version is not the
    // one the caller holds; an absence already gone is nothing to do.
    void DeleteAbsence(qint32 id, qint32 version);
    // The priced days of every absence of the person.
    TAbsenceDays AbsenceDays(qint32 personId);
    // AbsenceDays of each of the persons with an absence touching from..to,
    // from one read of those absences (uPayrollMonthReads.cpp); a person
    // left out has no absence day in from..to.
    QHash<qint32, TAbsenceDays> AbsenceDaysTouching(qint32 companyId, const QList<qint32>& persons, const QDate& from,
                                                    const QDate& to);
    // The days an unsaved (or edited) absence would have; stored absences
    // it overlaps are left out rather than refused.
    TAbsenceDays PreviewAbsence(const TAbsence& absence);
    // The person's employment contracts, latest start first.
    TEmploymentContracts PersonContracts(qint32 personId);
    // The days of the person's absences priced from the person's items.
    TAbsenceDays CalculateAbsenceDays(qint32 personId, const TPayrollItems& personItems, const TAbsences& absences);
    // Variable pay and hours of the approved items of the three calendar
    // months before the month of `month`.
    void PreviousMonthsVariablePay(const TPayrollItems& items, const TEmploymentContracts& contracts,
                                   const QDate& month, Currency& amount, Currency& hours, int& months);

    // --- Sickness settings and sick-pay inputs (uPayrollSickness.cpp) ---
    TSicknessSettings SicknessSettings(qint32 personId);
    TSicknessBaseMonths SicknessBaseMonths(const TPayrollItems& items, const TEmploymentContracts& contracts);
    // The benefit base of a chain starting on the day, with its rule.
    Currency SicknessBaseOn(const QDate& day, const TSicknessBaseMonths& months, const TEmploymentContracts& contracts,
                            QString& rule);
    // Persons insured for sickness in the company on the day, each once.
    int SicknessInsuredOn(qint32 companyId, const QDate& date);
    TPayrollBenefitsPayer BenefitsPayer(qint32 companyId, int year);
    // The contribution base of a person on parental leave since leaveStart,
    // within the limits of the month of `month`.
    Currency ParentalLeaveBase(qint32 personId, const QDate& leaveStart, const QDate& month, QString& rule);

    // --- Leave year and leave adjustments (uPayrollLeave.cpp) ---
    TLeaveAdjustments GetLeaveAdjustments(qint32 companyId, qint32 personId, int year);
    void AddLeaveAdjustment(TLeaveAdjustment& adjustment, const QString& user);
    void DeleteLeaveAdjustment(qint32 id);
    TLeaveAdjustments PersonLeaveAdjustments(qint32 personId);
    TLeaveYear LeaveYear(qint32 personId, int year);
    TLeaveYear PreviewLeaveYear(const TAbsence& absence, int year);
    TLeaveYear LeaveYearFrom(qint32 personId, int year, const TPayrollItems& items, const TAbsenceDays& days);
    // The leave year of each of the given persons of the company, equal to
    // their LeaveYear, from one read each of the company's contracts,
    // absences, adjustments and list years (uPayrollLeaveYears.cpp): only the
    // persons with absences have their items read, to price their days. A
    // person whose days cannot be priced keeps an empty year and the refusal.
    struct TPersonLeaveYear {
        qint32 PersonId = 0;
        TLeaveYear Leave;
        QString Error;
    };
    QList<TPersonLeaveYear> LeaveYears(qint32 companyId, const QList<qint32>& personIds, int year);
    // The priced days of each given person's absences, equal to their
    // AbsenceDays, from one read of the company's absences and a few of the
    // items of those persons with absences (uPayrollAbsencesOfCompany.cpp); a
    // person whose days cannot be priced keeps none and the refusal.
    struct TPersonAbsenceDays {
        qint32 PersonId = 0;
        TAbsenceDays Days;
        QString Error;
    };
    QList<TPersonAbsenceDays> AbsenceDaysOf(qint32 companyId, const QList<qint32>& personIds);
    // The same days of only those absences that end on or after `from` (of
    // every absence when `from` is null), priced from only the months of
    // items those days can reach.
    QList<TPersonAbsenceDays> AbsenceDaysFrom(qint32 companyId, const QList<qint32>& personIds, const QDate& from);
    // Refuses an absence that takes a year past a leave limit.
    void RequireLeaveLimits(const TAbsence& absence, const TPayrollItems& items, const TAbsenceDays& days);

    // --- Opening data from an earlier program (uPayrollOpening.cpp) ---
    TPayrollOpenings GetOpenings(qint32 companyId, qint32 personId);
    bool FindOpening(qint32 personId, int year, TPayrollOpening& opening);
    void SaveOpening(TPayrollOpening& opening, const QString& user);
    void DeleteOpening(qint32 id);

    // --- Working time: night time, schedules, work records (uPayrollSchedules.cpp) ---
    // Minutes after midnight; 1320 (22:00) while the company keeps none.
    int NightStartMinute(qint32 companyId);
    // 1260..1380; a new value recalculates every person with a schedule.
    void SaveNightStartMinute(qint32 companyId, int minute);
    // The settings of the earliest-started contract in force on the date;
    // false (and the defaults) when none is.
    bool ScheduleSettingsOn(qint32 personId, const QDate& date, TScheduleSettings& settings);
    TScheduleDays GetSchedule(qint32 personId, const QDate& from, const QDate& to);
    // Replaces the person's schedule of the period with the given days.
    void SaveSchedule(qint32 companyId, qint32 personId, const QDate& from, const QDate& to,
                      const TScheduleDays& days, const QString& user);
    TWorkRecordDays GetWorkRecords(qint32 personId, const QDate& from, const QDate& to);
    // Replaces the day's record; on return the record as stored.
    void SaveWorkRecord(TWorkRecordDay& record, const QString& user);
    void DeleteWorkRecord(qint32 personId, const QDate& day);
    TWorkTimeCard WorkTimeCard(qint32 personId, int year, int month);
    bool HasSchedule(qint32 personId, int year, int month);

    // --- Deduction titles (uPayrollDeductionTitles.cpp) ---
    // With what was deducted so far; by person name, kind, order and start.
    TDeductionTitles GetDeductions(qint32 companyId, qint32 personId);
    bool FindDeduction(qint32 id, TDeductionTitle& title);
    // Inserts (Id 0) or updates; on return the title as stored.
    void SaveDeduction(TDeductionTitle& title, const QString& user);
    // Deletes a title with its deductions; refused once used on an approved list or bill.
    void DeleteDeduction(qint32 id);
    // The deductions made in the company (of one title when titleId is not
    // 0), newest payment first, payroll before bills on the same day.
    QList<TDeductionHistoryLine> GetDeductionHistory(qint32 companyId, qint32 titleId);
    // The net of a full-time minimum wage of the person in the month of the date.
    Currency ContractFreeAmount(qint32 personId, const QDate& date);

    // --- Employees' ZUS registrations (uPayrollZusRegistrations.cpp) ---
    // Every filed registration of the company by person, event day and kind.
    TPayrollZusFilings GetZusFilings(qint32 companyId);
    // Records the registration as filed on FiledOn; an empty FiledOn withdraws it.
    void SaveZusFiling(qint32 companyId, const TPayrollZusFiling& filing, const QString& user);

    // --- PPK settings and members (uPayrollPpk.cpp, uPayrollPpkMonth.cpp) ---
    // By ValidFrom, then Id.
    TPpkSettingsList GetPpkSettings(qint32 companyId);
    // A change recalculates every person paid by the company in one
    // transaction, telling the progress (SetProgress) after each person.
    void SavePpkSettings(TPpkSettings& settings, const QString& user);
    void DeletePpkSettings(qint32 id);
    // Of one person when personId is not 0; by person name, then DateFrom.
    TPpkMembers GetPpkMembers(qint32 companyId, qint32 personId);
    void SavePpkMember(TPpkMember& member, const QString& user);
    void DeletePpkMember(qint32 id);
    // Inactive for a person missing from the register.
    TPpkRates PpkRatesOn(qint32 personId, const QDate& date);
    // The month's contributions, lines by person name, then item.
    TPpkMonth PpkMonth(qint32 companyId, int year, int month);
    // The employer's PPK duties on the day, with the employer contributions
    // that became income without any pay to take the tax advance from.
    TPpkNotices PpkNotices(qint32 companyId, const QDate& today);

    // Off: an operation reads the person's statements, absences and PPK
    // entries again for every item, prepares every statement anew and
    // checks every approved item of its persons, not only those it can
    // reach, as before these reads were kept (for tests that compare the
    // two; on by default).
    void SetCalcReadsKept(bool kept);
    // The rows of a read through a statement prepared once for the operation
    // (afresh outside one); the statement is free again when this ends.
    class TKeptRow {
    public:
        explicit TKeptRow(TDbRow row);
        TKeptRow(TDbRow& kept, bool& busy);
        ~TKeptRow();
        TKeptRow(const TKeptRow&) = delete;
        TKeptRow& operator=(const TKeptRow&) = delete;
        TDbRow& operator*() const { return *FRow; }

    private:
        std::optional<TDbRow> FOwn;
        TDbRow* FRow = nullptr;
        bool* FBusy = nullptr;
    };
    TKeptRow SelectKept(const QString& sql, const TSqlParams& params);
    // A write through a statement prepared once for the operation; the rows
    // it changed.
    int ExecKept(const QString& sql, const TSqlParams& params);
    // The person's contracts in the company as the calculation in progress
    // reads them (GetContracts, kept for the person's set of passes).
    TEmploymentContracts CalcPersonContracts(qint32 companyId, qint32 personId);
    // False only when the person has no bonus grant and no jubilee award at
    // all (counted once for the person's set of passes; always true outside
    // an operation).
    bool CalcPersonMayHaveBonuses(qint32 personId);
    // The person's contracts with an item on the list, stored: from the
    // person's items kept by a recalculation of many persons, else read.
    QList<qint32> CalcContractsOnList(qint32 payrollId, qint32 personId);

private:
    struct TCalcCache;
    friend class TCalcScope;
    // Bonuses and jubilee awards read the absence days through the seams below.
    friend class TPayrollBonusRepository;
    friend class TPersonReadScope;
    friend class TItemsKeptScope;
    // The documents read the person's deduction titles as the item calculation does.
    friend class TPayrollDocumentSource;
    // The bill hooks read the person's payroll data (uPayrollBillHooks.cpp).
    friend class TPayrollContractIncome;
    friend class TPayrollBillDeductions;
    using TSnapshot = QList<QPair<qint32, TApprovedResults>>;
    TDbRow* RunKept(const QString& sql, const TSqlParams& params, bool*& busy);

    // Items and their writes.
    // The items of the condition by id; byPerson: by person, each person's
    // by id.
    // `expected`: about how many items the condition gives (room made ahead).
    // `indicatorNotes` false, by person on the item's own columns: the items
    // come without the notes of missing indicators, for a calculation, which
    // makes the notes of each item it calculates anew.
    TPayrollItems QueryItems(const QString& condition, const TSqlParams& params, bool byPerson = false,
                             qsizetype expected = 0, bool indicatorNotes = true);
    TPayrollItems QueryItemsOfOneState(const QString& condition, const TSqlParams& params, bool byPerson,
                                       qsizetype expected, bool indicatorNotes);
    qint32 InsertItem(const TPayrollItem& item);
    void WriteComponents(const TPayrollItem& item);
    void StoreItemResult(const TPayrollItem& item);
    void SaveItemOver(TPayrollItem& item, const TPayrollItem* asRead);
    void RequireDraftList(const TPayroll& payroll);
    // The list read under the write lock; refused unless it is a draft
    // (EPayrollError `missing` when it is gone).
    TPayroll DraftListNow(qint32 payrollId, const QString& missing);

    // What a write changes of its persons' pay, when it is known: the draft
    // items it recalculates, the items it adds, and the inputs of the
    // calculation it changes for pay from a day on. The approved items none
    // of these can reach need no calculation before and after.
    struct TWriteReach {
        bool Known = false;
        QDate InputsFrom;  // null: no input changed
        TPayrollItems Added;
    };
    // A write whose only change to its persons' pay is the recalculation of
    // their draft items (and the items given, which it adds).
    static TWriteReach DraftsOnly(const TPayrollItems& added = {}) { return {true, QDate(), added}; }
    // Snapshot and recheck of several persons.
    TSnapshot Snapshot(const QList<qint32>& persons);
    TSnapshot Snapshot(const QList<qint32>& persons, const TWriteReach& reach);
    TApprovedResults ReachableResultsOf(qint32 personId, const TWriteReach& reach);
    TPayrollItems PersonItemPlaces(qint32 personId);
    // The places of the person's items, from the kept items when there are.
    TPayrollItems ItemPlacesOf(qint32 personId);
    // Whether the person has any contract bill (true when it cannot be told).
    bool PersonHasBills(qint32 personId);
    TApprovedResult ApprovedResultOf(const TPayrollItem& stored, const TPayrollItems& items, const TContractBills& bills);
    void RecalculateAndCheck(const TSnapshot& snapshot, const QDate& fromDate);
    // After a list's status changed: each person's draft items recalculated,
    // checked against the approved items as they stand with the new status.
    void RecalculateDraftsAndCheck(const QList<qint32>& persons);
    QList<qint32> PersonsWithDrafts(qint32 payrollId);

    // Reads of a calculation, kept for one operation (uPayrollItemCalc.cpp).
    TPayrollRates RatesOn(const QDate& date);
    bool CachedContract(qint32 id, TEmploymentContract& contract);
    bool CachedPerson(qint32 id, TContractPerson& person);
    TEmploymentChanges CachedChanges(qint32 contractId);
    TPersonStatement CachedStatement(qint32 personId, const QDate& day);
    TEmploymentContracts CachedPersonContracts(qint32 companyId, qint32 personId);
    TAbsences CachedAbsences(qint32 personId);
    // The person's items within a TItemsKeptScope (uPayrollRecalc.cpp).
    TPayrollItems KeptPersonItems(qint32 personId);
    // The order in which a recalculation within a TItemsKeptScope will ask
    // for the persons' items: they are then read a group at a time.
    void PersonsInTurn(const QList<qint32>& persons);
    void ReadItemsAhead(qsizetype from);
    // The persons of the group read ahead from the turn `from` on, as a
    // statement names them ("IN (:o0, ...)") with its values.
    struct TPersonGroup {
        QList<qint32> Persons;
        QString In;
        TSqlParams Params;
    };
    const TPersonGroup& PersonGroupAhead(qsizetype from);
    // The persons as a statement names them, the names of their values
    // starting with `prefix`.
    static TPersonGroup GroupOf(const QList<qint32>& persons, const QString& prefix);
    // Within an approval's TItemsKeptScope: the persons of its list are read
    // from the part of their items the calculation of their drafts can
    // count (uPayrollItemsReach.cpp).
    void LimitItemsToReach(qint32 payrollId);
    // The first of the person's items the calculation of the person's
    // drafts can count (0: any item).
    qint32 ItemsFromIdOf(qint32 personId, bool hasBills);
    qint32 FirstItemIdFrom(const QDate& month, bool paid);
    QSet<qint32> PersonsWithBills(const TPersonGroup& group);
    TPayrollItems ReadGroupItems(const TPersonGroup& group, qsizetype expected);
    void ReadDeductedUnread(const QList<qint32>& persons, qint32 fromId);
    // What the person's items not read deducted on the title (0 when all
    // were read).
    Currency DeductedBeforeKeptItems(qint32 personId, qint32 titleId) const;
    // The contracts, PPK entries and deduction titles of that group, as
    // ReadItemsAhead reads their items.
    void ReadContractsAhead(qsizetype from);
    void ReadPpkMembersAhead(qsizetype from);
    void ReadDeductionTitlesAhead(qsizetype from);
    void ReadPersonsAhead(qsizetype from);
    void ReadStatementsAhead(qsizetype from);
    void ReadAbsencesAhead(qsizetype from);
    void ReadOpeningsAhead(qsizetype from);
    // Which persons of that group have any day of a work schedule at all.
    void ReadScheduledAhead(qsizetype from);
    void ItemsStored(qint32 personId, const QList<qint32>& itemIds);
    void ListStatusChanged(qint32 payrollId);
    TContractBills PersonBills(qint32 personId);
    void FillPpkAndDeductions(TPayrollCalcContext& context, const TPayrollItem& item, const TContractPerson& person,
                              const TPayrollItems& personItems, const TContractBills& personBills);

    // Seams of the inputs kept elsewhere (uPayrollInputs.cpp): each gives
    // nothing until its data are stored.
    TAbsences PersonAbsences(qint32 personId);
    TAbsenceDays CalculateAbsenceDays(qint32 personId, const TAbsences& absences, const TPayrollItems& personItems)
    {
        return CalculateAbsenceDays(personId, personItems, absences);
    }
    bool BenefitsPayerPays(qint32 companyId, int year);
    TPayComponents BonusComponents(const TPayrollItem& item, const TEmploymentContract& contract, bool firstOfContract,
                                   const TAbsenceDays& absenceDays);
    void PrepareLeaveEquivalent(TPayrollPrepareInput& input, const TPayrollItem& item,
                                const TEmploymentContract& contract, const TPayrollItems& personItems);
    void ScheduleInputs(TPayrollPrepareInput& input, const TPayrollItem& item, const TEmploymentContract& contract,
                        const TAbsenceDays& absenceDays);
    TPayrollOpenings PersonOpenings(qint32 personId);
    TPpkRates PersonPpkRates(qint32 companyId, const TContractPerson& person, const QDate& day);
    // The company's PPK settings in force on the day make the employer's
    // contribution income of the same month.
    bool PpkIncomeSameMonth(qint32 companyId, const QDate& day);
    TDeductionTitles PersonDeductionTitles(qint32 personId);

    // The absences of the given persons of the company by person, and the
    // items of those with absences (uPayrollAbsencesOfCompany.cpp).
    // With forPricing only the approved items, with only the fields absence
    // pay is priced from (QueryPricingItems).
    // With `pricedFrom` given, the items are only those that the pricing of
    // the days of absences ending on or after it reaches (ReadItemsReached).
    void ReadAbsentPersons(qint32 companyId, const QList<qint32>& personIds, std::map<qint32, TAbsences>& absences,
                           std::map<qint32, TPayrollItems>& items, bool forPricing = false,
                           const QDate& pricedFrom = QDate());
    // The approved items of the absent persons from the months the pricing
    // of their absences ending on or after `from` can reach, each person's
    // equal in what that pricing reads to their own items
    // (uPayrollAbsencesReach.cpp).
    void ReadItemsReached(qint32 companyId, const QDate& from, const std::map<qint32, TAbsences>& absences,
                          std::map<qint32, TPayrollItems>& items);
    // By person, each person's by id.
    TPayrollItems QueryPricingItems(const QString& condition, const TSqlParams& params);
    // AbsenceDaysOf's pricing; with keepErrors false a person's refusal
    // passes through instead of being kept with the person.
    QList<TPersonAbsenceDays> PriceAbsentPersons(qint32 companyId, const QList<qint32>& personIds, bool keepErrors,
                                                 const QDate& from = QDate());
    QList<TPersonAbsenceDays> PriceAbsentPersonsOfOneState(qint32 companyId, const QList<qint32>& personIds,
                                                           bool keepErrors, const QDate& from);
    // Absences (uPayrollAbsences.cpp).
    TAbsences QueryAbsences(const QString& condition, const TSqlParams& params);
    // Every absence of the company's persons, in the order of QueryAbsences.
    TAbsences CompanyAbsences(qint32 companyId);
    // The one write behind SaveAbsence and DeleteAbsence; the id written.
    qint32 ChangeAbsence(const TAbsence& absence, qint32 removeId, const QString& user);
    void RequireApprovedAbsenceDaysUnchanged(const TPayrollItems& items, const TAbsenceDays& before,
                                             const TAbsenceDays& after);

    // The hooks on the contract side (uPayrollHooks.cpp).
    void InstallContractHooks();
    QString PersonUsage(qint32 personId);

    // Working time (uPayrollSchedules.cpp).
    TEmploymentContracts WorkTimeContracts(qint32 personId);
    void ChangeWorkTime(qint32 companyId, qint32 personId, const QDate& firstDay, const std::function<void()>& change);
    TWorkTimeCard WorkTimeCardFor(qint32 personId, int year, int month, const TAbsenceDays& absenceDays);
    void ScheduleInputsOf(TPayrollPrepareInput& input, const TPayrollItem& item, const TEmploymentContract& contract,
                          const TAbsenceDays& absenceDays);
    void RequireDayNotApproved(const TPayrollItems& personItems, const QDate& day);

    // Deduction titles (uPayrollDeductionTitles.cpp).
    TDeductionTitles QueryDeductions(const QString& condition, const TSqlParams& params, bool totals);
    TDeductionTitles QueryPersonDeductionTitles(qint32 personId);

    // PPK (uPayrollPpk.cpp).
    TPpkMembers QueryPpkMembers(const QString& condition, const TSqlParams& params);
    TPpkSettingsList CachedPpkSettings(qint32 companyId);
    TPpkMembers CachedPpkMembers(qint32 companyId, qint32 personId);
    TPpkRates PersonPpkRatesOf(qint32 companyId, const TContractPerson& person, const QDate& day);
    bool PpkIncomeSameMonthOf(qint32 companyId, const QDate& day);
    // The change in one transaction with every person paid by the company,
    // the reach of the change taken under the write lock.
    void RecalculateCompanyWith(qint32 companyId, const std::function<TWriteReach()>& reach,
                                const std::function<void()>& change);
    static TWriteReach PpkSettingsReach(const TPpkSettings* before, const TPpkSettings* after);

private:
    TPayrolls QueryPayrolls(const QString& condition, const TSqlParams& params);
    QList<qint32> PayrollPersons(qint32 payrollId);
    TEmploymentContracts QueryContracts(const QString& condition, const TSqlParams& params);

    TdmDatabase* FConnection = nullptr;
    std::unique_ptr<TCivilContractRepository> FPersons;
    IPayrollRatesProviderPtr FRates;
    TPayrollClockFunc FClock;
    std::unique_ptr<TCalcCache> FCache;
    TPayrollProgressFunc FProgress;
    // The list whose items a withdrawal of its approval leaves as they are.
    qint32 FKeptFiguresList = 0;
};
