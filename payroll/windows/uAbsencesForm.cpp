// The module window of a company's absences, leave cards and leave
// adjustments.
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uPayrollNotices.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "domain/uPayrollItem.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDateRange.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uPrintReport.h"

#include <QComboBox>
#include <QTabWidget>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <algorithm>
#include <utility>

namespace {

// One row of the absence grid: a pointer into FItems and its own copy of the days priced for that
// absence. The column getters follow the pointer without a null check, so FItems must not be
// reassigned or sorted between building the rows and loading them.
struct TAbsenceRow {
    const TAbsence* Absence;
    TAbsenceDays Days;
};

// The column set is built on the first call and shared afterwards. SetGridColumns and
// LoadGridRecords both take it from here, so headings and values cannot drift apart.
const TAppGridColumns<TAbsenceRow>& AbsenceColumns()
{
    static const TAppGridColumns<TAbsenceRow> columns = [] {
        TAppGridColumns<TAbsenceRow> c;
        // The hidden Id has to stay column 0: SelectedIndex reads the absence id with
        // Value(record, 0).
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, [](const TAbsenceRow& r) { return r.Absence->Id; },
              {.Hidden = true})
            .Add(QStringLiteral("Pracownik"), TAppValueType::String,
                 [](const TAbsenceRow& r) { return r.Absence->PersonName; }, {.Width = 180})
            .Add(QStringLiteral("Rodzaj"), TAppValueType::String,
                 [](const TAbsenceRow& r) { return TAbsenceKindHelper::Caption(r.Absence->Kind); }, {.Width = 220})
            .Add(QStringLiteral("Od"), TAppValueType::Date, [](const TAbsenceRow& r) { return r.Absence->DateFrom; },
                 {.Width = 90})
            .Add(QStringLiteral("Do"), TAppValueType::Date, [](const TAbsenceRow& r) { return r.Absence->DateTo; },
                 {.Width = 90})
            .Add(QStringLiteral("Dni"), TAppValueType::Integer,
                 [](const TAbsenceRow& r) { return TfrmAbsence::DaysCount(*r.Absence, r.Days); },
                 {.Width = 50, .Summary = TAppColumnSummary::None})
            .Add(QStringLiteral("Zaświadczenie"), TAppValueType::String,
                 [](const TAbsenceRow& r) { return r.Absence->Certificate; }, {.Width = 110})
            .Add(QStringLiteral("Świadczenie"), TAppValueType::String,
                 [](const TAbsenceRow& r) { return TfrmAbsence::PayText(r.Days); }, {.Width = 280})
            .Add(QStringLiteral("Wynagrodzenie chorobowe"), TAppValueType::Currency,
                 [](const TAbsenceRow& r) {
                     // A zero sum becomes an empty QVariant, so an absence without employer sick
                     // pay shows a blank cell instead of 0,00.
                     const Currency sum = TAbsenceDayArrayHelper::EmployerSickPay(r.Days);
                     return sum == Currency() ? QVariant() : QVariant::fromValue(sum);
                 },
                 {.Width = 120, .Summary = TAppColumnSummary::Sum, .Format = QStringLiteral(",0.00")})
            .Add(QStringLiteral("Uwagi"), TAppValueType::String, [](const TAbsenceRow& r) { return r.Absence->Notes; },
                 {.Width = 200});
        return c;
    }();
    return columns;
}

// Id in these rows is the person's id, since a card belongs to a person and not to a stored leave
// record. The remaining hours and days are worked out in the getters from the Leave values, so a
// card needs no separate recalculation after Leave is filled.
const TAppGridColumns<TLeaveCard>& CardColumns()
{
    static const TAppGridColumns<TLeaveCard> columns = [] {
        // Shared by the hour columns and by the remaining days, which may also be fractional: the
        // format shows at most two decimals and drops them for whole numbers.
        const TAppGridColumnOptions hours{.Width = 90, .Summary = TAppColumnSummary::None,
                                          .Format = QStringLiteral(",0.##")};
        TAppGridColumns<TLeaveCard> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, [](const TLeaveCard& r) { return r.Person.Id; },
              {.Hidden = true})
            .Add(QStringLiteral("Pracownik"), TAppValueType::String,
                 [](const TLeaveCard& r) { return TContractPersonHelper::NameLastFirst(r.Person); }, {.Width = 180})
            .Add(QStringLiteral("Wymiar (dni)"), TAppValueType::Integer,
                 [](const TLeaveCard& r) { return r.Leave.BaseDays; }, {.Width = 80, .Summary = TAppColumnSummary::None})
            .Add(QStringLiteral("Etat"), TAppValueType::String,
                 [](const TLeaveCard& r) {
                     return FractionText(r.Leave.WorkTimeNumerator, r.Leave.WorkTimeDenominator);
                 },
                 {.Width = 50})
            .Add(QStringLiteral("W roku (godz.)"), TAppValueType::Currency,
                 [](const TLeaveCard& r) { return r.Leave.EntitlementHours; }, hours)
            .Add(QStringLiteral("Zaległy (godz.)"), TAppValueType::Currency,
                 [](const TLeaveCard& r) { return r.Leave.CarryHours; }, hours)
            .Add(QStringLiteral("Korekty (godz.)"), TAppValueType::Currency,
                 [](const TLeaveCard& r) { return r.Leave.AdjustHours; }, hours)
            .Add(QStringLiteral("Wykorzystano (godz.)"), TAppValueType::Currency,
                 [](const TLeaveCard& r) { return r.Leave.UsedHours; }, hours)
            .Add(QStringLiteral("Pozostało (godz.)"), TAppValueType::Currency,
                 [](const TLeaveCard& r) { return LeaveRemainingHours(r.Leave); }, hours)
            .Add(QStringLiteral("Pozostało (dni)"), TAppValueType::Currency,
                 [](const TLeaveCard& r) { return LeaveHoursToDays(r.Leave, LeaveRemainingHours(r.Leave)); }, hours)
            .Add(QStringLiteral("Na żądanie (dni)"), TAppValueType::Integer,
                 [](const TLeaveCard& r) { return r.Leave.OnDemandDays; },
                 {.Width = 80, .Summary = TAppColumnSummary::None})
            .Add(QStringLiteral("Wymiar - zasada"), TAppValueType::String,
                 [](const TLeaveCard& r) { return r.Leave.Rule; }, {.Width = 280})
            .Add(QStringLiteral("Uwagi"), TAppValueType::String,
                 [](const TLeaveCard& r) { return LeaveCardNote(r.Leave); }, {.Width = 320});
        return c;
    }();
    return columns;
}

