// The working-time window: its layout, loading and the schedule side (the
// pattern fill, day edits, the labour-code check and the save).
#include "payroll/windows/uWorkSchedulesForm.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uSchedulePattern.h"
#include "payroll/windows/uWorkTimePrint.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uPrintReport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <set>

namespace {

// Kept in calendar order, because SelectedMonthStart takes the combo index plus one as the month
// number.
const QStringList& MonthNames()
{
    static const QStringList names = {
        QStringLiteral("styczeń"),  QStringLiteral("luty"),     QStringLiteral("marzec"),   QStringLiteral("kwiecień"),
        QStringLiteral("maj"),      QStringLiteral("czerwiec"), QStringLiteral("lipiec"),   QStringLiteral("sierpień"),
        QStringLiteral("wrzesień"), QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")};
    return names;
}

// One grid line of the schedule, already turned into display text. A date without a stored day
// still gets a row, so the fields for times stay empty there.
struct TScheduleRow {
    int Id = 0;
    QDate Date;
    QString DayName;
    QString Kind;
    QString Start;
    QString End;
    // A variant and not a number, so that free and unplanned days show an empty cell instead of 0
    // hours.
    QVariant Hours;
    QVariant Night;
    QString Notes;
};

// Built once, on first use, and shared by the grid's layout and by the loading of its records, so
// the columns and the fields behind them cannot drift apart.
const TAppGridColumns<TScheduleRow>& ScheduleColumns()
{
    static const TAppGridColumns<TScheduleRow> columns = [] {
        const TAppGridColumnOptions hours = {.Width = 70, .Summary = TAppColumnSummary::None, .Format = QStringLiteral(",0.##")};
        TAppGridColumnOptions night = hours;
        night.Width = 90;
        TAppGridColumns<TScheduleRow> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TScheduleRow::Id, {.Hidden = true})
            .Add(QStringLiteral("Data"), TAppValueType::Date, &TScheduleRow::Date, {.Width = 90})
            .Add(QStringLiteral("Nazwa dnia"), TAppValueType::String, &TScheduleRow::DayName, {.Width = 100})
            .Add(QStringLiteral("Rodzaj"), TAppValueType::String, &TScheduleRow::Kind, {.Width = 260})
            .Add(QStringLiteral("Początek"), TAppValueType::String, &TScheduleRow::Start, {.Width = 70})
            .Add(QStringLiteral("Koniec"), TAppValueType::String, &TScheduleRow::End, {.Width = 70})
            .Add(QStringLiteral("Godziny"), TAppValueType::Float, &TScheduleRow::Hours, hours)
            .Add(QStringLiteral("W porze nocnej"), TAppValueType::Float, &TScheduleRow::Night, night)
            .Add(QStringLiteral("Uwagi"), TAppValueType::String, &TScheduleRow::Notes, {.Width = 200});
        return c;
    }();
    return columns;
}

}  // namespace

// Item for item in the order of NightTimeMinutes; the combo index is the only link between the two
// lists, so a change to one needs the same change in the other.
QStringList NightTimeCaptions()
{
    return {QStringLiteral("21:00-5:00"), QStringLiteral("22:00-6:00"), QStringLiteral("23:00-7:00")};
}

// Start of each night period in minutes since midnight, e.g. 22 * 60 = 1320 for the middle
// caption.
QList<int> NightTimeMinutes() { return {1260, 1320, 1380}; }

