#pragma once
// The content of an employment certificate (świadectwo pracy, the model in
// force since 2024) for one person: the header and points 1 to 8, built from
// the person's employment contracts and their changes, absence days, leave
// year, deduction titles and approved payroll items. What the data cannot
// give becomes a fixed text, and what the employer must still enter or check
// a line of Warnings, printed after the certificate. Nothing is written.

#include "documents/uEmploymentDocumentSource.h"
#include "documents/uZ3Period.h"
#include "domain/uPayrollError.h"

#include <QDate>
#include <QStringList>

class EEmploymentDocumentError : public EPayrollError { using EPayrollError::EPayrollError; };

struct TCertificateSeizure {
    QString Creditor;
    QString Reference;
    Currency Debt;
    Currency Deducted;
    Currency Remaining;
};

struct TEmploymentCertificate {
    QString EmployerName;
    QString EmployerAddress;
    QString EmployerNip;
    QString EmployerRegon;
    QString Place;
    QDate IssueDate;
    TContractPerson Person;
    QString PersonNames;
    TZ3Periods Periods;  // Code: the work-time fraction "1/2"
    QDate EmploymentFrom;
    QDate EmploymentTo;
    QStringList Positions;
    bool Ended = false;
    bool Expiry = false;
    QString TerminationText;
    QString TerminationSide;
    QString ShortenedNotice;
    int Year = 0;
    QString ForceMajeureText;
    QString LeaveText;
    QString LeaveOnDemandText;
    QString LeaveEquivalentText;
    QString CarerLeaveText;
    TZ3Periods UnpaidLeave;
    QString PaternityText;
    QString ParentalText;
    TZ3Periods ParentalLeave;
    QString ParentalLeaveText;
    QString ProtectionText;
    QString ChildCareText;
    QString RemoteWorkText;
    int SickPayDays = 0;
    QString Year2003Text;
    QString MilitaryText;
    QString SpecialWorkText;
    QString AdditionalText;
    TZ3Periods NonContributory;
    QList<TCertificateSeizure> Seizures;
    QStringList Supplementary;
    QStringList Warnings;
};

class TEmploymentCertificateBuilder {
public:
    // Loads everything; EEmploymentDocumentError for a missing person,
    // company or employment contract. A null issue date is today.
    TEmploymentCertificateBuilder(IEmploymentDocumentSource* source, qint32 personId, const QDate& issueDate);
    TEmploymentCertificate Build(bool includePay);
    // The last open-ended contract in start order, else the one with the
    // latest end.
    TEmploymentContract LastContract() const;

private:
    void FillHeader(TEmploymentCertificate& c) const;
    void FillPeriods(TEmploymentCertificate& c) const;
    void FillPositions(TEmploymentCertificate& c) const;
    void FillTermination(TEmploymentCertificate& c) const;
    void FillLeave(TEmploymentCertificate& c) const;
    void FillAbsences(TEmploymentCertificate& c) const;
    void FillOtherPoints(TEmploymentCertificate& c) const;
    void FillSeizures(TEmploymentCertificate& c) const;
    void FillSupplementary(TEmploymentCertificate& c, bool includePay) const;

    IEmploymentDocumentSource* FSource;
    qint32 FPersonId;
    QDate FIssueDate;
    TCompany FCompany;
    TContractPerson FPerson;
    TEmploymentContracts FContracts;
    QList<TEmploymentChanges> FChanges;
    TAbsenceDays FDays;
};

TEmploymentCertificate BuildEmploymentCertificate(IEmploymentDocumentSource* source, qint32 personId,
                                                  const QDate& issueDate, bool includePay);

// ---- Texts shared with the other HR documents --------------------------
QString WorkTimeFractionText(int numerator, int denominator);
QString PersonFullName(const TContractPerson& person);
QString AddressPlace(const QString& addressLine);
QString TerminationDescription(const TEmploymentContract& contract);
QString TerminationSideText(const TEmploymentContract& contract);
QString PeriodText(const QDate& from, const QDate& to);
QString PeriodsText(const TZ3Periods& periods, bool withCodes);
QString LeaveDaysText(const Currency& days, const Currency& hours);
// "0.##" in the user's decimal separator.
QString DecimalText(const Currency& value);
TZ3Periods CollectDayPeriods(const TAbsenceDays& days, int year, const std::function<bool(const TAbsenceDay&)>& take,
                             const std::function<QString(const TAbsenceDay&)>& code);
