#pragma once
// Figures of the HR documents of an employment contract: the notice period
// that applies to it (art. 34 of the Labour Code for a probation contract,
// art. 36 § 1 for the others) and the employee's length of employment with
// the employer. Pure calculations on records the caller has loaded; every
// date is a whole day.

#include "domain/uEmploymentContract.h"

#include <QDate>
#include <QString>

struct TEmploymentNotice {
    QString Text;   // "3 dni robocze", "1 tydzień", "2 tygodnie", "1 miesiąc", "3 miesiące"
    QString Basis;  // "art. 34 pkt 1 KP" ... "art. 36 § 1 pkt 3 KP"
    QDate EndDate;  // the last day of the notice period
    QString ServiceText;
};

// Calendar days up to and including the date that lie within at least one
// of the contracts (overlaps count once, gaps nothing).
int ServiceDays(const TEmploymentContracts& contracts, const QDate& date);
// The earliest start; a null date for an empty list.
QDate FirstStartDate(const TEmploymentContracts& contracts);
// The Saturday closing the week (Sunday to Saturday) of the date, plus
// 7 days a week.
QDate NoticeEndWeeks(const QDate& date, int weeks);
// The last day of the month `months` after the date's month.
QDate NoticeEndMonths(const QDate& date, int months);
// The notice period of the contract given on the notice date; `contracts`
// are the employee's contracts with this employer (the contract among them).
// The length of employment is counted at the notice date and again at the
// end of the notice period, so a threshold reached during the notice
// lengthens it.
TEmploymentNotice NoticePeriod(const TEmploymentContract& contract, const TEmploymentContracts& contracts,
                               const QDate& noticeDate);