// The order matters: the employees are read first, the controls are built from them, the starting
// choices are set, and only then are the signals connected. One explicit load follows, so opening
// the window reads the schedule once and not once for each combo.
TfrmWorkSchedules::TfrmWorkSchedules(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                                     const TPayrollAccess& access, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Czas pracy"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    if (!repository)
        throw Exception(QStringLiteral("Okno czasu pracy wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmWorkSchedules"));
    FRepository = repository;
    FCompany = company;
    FAccess = access;
    // The date passed in sets the starting month and the list of years; the system clock is used
    // only when it is invalid.
    FToday = today.isValid() ? today : QDate::currentDate();
    FCanEdit = TPayrollAccessHelper::CanEditEmployment(access) && FRepository->CanUsePayroll(company.Id);
    // While this is set, SelectionChanged and PatternChanged return at once, so combos can be
    // changed in code without a load for each step.
    FLoading = true;
    // The dialogs, the question and the print preview are called through replaceable members.
    // Methods test them before use: with no DayEditor a day cannot be edited, while with no
    // Confirm the action goes ahead without asking.
    DayEditor = [](TScheduleDay& day) { return TfrmScheduleDay::Execute(day); };
    RecordEditor = [](TWorkRecordDay& record, const TScheduleDay& planned, bool hasRecord, bool& remove) {
        return TfrmWorkRecordDay::Execute(record, planned, hasRecord, remove);
    };
    // The leading colons are needed: inside the class the plain name means this member, and the
    // call would come back to itself.
    Confirm = [](const QString& question) {
        return ::Confirm(question, QStringLiteral("Czas pracy"), false, QStringLiteral("Tak"));
    };
    ShowDocument = [](const TPrintDocument& document) { TPrintReport::ShowDocument(document); };
    resize(1200, 640);

    // Has to come before BuildLayout, which fills the employee combo from this list. From then on
    // an index in the combo is an index in FPersons.
    FPersons = EmployedPersons();

    BuildLayout();

    if (!FPersons.isEmpty())
        FPersonCombo->setCurrentIndex(0);
    // findText gives -1 for a year that is not on the list; the combo is then empty and
    // SelectedMonthStart falls back to the current year.
    FYearCombo->setCurrentIndex(FYearCombo->findText(QString::number(FToday.year())));
    FMonthCombo->setCurrentIndex(FToday.month() - 1);
    // A stored night start that is none of the three offered ones is shown as index 1, 22:00-6:00.
    // Setting it here stores nothing, as the signal is not connected yet.
    const int night = int(NightTimeMinutes().indexOf(FRepository->NightStartMinute(company.Id)));
    FNightCombo->setCurrentIndex(night >= 0 ? night : 1);
    // Chosen before the first load, because LoadSchedule fills the list of first days from the
    // selected pattern.
    FPatternCombo->setCurrentIndex(1);
    SetControlEnabled(FNightCombo, FCanEdit);

    connect(FPersonCombo, &QComboBox::currentIndexChanged, this, [this] { SelectionChanged(); });
    connect(FYearCombo, &QComboBox::currentIndexChanged, this, [this] { SelectionChanged(); });
    connect(FMonthCombo, &QComboBox::currentIndexChanged, this, [this] { SelectionChanged(); });
    connect(FNightCombo, &QComboBox::currentIndexChanged, this, [this] { NightTimeChanged(); });
    connect(FPatternCombo, &QComboBox::currentIndexChanged, this, [this] { PatternChanged(); });
    FLoading = false;
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian w kadrach (pracownicy i umowy o pracę)."));
    LoadSchedule();
    // Absences and work entered elsewhere are on the card; contracts give the
    // employees, the period and the fraction.
    AddDataChangeListener(this,
                          {TAppDataKind::adkWorkTime, TAppDataKind::adkAbsences, TAppDataKind::adkEmployment,
                           TAppDataKind::adkPersons},
                          [this](const TAppDataChange&) { ReloadShown(); });
}

// Keeps the employees who have a contract with this company, in the order the repository lists
// them. Contract dates are not looked at, so someone whose contract has ended stays selectable and
// earlier months can still be opened.
TContractPersons TfrmWorkSchedules::EmployedPersons() const
{
    std::set<qint32> employed;
    for (const TEmploymentContract& c : FRepository->GetContracts(FCompany.Id, 0))
        employed.insert(c.PersonId);
    TContractPersons persons;
    for (const TContractPerson& p : FRepository->GetEmployees(FCompany.Id, true))
        if (employed.count(p.Id))
            persons.append(p);
    return persons;
}

// Answers a change of data made elsewhere, and is also run before printing. It refreshes the
// employee list and the night period, reads the schedule again without losing unsaved days, and
// puts the focus on the card back.
void TfrmWorkSchedules::ReloadShown()
{
    QStringList names;
    const TContractPersons persons = EmployedPersons();
    for (const TContractPerson& p : persons)
        names << TContractPersonHelper::NameLastFirst(p);
    QStringList shown;
    for (int i = 0; i < FPersonCombo->count(); ++i)
        shown << FPersonCombo->itemText(i);
    // Clearing and refilling the combos emits their signals; without the flag each would start a
    // load, or ask about unsaved changes, in the middle of the refresh.
    FLoading = true;
    if (names != shown) {
        // Someone hired (or renamed) meanwhile: the list follows, the choice stays.
        FPersons = persons;
        FPersonCombo->clear();
        FPersonCombo->addItems(names);
        // Stays -1 when the loaded employee is no longer on the list; the selection is then empty
        // and the reload treats it as nobody chosen.
        int index = -1;
        for (int i = 0; i < FPersons.size(); ++i)
            if (FPersons[i].Id == FLoadedPerson)
                index = i;
        FPersonCombo->setCurrentIndex(index);
    }
    const int night = int(NightTimeMinutes().indexOf(FRepository->NightStartMinute(FCompany.Id)));
    FNightCombo->setCurrentIndex(night >= 0 ? night : 1);
    FLoading = false;
    // Taken before the reload, which rebuilds the card. The row is focused again only if the new
    // card still has that many days.
    const int card = FCardView->FocusedRecord();
    ReloadKeepingEdits();
    if (card >= 0 && card < FCard.Days.size())
        FCardView->FocusRecord(card);
    UpdateActions();
}

// LoadSchedule throws away the days in memory and the dirty flag, so both are copied first. With
// unsaved edits the copy is put back over the stored days, while the settings, period and card
// stay as freshly read. The check and the grid must then run again, since the load made them from
// the stored days.
void TfrmWorkSchedules::ReloadKeepingEdits()
{
    const TScheduleDays days = FDays;
    const bool dirty = FDirty;
    LoadSchedule();
    if (dirty) {
        FDays = days;
        FDirty = true;
        Validate();
        ShowSchedule();
    }
}

