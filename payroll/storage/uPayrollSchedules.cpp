// Working time: the company's start of night time, the persons' schedules
// and the records of hours actually worked. Each change is refused in a month
// already settled on an approved list and otherwise recalculates the person's
// draft items in its own transaction, so the overtime and night hours of an
// item always follow the stored working time.
#include "payroll/storage/uPayrollCalcCache.h"
#include "base/uDateTexts.h"

#include "contracts/uCivilContractRepository.h"
#include "core/uDataModule.h"
#include "domain/uMoney.h"
#include "domain/uPayrollError.h"

#include <set>

namespace {

QString P(const char16_t* name) { return QString::fromUtf16(name); }

// Minutes after midnight: 1320 / 60 = 22, so 22:00. It applies while the company has no settings
// row.
constexpr int DefaultNightStart = 1320;
// The messages that refuse longer notes spell out 200 themselves, so a new limit has to be changed
// there too.
constexpr int MaxNotesLength = 200;

QString DayText(const QDate& day) { return FormatAppDate(day); }

// Minutes as hours to the grosz, halves away from zero.
Currency MinutesAsHours(qint64 minutes)
{
    // Multiplying before the division keeps the fraction that whole minutes / 60 would drop, and
    // the 128-bit product leaves room for the scale. 90 minutes give 1.50 and 100 minutes give
    // 1.67.
    return RoundGroszeOfQuotient(PelvoInt128(minutes) * Currency::Scale, 60);
}

TScheduleDay ReadScheduleRow(const TDbRow& r)
{
    TScheduleDay d;
    d.Id = r.Int(u"id");
    d.CompanyId = r.Int(u"id_firma");
    d.PersonId = r.Int(u"id_umowa_wykonawca");
    d.Date = r.Date(u"data");
    const int code = r.Int(u"rodzaj");
    // Codes 1 to 4 stand for the enum values 0 to 3; SaveSchedule writes the kind plus one, so
    // both places must change together. The check comes before the cast because a cast would
    // accept a code such as 7 without complaint.
    if (code < 1 || code > 4)
        throw EPayrollError(QStringLiteral("Nieznany rodzaj dnia harmonogramu: %1.").arg(code));
    d.Kind = TScheduleDayKind(code - 1);
    d.StartMinute = r.Int(u"poczatek");
    d.Minutes = r.Int(u"minuty");
    d.Notes = r.Text(u"uwagi");
    d.CreatedBy = r.Text(u"utworzyl");
    d.CreatedAt = r.DateTime(u"data_utworzenia");
    d.ModifiedBy = r.Text(u"zmienil");
    d.ModifiedAt = r.DateTime(u"data_modyfikacji");
    return d;
}

// A record has no kind: a day on which the person did not work is a row with 0 minutes, which is
// different from having no row.
TWorkRecordDay ReadRecordRow(const TDbRow& r)
{
    TWorkRecordDay d;
    d.Id = r.Int(u"id");
    d.CompanyId = r.Int(u"id_firma");
    d.PersonId = r.Int(u"id_umowa_wykonawca");
    d.Date = r.Date(u"data");
    d.StartMinute = r.Int(u"poczatek");
    d.Minutes = r.Int(u"minuty");
    d.Notes = r.Text(u"uwagi");
    d.CreatedBy = r.Text(u"utworzyl");
    d.CreatedAt = r.DateTime(u"data_utworzenia");
    d.ModifiedBy = r.Text(u"zmienil");
    d.ModifiedAt = r.DateTime(u"data_modyfikacji");
    return d;
}

// Free days keep no hours, whatever the caller left in them.
bool SameScheduleDay(const TScheduleDay* a, const TScheduleDay* b)
{
    // A null pointer means the day has no row. Two missing days are equal, but a missing day and a
    // stored free day are not, so adding or removing a free day counts as a change.
    if (!a || !b)
        return !a && !b;
    // Notes and the author stamps are left out on purpose, as they do not affect pay. Two work
    // days of 480 minutes starting at 420 and at 480 differ, because the start decides how much
    // falls at night.
    const bool work = a->Kind == sdkWork;
    return a->Kind == b->Kind && (!work || (a->StartMinute == b->StartMinute && a->Minutes == b->Minutes));
}

// The pointer leads into the caller's list and holds only while that list lives unchanged. Null
// means that the date is not there.
const TScheduleDay* DayOf(const TScheduleDays& days, const QDate& date)
{
    for (const TScheduleDay& d : days)
        if (d.Date == date)
            return &d;
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------ night time

int TPayrollRepository::NightStartMinute(qint32 companyId)
{
    TDbRow row = FConnection->Select(QStringLiteral("SELECT pora_nocna_od FROM pelvo_ustawienia WHERE id_firma = :id_firma"),
                                     {{P(u"id_firma"), companyId}});
    return row.Next() ? row.Int(u"pora_nocna_od") : DefaultNightStart;
}

// Changing the start of night time moves the night hours of many persons at once, so they are all
// recalculated in one transaction together with the new setting.
void TPayrollRepository::SaveNightStartMinute(qint32 companyId, int minute)
{
    RequirePayroll(companyId);
    // The bounds are 21 * 60 = 1260 and 23 * 60 = 1380. Eight hours from 23:00 end exactly at
    // 7:00, so a later start would leave the permitted window.
    if (minute < 1260 || minute > 1380)
        throw EPayrollError(QStringLiteral("Pora nocna to 8 godzin między 21:00 a 7:00 - początek od 21:00 do 23:00 "
                                           "(art. 151⁷ § 1 KP)."));
    // The comparison uses the value in effect, default included: saving 1320 for a company without
    // a settings row writes nothing and recalculates nobody.
    if (minute == NightStartMinute(companyId))
        return;
    // Only persons with schedule rows are collected, since ScheduleInputsOf fills in night hours
    // only for a month that has a schedule.
    QList<qint32> persons;
    TDbRow row = FConnection->Select(
        QStringLiteral("SELECT DISTINCT id_umowa_wykonawca FROM harmonogram_dzien WHERE id_firma = :id_firma"),
        {{P(u"id_firma"), companyId}});
    while (row.Next())
        persons.append(row.Int(u"id_umowa_wykonawca"));
    row.Finish();
    TCalcScope scope(*this);
    RunInTransaction([&] {
        // The snapshot must be taken before the setting changes, as it holds the earlier results
        // that RecalculateAndCheck is given for comparison.
        const TSnapshot snapshot = Snapshot(persons);
        // Delete followed by insert serves a company with a settings row and one without it alike.
        FConnection->ExecSQL(QStringLiteral("DELETE FROM pelvo_ustawienia WHERE id_firma = :id_firma"),
                             {{P(u"id_firma"), companyId}});
        FConnection->ExecSQL(
            QStringLiteral("INSERT INTO pelvo_ustawienia (id_firma, pora_nocna_od) VALUES (:id_firma, :pora)"),
            {{P(u"id_firma"), companyId}, {P(u"pora"), minute}});
        RecalculateAndCheck(snapshot, QDate());
    });
}

// ------------------------------------------------------------ settings of a person

TEmploymentContracts TPayrollRepository::WorkTimeContracts(qint32 personId)
{
    // The company comes from the person's own data, so callers pass only the person. An unknown
    // person gives an empty list, which the callers here treat as having no contract.
    TContractPerson person;
    if (!CachedPerson(personId, person))
        return {};
    return CachedPersonContracts(person.CompanyId, personId);
}

// The result tells whether a contract was in force on the date. The settings are filled in either
// way: with false they hold the defaults, so a caller can use them without a further check.
bool TPayrollRepository::ScheduleSettingsOn(qint32 personId, const QDate& date, TScheduleSettings& settings)
{
    TCalcScope scope(*this);
    settings = DefaultScheduleSettings();
    bool found = false;
    // Newest first: with several contracts in force the last one seen, the
    // one that started earliest, sets the rules of the day.
    for (const TEmploymentContract& c : WorkTimeContracts(personId)) {
        if (!TEmploymentContractHelper::ActiveOn(c, date))
            continue;
        // The working time fraction follows the changes of terms in effect on the date, while the
        // system, the settlement months and the night work limit come from the contract itself. A
        // change from 1/1 to 1/2 in mid-month therefore gives different fractions for days before
        // and after it.
        const TEmploymentTerms terms = TEmploymentChangeArrayHelper::TermsOn(CachedChanges(c.Id), c, date);
        settings.System = c.WorkTimeSystem;
        settings.PeriodMonths = c.SettlementMonths;
        settings.WorkTimeNumerator = terms.WorkTimeNumerator;
        settings.WorkTimeDenominator = terms.WorkTimeDenominator;
        settings.LimitedNightWork = c.LimitedNightWork;
        settings.NightStartMinute = NightStartMinute(c.CompanyId);
        found = true;
    }
    return found;
}

// ------------------------------------------------------------ reads

TScheduleDays TPayrollRepository::GetSchedule(qint32 personId, const QDate& from, const QDate& to)
{
    TScheduleDays days;
    // The query is skipped only when the person is known to have no rows. A null pointer means
    // that nothing is known ahead, and true says only that some day exists somewhere, perhaps
    // outside this range; both go on to the query.
    if (const bool* scheduled = FCache->Ahead(FCache->ScheduledAhead, personId,
                                              [this](qsizetype turn) { ReadScheduledAhead(turn); });
        scheduled && !*scheduled)
        return days;
    TKeptRow rowKept = SelectKept(
        QStringLiteral("SELECT id, id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, minuty, uwagi, utworzyl, "
                       "data_utworzenia, zmienil, data_modyfikacji FROM harmonogram_dzien WHERE id_umowa_wykonawca = "
                       ":id AND data >= :od AND data <= :do ORDER BY data"),
        {{P(u"id"), personId}, {P(u"od"), from}, {P(u"do"), to}});
    TDbRow& row = *rowKept;
    while (row.Next())
        days.append(ReadScheduleRow(row));
    return days;
}

// Within a recalculation of persons in turn nothing writes a schedule (the
// change of such a recalculation is written before it), so a person of the
// group without a single day has none in any range.
void TPayrollRepository::ReadScheduledAhead(qsizetype from)
{
    // Clearing first drops the answers of the previous group. Each person of the new group then
    // starts as false, because the query returns only persons who have rows and would leave the
    // others without an answer.
    const TPersonGroup& group = PersonGroupAhead(from);
    FCache->ScheduledAhead.clear();
    for (qint32 person : group.Persons)
        FCache->ScheduledAhead[person] = false;
    // An empty group has nobody to ask about, and its condition would have no ids to list.
    if (group.Persons.isEmpty())
        return;
    TKeptRow rowKept = SelectKept(
        QStringLiteral("SELECT DISTINCT id_umowa_wykonawca FROM harmonogram_dzien WHERE id_umowa_wykonawca") + group.In,
        group.Params);
    TDbRow& row = *rowKept;
    while (row.Next())
        FCache->ScheduledAhead[row.IntAt(0)] = true;
}

// Returns the stored days of the range in date order, both ends included. Days without a record
// are absent, so the list can be shorter than the range.
TWorkRecordDays TPayrollRepository::GetWorkRecords(qint32 personId, const QDate& from, const QDate& to)
{
    TWorkRecordDays days;
    TKeptRow rowKept = SelectKept(
        QStringLiteral("SELECT id, id_firma, id_umowa_wykonawca, data, poczatek, minuty, uwagi, utworzyl, "
                       "data_utworzenia, zmienil, data_modyfikacji FROM ewidencja_dzien WHERE id_umowa_wykonawca = :id "
                       "AND data >= :od AND data <= :do ORDER BY data"),
        {{P(u"id"), personId}, {P(u"od"), from}, {P(u"do"), to}});
    TDbRow& row = *rowKept;
    while (row.Next())
        days.append(ReadRecordRow(row));
    return days;
}

bool TPayrollRepository::HasSchedule(qint32 personId, int year, int month)
{
    const QDate first(year, month, 1);
    // The last day is found by stepping to the next month and back: for February 2024 that is 1
    // March, then 29 February. One row of whatever kind is enough, so a month with only free days
    // counts as scheduled.
    return !GetSchedule(personId, first, first.addMonths(1).addDays(-1)).isEmpty();
}

// ------------------------------------------------------------ writes

void TPayrollRepository::RequireDayNotApproved(const TPayrollItems& personItems, const QDate& day)
{
    // Only approved items of the day's own month are looked at. An effect on an approved list of
    // another month is caught later, when ChangeWorkTime compares the approved results.
    for (const TPayrollItem& i : personItems)
        if (i.PayrollStatus == prsApproved && i.Year == day.year() && i.Month == day.month())
            throw EPayrollError(QStringLiteral("Zmiana czasu pracy w dniu %1 zmienia wyliczenie zatwierdzonej listy "
                                               "płac %2 - najpierw cofnij zatwierdzenie listy %2.")
                                    .arg(DayText(day), i.PayrollNumber));
}

// The common frame of the working time writes: it checks the person, runs the given change and
// recalculates, all in one transaction. The change should only write, and may throw to refuse; the
// exception then leaves before the recalculation.
void TPayrollRepository::ChangeWorkTime(qint32 companyId, qint32 personId, const QDate& firstDay,
                                        const std::function<void()>& change)
{
    RequirePayroll(companyId);
    TContractPerson person;
    // The company comes from the caller, so it is matched with the person's own. Otherwise rows
    // could be stored under a company the person does not belong to.
    if (!FPersons->FindPerson(personId, person) || person.CompanyId != companyId)
        throw EPayrollError(QStringLiteral("Pracownik nie należy do firmy."));
    TCalcScope scope(*this);
    RunInTransaction([&] {
        // The order matters: approved results are remembered before the change, then the change is
        // written, then the items are recalculated from the stored days, and only then can the two
        // states be compared.
        const TApprovedResults snapshot = ApprovedResultsOf(personId);
        change();
        // The recalculation starts on 1 January of the changed day's year, not on the day itself:
        // a change on 15 September 2024 recalculates from 1 January 2024.
        RecalculatePerson(personId, QDate(firstDay.year(), 1, 1));
        RequireApprovedUnchanged(personId, snapshot);
    });
}

// The given days replace everything stored in the range. A stored day missing from the list is
// deleted, and an empty list clears the whole range, so a caller must pass all the days it wants
// to keep.
void TPayrollRepository::SaveSchedule(qint32 companyId, qint32 personId, const QDate& from, const QDate& to,
                                      const TScheduleDays& days, const QString& user)
{
    if (!from.isValid() || !to.isValid() || from > to)
        throw EPayrollError(QStringLiteral("Podaj okres harmonogramu."));
    if (from.daysTo(to) > 366)
        throw EPayrollError(QStringLiteral("Harmonogram zapisuje się najwyżej na rok."));
    // A second entry for the same date has to be refused here, because DayOf finds only the first
    // one while the insert loop would write both.
    std::set<QDate> seen;
    for (const TScheduleDay& d : days) {
        const QString text = DayText(d.Date);
        if (!d.Date.isValid() || d.Date < from || d.Date > to)
            throw EPayrollError(QStringLiteral("Dzień harmonogramu %1 jest poza zapisywanym okresem.").arg(text));
        if (!seen.insert(d.Date).second)
            throw EPayrollError(QStringLiteral("Dzień %1 jest w harmonogramie dwa razy.").arg(text));
        // Hours are checked for work days only, as other kinds are stored with zeros. The start
        // lies within the day, up to 23:59 = 1439, but the work may run past midnight: a start at
        // 1320 with 480 minutes ends at 6:00 the next day and is accepted.
        if (d.Kind == sdkWork && (d.Minutes < 1 || d.Minutes > 1440 || d.StartMinute < 0 || d.StartMinute > 1439))
            throw EPayrollError(
                QStringLiteral("Dzień %1: podaj godzinę rozpoczęcia i czas pracy (do 24 godz.).").arg(text));
        if (d.Notes.trimmed().size() > MaxNotesLength)
            throw EPayrollError(QStringLiteral("Dzień %1: uwagi - najwyżej 200 znaków.").arg(text));
    }
    // Only the days whose working time changes can touch a settled month;
    // a changed note alone recalculates nothing it could refuse.
    const TScheduleDays stored = GetSchedule(personId, from, to);
    const TPayrollItems items = GetPersonItems(personId);
    QDate firstChanged;
    QList<QDate> changedDays;
    // The loop walks the calendar and not the given list, so a day that is stored but no longer
    // given is noticed as a change as well.
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        TScheduleDay given;
        const TScheduleDay* now = DayOf(days, day);
        if (now) {
            // The hours are cleared on a copy, since the caller's list is constant. The inserts
            // below store free days with the same zeros.
            given = *now;
            if (given.Kind != sdkWork)
                given.StartMinute = given.Minutes = 0;
        }
        if (SameScheduleDay(DayOf(stored, day), now ? &given : nullptr))
            continue;
        RequireDayNotApproved(items, day);
        changedDays.append(day);
        // Days are visited in ascending order, so the first change met is the earliest one.
        if (!firstChanged.isValid())
            firstChanged = day;
    }
    const QDateTime stamp = Now();
    const QString who = user.trimmed();
    // With no changed day the start of the range sets the year to recalculate from. The rows are
    // still rewritten then, so that changed notes are stored.
    ChangeWorkTime(companyId, personId, firstChanged.isValid() ? firstChanged : from, [&] {
        // A list approved since the first look refuses the change too.
        const TPayrollItems now = GetPersonItems(personId);
        for (const QDate& day : changedDays)
            RequireDayNotApproved(now, day);
        // The whole range is written anew, so unchanged days get new rows and a new modification
        // stamp too.
        FConnection->ExecSQL(QStringLiteral("DELETE FROM harmonogram_dzien WHERE id_umowa_wykonawca = :id AND data >= "
                                            ":od AND data <= :do"),
                             {{P(u"id"), personId}, {P(u"od"), from}, {P(u"do"), to}});
        for (const TScheduleDay& d : days) {
            const bool work = d.Kind == sdkWork;
            // The author and time of creation are taken from the given day when it has them,
            // otherwise from this save. They survive the rewrite only if the caller hands back the
            // days with the values it read.
            FConnection->ExecSQL(
                QStringLiteral("INSERT INTO harmonogram_dzien (id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, "
                               "minuty, uwagi, utworzyl, data_utworzenia, zmienil, data_modyfikacji) VALUES (:id_firma, "
                               ":id_osoby, :data, :rodzaj, :poczatek, :minuty, :uwagi, :utworzyl, :data_utworzenia, "
                               ":zmienil, :data_modyfikacji)"),
                {{P(u"id_firma"), companyId},
                 {P(u"id_osoby"), personId},
                 {P(u"data"), d.Date},
                 {P(u"rodzaj"), int(d.Kind) + 1},
                 {P(u"poczatek"), work ? d.StartMinute : 0},
                 {P(u"minuty"), work ? d.Minutes : 0},
                 {P(u"uwagi"), SqlTextOrNull(d.Notes.trimmed())},
                 {P(u"utworzyl"), SqlTextOrNull(d.CreatedBy.trimmed().isEmpty() ? who : d.CreatedBy.trimmed())},
                 {P(u"data_utworzenia"), d.CreatedAt.isValid() ? d.CreatedAt : stamp},
                 {P(u"zmienil"), SqlTextOrNull(who)},
                 {P(u"data_modyfikacji"), stamp}});
        }
    });
}

// Keeps one record for a person and a day: saving again for the same date replaces the earlier
// record. On return the caller's record holds the stored state, including the id.
void TPayrollRepository::SaveWorkRecord(TWorkRecordDay& record, const QString& user)
{
    if (!record.Date.isValid())
        throw EPayrollError(QStringLiteral("Podaj dzień ewidencji czasu pracy."));
    // Unlike a scheduled work day, a record may have 0 minutes, which states that the person did
    // not work that day.
    if (record.Minutes < 0 || record.Minutes > 1440 || record.StartMinute < 0 || record.StartMinute > 1439)
        throw EPayrollError(
            QStringLiteral("Podaj godzinę rozpoczęcia i czas pracy (0 - bez pracy, najwyżej 24 godz.)."));
    if (record.Notes.trimmed().size() > MaxNotesLength)
        throw EPayrollError(QStringLiteral("Uwagi - najwyżej 200 znaków."));
    const QDateTime stamp = Now();
    const QString who = user.trimmed();
    qint32 newId = 0;
    ChangeWorkTime(record.CompanyId, record.PersonId, record.Date, [&] {
        // The check runs inside the transaction, right before the write, so it judges the lists as
        // they are at that moment.
        RequireDayNotApproved(GetPersonItems(record.PersonId), record.Date);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM ewidencja_dzien WHERE id_umowa_wykonawca = :id AND data = :data"),
                             {{P(u"id"), record.PersonId}, {P(u"data"), record.Date}});
        // The statement is put together from pieces because SQL Server expects its OUTPUT clause
        // between the column list and VALUES. The row is new even when it replaces another, so its
        // creation stamp is that of this save.
        newId = qint32(FConnection->ExecInsertReturningId(
            QStringLiteral("INSERT INTO ewidencja_dzien (id_firma, id_umowa_wykonawca, data, poczatek, minuty, uwagi, "
                           "utworzyl, data_utworzenia, zmienil, data_modyfikacji)") +
                SqlOutputInsertedId(*FConnection) +
                QStringLiteral(" VALUES (:id_firma, :id_osoby, :data, :poczatek, :minuty, :uwagi, :utworzyl, "
                               ":data_utworzenia, :zmienil, :data_modyfikacji)"),
            {{P(u"id_firma"), record.CompanyId},
             {P(u"id_osoby"), record.PersonId},
             {P(u"data"), record.Date},
             {P(u"poczatek"), record.StartMinute},
             {P(u"minuty"), record.Minutes},
             {P(u"uwagi"), SqlTextOrNull(record.Notes.trimmed())},
             {P(u"utworzyl"), SqlTextOrNull(who)},
             {P(u"data_utworzenia"), stamp},
             {P(u"zmienil"), SqlTextOrNull(who)},
             {P(u"data_modyfikacji"), stamp}}));
    });
    // Reading the row back gives the caller the values as the database keeps them, not as they
    // were sent.
    const TWorkRecordDays back = GetWorkRecords(record.PersonId, record.Date, record.Date);
    if (!back.isEmpty()) {
        record = back.first();
        return;
    }
    // When the read finds no row, the record is completed from the values just written, so the
    // caller still gets the id and the stamps.
    record.Id = newId;
    record.Notes = record.Notes.trimmed();
    record.CreatedBy = record.ModifiedBy = who;
    record.CreatedAt = record.ModifiedAt = stamp;
}