// Column 0 must stay the adjustment id: SelectedAdjustmentIndex reads it to find the record, and
// LoadLeave searches it to put the focus back after a reload.
const TAppGridColumns<TLeaveAdjustment>& AdjustmentColumns()
{
    static const TAppGridColumns<TLeaveAdjustment> columns = [] {
        TAppGridColumns<TLeaveAdjustment> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TLeaveAdjustment::Id, {.Hidden = true})
            .Add(QStringLiteral("Pracownik (korekta)"), TAppValueType::String, &TLeaveAdjustment::PersonName,
                 {.Width = 180})
            .Add(QStringLiteral("Godziny"), TAppValueType::Currency, &TLeaveAdjustment::Hours,
                 {.Width = 80, .Summary = TAppColumnSummary::None, .Format = QStringLiteral(",0.##")})
            .Add(QStringLiteral("Opis"), TAppValueType::String, &TLeaveAdjustment::Description, {.Width = 320})
            .Add(QStringLiteral("Dodał"), TAppValueType::String, &TLeaveAdjustment::CreatedBy, {.Width = 100})
            .Add(QStringLiteral("Dodano"), TAppValueType::DateTime, &TLeaveAdjustment::CreatedAt,
                 {.Width = 130, .Kind = TAppColumnKind::DateTime});
        return c;
    }();
    return columns;
}

QString HoursText(Currency hours) { return PercentText(hours); }

}  // namespace

TfrmAbsences::TfrmAbsences(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                           const TPayrollAccess& access, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Nieobecności"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    // Checked before the repository is first used, a few lines below for the editing right. A null
    // repository therefore ends construction with an exception, before any control is built.
    if (!repository)
        throw Exception(QStringLiteral("Okno nieobecności wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmAbsences"));
    FRepository = repository;
    FCompany = company;
    FAccess = access;
    // An invalid date falls back to the system date. FToday then sets the date filter, the list of
    // leave years, the dates proposed for a new absence and the day given to the Z-3 builder, so
    // they agree even if the window stays open past midnight.
    FToday = today.isValid() ? today : QDate::currentDate();
    // Worked out once, here: a right granted or withdrawn while the window is open does not change
    // FCanEdit.
    FCanEdit = TPayrollAccessHelper::CanEditEmployment(access) && repository->CanUsePayroll(company.Id);
    // The dialogs are held in replaceable members, so a caller can put its own function in their
    // place. The methods test them before the call and do nothing when one is empty.
    Editor = [this](TAbsence& absence) { return TfrmAbsence::Execute(FRepository, FCompany, absence, FAccess); };
    AdjustmentEditor = [this](TLeaveAdjustment& adjustment) {
        return TfrmLeaveAdjustment::Execute(FRepository, FCompany, adjustment, FAccess.UserName);
    };
    Confirm = [](const QString& question) {
        // The leading :: is needed: inside the class a plain Confirm names the member being
        // assigned here, not the dialog function.
        return ::Confirm(question, QStringLiteral("Nieobecności"), false, QStringLiteral("Usuń"));
    };
    ShowDocument = [](const TPrintDocument& document) { TPrintReport::ShowDocument(document); };
    resize(1200, 600);
    BuildLayout();
    {
        // Signals are blocked so that choosing the year does not start LoadLeave. The leave cards
        // are read when their tab is first shown, because the first LoadAbsences marks them stale.
        const QSignalBlocker block(FLeaveYear);
        FLeaveYear->setCurrentIndex(FLeaveYear->findText(QString::number(FToday.year())));
    }
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian w kadrach (pracownicy i umowy o pracę)."));
    // Comes after BuildLayout, because loading reads the range from FDates and fills FView.
    LoadAbsences(0);
    // Absences entered elsewhere (an import, another window), leave, the
    // contracts and the lists the absence pay is read from.
    AddDataChangeListener(this,
                          {TAppDataKind::adkAbsences, TAppDataKind::adkLeave, TAppDataKind::adkEmployment,
                           TAppDataKind::adkPersons, TAppDataKind::adkPayrolls},
                          [this](const TAppDataChange& change) { ReloadChanged(change); });
}

