#pragma once
// The e-ZLA import: what a certificate changes in the absences of an
// employee. This part holds the rules that work on runs of days: clipping a
// certificate's period to the employment contracts, the days not on annual
// leave, the interruption of an annual leave by sickness (art. 166 of the
// Labour Code: leave days not used because of sickness are granted at
// another time), the shortening of the stored absences of a certificate, the
// approved payroll lists over a period, and notes. All of them are functions
// of their inputs; both ends of a period are included.

#include "core/uCompany.h"
#include "domain/uCivilContract.h"
#include "domain/uEmploymentContract.h"
#include "ezla/uEzla.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollItem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TDayRange {
    QDate DateFrom;
    QDate DateTo;
};

using TDayRanges = QList<TDayRange>;

// Narrows from..to to the days the person's contracts cover. False, with the
// error, when no day is covered or the covered days have a gap; on success
// the note names the days left out before or after the contracts.
bool ClipEzlaPeriodToContracts(const TEmploymentContracts& contracts, qint32 personId, QDate& from, QDate& to,
                               QString& note, QString& error);
// The runs of days of from..to on which none of the absences is an annual
// leave, ascending.
TDayRanges EzlaFreeDayRanges(const TAbsences& absences, const QDate& from, const QDate& to);
// Splits or removes an annual leave that a sickness from..to interrupts,
// appending to the leave changes (the part or parts that remain; a second
// part is a new absence), the leave deletions (a leave wholly inside the
// sickness), the leaves before (the leave as it was) and the notes.
void InterruptEzlaLeave(const TAbsence& leave, const QDate& from, const QDate& to, const TAbsenceDays& days,
                        TAbsences& changes, TAbsences& deletions, TAbsences& before, QStringList& notes);
// The absence of the certificate (absences ordered by DateFrom) that ends
// after the new last day, cut to end on it; false with the error when a later
// absence would have to go or nothing ends after that day.
bool ShortenEzlaAbsences(const TAbsences& absences, const QDate& newLastDay, TAbsence& result, QString& error);
// The numbers of the approved lists whose items' periods overlap from..to,
// each once, joined by ", ".
QString ApprovedEzlaPayrolls(const TPayrollItems& items, const QDate& from, const QDate& to);
// The old notes, trimmed, "; " and the note; at most 500 characters.
QString AppendEzlaNote(const QString& notes, const QString& note);

// ---- Planning and applying an import -----------------------------------


enum TEzlaImportAction { eaAdd, eaInterruptLeave, eaUpdate, eaDelete, eaSkip, eaError };

struct TEzlaImportActionHelper {
    static QString Caption(TEzlaImportAction action);
};

struct TEzlaImportRow {
    TEzlaDocument Document;
    qint32 PersonId = 0;
    QString PersonName;
    TEzlaImportAction Action = eaError;
    TAbsenceKind Kind = akSickness;
    QDate DateFrom;
    QDate DateTo;
    TAbsences Absences;
    TAbsences LeaveChanges;
    TAbsences LeaveDeletes;
    TAbsences LeavesBefore;
    QString Message;
    bool Selected = false;
    bool Done = false;
    QString Result;
};

using TEzlaImportRows = QList<TEzlaImportRow>;

struct TEzlaImportRowHelper {
    static bool CanApply(const TEzlaImportRow& row);
};

// What the import reads of the company's staff data and writes back: the
// program gives it one over the payroll repository, tests one of records.
class IEzlaImportStore {
public:
    virtual ~IEzlaImportStore() = default;
    // The company's persons, inactive ones included.
    virtual TContractPersons GetEmployees(qint32 companyId) = 0;
    virtual TEmploymentContracts GetContracts(qint32 companyId) = 0;
    // Every stored absence of the company, by DateFrom then id.
    virtual TAbsences GetAbsences(qint32 companyId) = 0;
    virtual TAbsenceDays AbsenceDays(qint32 personId) = 0;
    virtual TPayrollItems GetPersonItems(qint32 personId) = 0;
    virtual bool FindAbsence(qint32 id, TAbsence& absence) = 0;
    // Validates, stores and gives back the stored record (new id, version);
    // raises EPayrollError when storage refuses.
    virtual void SaveAbsence(TAbsence& absence, const QString& user) = 0;
    // Refuses (EPayrollError) when the stored version differs.
    virtual void DeleteAbsence(qint32 id, qint32 version) = 0;
    // Runs the work in one transaction: everything of it is stored, or
    // nothing when it raises.
    virtual void InTransaction(const std::function<void()>& work) = 0;
};

class TEzlaImport {
public:
    TEzlaImport(IEzlaImportStore* store, const TCompany& company);
    static TAbsenceKind KindOf(const TEzlaDocument& document);
    TEzlaImportRows Plan(const TEzlaDocuments& documents);
    // Writes the ticked rows, each in one transaction; the number of rows
    // written.
    int Apply(TEzlaImportRows& rows, const QString& userName);

private:
    bool FindPerson(const QString& pesel, qint32& id, QString& name) const;
    TAbsences AbsencesWithKey(const QString& key) const;
    TAbsences PersonAbsences(qint32 personId) const;
    TEzlaImportRow PlanCertificate(const TEzlaDocument& document, const TEzlaDocuments& losses, QStringList& usedKeys);
    TEzlaImportRow PlanLossOfValidity(const TEzlaDocument& document);
    void PlanNew(TEzlaImportRow& row, const TEzlaDocument& d, const TDayRanges& free, int leaveDays,
                 const QString& careText, QStringList& notes, QStringList& tags);

    IEzlaImportStore* FStore;
    TCompany FCompany;
    TContractPersons FPersons;
    TEmploymentContracts FContracts;
    TAbsences FAbsences;
};
