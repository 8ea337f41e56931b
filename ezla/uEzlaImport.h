#pragma once
// The e-ZLA import: what a certificate changes in the absences of an
// employee. This part holds the rules that work on runs of days: clipping a
// certificate's period to the employment contracts, the days not on annual
// leave, the interruption of an annual leave by sickness (art. 166 of the
// Labour Code: leave days not used because of sickness are granted at
// another time), the shortening of the stored absences of a certificate, the
// approved payroll lists over a period, and notes. All of them are functions
// of their inputs; both ends of a period are included.

#include "domain/uEmploymentContract.h"
#include "domain/uPayrollAbsence.h"
#include "domain/uPayrollItem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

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