// The three groups must be added in the order of TabAbsences, TabLeave and TabAdjustments, because
// LeaveShown compares those constants with the index of the current tab. Within a tab the order of
// creation matters too: handlers are attached after the controls they use exist.
void TfrmAbsences::BuildLayout()
{
    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);

    TAppLayoutGroup* absences = AddGroup(FTabs, QStringLiteral("Nieobecności"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* buttons = AddPanel(absences, TAppLayoutDirection::ldHorizontal);
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddAbsence(); });
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditAbsence(); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteAbsence(); });
    AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAbsences(0); });
    FImportButton =
        AddButton(buttons, QStringLiteral("Import e-ZLA z ZUS..."), TAppIcon::aiDownload, [this] { ImportEzla(); });
    FZ3Button = AddButton(buttons, QStringLiteral("Zaświadczenie Z-3..."), TAppIcon::aiPrint, [this] { PrintZ3(); });
    TAppLayoutGroup* filter = TAppDateRangeFilter::AddPanel(absences);
    FDates = new TAppDateRangeFilter(this, filter, QStringLiteral("Dzień nieobecności:"),
                                     TAppDateRangePreset::drpThisYear, QStringList(), FToday);
    AddGrid(absences, FView, 320);
    SetGridColumns(FView, AbsenceColumns());
    FView->EmptyText = QStringLiteral("Brak nieobecności w wybranym okresie - dodaj nieobecność przyciskiem „Dodaj”.");
    AttachListGestures(FView, [this] { UpdateControls(); }, [this] { EditAbsence(); });
    BindListKeys(FView, {.Add = FAddButton, .Open = FEditButton, .Remove = FDeleteButton});
    FGridSearch = new TAppGridSearch(this, filter, {FView}, 200);
    FSummary = AddLabel(filter, QString(), true);
    FSummary->setWordWrap(true);
    // Set after the grid, the search and the summary label exist, since a change of dates reloads
    // and updates them. A new range goes through LoadAbsences, so everybody listed is priced
    // again.
    FDates->OnChange = [this] { LoadAbsences(0); };

    TAppLayoutGroup* leave = AddGroup(FTabs, QStringLiteral("Urlopy"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* row = AddPanel(leave, TAppLayoutDirection::ldHorizontal);
    QStringList years;
    // Newest first, from next year down to 2020: with FToday in 2026 the list runs 2027, 2026 and
    // so on to 2020. With FToday in 2018 or earlier it stays empty, and LeaveYearValue then falls
    // back to the year of FToday.
    if (FToday.year() > 2018)
        for (int y = FToday.year() + 1; y >= 2020; --y)
            years << QString::number(y);
    FLeaveYear = AddCombo(row, QStringLiteral("Rok:"), years, 90);
    // Connected after the combo has been filled: a signal during filling would start LoadLeave
    // before FCardView and the adjustment controls exist.
    connect(FLeaveYear, &QComboBox::currentIndexChanged, this, [this] { LoadLeave(); });
    TAppGrid* cards = AddGrid(leave, FCardView, 300);
    SetGridColumns(FCardView, CardColumns());
    FCardView->EmptyText = QStringLiteral("Brak pracowników z umową o pracę w wybranym roku.");
    cards->setToolTip(QStringLiteral(
        "Urlop w godzinach (dzień wymiaru - 8 godzin, dzień urlopu - godziny z rozkładu × etat). Urlop zaległy "
        "wykorzystuje się do 30 września; urlop zaległy sprzed ewidencji w programie albo wykorzystany u poprzedniego "
        "pracodawcy wpisz korektą. Przy zakończeniu zatrudnienia niewykorzystany urlop - ekwiwalent na liście płac "
        "miesiąca zakończenia."));
    FCardSearch = new TAppGridSearch(this, row, {FCardView}, 200);

    TAppLayoutGroup* adjustments = AddGroup(FTabs, QStringLiteral("Korekty urlopu"), TAppLayoutDirection::ldVertical);
    row = AddPanel(adjustments, TAppLayoutDirection::ldHorizontal);
    FAddAdjustmentButton =
        AddButton(row, QStringLiteral("Korekta urlopu..."), TAppIcon::aiAdd, [this] { AddAdjustment(); });
    FDeleteAdjustmentButton =
        AddButton(row, QStringLiteral("Usuń korektę"), TAppIcon::aiDelete, [this] { DeleteAdjustment(); });
    // The search box stands above the grid and is created before it, so it starts with no view and
    // is given FAdjustmentView once that exists.
    FAdjustmentSearch = new TAppGridSearch(this, row, {}, 200);
    FAdjustmentsYear = AddLabel(row, QString(), true);
    AddGrid(adjustments, FAdjustmentView, 300);
    SetGridColumns(FAdjustmentView, AdjustmentColumns());
    FAdjustmentView->EmptyText = QStringLiteral("Brak korekt urlopu w wybranym roku.");
    FAdjustmentSearch->AddView(FAdjustmentView);
    // The open gesture does nothing on purpose of the list: an adjustment can be added or deleted
    // here, but not edited.
    AttachListGestures(FAdjustmentView, [this] { UpdateControls(); }, [] {});
    // Loads the cards put off by ReloadAbsences. LoadLeave clears FLeaveStale, so moving between
    // the two leave tabs does not read them again.
    connect(FTabs->Tabs(), &QTabWidget::currentChanged, this, [this] {
        if (FLeaveStale && LeaveShown())
            LoadLeave();
    });
}

// With no year selected the text is empty and toInt fails, so the year of FToday is used; the same
// happens before the combo exists.
int TfrmAbsences::LeaveYearValue() const
{
    bool ok = false;
    const int year = FLeaveYear ? FLeaveYear->currentText().toInt(&ok) : 0;
    return ok ? year : FToday.year();
}

// The full reload: everybody listed is priced again. A selectId of 0 keeps the absence that is
// focused now.
void TfrmAbsences::LoadAbsences(qint32 selectId)
{
    ReloadAbsences(selectId, QSet<qint32>(), true);
}

// Picks the smallest reload the change allows. The order of the tests matters: a change of
// payrolls alone that names persons must be dropped first, or the next test would price those
// persons again for nothing. What fits none of the cases ends in a full reload.
void TfrmAbsences::ReloadChanged(const TAppDataChange& change)
{
    // The days are priced from approved items only, and a change of lists
    // naming its persons changed only their items of lists not approved
    // (PersonsItemsChanged): nothing shown here.
    if (change.Kinds() == TAppDataKinds(TAppDataKind::adkPayrolls) && !change.Persons.IsAny())
        return;
    if (!change.Persons.IsAny()) {
        ReloadAbsences(0, change.Persons.Keys(), false);
        return;
    }
    // Only the status of lists changed (an approval, its withdrawal): the
    // days are priced from the approved items of the months before them, so
    // the absences up to the end of the earliest month changed stay as they were.
    if (change.Kinds() == TAppDataKinds(TAppDataKind::adkPayrolls) && !change.Months.IsAny() &&
        !change.Months.Keys().isEmpty()) {
        // For changed months keyed 1 March and 1 May the earliest is March, so absences are looked
        // up from 1 April on.
        const QDate from =
            std::min_element(change.Months.Keys().cbegin(), change.Months.Keys().cend())->addMonths(1);
        QSet<qint32> persons;
        // Asked for the whole company and not for the range on screen. Persons without a row in
        // the grid do no harm: ReloadAbsences prices only those who have an absence in FItems.
        for (const TAbsence& a : FRepository->GetAbsences(FCompany.Id, 0, from, QDate()))
            persons.insert(a.PersonId);
        if (!persons.isEmpty())
            ReloadAbsences(0, persons, false);
        return;
    }
    LoadAbsences(0);
}

// Shorthand for one person, where 0 stands for everybody: it sets the flag that prices the whole
// list again.
void TfrmAbsences::ReloadAbsences(qint32 selectId, qint32 changedPerson)
{
    ReloadAbsences(selectId, changedPerson == 0 ? QSet<qint32>() : QSet<qint32>{changedPerson}, changedPerson == 0);
}

// Reads the absences in range, prices the days of the persons who need it, merges them into the
// FPersonDays cache and rebuilds FDays and the grid from it. With all set, changedPersons is
// ignored; otherwise days are kept for persons not named in it, provided the range still begins on
// FPricedFrom.
void TfrmAbsences::ReloadAbsences(qint32 selectId, const QSet<qint32>& changedPersons, bool all)
{
    // Has to run before FItems is replaced, because SelectedIndex gives a position in the old
    // list. From here on the id carries the selection.
    if (selectId == 0) {
        const int index = SelectedIndex();
        selectId = index >= 0 ? FItems[index].Id : 0;
    }
    const TAppDateRange range = FDates->Range();
    FItems = FRepository->GetAbsences(FCompany.Id, 0, range.DateFrom, range.DateTo);
    // Latest start first, and for the same start the higher id first: id 7 and id 9 from 5 May and
    // id 3 from 1 June are listed as 3, 9, 7.
    std::stable_sort(FItems.begin(), FItems.end(), [](const TAbsence& a, const TAbsence& b) {
        if (a.DateFrom != b.DateFrom)
            return a.DateFrom > b.DateFrom;
        return a.Id > b.Id;
    });

    // Each person's days are priced once, whatever the number of absences,
    // all persons' from the same few reads. After the window's own change of
    // one person's absence only that person's days are priced again: the
    // others' absences and items are as they were.
    QList<qint32> persons;
    // Serves twice: as the set of persons already met, which keeps the persons list free of
    // duplicates, and as the source of the name in an error message.
    QHash<qint32, QString> names;
    for (const TAbsence& a : FItems)
        if (!names.contains(a.PersonId)) {
            names.insert(a.PersonId, a.PersonName);
            persons.append(a.PersonId);
        }
    QList<qint32> toPrice;
    // The days kept are those of the absences from the first day of the
    // range they were priced for: a range reaching further back prices all.
    if (all || range.DateFrom != FPricedFrom) {
        FPersonDays.clear();
        FPricedFrom = range.DateFrom;
        toPrice = persons;
    } else {
        for (const qint32 id : changedPersons)
            FPersonDays.remove(id);
        // Takes in those just removed from the cache and those who were never in it. With persons
        // 3, 5 and 8 listed, 3 and 5 cached and 5 changed, 5 and 8 are priced. A changed person
        // with no absence left in the range is only dropped from the cache.
        for (const qint32 id : persons)
            if (!FPersonDays.contains(id))
                toPrice.append(id);
    }
    // A running total over the life of the window: reloads add to it and do not reset it.
    FPersonsPriced += int(toPrice.size());
    // Results are stored by PersonId, so their order need not match toPrice. Each is moved into
    // the cache to avoid copying its list of days.
    for (TPayrollRepository::TPersonAbsenceDays& d : FRepository->AbsenceDaysFrom(FCompany.Id, toPrice, FPricedFrom))
        FPersonDays.insert(d.PersonId, std::move(d));
    FDays.clear();
    // Counted beforehand so that FDays is allocated once and does not grow person by person.
    qsizetype dayCount = 0;
    for (const qint32 id : persons)
        if (const auto at = FPersonDays.constFind(id); at != FPersonDays.cend())
            dayCount += at->Days.size();
    FDays.reserve(dayCount);
    QString failure;
    // Collects the entries of the persons listed now and then replaces FPersonDays, so the cache
    // does not keep people who left the list. A person for whom nothing came back gets an empty
    // entry, and so no days.
    QHash<qint32, TPayrollRepository::TPersonAbsenceDays> kept;
    for (const qint32 id : persons) {
        const TPayrollRepository::TPersonAbsenceDays d = FPersonDays.value(id);
        FDays += d.Days;
        // That person's days stay missing; the others are still shown.
        if (!d.Error.isEmpty())
            failure = names.value(id) + QStringLiteral(": ") + d.Error;
        kept.insert(id, d);
    }
    FPersonDays = std::move(kept);
    // Groups the days by absence in one pass, so the rows need no search through FDays. An absence
    // without priced days gets an empty list.
    QHash<qint32, TAbsenceDays> byAbsence;
    for (const TAbsenceDay& d : FDays)
        byAbsence[d.AbsenceId].append(d);
    QList<TAbsenceRow> rows;
    rows.reserve(FItems.size());
    for (const TAbsence& a : FItems)
        rows.append({&a, byAbsence.value(a.Id)});
    LoadGridRecords(FView, AbsenceColumns(), rows);
    // The position in FItems serves as the record number, which holds because the rows were loaded
    // in that same order. If the absence is no longer in the list, the focus is not moved.
    if (selectId != 0) {
        const int index = TAbsenceArrayHelper::IndexOf(FItems, selectId);
        if (index >= 0)
            FView->FocusRecord(index);
    }
    UpdateControls();
    if (!failure.isEmpty())
        SetStatus(failure, true);
    // The leave cards read every employee's year: only a shown leave tab
    // reads them now, a hidden one when it is shown.
    if (LeaveShown())
        LoadLeave();
    else
        FLeaveStale = true;
}

// False also when the leave year combo has no selection, so in that state a reload of absences
// marks the cards stale instead of reading them.
bool TfrmAbsences::LeaveShown() const
{
    const int tab = FTabs && FTabs->Tabs() ? FTabs->Tabs()->currentIndex() : TabAbsences;
    return (tab == TabLeave || tab == TabAdjustments) && FLeaveYear && FLeaveYear->currentIndex() >= 0;
}

// Returns a position in FItems, not a grid record number, or -1 when nothing usable is focused. It
// goes through the id in column 0, so it does not depend on the two orders being equal.
int TfrmAbsences::SelectedIndex() const
{
    const int record = FView->FocusedRecord();
    if (record < 0 || record >= FItems.size())
        return -1;
    const qint32 id = FView->Value(record, 0).toInt();
    return TAbsenceArrayHelper::IndexOf(FItems, id);
}

// Returns false for an absence outside the current list and then leaves the focus where it was;
// the date range is not widened to find it.
bool TfrmAbsences::SelectAbsence(qint32 id)
{
    const int index = TAbsenceArrayHelper::IndexOf(FItems, id);
    if (index >= 0)
        FView->FocusRecord(index);
    UpdateControls();
    return index >= 0;
}

QString TfrmAbsences::SummaryText() const
{
    // The days are priced from the start of the range with no end given, while FItems also stops
    // at its last day. FDays can therefore hold days of absences not listed, and these must not be
    // counted.
    QSet<qint32> listed;
    for (const TAbsence& a : FItems)
        listed.insert(a.Id);
    int employer = 0, zus = 0;
    Currency sickPay;
    for (const TAbsenceDay& d : FDays) {
        if (!listed.contains(d.AbsenceId))
            continue;
        // Three employer days at 80,00 and two ZUS days give 3 days, 240,00 and 2 days. For ZUS
        // only the number of days is summed, and days with another kind of pay enter neither
        // count.
        if (d.Pay == apEmployer) {
            ++employer;
            sickPay += d.DailyPay;
        } else if (d.Pay == apZus) {
            ++zus;
        }
    }
    return QStringLiteral("Nieobecności: %1; wynagrodzenie chorobowe: %2 (%3); zasiłki (ZUS): %4. Wynagrodzenie "
                          "chorobowe i pomniejszenie wynagrodzenia - na listach płac roboczych po zapisie.")
        .arg(QString::number(FItems.size()), DaysText(employer), FormatMoney(sickPay), DaysText(zus));
}

// Must run after anything that changes the selection, the lists or the optional functions, because
// nothing else here refreshes the buttons. Setting EzlaImporter or Z3Builder later does not by
// itself enable their buttons.
void TfrmAbsences::UpdateControls()
{
    const bool selected = SelectedIndex() >= 0;
    FAddButton->setEnabled(FCanEdit);
    FImportButton->setEnabled(FCanEdit && bool(EzlaImporter));
    // Needs a selection but not FCanEdit, so an absence can be opened in a view-only window too;
    // the editor is given FAccess.
    FEditButton->setEnabled(selected);
    FDeleteButton->setEnabled(FCanEdit && TPayrollAccessHelper::CanDeleteEmployment(FAccess) && selected);
    FZ3Button->setEnabled(selected && TPayrollAccessHelper::CanPrintPayrolls(FAccess) && bool(Z3Builder));
    const QString summary = SummaryText();
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    // The view is created after both adjustment buttons, so testing it covers them as well while
    // the layout is still being built.
    if (FAdjustmentView) {
        FAddAdjustmentButton->setEnabled(FCanEdit);
        FDeleteAdjustmentButton->setEnabled(FCanEdit && TPayrollAccessHelper::CanDeleteEmployment(FAccess) && SelectedAdjustmentIndex() >= 0);
    }
}

// Blocks the combo's signal and loads explicitly, so there is exactly one load even when the year
// is already selected and no signal would come. A year not in the list clears the selection, and
// the year of FToday is loaded.
void TfrmAbsences::SetLeaveYear(int year)
{
    {
        const QSignalBlocker block(FLeaveYear);
        FLeaveYear->setCurrentIndex(FLeaveYear->findText(QString::number(year)));
    }
    LoadLeave();
}

void TfrmAbsences::LoadLeave()
{
    // The clerk's place in both lists stays over a reload.
    const TLeaveCard* focusedCard = FocusedGridItem(FCardView, FCards);
    const qint32 cardPerson = focusedCard ? focusedCard->Person.Id : 0;
    const int adjustment = FAdjustmentView ? SelectedAdjustmentIndex() : -1;
    const qint32 adjustmentId = adjustment >= 0 ? FAdjustments[adjustment].Id : 0;
    const int year = LeaveYearValue();
    const QDate first(year, 1, 1), last(year, 12, 31);
    FLeaveStale = false;
    // A contract counts when it overlaps the year by at least a day; without a valid end date it
    // is open-ended. One from 1 September 2023 to 31 March 2024 puts the person in 2023 and 2024,
    // but not in 2025.
    QSet<qint32> employed;
    for (const TEmploymentContract& c : FRepository->GetContracts(FCompany.Id, 0))
        if (c.StartDate <= last && (!c.EndDate.isValid() || c.EndDate >= first))
            employed.insert(c.PersonId);
    FCards.clear();
    QList<qint32> persons;
    for (const TContractPerson& p : FRepository->GetEmployees(FCompany.Id, true))
        if (employed.contains(p.Id)) {
            // FCards and persons grow together, because the results of LeaveYears are matched to
            // the cards by position further down.
            FCards.append({p, {}});
            persons.append(p.Id);
        }
    QString failure;
    const QList<TPayrollRepository::TPersonLeaveYear> years = FRepository->LeaveYears(FCompany.Id, persons, year);
    // Bounded by both sizes: if fewer results come back than persons asked for, the remaining
    // cards keep their initial Leave values.
    for (int i = 0; i < FCards.size() && i < years.size(); ++i) {
        FCards[i].Leave = years[i].Leave;
        // The row stays, with zeros, so that the person is not lost from sight.
        if (!years[i].Error.isEmpty())
            failure = TContractPersonHelper::NameLastFirst(FCards[i].Person) + QStringLiteral(": ") + years[i].Error;
    }
    LoadGridRecords(FCardView, CardColumns(), FCards);
    for (int i = 0; i < FCards.size(); ++i)
        if (cardPerson != 0 && FCards[i].Person.Id == cardPerson)
            FCardView->FocusRecord(i);
    FAdjustments = FRepository->GetLeaveAdjustments(FCompany.Id, 0, year);
    LoadGridRecords(FAdjustmentView, AdjustmentColumns(), FAdjustments);
    if (adjustmentId != 0)
        LocateGridValue(FAdjustmentView, adjustmentId, 0);
    const QString text = QStringLiteral("Korekty urlopu za %1 r. (rok - zakładka „Urlopy”): %2.")
                             .arg(year)
                             .arg(FAdjustments.size());
    FAdjustmentsYear->setText(text);
    FAdjustmentsYear->setToolTip(text);
    if (!failure.isEmpty())
        SetStatus(failure, true);
    UpdateControls();
}

// Returns a position in FAdjustments, or -1 for no focus or a record whose id reads as 0. As with
// absences, the id in column 0 decides and not the record number.
int TfrmAbsences::SelectedAdjustmentIndex() const
{
    const int record = FAdjustmentView->FocusedRecord();
    if (record < 0 || record >= FAdjustments.size())
        return -1;
    const qint32 id = FAdjustmentView->Value(record, 0).toInt();
    if (id == 0)
        return -1;
    for (int i = 0; i < FAdjustments.size(); ++i)
        if (FAdjustments[i].Id == id)
            return i;
    return -1;
}

bool TfrmAbsences::AddAbsence()
{
    if (!FCanEdit || !Editor)
        return false;
    // A draft with no person yet: sickness, one day, today. The editor changes it in place.
    TAbsence absence = NewAbsence(FCompany.Id, 0, akSickness, FToday, FToday);
    // Both signs are required: the editor accepted the draft and an id was assigned. Without them
    // no change is announced.
    const bool saved = Editor(absence) && absence.Id != 0;
    if (saved) {
        const TAppDateRange range = FDates->Range();
        // Checks the two end days only. With a range of the year 2025, an absence from 29 December
        // 2025 to 3 January 2026 leaves the filter alone, while one from 3 to 5 January 2026
        // switches it to all dates, as the new row would otherwise not be visible.
        if (!range.Contains(absence.DateFrom) && !range.Contains(absence.DateTo)) {
            // The handler is taken off while the preset changes; otherwise SetPreset could load
            // the list once more before ReloadAbsences does so with the new absence selected.
            const auto reload = std::exchange(FDates->OnChange, nullptr);
            FDates->SetPreset(TAppDateRangePreset::drpAll);
            FDates->OnChange = reload;
        }
    }
    // After a cancelled dialog the person is 0, so the list is read afresh and everybody is priced
    // again.
    ReloadAbsences(absence.Id, saved ? absence.PersonId : 0);
    if (saved) {
        NotifyDataChanged(AbsencesChanged(FRepository, FCompany.Id, {absence}), this);
        SetStatus(QStringLiteral("Zapisano nieobecność: %1, %2 - %3. Listy płac robocze przeliczone.")
                      .arg(absence.PersonName, DateText(absence.DateFrom), DateText(absence.DateTo)));
    }
    return saved;
}

bool TfrmAbsences::EditAbsence()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz nieobecność na liście."), true);
        return false;
    }
    if (!Editor)
        return false;
    // Kept as a copy because the reload replaces FItems, and because the former person and dates
    // are still needed for repricing and for the notice to other windows.
    const TAbsence before = FItems[index];
    TAbsence absence = before;
    const bool saved = Editor(absence);
    // An absence moved to another person changes the days of both.
    if (saved)
        ReloadAbsences(absence.Id, QSet<qint32>{before.PersonId, absence.PersonId}, false);
    else
        ReloadAbsences(absence.Id, 0);
    if (saved)
        NotifyDataChanged(AbsencesChanged(FRepository, FCompany.Id, {before, absence}), this);
    return saved;
}

