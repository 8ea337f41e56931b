// The working-time window's time card tab, the actual work of single days,
// the company night time and closing with unsaved schedule changes.
#include "payroll/windows/uWorkSchedulesForm.h"

#include "domain/uPayrollItem.h"
#include "payroll/windows/uWorkTimePrint.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppGridRecords.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// One grid row of the time card, built by ShowCard from a card day. The hour figures are QVariant
// rather than double so that a cell can hold no value at all instead of a zero.
struct TCardRow {
    int Id = 0;
    QDate Date;
    QString DayName;
    QString Schedule;
    QString Symbol;
    QVariant Worked, Night, SundayHoliday, Overtime50, Overtime100, Absence;
};

// Zero minutes give an invalid QVariant, so the cell has no value; other counts become decimal
// hours, 450 giving 7.5. Dividing by 60.0 and not 60 keeps the fraction.
QVariant HoursValue(int minutes) { return minutes == 0 ? QVariant() : QVariant(minutes / 60.0); }

// Built once, on the first call. BuildCardTab sets the grid up with these columns and ShowCard
// loads rows through the same ones, so a new column needs only a TCardRow field, an entry here and
// its filling in ShowCard.
const TAppGridColumns<TCardRow>& CardColumns()
{
    static const TAppGridColumns<TCardRow> columns = [] {
        // Shared by the six hour columns. They carry no grid summary; the month's totals stand in
        // the label above the grid.
        const TAppGridColumnOptions hours = {.Width = 90, .Summary = TAppColumnSummary::None, .Format = QStringLiteral(",0.##")};
        TAppGridColumns<TCardRow> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TCardRow::Id, {.Hidden = true})
            .Add(QStringLiteral("Data"), TAppValueType::Date, &TCardRow::Date, {.Width = 90})
            .Add(QStringLiteral("Nazwa dnia"), TAppValueType::String, &TCardRow::DayName, {.Width = 100})
            .Add(QStringLiteral("Harmonogram"), TAppValueType::String, &TCardRow::Schedule, {.Width = 170})
            .Add(QStringLiteral("Karta"), TAppValueType::String, &TCardRow::Symbol, {.Width = 60})
            .Add(QStringLiteral("Przepracowano"), TAppValueType::Float, &TCardRow::Worked, hours)
            .Add(QStringLiteral("W nocy"), TAppValueType::Float, &TCardRow::Night, hours)
            .Add(QStringLiteral("Niedziele i święta"), TAppValueType::Float, &TCardRow::SundayHoliday, hours)
            .Add(QStringLiteral("Nadgodziny 50%"), TAppValueType::Float, &TCardRow::Overtime50, hours)
            .Add(QStringLiteral("Nadgodziny 100%"), TAppValueType::Float, &TCardRow::Overtime100, hours)
            .Add(QStringLiteral("Nieobecność (godz.)"), TAppValueType::Float, &TCardRow::Absence, hours);
        return c;
    }();
    return columns;
}

// Takes the part of the month-and-year text before the first space, so it relies on the month name
// coming first there. The year 2000 is arbitrary, as it is cut off.
QString MonthName(int month)
{
    const QString text = MonthYearText(2000, month);
    return text.section(u' ', 0, 0);
}

}  // namespace