void TPayrollRepository::DeleteWorkRecord(qint32 personId, const QDate& day)
{
    // A day without a record ends here quietly, with no recalculation and no error.
    const TWorkRecordDays found = GetWorkRecords(personId, day, day);
    if (found.isEmpty())
        return;
    // The company is taken from the stored record, so the caller does not have to know it;
    // ChangeWorkTime still matches it with the person.
    const TWorkRecordDay record = found.first();
    ChangeWorkTime(record.CompanyId, personId, day, [&] {
        RequireDayNotApproved(GetPersonItems(personId), day);
        FConnection->ExecSQL(QStringLiteral("DELETE FROM ewidencja_dzien WHERE id = :id"), {{P(u"id"), record.Id}});
    });
}

// ------------------------------------------------------------ the card and the item's figures

TWorkTimeCard TPayrollRepository::WorkTimeCard(qint32 personId, int year, int month)
{
    // The scope is opened before the items and absences are read, so that these reads and the
    // nested calls of WorkTimeCardFor run within it.
    TCalcScope scope(*this);
    const TPayrollItems items = GetPersonItems(personId);
    return WorkTimeCardFor(personId, year, month, CalculateAbsenceDays(personId, PersonAbsences(personId), items));
}

TWorkTimeCard TPayrollRepository::WorkTimeCardFor(qint32 personId, int year, int month, const TAbsenceDays& absenceDays)
{
    TCalcScope scope(*this);
    const QDate first(year, month, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    TScheduleSettings settings;
    bool found = false;
    // The search goes back from the last day of the month to the latest day with a contract in
    // force. If the contract ended on 20 June, the June card uses the rules of 20 June; defaults
    // remain only for a month without a contract.
    for (QDate day = last; day >= first && !found; day = day.addDays(-1))
        found = ScheduleSettingsOn(personId, day, settings);
    if (!found)
        settings = DefaultScheduleSettings();
    const TSettlementPeriod period = TSettlementPeriod::Containing(first, settings.PeriodMonths);

    // The span runs from the earliest start to the latest end of the contracts that touch the
    // settlement period. A contract without an end date counts to the period's end: in a period
    // ending 30 June, one from 1 May with no end gives 1 May to 30 June. Both dates stay invalid
    // if no contract matches.
    QDate employedFrom, employedTo;
    for (const TEmploymentContract& c : WorkTimeContracts(personId)) {
        const QDate start = c.StartDate;
        const QDate end = c.EndDate.isValid() ? c.EndDate : period.DateTo;
        if (start > period.DateTo || end < period.DateFrom)
            continue;
        if (!employedFrom.isValid() || start < employedFrom)
            employedFrom = start;
        if (!employedTo.isValid() || end > employedTo)
            employedTo = end;
    }
    TAbsenceDays inPeriod;
    for (const TAbsenceDay& d : absenceDays)
        if (period.Contains(d.Date))
            inPeriod.append(d);

    TWorkTimeCard card;
    // The schedule, records and absences are passed for the whole settlement period although the
    // card is for one month, because the period can be longer than the month and its other days
    // matter to the settlement.
    BuildWorkTimeCard(card, settings, personId, year, month, GetSchedule(personId, period.DateFrom, period.DateTo),
                      GetWorkRecords(personId, period.DateFrom, period.DateTo), inPeriod, employedFrom, employedTo);
    return card;
}

// Fills in the schedule figures of one payroll item. If the contract does not reach into the
// month, or the month has no schedule, it returns with the input untouched, so HasSchedule keeps
// the value the caller gave it.
void TPayrollRepository::ScheduleInputsOf(TPayrollPrepareInput& input, const TPayrollItem& item,
                                          const TEmploymentContract& contract, const TAbsenceDays& absenceDays)
{
    QDate from, to;
    if (!TEmploymentContractHelper::PeriodInMonth(contract, item.Year, item.Month, from, to))
        return;
    const QDate first(item.Year, item.Month, 1);
    // The whole month is read first and the contract's part is cut out of it, as both sums are
    // needed. With 10080 minutes planned in the month and 5280 from the contract's first day on,
    // the hours are 168.00 and 88.00.
    const TScheduleDays month = GetSchedule(contract.PersonId, first, first.addMonths(1).addDays(-1));
    if (month.isEmpty())
        return;
    const TScheduleDays covered = TScheduleDayArrayHelper::Between(month, from, to);
    input.HasSchedule = true;
    input.ScheduleMonthHours = MinutesAsHours(TScheduleDayArrayHelper::WorkMinutes(month));
    input.SchedulePeriodHours = MinutesAsHours(TScheduleDayArrayHelper::WorkMinutes(covered));
    input.ScheduleWorkDays = 0;
    // Only work days with planned minutes are counted; free days within the contract's dates add
    // nothing.
    for (const TScheduleDay& d : covered)
        if (d.Kind == sdkWork && d.Minutes > 0)
            ++input.ScheduleWorkDays;
    // Overtime and night hours come from the same card that the user can view, so the item and the
    // card agree. Each total is rounded to hours once, after the minutes have been summed.
    const TWorkTimeCard card = WorkTimeCardFor(contract.PersonId, item.Year, item.Month, absenceDays);
    input.Overtime50 = MinutesAsHours(card.Overtime50Minutes);
    input.Overtime100 = MinutesAsHours(card.Overtime100Minutes);
    input.NightHours = MinutesAsHours(card.NightMinutes);
}
