#pragma once
// Rules of employee capital plans (PPK) over records handed in by the caller.
// Pure functions.

#include "domain/uEmploymentContract.h"

#include <QDate>

// The day on which the employee completes three months of employment with the
// employer; a null date when no contract of the person is in force on the day.
// employmentStart receives the start of the continuous employment in force on
// the day (null with it): the earliest start among the person's contracts in
// force then, moved back through earlier contracts ending no earlier than the
// day before it.
QDate PpkObligationDate(const TEmploymentContracts& contracts, qint32 personId, const QDate& day,
                        QDate& employmentStart);
QDate PpkObligationDate(const TEmploymentContracts& contracts, qint32 personId, const QDate& day);