bool TfrmAbsences::DeleteAbsence()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !TPayrollAccessHelper::CanDeleteEmployment(FAccess) || index < 0 || !Confirm)
        return false;
    // A copy, since the reload after deletion replaces FItems while the person and dates are still
    // used afterwards.
    const TAbsence absence = FItems[index];
    if (!Confirm(QStringLiteral("Usunąć nieobecność: %1, %2, %3 - %4?")
                     .arg(absence.PersonName, TAbsenceKindHelper::Caption(absence.Kind), DateText(absence.DateFrom),
                          DateText(absence.DateTo))))
        return false;
    try {
        // The version read with the row is passed along with the id. On an EPayrollError the
        // message goes to the status line, the list stays as it is and no change is announced.
        FRepository->DeleteAbsence(absence.Id, absence.Version);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    ReloadAbsences(0, absence.PersonId);
    NotifyDataChanged(AbsencesChanged(FRepository, FCompany.Id, {absence}), this);
    SetStatus(QStringLiteral("Usunięto nieobecność - listy płac robocze przeliczone."));
    return true;
}

bool TfrmAbsences::ImportEzla()
{
    if (!FCanEdit || !EzlaImporter)
        return false;
    if (!EzlaImporter())
        return false;
    // Imported absences may lie outside the current range, so the filter is opened to all dates,
    // with its handler off so that the one load is the call below.
    const auto reload = std::exchange(FDates->OnChange, nullptr);
    FDates->SetPreset(TAppDateRangePreset::drpAll);
    FDates->OnChange = reload;
    LoadAbsences(0);
    NotifyDataChanged({TAppDataKind::adkAbsences, TAppDataKind::adkPayrolls}, this);
    SetStatus(QStringLiteral("Wczytano zwolnienia e-ZLA - listy płac robocze pracowników przeliczone."));
    return true;
}

