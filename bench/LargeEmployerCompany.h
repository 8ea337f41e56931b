#pragma once
// The company of a large employer that the benchmarks of the whole program
// read (at its default size): 2,000 employees on employment contracts started from 2020 on (a tenth
// part-time, one in twenty paid by the hour), PPK for somewhat more than half
// of them, 300 deduction titles, a quarterly bonus for 400 people, 150
// absences (sickness and leave) in every month, the 36 monthly lists before
// the month of today approved and the list of this month a draft of 2,000
// with its own 150 absences and 100 one-off awards; in every month before
// the draft 40 awards paid on a second list of the month: about 75,000
// payroll items.
//
// It is made through the program's own session and repositories, as a clerk
// would make it month by month, into a SQLite file in the build folder. That
// takes minutes, so the file is made once and copied for every run that
// writes. Its name carries the generator's version, the size and the month
// of the draft: a changed generator, or another month, makes a new file. The same
// month always gives the same data (no clock and no random source but a
// seeded one).

#include <QDate>
#include <QString>

namespace LargeEmployer {

// Raise it whenever the generator changes what it makes.
inline constexpr int Version = 2;

inline constexpr int ApprovedMonths = 36;

// The size of the company: 2,000 employees, or the number the environment
// variable PELVO_BENCH_EMPLOYEES gives (10,000 for the growth of the
// program's cost with the company, bench/large_employer_growth.py). The
// titles, bonuses, absences and awards grow with it in proportion.
int Employees();
int DeductionTitles();
int QuarterlyBonusPersons();
int AbsencesPerMonth();
int DraftBonuses();
// Awards of each month before the draft, paid on a second list of the month.
int MonthlyAwards();

// The month of the draft list: the month of today, because the windows the
// main window opens start on today.
QDate DraftMonth();
// The file of the company for the draft month, made first when it is missing;
// the benchmark program stops with the reason when it cannot be made.
QString CompanyFile();

// The password of the administrator "Admin" in the file.
QString AdminPassword();
// The type of the one-off awards of the draft ("Nagroda uznaniowa").
QString AwardTypeName();

}  // namespace LargeEmployer