void TfrmWorkSchedules::BuildCardTab(TAppLayoutGroup* tabs)
{
    TAppLayoutGroup* card = AddGroup(tabs, QStringLiteral("Karta ewidencji"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* commands = AddPanel(card, TAppLayoutDirection::ldHorizontal);
    FRecordButton = AddButton(commands, QStringLiteral("Czas rzeczywisty dnia..."), TAppIcon::aiEdit, [this] {
        const QDate date = FocusedDate(FCardView, true);
        // Without a valid focused date there is no day to edit, and the command does nothing.
        if (date.isValid())
            EditRecord(date);
    });
    FPrintCardButton = AddButton(commands, QStringLiteral("Drukuj kartę"), TAppIcon::aiPrint, [this] { PrintCard(); });
    FCardSummary = AddLabel(card, QString(), true);
    AddGrid(card, FCardView, 300);
    SetGridColumns(FCardView, CardColumns());
    FCardView->SetShowGroupPanel(false);
    FCardView->GroupingAllowed = false;
    FCardView->EmptyText = QStringLiteral("Brak karty ewidencji - wybierz pracownika z umową o pracę i miesiąc.");
    AttachListGestures(FCardView, [this] { UpdateActions(); }, [this] {
        const QDate date = FocusedDate(FCardView, true);
        if (date.isValid())
            EditRecord(date);
    });
}

// Redraws the grid and the summary from FCard alone, without reading storage. An empty FCard
// therefore clears both, which EditRecord uses when the card can't be read.
void TfrmWorkSchedules::ShowCard()
{
    QList<TCardRow> rows;
    for (int i = 0; i < FCard.Days.size(); ++i) {
        const TWorkTimeCardDay& d = FCard.Days[i];
        TCardRow row;
        // Row ids run from 1 in the order of FCard.Days, so the row with id 5 shows Days[4].
        row.Id = i + 1;
        row.Date = d.Date;
        row.DayName = FullDayName(d.Date);
        row.Schedule = d.HasSchedule ? ScheduleDayText(d.Scheduled) : QStringLiteral("rozkład podstawowy");
        row.Symbol = d.Symbol;
        row.Worked = HoursValue(d.WorkedMinutes);
        row.Night = HoursValue(d.NightMinutes);
        row.SundayHoliday = HoursValue(d.SundayHolidayMinutes);
        row.Overtime50 = HoursValue(d.Overtime50Minutes);
        row.Overtime100 = HoursValue(d.Overtime100Minutes);
        row.Absence = HoursValue(d.AbsenceMinutes);
        rows.append(row);
    }
    FCardView->BeginUpdate();
    LoadGridRecords(FCardView, CardColumns(), rows);
    FCardView->EndUpdate();
    QString summary;
    // The two single arg calls fill %1 and %2, the lowest markers left each time; the call with
    // seven strings then fills %3 to %9 in one pass. The absence time is appended after them.
    // Without days the summary stays empty.
    if (!FCard.Days.isEmpty())
        summary = QStringLiteral("%1 %2: wymiar %3, przepracowano %4 (w nocy %5, w niedziele i święta %6), nadgodziny "
                                 "50%: %7, 100%: %8 (w tym z przekroczenia przeciętnej tygodniowej normy %9 - na koniec "
                                 "okresu), nieobecności ")
                      .arg(MonthName(FCard.Month))
                      .arg(FCard.Year)
                      .arg(DurationText(FCard.NormMinutes), DurationText(FCard.WorkedMinutes),
                           DurationText(FCard.NightMinutes), DurationText(FCard.SundayHolidayMinutes),
                           DurationText(FCard.Overtime50Minutes), DurationText(FCard.Overtime100Minutes),
                           DurationText(FCard.WeeklyOvertimeMinutes)) +
                  DurationText(FCard.AbsenceMinutes) +
                  QStringLiteral(". Nadgodziny i godziny nocne przechodzą na listę płac roboczą miesiąca.");
    // The closing sentence begins with a full stop, so an absence text ending in "godz." would
    // give "godz.. Nadgodziny"; this leaves one stop.
    summary.replace(QStringLiteral("godz.."), QStringLiteral("godz."));
    FCardSummary->setText(summary);
    FCardSummary->setToolTip(summary);
    UpdateActions();
}

// Returns true once the day's record was saved or deleted, even when reading the card again fails.
// False means nothing was stored: no right to edit, no card or editor, a date outside the card, a
// cancelled editor or a refusal by the repository.
bool TfrmWorkSchedules::EditRecord(const QDate& date)
{
    if (!FCanEdit || FCard.Days.isEmpty() || !RecordEditor)
        return false;
    // The index is kept beyond the search, to put the focus back on the same day after the reload.
    int position = -1;
    for (int i = 0; i < FCard.Days.size(); ++i)
        if (FCard.Days[i].Date == date)
            position = i;
    if (position < 0)
        return false;
    // A copy, so the day stays as it was found even if FCard is replaced while the editor is open.
    const TWorkTimeCardDay cardDay = FCard.Days[position];
    // The card on screen belongs to the loaded employee, whatever the choices say.
    const qint32 person = FLoadedPerson;
    // A blank record for the day, replaced as a whole by the stored one if there is any.
    TWorkRecordDay record;
    record.CompanyId = FCompany.Id;
    record.PersonId = person;
    record.Date = cardDay.Date;
    const TWorkRecordDays stored = FRepository->GetWorkRecords(person, cardDay.Date, cardDay.Date);
    if (!stored.isEmpty())
        record = stored.first();
    // A day without a schedule is planned by ScheduleDayOn, matching the basic timetable that the
    // grid names for it.
    const TScheduleDay planned = cardDay.HasSchedule ? cardDay.Scheduled : ScheduleDayOn(cardDay.Date);
    bool remove = false;
    // The editor is told whether a record already exists and answers through `remove` whether to
    // delete it instead of saving.
    if (!RecordEditor(record, planned, !stored.isEmpty(), remove))
        return false;
    try {
        if (remove)
            FRepository->DeleteWorkRecord(person, cardDay.Date);
        else
            FRepository->SaveWorkRecord(record, FAccess.UserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    try {
        FCard = FRepository->WorkTimeCard(person, FLoadedMonth.year(), FLoadedMonth.month());
    } catch (const EPayrollError& e) {
        // The old figures no longer match the stored record, so the card is emptied rather than
        // left on screen.
        FCard = TWorkTimeCard();
        ShowCard();
        SetStatus(e.message(), true);
        return true;
    }
    ShowCard();
    // The card read again may have fewer days than before, so the old index is checked first.
    if (position < FCard.Days.size())
        FCardView->FocusRecord(position);
    // ShowCard updated the actions before the focus was restored, so they are updated again for
    // the focused day.
    UpdateActions();
    NotifyDataChanged({TAppDataKind::adkWorkTime, TAppDataKind::adkPayrolls}, this);
    SetStatus(QStringLiteral("Zapisano czas pracy dnia - karta ewidencji i lista płac robocza przeliczone."));
    return true;
}

void TfrmWorkSchedules::NightTimeChanged()
{
    const int choice = FNightCombo->currentIndex();
    // FLoading marks changes made by code, which must not be saved; an index of -1 has no entry in
    // NightTimeMinutes.
    if (FLoading || !FCanEdit || choice < 0)
        return;
    try {
        FRepository->SaveNightStartMinute(FCompany.Id, NightTimeMinutes()[choice]);
    } catch (const EPayrollError& e) {
        // The combo shows what is stored, not the refused choice.
        const int stored = int(NightTimeMinutes().indexOf(FRepository->NightStartMinute(FCompany.Id)));
        // Setting the index can call this handler again; the flag makes that call return before it
        // saves anything.
        FLoading = true;
        FNightCombo->setCurrentIndex(stored >= 0 ? stored : 1);
        FLoading = false;
        SetStatus(e.message(), true);
        return;
    }
    ReloadKeepingEdits();
    NotifyDataChanged({TAppDataKind::adkWorkTime, TAppDataKind::adkPayrolls}, this);
    SetStatus(QStringLiteral("Zapisano porę nocną firmy - listy płac robocze pracowników z harmonogramem przeliczone."));
}

void TfrmWorkSchedules::PrintCard()
{
    if (FCard.Days.isEmpty() || !ShowDocument)
        return;
    if (!TPayrollAccessHelper::CanPrintEmployment(FAccess)) {
        SetStatus(TPayrollAccessHelper::EmploymentPrintRefusal(QStringLiteral("Karta ewidencji czasu pracy")), true);
        return;
    }
    // The card is printed as stored now: absences and work entered in other
    // windows or on other workstations are on it.
    const QString shown = WorkTimeCardDocument(FCompany, SelectedPersonName(), FSettings, FCard).Text();
    ReloadShown();
    if (FCard.Days.isEmpty()) {
        // A card that could not be read has said why already.
        if (!StatusIsError())
            SetStatus(QStringLiteral("Pracownik nie ma już umowy o pracę w tym miesiącu - karta odczytana ponownie."),
                      true);
        return;
    }
    // Built anew from the reloaded card. Comparing whole texts notices any printed difference,
    // including the person's name or the settings, not only the hours.
    const TPrintDocument document = WorkTimeCardDocument(FCompany, SelectedPersonName(), FSettings, FCard);
    if (document.Text() != shown)
        SetStatus(QStringLiteral("Karta ewidencji zmieniła się od wyświetlenia - okno i wydruk pokazują jej stan "
                                 "bieżący."));
    ShowDocument(document);
}

// True means the window may close. The question is asked only when there are unsaved changes, the
// user may edit and Confirm is set; otherwise closing goes ahead unasked.
bool TfrmWorkSchedules::CanCloseSchedule()
{
    if (!FDirty || !FCanEdit || !Confirm)
        return true;
    return Confirm(QStringLiteral("Harmonogram ma niezapisane zmiany, które zamknięcie okna odrzuci. Zamknąć okno bez "
                                  "zapisu?"));
}

void TfrmWorkSchedules::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    // Days are read in date order; grouping them would only hide rows.
    for (TAppGridView* view : {FView, FProblemView, FCardView})
        KeepUngrouped(view);
}

// Closing and rejecting can lead into one another through the base class. FCloseAllowed is set
// around the base call so that a nested call passes without asking the question twice.
void TfrmWorkSchedules::closeEvent(QCloseEvent* e)
{
    if (!FCloseAllowed && !CanCloseSchedule()) {
        e->ignore();
        return;
    }
    FCloseAllowed = true;
    TAppCodeForm::closeEvent(e);
    // Cleared again, so a window shown once more asks about its new changes.
    FCloseAllowed = false;
}

// The same guard as in closeEvent, for a dismissal that arrives here first. When the answer is no,
// the base is not called and the window stays open.
void TfrmWorkSchedules::reject()
{
    if (!FCloseAllowed && !CanCloseSchedule())
        return;
    FCloseAllowed = true;
    TAppCodeForm::reject();
    FCloseAllowed = false;
}