// The checks run from cheap to costly, and the certificate is built last. Nothing is stored and no
// change is announced.
bool TfrmAbsences::PrintZ3()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz nieobecność z zasiłkiem wypłacanym przez ZUS."), true);
        return false;
    }
    if (!TPayrollAccessHelper::CanPrintPayrolls(FAccess)) {
        SetStatus(QStringLiteral("Zaświadczenie Z-3 zawiera wynagrodzenia z list płac - wymaga prawa wydruku list "
                                 "płac."),
                  true);
        return false;
    }
    if (!Z3Builder)
        return false;
    const TAbsence absence = FItems[index];
    // The payer is looked up for the year in which the absence starts: one from 28 December 2024
    // to 10 January 2025 is judged by 2024.
    const TPayrollBenefitsPayer payer = FRepository->BenefitsPayer(FCompany.Id, absence.DateFrom.year());
    if (payer.PayerPays) {
        SetStatus(payer.Text() + QStringLiteral(" Zasiłek jest na liście płac - zaświadczenia Z-3 nie składa się."),
                  true);
        return false;
    }
    TAbsenceZ3 z3;
    try {
        z3 = Z3Builder(absence.Id, FToday);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // Showing is optional: without a viewer the method still reports the periods in the status
    // line and returns true.
    if (ShowDocument)
        ShowDocument(z3.Document);
    QStringList periods;
    for (const auto& [from, to] : z3.Periods)
        periods << DateText(from) + QStringLiteral(" - ") + DateText(to);
    SetStatus(QStringLiteral("Zaświadczenie Z-3: %1, %2 za okres %3. Przepisz dane do formularza ZUS Z-3 (eZUS) i złóż "
                             "je w ciągu 7 dni od otrzymania zaświadczenia lekarskiego.")
                  .arg(absence.PersonName, z3.BenefitCaption, periods.join(QStringLiteral("; "))));
    return true;
}