void TfrmWorkSchedules::BuildLayout()
{
    TAppLayoutGroup* top = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    QStringList names;
    for (const TContractPerson& p : FPersons)
        names << TContractPersonHelper::NameLastFirst(p);
    FPersonCombo = AddSearchCombo(top, QStringLiteral("Pracownik:"), names, 170);
    QStringList years;
    // Lists next year first and goes back to 2020: in 2025 that is 2026 down to 2020. In 2019 the
    // single entry is 2020, and for an earlier year the list is empty.
    if (FToday.year() > 2018)
        for (int y = FToday.year() + 1; y >= 2020; --y)
            years << QString::number(y);
    FYearCombo = AddCombo(top, QStringLiteral("Rok:"), years, 80);
    FMonthCombo = AddCombo(top, QStringLiteral("Miesiąc:"), MonthNames(), 120);
    // A second row, so that the captions keep their room in a window docked
    // in the main window.
    TAppLayoutGroup* second = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FNightCombo = AddCombo(second, QStringLiteral("Pora nocna (firma):"), NightTimeCaptions(), 110);
    FPrintScheduleButton =
        AddButton(second, QStringLiteral("Drukuj harmonogram"), TAppIcon::aiPrint, [this] { PrintSchedule(); });
    FGridSearch = new TAppGridSearch(this, second, {}, 120);
    // The summary lines are whole sentences: each gets a row of its own and wraps.
    FSettingsLabel = AddLabel(FBody, QString(), true);

    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    TAppLayoutGroup* schedule = AddGroup(FTabs, QStringLiteral("Harmonogram"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* commands = AddPanel(schedule, TAppLayoutDirection::ldHorizontal);
    QStringList patterns;
    for (const TSchedulePattern& p : BuiltInSchedulePatterns())
        patterns << p.Name;
    FPatternCombo = AddCombo(commands, QStringLiteral("Wzorzec:"), patterns, 330);
    FOffsetCombo = AddCombo(commands, QStringLiteral("Pierwszy dzień okresu:"), {}, 140);
    // An empty list of first days has index -1, which is turned into offset 0.
    FFillButton = AddButton(commands, QStringLiteral("Wypełnij"), TAppIcon::aiRefresh, [this] {
        FillPattern(FPatternCombo->currentIndex(), std::max(0, FOffsetCombo->currentIndex()));
    });
    FEditDayButton = AddButton(commands, QStringLiteral("Zmień dzień..."), TAppIcon::aiEdit, [this] {
        const QDate date = FocusedDate(FView, false);
        if (date.isValid())
            EditDay(date);
    });
    FSaveButton = AddButton(commands, QStringLiteral("Zapisz harmonogram"), TAppIcon::aiSave, [this] { SaveSchedule(); });
    FSummary = AddLabel(schedule, QString(), true);
    AddGrid(schedule, FView, 260);
    SetGridColumns(FView, ScheduleColumns());
    FView->SetShowGroupPanel(false);
    FView->GroupingAllowed = false;
    FView->EmptyText = QStringLiteral("Wybierz pracownika z umową o pracę i miesiąc.");
    // Opening a row from the list takes the same path as the button. It does not depend on the
    // button being enabled, so EditDay checks the right to edit itself.
    AttachListGestures(FView, [this] { UpdateActions(); }, [this] {
        const QDate date = FocusedDate(FView, false);
        if (date.isValid())
            EditDay(date);
    });
    BindListKeys(FView, {.Open = FEditDayButton});

    // Kept in a member because ShowSchedule later writes the number of problems into the caption
    // of this tab.
    FProblemsTab = AddGroup(FTabs, QStringLiteral("Kontrola harmonogramu"), TAppLayoutDirection::ldVertical);
    AddGrid(FProblemsTab, FProblemView, 260);
    FProblemView->SetShowGroupPanel(false);
    FProblemView->GroupingAllowed = false;
    AddRemarkColumns(FProblemView, 80);

    BuildCardTab(FTabs);
    FGridSearch->AddView(FView);
    FGridSearch->AddView(FCardView);
}

// Returns 0 when nobody is chosen, which LoadSchedule takes as no employee. The null test lets it
// be called before the combo exists.
qint32 TfrmWorkSchedules::SelectedPersonId() const
{
    const int index = FPersonCombo ? FPersonCombo->currentIndex() : -1;
    return index >= 0 && index < FPersons.size() ? FPersons[index].Id : 0;
}

// Gives the first day of the chosen month. Year and month fall back separately to the current
// date: with no year chosen and March selected, the result is March of the current year.
QDate TfrmWorkSchedules::SelectedMonthStart() const
{
    bool ok = false;
    int year = FYearCombo->currentText().toInt(&ok);
    if (!ok || FYearCombo->currentIndex() < 0)
        year = FToday.year();
    const int month = FMonthCombo->currentIndex() >= 0 ? FMonthCombo->currentIndex() + 1 : FToday.month();
    return QDate(year, month, 1);
}

// Looks up the loaded employee and not the one in the combo, so the name on a printout belongs to
// the days in FDays.
QString TfrmWorkSchedules::SelectedPersonName() const
{
    for (const TContractPerson& p : FPersons)
        if (p.Id == FLoadedPerson)
            return TContractPersonHelper::NameLastFirst(p);
    return QString();
}

// Goes through the combo, so it behaves like a choice by the user, with the question about unsaved
// changes. Choosing the employee already shown emits no signal and reloads nothing; an unknown id
// empties the choice.
void TfrmWorkSchedules::SelectPerson(qint32 personId)
{
    int index = -1;
    for (int i = 0; i < FPersons.size(); ++i)
        if (FPersons[i].Id == personId)
            index = i;
    FPersonCombo->setCurrentIndex(index);
}

// Changes both combos under the flag and loads once; otherwise a move from December to January
// would first load a month nobody asked for. SelectionChanged is bypassed, so its question about
// unsaved edits is not asked on this path.
void TfrmWorkSchedules::SelectMonth(int year, int month)
{
    FLoading = true;
    FYearCombo->setCurrentIndex(FYearCombo->findText(QString::number(year)));
    FMonthCombo->setCurrentIndex(month >= 1 && month <= 12 ? month - 1 : -1);
    FLoading = false;
    LoadSchedule();
}

// Rebuilds the whole window state from the current choices: settings, settlement period, range of
// employment, stored days, problems and the month's card. Everything is cleared first, so nothing
// of the previous employee remains when a later step finds no data. Unsaved days are dropped;
// callers ask, save or copy them beforehand.
void TfrmWorkSchedules::LoadSchedule()
{
    FDays.clear();
    FDates.clear();
    FProblems.clear();
    FCard = TWorkTimeCard();
    FDirty = false;
    FFrom = FTo = QDate();
    const qint32 person = SelectedPersonId();
    const QDate monthStart = SelectedMonthStart();
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    FLoadedPerson = person;
    FLoadedMonth = monthStart;
    // Remembered so that RestoreChoices can put the combos back when the user decides to keep
    // unsaved edits.
    FLoadedPersonIndex = FPersonCombo->currentIndex();
    FLoadedYearIndex = FYearCombo->currentIndex();
    FLoadedMonthIndex = FMonthCombo->currentIndex();

    FHasContract = false;
    FSettings = DefaultScheduleSettings();
    // Walks back from the last day of the month until a day with a contract is found, so the
    // latest terms in the month win. For a contract that ended on the 10th the later days fail and
    // the settings of the 10th are used.
    if (person != 0)
        for (QDate d = monthEnd; d >= monthStart && !FHasContract; d = d.addDays(-1))
            FHasContract = FRepository->ScheduleSettingsOn(person, d, FSettings);
    // Needs the length of the period from the settings, so it comes after the search; without a
    // contract the default settings supply it.
    FPeriod = TSettlementPeriod::Containing(monthStart, FSettings.PeriodMonths);

    if (FHasContract) {
        for (const TEmploymentContract& c : FRepository->GetContracts(FCompany.Id, person)) {
            // Each contract is cut to the settlement period, and the range grows to cover all the
            // pieces. In a period from 1 January to 31 March, contracts for 15 January - 10
            // February and from 1 March onwards give 15 January - 31 March, with the days between
            // them included.
            const QDate start = std::max(FPeriod.DateFrom, c.StartDate);
            // An invalid end date stands for a contract without an end, which then runs to the end
            // of the period.
            const QDate end = c.EndDate.isValid() ? std::min(FPeriod.DateTo, c.EndDate) : FPeriod.DateTo;
            if (start > end)
                continue;
            if (!FFrom.isValid() || start < FFrom)
                FFrom = start;
            if (!FTo.isValid() || end > FTo)
                FTo = end;
        }
        if (FFrom.isValid()) {
            // One entry for each calendar day, in order; the index is also the row in the grid. An
            // empty list is what the other methods take as nothing to plan, save or print.
            for (QDate d = FFrom; d <= FTo; d = d.addDays(1))
                FDates.append(d);
            FDays = FRepository->GetSchedule(person, FFrom, FTo);
            TScheduleDayArrayHelper::SortByDate(FDays);
        }
    }

    QString line;
    // Each arg call fills the lowest placeholders still left, so the order of the calls has to
    // follow the numbers in the text: four strings, the two parts of the fraction, then the norm
    // and the night remark.
    if (FHasContract)
        line = QStringLiteral("Okres rozliczeniowy %1 (%2 - %3); system: %4; etat %5/%6; wymiar okresu %7%8.")
                   .arg(FPeriod.Text(), DateText(FPeriod.DateFrom), DateText(FPeriod.DateTo),
                        TWorkTimeSystemHelper::Caption(FSettings.System))
                   .arg(FSettings.WorkTimeNumerator)
                   .arg(FSettings.WorkTimeDenominator)
                   .arg(DurationText(WorkTimeNormMinutes(FFrom, FTo, FSettings.WorkTimeNumerator,
                                                         FSettings.WorkTimeDenominator)),
                        FSettings.LimitedNightWork
                            ? QStringLiteral("; prace szczególnie niebezpieczne - w nocy najwyżej 8 godz.")
                            : QString());
    else
        line = QStringLiteral("Pracownik nie ma umowy o pracę w tym miesiącu.");
    // Hours end with the abbreviation's point; a sentence's point after it is one too many.
    line.replace(QStringLiteral("godz.."), QStringLiteral("godz."));
    FSettingsLabel->setText(line);
    FSettingsLabel->setToolTip(line);

    // FillOffsets needs the new person and period for its suggestion, and ShowSchedule displays
    // the problems that Validate finds, so these three stay in this order after the data has been
    // read.
    FillOffsets();
    Validate();
    ShowSchedule();
    if (FHasContract && FFrom.isValid()) {
        // A card that cannot be worked out leaves the schedule usable: the reason goes to the
        // status line and an empty card is shown in place of a partly filled one.
        try {
            FCard = FRepository->WorkTimeCard(person, monthStart.year(), monthStart.month());
        } catch (const EPayrollError& e) {
            FCard = TWorkTimeCard();
            SetStatus(e.message(), true);
        }
    }
    ShowCard();
}

// Guards the edges of employment. Edits kept over a reload may lie outside a range that has become
// shorter in the meantime; the check, the totals, the save and the printout leave such days out.
TScheduleDays TfrmWorkSchedules::DaysInRange() const { return TScheduleDayArrayHelper::Between(FDays, FFrom, FTo); }

// Replaces the list of problems for the days in memory, unsaved ones included. It changes no
// control, so a caller that wants the result seen has to run ShowSchedule afterwards.
TScheduleProblems TfrmWorkSchedules::Validate()
{
    FProblems.clear();
    if (!FDates.isEmpty()) {
        // The check also gets the 28 days before the period, read from the store each time, so
        // that what was planned just before it can be taken into account. For a period starting on
        // 1 April that is 4 to 31 March.
        const TScheduleDays before =
            FRepository->GetSchedule(FLoadedPerson, FPeriod.DateFrom.addDays(-28), FPeriod.DateFrom.addDays(-1));
        FProblems = CheckSchedule(FSettings, FPeriod, DaysInRange(), before, FFrom, FTo);
    }
    return FProblems;
}

// Returns a copy, so changing it does not touch the schedule until PutDay. A date without an entry
// gets a proposed free day marked with Id -1, which tells it from a day that is already in the
// list.
TScheduleDay TfrmWorkSchedules::ScheduleDayOn(const QDate& date) const
{
    for (const TScheduleDay& d : FDays)
        if (d.Date == date)
            return d;
    TScheduleDay day = NewFreeScheduleDay(FLoadedPerson, date, FreeDayKindOn(date));
    day.Id = -1;
    return day;
}

// Keeps one entry per date, in date order: an existing day is overwritten in place, a new one is
// appended and the list sorted again.
void TfrmWorkSchedules::PutDay(const TScheduleDay& day)
{
    for (TScheduleDay& d : FDays)
        if (d.Date == day.Date) {
            d = day;
            return;
        }
    FDays.append(day);
    TScheduleDayArrayHelper::SortByDate(FDays);
}

// Turns the focused row into its date, using the list behind the grid in question: the card's days
// or the dates of the period. With no focus, or a row beyond the end of the list, the date is
// invalid, and callers test for that.
QDate TfrmWorkSchedules::FocusedDate(TAppGridView* view, bool card) const
{
    const int record = view ? view->FocusedRecord() : -1;
    if (record < 0)
        return QDate();
    if (card)
        return record < FCard.Days.size() ? FCard.Days[record].Date : QDate();
    return record < FDates.size() ? FDates[record] : QDate();
}

// Draws the grid, the problems, the summary and the button states from what is in memory. It
// neither loads nor checks, so FDays, FProblems and FDirty have to be up to date before the call.
void TfrmWorkSchedules::ShowSchedule()
{
    const int focused = FView->FocusedRecord();
    QList<TScheduleRow> rows;
    int missing = 0;
    for (int i = 0; i < FDates.size(); ++i) {
        const QDate date = FDates[i];
        TScheduleRow row;
        // The position in the list and not the id of the stored day, which a date without a
        // schedule would not have.
        row.Id = i + 1;
        row.Date = date;
        row.DayName = FullDayName(date);
        TScheduleDay day;
        // A date with no entry is not the same as a free day: it gets its own text and is counted
        // apart, so that an unfinished schedule is noticed.
        if (!TScheduleDayArrayHelper::Find(FDays, date, day)) {
            row.Kind = QStringLiteral("(brak harmonogramu)");
            ++missing;
        } else {
            row.Kind = TScheduleDayKindHelper::Symbol(day.Kind) + QStringLiteral(" - ") +
                       TScheduleDayKindHelper::Caption(day.Kind);
            if (day.Kind == sdkWork) {
                row.Start = TimeOfDayText(day.StartMinute);
                // The end is counted from the midnight of the starting day and may go past 1440:
                // 19:00 for 12 hours is 1140 + 720 = 1860. The whole shift, its night hours too,
                // stays in the row of the day it begins.
                row.End = TimeOfDayText(day.StartMinute + day.Minutes);
                row.Hours = day.Minutes / 60.0;
                row.Night = NightMinutes(date, day.StartMinute, day.Minutes, FSettings.NightStartMinute) / 60.0;
            }
            row.Notes = day.Notes;
        }
        rows.append(row);
    }
    FView->BeginUpdate();
    LoadGridRecords(FView, ScheduleColumns(), rows);
    FView->EndUpdate();
    // The rows have been loaded anew, so the focus is set again, unless the new period is too
    // short to have that row.
    if (focused >= 0 && focused < rows.size())
        FView->FocusRecord(focused);

    QStringList kinds, texts;
    int errors = 0;
    for (const TScheduleProblem& p : FProblems) {
        kinds << (p.Severity == spsError ? QStringLiteral("Błąd") : QStringLiteral("Uwaga"));
        texts << (p.Date.isValid() ? DateText(p.Date) + QStringLiteral(": ") + p.Text : p.Text);
        // Errors are counted apart from remarks. With two errors and three remarks the tab shows
        // 5, while the summary speaks of 2 violations; remarks alone still leave the schedule
        // described as compliant.
        errors += p.Severity == spsError ? 1 : 0;
    }
    FillRemarks(FProblemView, kinds, texts);
    const QString caption = FProblems.isEmpty()
                                ? QStringLiteral("Kontrola harmonogramu")
                                : QStringLiteral("%1 (%2)").arg(QStringLiteral("Kontrola harmonogramu")).arg(FProblems.size());
    if (QTabWidget* tabs = FTabs->Tabs())
        tabs->setTabText(tabs->indexOf(FProblemsTab), caption);

    QString summary;
    if (!FDates.isEmpty()) {
        const TScheduleDays days = DaysInRange();
        int work = 0;
        for (const TScheduleDay& d : days)
            work += d.Kind == sdkWork ? 1 : 0;
        // Free days are the stored days that are not work, so missing ones are not among them: 30
        // dates with 28 stored, 20 of them work, give 20 work, 8 free and 2 without a schedule.
        // The norm covers the employed range, not the full period.
        summary = QStringLiteral("Zaplanowano %1 z %2 wymiaru okresu; dni pracy %3, wolne %4%5; %6.%7")
                      .arg(DurationText(TScheduleDayArrayHelper::WorkMinutes(days)),
                           DurationText(WorkTimeNormMinutes(FFrom, FTo, FSettings.WorkTimeNumerator,
                                                            FSettings.WorkTimeDenominator)))
                      .arg(work)
                      .arg(days.size() - work)
                      .arg(missing > 0 ? QStringLiteral(", bez harmonogramu %1").arg(missing) : QString(),
                           errors == 0 ? QStringLiteral("zgodny z przepisami (kontrola programu)")
                                       : QStringLiteral("naruszenia przepisów: %1").arg(errors),
                           FDirty ? QStringLiteral(" Zmiany niezapisane.") : QString());
    } else {
        summary = QStringLiteral("Wybierz pracownika z umową o pracę i miesiąc.");
    }
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    UpdateActions();
}

// The one place that decides which commands are available, run after each change of data, focus or
// pattern. The actions test their own conditions again, because they can also be called without
// the buttons.
void TfrmWorkSchedules::UpdateActions()
{
    const int pattern = FPatternCombo->currentIndex();
    const TSchedulePatterns patterns = BuiltInSchedulePatterns();
    const bool valid = pattern >= 0 && pattern < patterns.size();
    const bool canPlan = FCanEdit && !FDates.isEmpty();
    FPatternCombo->setEnabled(canPlan);
    // A weekly pattern has no first day to choose, so the list is switched off for it. The index
    // test comes first and protects the access to the array.
    FOffsetCombo->setEnabled(canPlan && valid && !patterns[pattern].Weekly);
    FFillButton->setEnabled(canPlan && pattern >= 0);
    FEditDayButton->setEnabled(FCanEdit && FView->FocusedRecord() >= 0);
    FSaveButton->setEnabled(canPlan && FDirty);
    FPrintScheduleButton->setEnabled(!FDates.isEmpty() && TPayrollAccessHelper::CanPrintEmployment(FAccess));
    FRecordButton->setEnabled(FCanEdit && FCardView->FocusedRecord() >= 0);
    FPrintCardButton->setEnabled(!FCard.Days.isEmpty() && TPayrollAccessHelper::CanPrintEmployment(FAccess));
}

// Item i describes step i of the pattern, so the chosen index can be handed to FillPattern as the
// offset without conversion. The suggested step is selected at the end, once the items exist.
void TfrmWorkSchedules::FillOffsets()
{
    FOffsetCombo->clear();
    const TSchedulePatterns patterns = BuiltInSchedulePatterns();
    const int pattern = FPatternCombo->currentIndex();
    if (pattern < 0 || pattern >= patterns.size())
        return;
    const TSchedulePattern& p = patterns[pattern];
    QStringList items;
    for (int i = 0; i < p.Steps.size(); ++i) {
        const TSchedulePatternStep& s = p.Steps[i];
        items << QStringLiteral("%1. %2").arg(i + 1).arg(
            s.IsWork ? TimeOfDayText(s.StartMinute) + u'-' + TimeOfDayText(s.StartMinute + s.Minutes)
                     : QStringLiteral("wolne"));
    }
    FOffsetCombo->addItems(items);
    FOffsetCombo->setCurrentIndex(SuggestedOffset(pattern));
}

// Only refreshes the list of first days and the buttons; the planned days stay untouched until the
// user fills the period.
void TfrmWorkSchedules::PatternChanged()
{
    if (FLoading)
        return;
    FillOffsets();
    UpdateActions();
}

// Guesses where in a rotation the new period should begin, so that it continues the one before.
// The step that best explains the last days before the period is found, and the one after it is
// returned. Weekly patterns, no employee and an empty history give 0.
int TfrmWorkSchedules::SuggestedOffset(int pattern)
{
    const TSchedulePatterns patterns = BuiltInSchedulePatterns();
    if (pattern < 0 || pattern >= patterns.size() || patterns[pattern].Weekly || FLoadedPerson == 0)
        return 0;
    const TSchedulePattern& p = patterns[pattern];
    const int n = int(p.Steps.size());
    if (n < 1 || !FPeriod.DateFrom.isValid())
        return 0;
    // As many days back as the pattern has steps, so one full turn is compared. They come from the
    // store; unsaved days play no part.
    const TScheduleDays stored =
        FRepository->GetSchedule(FLoadedPerson, FPeriod.DateFrom.addDays(-n), FPeriod.DateFrom.addDays(-1));
    if (stored.isEmpty())
        return 0;
    int best = -1, bestCount = -1;
    // Here i is the step assumed for the last day before the period, and k counts days back from
    // it.
    for (int i = 0; i < n; ++i) {
        int count = 0;
        for (int k = 0; k < n; ++k) {
            TScheduleDay day;
            // A missing day counts as no match and is not skipped, so a history full of gaps does
            // not reach the majority needed below.
            if (!TScheduleDayArrayHelper::Find(stored, FPeriod.DateFrom.addDays(-1 - k), day))
                continue;
            // The remainder of a negative number is negative in C++, so n is added and the
            // remainder taken again: i = 0, k = 3, n = 4 gives -3, then 1, which is step 1.
            const TSchedulePatternStep& step = p.Steps[((i - k) % n + n) % n];
            const bool work = day.Kind == sdkWork;
            // Lengths are not compared: a trimmed shift still continues the rotation.
            if (work == step.IsWork && (!work || day.StartMinute == step.StartMinute))
                ++count;
        }
        // The strict comparison keeps the lowest step when several fit equally well.
        if (count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    // More than half of the days must agree, otherwise the rotation starts from its first step.
    // With n = 4, two matches give 0, while three matches at step 3 give (3 + 1) % 4, which also
    // wraps to 0, and at step 1 they give 2.
    return best >= 0 && 2 * bestCount > n ? (best + 1) % n : 0;
}

// Replaces the planned days in memory; nothing is stored before SaveSchedule. False means that
// nothing was changed, because of missing rights, no dates, a wrong pattern or a refusal.
bool TfrmWorkSchedules::FillPattern(int pattern, int offset)
{
    const TSchedulePatterns patterns = BuiltInSchedulePatterns();
    if (!FCanEdit || FDates.isEmpty() || pattern < 0 || pattern >= patterns.size())
        return false;
    const TSchedulePattern& p = patterns[pattern];
    // The question is asked only when there are days to lose; an empty period is filled straight
    // away.
    if (!DaysInRange().isEmpty() && Confirm &&
        !Confirm(QStringLiteral("Zastąpić harmonogram okresu ") + FPeriod.Text() + QStringLiteral(" wzorcem „") + p.Name +
                 QStringLiteral("”?")))
        return false;
    TScheduleDays days;
    ScheduleFromPattern(days, FSettings, FPeriod, p, offset, FLoadedPerson, FFrom, FTo);
    // The pattern function is given the employee but not the company, so the company is filled in
    // here.
    for (TScheduleDay& d : days)
        d.CompanyId = FCompany.Id;
    FDays = days;
    TScheduleDayArrayHelper::SortByDate(FDays);
    // Set before ShowSchedule, which puts the note on unsaved changes into the summary and enables
    // the save button from this flag.
    FDirty = true;
    Validate();
    ShowSchedule();
    SetStatus(QStringLiteral("Harmonogram wypełniony wzorcem - sprawdź uwagi i zapisz."));
    return true;
}

// Works on a copy that PutDay takes over only after the editor confirms, so a cancel leaves both
// the schedule and the dirty flag alone.
bool TfrmWorkSchedules::EditDay(const QDate& date)
{
    if (!FCanEdit || FDates.isEmpty() || !DayEditor)
        return false;
    TScheduleDay day = ScheduleDayOn(date);
    // The mark for a day that is not in the list serves only inside the window; a new day goes on
    // with Id 0.
    if (day.Id == -1)
        day.Id = 0;
    day.CompanyId = FCompany.Id;
    day.PersonId = FLoadedPerson;
    if (!DayEditor(day))
        return false;
    PutDay(day);
    FDirty = true;
    Validate();
    ShowSchedule();
    return true;
}

// Checks, asks, stores and reads back, in that order. After a refusal or a failed save the days
// and the dirty flag stay, so the user can correct the schedule and try again.
bool TfrmWorkSchedules::SaveSchedule()
{
    if (!FCanEdit || FDates.isEmpty())
        return false;
    // Checked again although each edit did so, since the days before the period are read from the
    // store and may have changed in the meantime. The grid is refreshed so that the question
    // refers to what is on the screen.
    Validate();
    ShowSchedule();
    // Breaking a rule does not block the save but needs consent; remarks that are not errors raise
    // no question.
    if (TScheduleProblemArrayHelper::HasErrors(FProblems) && Confirm &&
        !Confirm(QStringLiteral("Harmonogram narusza przepisy o czasie pracy (lista uwag pod harmonogramem). Zapisać "
                                "mimo to?")))
        return false;
    try {
        FRepository->SaveSchedule(FCompany.Id, FLoadedPerson, FFrom, FTo, DaysInRange(), FAccess.UserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // Copied before the reload, which works out FPeriod anew, so the message names the period that
    // was saved.
    const QString period = FPeriod.Text();
    LoadSchedule();
    NotifyDataChanged({TAppDataKind::adkWorkTime, TAppDataKind::adkPayrolls}, this);
    SetStatus(QStringLiteral("Zapisano harmonogram %1 - listy płac robocze przeliczone. Przekaż go pracownikowi co "
                             "najmniej tydzień przed rozpoczęciem okresu (art. 129 § 3 KP).")
                  .arg(period));
    return true;
}

// Shared by the employee, year and month combos. By the time it runs the combo already shows the
// new choice, while FDays still belongs to the old one.
void TfrmWorkSchedules::SelectionChanged()
{
    if (FLoading)
        return;
    if (FDirty && Confirm && !Confirm(QStringLiteral("Harmonogram ma niezapisane zmiany - pominąć je?"))) {
        // The edits stay, so the choices go back to the employee and month they belong to.
        RestoreChoices();
        return;
    }
    LoadSchedule();
}

// The flag keeps the three changes from reaching SelectionChanged, which would ask the same
// question again while the edits are still unsaved.
void TfrmWorkSchedules::RestoreChoices()
{
    FLoading = true;
    FPersonCombo->setCurrentIndex(FLoadedPersonIndex);
    FYearCombo->setCurrentIndex(FLoadedYearIndex);
    FMonthCombo->setCurrentIndex(FLoadedMonthIndex);
    FLoading = false;
}

// Prints what is valid at this moment: the text of the document as shown is kept, the data is read
// again, and the document is built a second time from the result.
void TfrmWorkSchedules::PrintSchedule()
{
    if (FDates.isEmpty() || !ShowDocument)
        return;
    // Tested here as well as for the button, so that a call from elsewhere gets the reason for the
    // refusal in the status line.
    if (!TPayrollAccessHelper::CanPrintEmployment(FAccess)) {
        SetStatus(TPayrollAccessHelper::EmploymentPrintRefusal(QStringLiteral("Harmonogram czasu pracy")), true);
        return;
    }
    // Unsaved edits are printed as they stand; the rest (the stored days,
    // the contract's period and fraction) as stored now.
    const QString shown = WorkScheduleDocument(FCompany, SelectedPersonName(), FSettings, FPeriod, DaysInRange()).Text();
    ReloadShown();
    if (FDates.isEmpty()) {
        // An error set during the reload says more about the cause, so it is not overwritten.
        if (!StatusIsError())
            SetStatus(QStringLiteral("Pracownik nie ma już umowy o pracę w tym okresie - harmonogram odczytany "
                                     "ponownie."),
                      true);
        return;
    }
    const TPrintDocument document =
        WorkScheduleDocument(FCompany, SelectedPersonName(), FSettings, FPeriod, DaysInRange());
    // Comparing the texts catches a change in any printed detail. The user is told, and the newer
    // document is the one that opens.
    if (document.Text() != shown)
        SetStatus(QStringLiteral("Harmonogram zmienił się od wyświetlenia - okno i wydruk pokazują jego stan bieżący."));
    ShowDocument(document);
}
