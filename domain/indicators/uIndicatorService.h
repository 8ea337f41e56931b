#pragma once
// The one entry point to indicator values for the rest of the program: the
// value of a code on a date (the rate providers), values by group for the
// indicators window, manual values, the catalogue update that adds missing
// built-in values, and a business owner's ZUS contributions. Keeps no cache:
// every lookup asks the repository, so a value saved at one workstation is
// seen at once at another.

#include "domain/indicators/uIndicatorCatalog.h"
#include "domain/indicators/uIndicatorPeriods.h"

#include <QHash>

#include <functional>

class TIndicatorRepository;

struct TIndicatorUpdateResult {
    bool Executed = false;
    qint32 Missing = 0;
    qint32 Added = 0;
    QString Error;
    // The built-in values written, in catalogue order.
    TIndicatorValues AddedValues;
    // The periodic values still not stored after the update, of the current
    // period and of the next one once it is near (CurrentGaps): the program
    // does not know them and the clerk must enter them.
    TIndicatorGaps Gaps;
};

struct TIndicatorUpdateResultHelper {
    static bool Succeeded(const TIndicatorUpdateResult& r);
    // "Wskaźniki: <błąd>", "Wskaźniki: zapisano nowych wartości %d." or "Wskaźniki są aktualne.";
    // with gaps, the values written (if any) and the sentence naming every gap
    // instead of calling the indicators current.
    static QString Summary(const TIndicatorUpdateResult& r);
    // What the indicators window says after "Aktualizuj": the values added
    // (or that the catalogue had none to add), then what is still missing, or
    // that nothing is.
    static QString WindowSummary(const TIndicatorUpdateResult& r);
};

// A business owner's monthly social contributions.
struct TZusContributions {
    QDate Date;
    bool Preferential = false;
    bool WithSickness = false;
    Currency Base;
    Currency Pension;
    Currency Disability;
    Currency Sickness;
    Currency Accident;
    Currency LaborFund;
};

struct TZusContributionsHelper {
    static Currency SocialTotal(const TZusContributions& z);
    static Currency TotalWithLaborFund(const TZusContributions& z);
    static QString Summary(const TZusContributions& z);
};

using TIndicatorClockFunc = std::function<QDateTime()>;
// The latest payment day of the lists and bills the database holds (null when
// none): a list paid in the next period needs that period's values already.
using TIndicatorReachFunc = std::function<QDate()>;

class TIndicatorService {
public:
    // Raises EArgumentNullException without a repository (not owned).
    explicit TIndicatorService(TIndicatorRepository* repository);

    void SetClock(TIndicatorClockFunc clock) { FClock = std::move(clock); }
    QDateTime CurrentTime() const;
    QDate Today() const;
    // Login recorded as the author of manual values.
    void SetCurrentUser(const QString& login) { FCurrentUser = login; }
    const QString& CurrentUser() const { return FCurrentUser; }

    // The stored value of the code valid on the date (latest first day not
    // after it, from the catalogue or entered by hand alike). False with a
    // Polish message for an unknown code or when there is no such value.
    bool TryGetValue(const QString& code, const QDate& date, TIndicatorValue& value, QString& message);
    // The value, or EIndicatorError with the TryGetValue message.
    Currency GetValue(const QString& code, const QDate& date);
    // Every value GetValue gives on the date (of every code, or of the codes
    // given), by normalised code, in one read (a code without a value valid
    // then is absent).
    QHash<QString, Currency> ValuesOn(const QDate& date, const QStringList& codes = {});
    // The same values as rows with their first days, in one read.
    TIndicatorValues ValidRowsOn(const QDate& date, const QStringList& codes = {});
    // The periodic codes among those given (every periodic code for none)
    // whose value due on the date is not stored.
    TIndicatorGaps GapsOn(const QDate& date, const QStringList& codes = {});
    // The gaps of the day, followed by those of the next period of each code
    // once that period is near: the day is in the last month before its value
    // is due, or a list or bill is paid on or after that day (reach).
    TIndicatorGaps GapsAhead(const QDate& day, const QDate& reach);
    // GapsAhead of Today(), with the reach of the installed function.
    TIndicatorGaps CurrentGaps();
    void SetReach(TIndicatorReachFunc reach) { FReach = std::move(reach); }
    TIndicatorValues GetGroupValues(TIndicatorGroup group);
    TIndicatorValues GetValidValues(TIndicatorGroup group, const QDate& date);
    // Built-in values whose code and day are not stored (a manual value of the
    // same day stands in for its built-in value).
    TIndicatorValues MissingCatalogValues();

    // Writes the missing built-in values; never raises for an ordinary failure.
    TIndicatorUpdateResult UpdateFromCatalog();
    void SaveManualValue(TIndicatorValue& value);
    void DeleteManualValue(qint32 id);

    TZusContributions ComputeZusContributions(const QDate& date, bool preferential, bool withSickness);
    // Grosze, halves away from zero.
    static Currency RoundToGrosz(Currency amount);

private:
    TIndicatorRepository* FRepository = nullptr;
    TIndicatorClockFunc FClock;
    TIndicatorReachFunc FReach;
    QString FCurrentUser;
};