bool TfrmAbsences::AddAdjustment()
{
    if (!FCanEdit || !AdjustmentEditor)
        return false;
    TLeaveAdjustment adjustment;
    adjustment.CompanyId = FCompany.Id;
    // The draft takes the year chosen on the leave tab and the person of the focused card, or
    // person 0 when no card is focused; the editor may change both.
    adjustment.Year = LeaveYearValue();
    const TLeaveCard* card = FocusedGridItem(FCardView, FCards);
    adjustment.PersonId = card ? card->Person.Id : 0;
    if (!AdjustmentEditor(adjustment) || adjustment.Id == 0)
        return false;
    // Uses the year as saved, which may differ from the one proposed, so that the new adjustment
    // is in the list. The load refreshes the cards too, since their remaining hours depend on
    // adjustments.
    SetLeaveYear(adjustment.Year);
    NotifyDataChanged({TAppDataKind::adkLeave, TAppDataKind::adkPayrolls}, this);
    SetStatus(QStringLiteral("Zapisano korektę urlopu: %1, %2 r., %3 godz.")
                  .arg(adjustment.PersonName, QString::number(adjustment.Year), HoursText(adjustment.Hours)));
    return true;
}

bool TfrmAbsences::DeleteAdjustment()
{
    const int index = SelectedAdjustmentIndex();
    if (!FCanEdit || !TPayrollAccessHelper::CanDeleteEmployment(FAccess) || index < 0 || !Confirm)
        return false;
    // Copied before the question and the deletion, because LoadLeave replaces FAdjustments.
    const TLeaveAdjustment adjustment = FAdjustments[index];
    if (!Confirm(QStringLiteral("Usunąć korektę urlopu: %1, %2 godz. (%3)?")
                     .arg(adjustment.PersonName, HoursText(adjustment.Hours), adjustment.Description)))
        return false;
    try {
        FRepository->DeleteLeaveAdjustment(adjustment.Id);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // Called directly, whichever tab is open, because both the adjustment list and the hours on
    // the cards have changed.
    LoadLeave();
    NotifyDataChanged({TAppDataKind::adkLeave, TAppDataKind::adkPayrolls}, this);
    SetStatus(QStringLiteral("Usunięto korektę urlopu."));
    return true;
}
