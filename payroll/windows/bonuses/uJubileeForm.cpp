// The jubilee awards window: forecast, seniority, awards and thresholds.
#include "payroll/windows/bonuses/uJubileeForm.h"

#include "base/uDateTexts.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "domain/uPayrollItem.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <algorithm>

namespace {

// An award written recalculates the draft lists of its month.
constexpr TAppDataKinds AwardWritten{TAppDataKind::adkBonuses, TAppDataKind::adkPayrolls};

const QString kMoney = QStringLiteral(",0.00");
const QString kPercent = QStringLiteral("0.##");

// A forecast row with its number and the day the window counts from.
struct TForecastRow {
    // Position in the forecast counted from 1. It sits in the hidden first column and leads from
    // the focused row back to FForecast.
    int Number = 0;
    TJubileeForecast Item;
    // Carried in each row because a column's function receives only the row and must count the
    // days from the window's day.
    QDate Today;
};

QString ForecastStateText(const TForecastRow& r)
{
    if (r.Item.Overdue)
        return QStringLiteral("termin minął - do wypłaty");
    // With the window's day 10 May and a right date of 25 May the text says 15 days.
    return QStringLiteral("za %1 dni").arg(r.Today.daysTo(r.Item.RightDate));
}

const TAppGridColumns<TForecastRow>& ForecastColumns()
{
    // Built once, at the first call, and used both to set up the grid and to load its rows, so the
    // two cannot differ.
    static const TAppGridColumns<TForecastRow> columns = [] {
        TAppGridColumns<TForecastRow> c;
        // Must stay the first column: LoadForecast and SelectedForecastIndex find rows by the
        // value in column 0.
        c.Add(QStringLiteral("Lp."), TAppValueType::Integer, &TForecastRow::Number, {.Hidden = true})
            .Add(QStringLiteral("Pracownik"), TAppValueType::String,
                 [](const TForecastRow& r) { return r.Item.PersonName; }, {.Width = 180})
            .Add(QStringLiteral("Staż na dziś"), TAppValueType::String,
                 [](const TForecastRow& r) { return SeniorityText(r.Item.Seniority); }, {.Width = 150})
            .Add(QStringLiteral("Próg (lata)"), TAppValueType::Integer, [](const TForecastRow& r) { return r.Item.Years; },
                 {.Width = 70, .Summary = TAppColumnSummary::None})
            .Add(QStringLiteral("Dzień nabycia prawa"), TAppValueType::Date,
                 [](const TForecastRow& r) { return r.Item.RightDate; }, {.Width = 100})
            .Add(QStringLiteral("%"), TAppValueType::Currency, [](const TForecastRow& r) { return r.Item.Percent; },
                 {.Width = 60, .Summary = TAppColumnSummary::None, .Format = kPercent})
            .Add(QStringLiteral("Wynagrodzenie"), TAppValueType::Currency,
                 [](const TForecastRow& r) { return r.Item.BaseSalary; },
                 {.Width = 100, .Summary = TAppColumnSummary::None, .Format = kMoney})
            .Add(QStringLiteral("Kwota nagrody"), TAppValueType::Currency,
                 [](const TForecastRow& r) { return r.Item.Amount; }, {.Width = 100, .Format = kMoney})
            .Add(QStringLiteral("Koszt pracodawcy"), TAppValueType::Currency,
                 [](const TForecastRow& r) { return r.Item.EmployerCost; }, {.Width = 100, .Format = kMoney})
            .Add(QStringLiteral("Stan"), TAppValueType::String, &ForecastStateText, {.Width = 160});
        return c;
    }();
    return columns;
}

// An employee of the seniority tab with what the window worked out for him.
struct TEmployeeRow {
    TContractPerson Person;
    // The start with the payer as entered for the employee; a null date when none was entered.
    QDate EnteredStart;
    int EarlierPeriods = 0;
    QString Seniority;
    // Empty when no threshold lies ahead, or when those ahead already have an award.
    QString NextAward;
};

const TAppGridColumns<TEmployeeRow>& EmployeeColumns()
{
    static const TAppGridColumns<TEmployeeRow> columns = [] {
        TAppGridColumns<TEmployeeRow> c;
        // The person's Id has to stay in column 0, where LoadEmployees and EditEmployeeSeniority
        // look for it.
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, [](const TEmployeeRow& r) { return r.Person.Id; },
              {.Hidden = true})
            .Add(QStringLiteral("Pracownik"), TAppValueType::String,
                 [](const TEmployeeRow& r) { return TContractPersonHelper::NameLastFirst(r.Person); }, {.Width = 200})
            .Add(QStringLiteral("Staż u płatnika od (wpisany)"), TAppValueType::Date, &TEmployeeRow::EnteredStart,
                 {.Width = 120})
            .Add(QStringLiteral("Wcześniejsze okresy"), TAppValueType::Integer, &TEmployeeRow::EarlierPeriods,
                 {.Width = 90, .Summary = TAppColumnSummary::None})
            .Add(QStringLiteral("Staż na dziś"), TAppValueType::String, &TEmployeeRow::Seniority, {.Width = 160})
            .Add(QStringLiteral("Następna nagroda"), TAppValueType::String, &TEmployeeRow::NextAward, {.Width = 220});
        return c;
    }();
    return columns;
}

// Turns a year and month into the first day of that month, so that the month column can hold a
// date: 2024 and 5 give 1 May 2024. A year of 0 or a month outside 1 to 12 gives an empty value; a
// made-up date would show a month nobody chose.
QVariant MonthValue(int year, int month)
{
    return year > 0 && month >= 1 && month <= 12 ? QVariant(QDate(year, month, 1)) : QVariant();
}

const TAppGridColumns<TJubileeAward>& AwardColumns()
{
    static const TAppGridColumns<TJubileeAward> columns = [] {
        TAppGridColumns<TJubileeAward> c;
        // The award's Id has to stay in column 0: LoadAwards and SelectedAwardIndex find the
        // focused award by it.
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TJubileeAward::Id, {.Hidden = true})
            .Add(QStringLiteral("Pracownik"), TAppValueType::String, &TJubileeAward::PersonName, {.Width = 180})
            .Add(QStringLiteral("Lata"), TAppValueType::Integer, &TJubileeAward::Years,
                 {.Width = 60, .Summary = TAppColumnSummary::None})
            .Add(QStringLiteral("Dzień nabycia prawa"), TAppValueType::Date, &TJubileeAward::RightDate, {.Width = 100})
            .Add(QStringLiteral("%"), TAppValueType::Currency, &TJubileeAward::Percent,
                 {.Width = 60, .Summary = TAppColumnSummary::None, .Format = kPercent})
            .Add(QStringLiteral("Wynagrodzenie"), TAppValueType::Currency, &TJubileeAward::BaseSalary,
                 {.Width = 100, .Summary = TAppColumnSummary::None, .Format = kMoney})
            .Add(QStringLiteral("Kwota"), TAppValueType::Currency, &TJubileeAward::Amount, {.Width = 100, .Format = kMoney})
            .Add(QStringLiteral("Lista płac za"), TAppValueType::Date,
                 [](const TJubileeAward& a) { return MonthValue(a.PayYear, a.PayMonth); },
                 {.Width = 90, .Kind = TAppColumnKind::Month})
            .Add(QStringLiteral("Stan"), TAppValueType::String, &JubileeAwardPayText, {.Width = 200})
            .Add(QStringLiteral("Uwagi"), TAppValueType::String, &TJubileeAward::Notes, {.Width = 200});
        return c;
    }();
    return columns;
}

const TAppGridColumns<TJubileeThreshold>& ThresholdColumns()
{
    static const TAppGridColumns<TJubileeThreshold> columns = [] {
        TAppGridColumns<TJubileeThreshold> c;
        // The years appear twice: hidden in column 0 as the key that RemoveFocusedThreshold reads,
        // and again in the visible column.
        c.Add(QStringLiteral("Lata"), TAppValueType::Integer, &TJubileeThreshold::Years, {.Hidden = true})
            .Add(QStringLiteral("Lata stażu"), TAppValueType::Integer, &TJubileeThreshold::Years,
                 {.Width = 90, .Summary = TAppColumnSummary::None})
            .Add(QStringLiteral("% wynagrodzenia"), TAppValueType::Currency, &TJubileeThreshold::Percent,
                 {.Width = 120, .Summary = TAppColumnSummary::None, .Format = kPercent});
        return c;
    }();
    return columns;
}

}  // namespace

// Prepares a new award from a forecast row for the dialog. It gets no Id and no payroll list, only
// the month of the list it is to be paid on.
TJubileeAward JubileeAwardOfForecast(const TJubileeForecast& row, qint32 companyId, const QDate& today)
{
    TJubileeAward award;
    award.CompanyId = companyId;
    award.PersonId = row.PersonId;
    award.PersonName = row.PersonName;
    award.Years = row.Years;
    award.RightDate = row.RightDate;
    award.Percent = row.Percent;
    award.BaseSalary = row.BaseSalary;
    award.Amount = row.Amount;
    // Paid in the month the right arises, but not in a month before today's: with today 5 May, a
    // right date of 12 March gives May and one of 20 June gives June.
    const QDate pay = std::max(row.RightDate, today);
    award.PayYear = pay.year();
    award.PayMonth = pay.month();
    return award;
}

// Builds the four tabs, then loads them. The editors and the question are set as replaceable
// functions first; the tabs' buttons call the window's methods, which go through them.
TfrmJubilee::TfrmJubilee(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                         const TPayrollAccess& access, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Nagrody jubileuszowe"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    if (!repository)
        throw Exception(QStringLiteral("Okno nagród jubileuszowych wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmJubilee"));
    FRepository = repository;
    FBonuses = std::make_unique<TPayrollBonusRepository>(repository);
    FCompany = company;
    FAccess = access;
    FToday = today.isValid() ? today : QDate::currentDate();
    // Editing takes both the user's right and the repository's consent for this company; with
    // either missing the window only shows data.
    FCanEdit = TPayrollAccessHelper::CanEditPayrolls(access) && repository->CanUsePayroll(company.Id);
    AwardEditor = [this](TJubileeAward& award) {
        return TfrmJubileeAward::Execute(FBonuses.get(), FCompany, award, FAccess.UserName, FCanEdit);
    };
    SeniorityEditor = [this](qint32 personId) {
        TContractPerson person;
        // An employee who cannot be found still opens the dialog, with an empty name.
        const QString name =
            FRepository->Persons().FindPerson(personId, person) ? TContractPersonHelper::NameLastFirst(person) : QString();
        // The delete right is passed apart from the edit right, and only together with it.
        return TfrmSeniority::Execute(FBonuses.get(), FCompany.Id, personId, name, FAccess.UserName, FCanEdit,
                                      FCanEdit && TPayrollAccessHelper::CanDeletePayrolls(FAccess));
    };
    Confirm = [](const QString& question) {
        // The leading colons are needed: inside the class the plain name means the Confirm member
        // being set here, not the global function.
        return ::Confirm(question, QStringLiteral("Nagrody jubileuszowe"), false, QStringLiteral("Usuń"));
    };
    resize(1200, 600);

    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);

    // Forecast.
    TAppLayoutGroup* forecast = AddGroup(FTabs, QStringLiteral("Prognoza (%1 miesiące)").arg(ForecastMonths),
                                         TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar = AddPanel(forecast, TAppLayoutDirection::ldHorizontal);
    FPayButton = AddButton(bar, QStringLiteral("Wypłać na liście płac..."), TAppIcon::aiAdd, [this] { PayForecast(); });
    AddButton(bar, QStringLiteral("Staż pracownika..."), TAppIcon::aiEdit, [this] { EditForecastSeniority(); });
    AddButton(bar, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    AddGrid(forecast, FForecastView, 320);
    SetGridColumns(FForecastView, ForecastColumns());
    AttachListGestures(FForecastView, [this] { UpdateButtons(); }, [this] { PayForecast(); });
    BindListKeys(FForecastView, {.Open = FPayButton});
    FGridSearch = new TAppGridSearch(this, bar, {FForecastView}, 200);
    FForecastSummary = AddLabel(forecast, QString(), true);

    // Seniority of the current employees.
    TAppLayoutGroup* staff = AddGroup(FTabs, QStringLiteral("Staż pracowników"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* staffBar = AddPanel(staff, TAppLayoutDirection::ldHorizontal);
    AddButton(staffBar, QStringLiteral("Staż pracownika..."), TAppIcon::aiEdit, [this] { EditEmployeeSeniority(); });
    AddGrid(staff, FEmployeeView, 320);
    SetGridColumns(FEmployeeView, EmployeeColumns());
    AttachListGestures(FEmployeeView, {}, [this] { EditEmployeeSeniority(); });
    FEmployeeSearch = new TAppGridSearch(this, staffBar, {FEmployeeView}, 200);

    // Awards granted.
    TAppLayoutGroup* awards = AddGroup(FTabs, QStringLiteral("Wypłacone nagrody"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* awardBar = AddPanel(awards, TAppLayoutDirection::ldHorizontal);
    FEditAwardButton = AddButton(awardBar, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditAward(); });
    FDeleteAwardButton = AddButton(awardBar, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteAward(); });
    AddGrid(awards, FAwardView, 320);
    SetGridColumns(FAwardView, AwardColumns());
    AttachListGestures(FAwardView, [this] { UpdateButtons(); }, [this] { EditAward(); });
    // The keys are bound to the buttons themselves, whose enabled state UpdateButtons keeps.
    BindListKeys(FAwardView, {.Open = FEditAwardButton, .Remove = FDeleteAwardButton});
    FAwardSearch = new TAppGridSearch(this, awardBar, {FAwardView}, 200);

    // Thresholds.
    TAppLayoutGroup* thresholds = AddGroup(FTabs, QStringLiteral("Progi"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* thresholdBar = AddPanel(thresholds, TAppLayoutDirection::ldHorizontal);
    FThresholdYears = AddNumber(thresholdBar, QStringLiteral("Lata stażu:"), 0, 70);
    FThresholdPercent = AddNumber(thresholdBar, QStringLiteral("% wynagrodzenia:"), 2, 90);
    AddButton(thresholdBar, QStringLiteral("Dodaj / zmień"), TAppIcon::aiAdd, [this] { AddThresholdFromEdits(); });
    AddButton(thresholdBar, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { RemoveFocusedThreshold(); });
    AddButton(thresholdBar, QStringLiteral("Przykład samorządowy"), TAppIcon::aiDefault, [this] { UseExample(); });
    AddButton(thresholdBar, QStringLiteral("Zapisz progi"), TAppIcon::aiSave, [this] { SaveThresholds(); });
    // Ticking the box stores nothing by itself; SaveThresholds writes it together with the
    // thresholds.
    FWithAllowances = AddCheck(thresholds,
                               QStringLiteral("Podstawa nagrody z dodatkami stałymi (gdy tak stanowi regulamin; dodatki "
                                              "z ostatniej zatwierdzonej listy płac) - zapis z progami"));
    AddGrid(thresholds, FThresholdView, 240);
    SetGridColumns(FThresholdView, ThresholdColumns());
    AddLabel(thresholds,
             QStringLiteral("Nagroda jubileuszowa w firmie prywatnej przysługuje tylko z regulaminu wynagradzania, "
                            "układu zbiorowego albo umowy - wpisz progi z regulaminu. Przykład samorządowy (art. 38 "
                            "ustawy o pracownikach samorządowych): 20 lat - 75%, 25 - 100%, 30 - 150%, 35 - 200%, "
                            "40 - 300%, 45 lat - 400% wynagrodzenia miesięcznego. Prognoza obejmuje nagrody, do których "
                            "prawo powstanie w ciągu 2 miesięcy."),
             true);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });

    if (!FCanEdit) {
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
        for (QWidget* control : QList<QWidget*>{FThresholdYears, FThresholdPercent, FWithAllowances})
            SetControlEnabled(control, false);
    }
    // Comes after all tabs are built, since loading fills each grid and sets the summary and the
    // buttons.
    LoadAll();
    // Seniority, bases and the awards' pay state follow the contracts, the
    // lists and the awards changed in other windows.
    AddDataChangeListener(this,
                          {TAppDataKind::adkBonuses, TAppDataKind::adkPayrolls, TAppDataKind::adkEmployment,
                           TAppDataKind::adkPersons},
                          [this](const TAppDataChange& change) { ReloadChanged(change); });
}

TfrmJubilee::~TfrmJubilee()
{
    // Qt deletes the child widgets only in the base class's destructor, when this class's own
    // members are already gone. They are dealt with here, while FBonuses and the lists their
    // handlers use still exist.
    SilenceChildren(this);
}

// Reads everything again, including the thresholds, so unsaved changes on that tab are dropped.
// This is what the refresh button does; ReloadShown is the variant that keeps them.
void TfrmJubilee::LoadAll()
{
    // The employees' next award needs the thresholds and the awards.
    LoadThresholds();
    LoadAwards(0);
    LoadForecast();
    LoadEmployees();
}

// Reloads the window after a write without losing thresholds still being edited. They are read
// again only when the grid and the check box match what was last loaded. While they differ,
// LoadEmployees works with the edited thresholds.
void TfrmJubilee::ReloadShown()
{
    // Compares position by position, which works because both lists were sorted by FillThresholds.
    // Changing the percent at 25 years from 100 to 120 is enough to count as an edit.
    const auto same = [](const TJubileeThresholds& a, const TJubileeThresholds& b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                          [](const TJubileeThreshold& x, const TJubileeThreshold& y) {
                              return x.Years == y.Years && x.Percent == y.Percent;
                          });
    };
    if (same(FThresholds, FStoredThresholds) && FWithAllowances->isChecked() == FStoredWithAllowances)
        LoadThresholds();
    LoadAwards(0);
    LoadForecast();
    LoadEmployees();
}

// Does as little as the change allows: nothing when only payroll lists of employees not shown here
// changed, the awards alone for other list changes, the forecast too when the change does not name
// its lists, and ReloadShown for everything else.
void TfrmJubilee::ReloadChanged(const TAppDataChange& change)
{
    // Only a change that touches nothing but lists and names its persons may be skipped; one that
    // could concern anybody goes on to the reload.
    if (change.Kinds() == TAppDataKinds(TAppDataKind::adkPayrolls) && !change.Persons.IsAny()) {
        // Shown means having a row in the forecast or among the awards. The seniority tab does not
        // count, as lists do not alter it.
        const auto shown = [&](qint32 person) {
            return std::any_of(FForecast.cbegin(), FForecast.cend(), [&](const auto& f) { return f.PersonId == person; }) ||
                   std::any_of(FAwards.cbegin(), FAwards.cend(), [&](const TJubileeAward& a) { return a.PersonId == person; });
        };
        if (std::none_of(change.Persons.Keys().cbegin(), change.Persons.Keys().cend(), shown))
            return;
    }
    // Lists change the awards' pay state, never the seniority or which awards
    // there are. The forecast's bases follow the contracts; of the lists it
    // takes only the accident rate of the newest one, which a write naming
    // the lists it changed (their items, a status) leaves as it was.
    if (change.Kinds() == TAppDataKinds(TAppDataKind::adkPayrolls)) {
        LoadAwards(0);
        if (change.Payrolls.IsAny())
            LoadForecast();
        return;
    }
    ReloadShown();
}

// A forecast row has no Id of its own, so the employee and the threshold's years together identify
// it. Gives -1 when there is no such row.
int TfrmJubilee::ForecastIndexOf(qint32 personId, int years) const
{
    for (int i = 0; i < FForecast.size(); ++i)
        if (FForecast[i].PersonId == personId && FForecast[i].Years == years)
            return i;
    return -1;
}

// Reads the forecast, numbers its rows, sums the amounts and employer costs for the line below the
// grid, and puts the focus back.
void TfrmJubilee::LoadForecast()
{
    // The row of the same employee and threshold stays focused.
    const int focused = SelectedForecastIndex();
    // Taken before the new read, because the row numbers are given out afresh: number 3 may be
    // another employee afterwards.
    const qint32 focusedPerson = focused >= 0 ? FForecast[focused].PersonId : 0;
    const int focusedYears = focused >= 0 ? FForecast[focused].Years : 0;
    FForecast = FBonuses->JubileeForecast(FCompany.Id, FToday, ForecastMonths);
    QList<TForecastRow> rows;
    Currency amount, cost;
    for (int i = 0; i < FForecast.size(); ++i) {
        rows.append({i + 1, FForecast[i], FToday});
        amount += FForecast[i].Amount;
        cost += FForecast[i].EmployerCost;
    }
    LoadGridRecords(FForecastView, ForecastColumns(), rows);
    const int again = ForecastIndexOf(focusedPerson, focusedYears);
    // The grid is searched by row number, which is one more than the index. A row that has left
    // the forecast is not looked for.
    if (again >= 0)
        LocateGridValue(FForecastView, again + 1, 0);
    const QString until = FormatAppDate(FToday.addMonths(ForecastMonths));
    QString summary;
    // Missing thresholds are reported first, since they explain an empty forecast better than the
    // message that nothing falls due.
    if (FThresholds.isEmpty())
        summary = QStringLiteral("Brak progów nagród jubileuszowych - wpisz je w zakładce „Progi” (regulamin "
                                 "wynagradzania).");
    else if (!FForecast.isEmpty())
        summary = QStringLiteral("Nagrody do wypłaty (do %1 i zaległe): %2, kwota szacunkowa %3, koszt pracodawcy "
                                 "(składki, FP, FGŚP) %4, razem %5.")
                      .arg(until)
                      .arg(FForecast.size())
                      .arg(FormatMoney(amount), FormatMoney(cost), FormatMoney(amount + cost));
    else
        summary = QStringLiteral("Brak nagród z prawem do %1.").arg(until);
    FForecastSummary->setText(summary);
    UpdateButtons();
}

// Lists the people employed today with their seniority and next award. It uses FThresholds and
// FAwards as they stand, so both must be loaded before it.
void TfrmJubilee::LoadEmployees()
{
    const qint32 focused = FocusedGridInteger(FEmployeeView, 0);
    // Every employee's seniority from one read of the company's contracts,
    // starts and earlier periods; the contracts tell who is employed today.
    const TPayrollBonusRepository::TSeniorityInputs seniority = FBonuses->CompanySeniorityInputs(FCompany.Id);
    // Collected once from all contracts, so that the loop over employees needs only a lookup for
    // each person.
    QSet<qint32> employed;
    for (const auto& [person, contracts] : seniority.Contracts)
        for (const TEmploymentContract& c : contracts)
            if (TEmploymentContractHelper::ActiveOn(c, FToday))
                employed.insert(c.PersonId);
    FEmployees.clear();
    for (const TContractPerson& p : FRepository->GetEmployees(FCompany.Id, false))
        if (employed.contains(p.Id))
            FEmployees.append(p);
    const TJubileeThresholds thresholds = TJubileeThresholdArrayHelper::Sorted(FThresholds);
    QList<TEmployeeRow> rows;
    for (const TContractPerson& p : FEmployees) {
        TEmployeeRow row;
        row.Person = p;
        const auto start = seniority.Starts.find(p.Id);
        // No entered start leaves a null date, and no earlier periods count as 0; neither keeps
        // the employee off the list.
        row.EnteredStart = start != seniority.Starts.end() ? start->second : QDate();
        const auto earlier = seniority.Periods.find(p.Id);
        row.EarlierPeriods = earlier != seniority.Periods.end() ? int(earlier->second.size()) : 0;
        // Worked out once per employee and then used for the seniority text and for each
        // threshold's right date.
        const TPayrollBonusRepository::TEmploymentPeriods periods =
            TPayrollBonusRepository::EmploymentPeriodsOf(seniority, p.Id, FToday);
        row.Seniority = SeniorityText(TPayrollBonusRepository::SeniorityOf(periods, FToday));
        for (const TJubileeThreshold& t : thresholds) {
            const QDate right = TPayrollBonusRepository::JubileeRightDateOf(periods, t.Years);
            // A right date of today still counts as ahead; a past one is passed over here. With 22
            // years served and thresholds 20, 25 and 30, the 20 lies in the past and the 25 is
            // shown. A threshold that already has an award is passed over too, so a 25 already
            // granted would lead to the 30.
            if (!right.isValid() || right < FToday
                || TJubileeAwardArrayHelper::IndexOfYears(FAwards, p.Id, t.Years) >= 0)
                continue;
            row.NextAward = QStringLiteral("za %1 lat - %2").arg(t.Years).arg(FormatAppDate(right));
            // The thresholds are sorted, so the first that fits is the next one and the rest need
            // no look.
            break;
        }
        rows.append(row);
    }
    LoadGridRecords(FEmployeeView, EmployeeColumns(), rows);
    if (focused != 0)
        LocateGridValue(FEmployeeView, focused, 0);
}

// Reads the awards and focuses the one with the given Id; with 0 it returns to the award focused
// before.
void TfrmJubilee::LoadAwards(qint32 selectId)
{
    // Has to be read before the grid is filled again, or the old focus would be lost.
    if (selectId == 0)
        selectId = FocusedGridInteger(FAwardView, 0);
    FAwards = FBonuses->GetJubileeAwards(FCompany.Id, 0);
    LoadGridRecords(FAwardView, AwardColumns(), FAwards);
    if (selectId != 0)
        LocateGridValue(FAwardView, selectId, 0);
    UpdateButtons();
}

void TfrmJubilee::LoadThresholds()
{
    FThresholds = FBonuses->GetJubileeThresholds(FCompany.Id);
    FWithAllowances->setChecked(FBonuses->GetJubileeWithAllowances(FCompany.Id));
    FillThresholds();
    // Copied after FillThresholds has sorted the list, so that ReloadShown compares two lists in
    // the same order.
    FStoredThresholds = FThresholds;
    FStoredWithAllowances = FWithAllowances->isChecked();
}

// Sorts the thresholds and shows them. Each change to FThresholds ends here, so that list and grid
// agree and a new threshold lands in its place, not at the end.
void TfrmJubilee::FillThresholds()
{
    FThresholds = TJubileeThresholdArrayHelper::Sorted(FThresholds);
    LoadGridRecords(FThresholdView, ThresholdColumns(), FThresholds);
}

int TfrmJubilee::SelectedForecastIndex() const
{
    const int n = FocusedGridInteger(FForecastView, 0);
    // Row number 3 is index 2, and 0, when no row is focused, gives -1. The upper check matters
    // while LoadForecast has already replaced the list but the grid still holds the old rows.
    return n >= 1 && n <= FForecast.size() ? n - 1 : -1;
}

int TfrmJubilee::SelectedAwardIndex() const
{
    const qint32 id = FocusedGridInteger(FAwardView, 0);
    return id == 0 ? -1 : TJubileeAwardArrayHelper::IndexOf(FAwards, id);
}

void TfrmJubilee::UpdateButtons()
{
    // The forecast grid's handler is attached before the awards tab is built, so a call during
    // construction may find no award button yet.
    if (!FPayButton || !FEditAwardButton)
        return;
    const int award = SelectedAwardIndex();
    FPayButton->setEnabled(FCanEdit && SelectedForecastIndex() >= 0);
    // Stays enabled without the edit right, because the dialog can still be opened to look at the
    // award.
    FEditAwardButton->setEnabled(award >= 0);
    FDeleteAwardButton->setEnabled(FCanEdit && TPayrollAccessHelper::CanDeletePayrolls(FAccess) && award >= 0);
}

// Turns the focused forecast row into an award through the editor. The forecast is read again
// first, and the row is found anew by employee and threshold, as its position may have changed.
// True only when an award was stored.
bool TfrmJubilee::PayForecast()
{
    const int index = SelectedForecastIndex();
    if (!FCanEdit || index < 0) {
        SetStatus(QStringLiteral("Zaznacz nagrodę w prognozie."), true);
        return false;
    }
    if (!AwardEditor)
        return false;
    // The award is paid from the salary stored now, not from the forecast as
    // it was read when the window showed it.
    const TJubileeForecast shown = FForecast[index];
    ReloadShown();
    const int now = ForecastIndexOf(shown.PersonId, shown.Years);
    // The row can be gone by now, for example when the award was paid elsewhere. Stopping here
    // keeps the dialog from opening on outdated figures.
    if (now < 0) {
        SetStatus(QStringLiteral("Nagrody za %1 lat dla %2 nie ma już w prognozie (wypłacona albo zmieniona w innym oknie "
                                 "lub na innym stanowisku) - prognoza odczytana ponownie.")
                      .arg(shown.Years)
                      .arg(shown.PersonName),
                  true);
        return false;
    }
    const TJubileeForecast row = FForecast[now];
    QString changed;
    // Any of the four differing is reported, though the message quotes only salary and amount. The
    // text is kept in changed, to be repeated after the save, whose own message would otherwise
    // replace it.
    if (row.RightDate != shown.RightDate || row.Percent != shown.Percent || row.BaseSalary != shown.BaseSalary
        || row.Amount != shown.Amount) {
        changed = QStringLiteral("Prognoza nagrody zmieniła się od wyświetlenia: wynagrodzenie %1, kwota %2 (było %3 i "
                                 "%4) - nagroda jest liczona z danych zapisanych teraz.")
                      .arg(FormatMoney(row.BaseSalary), FormatMoney(row.Amount), FormatMoney(shown.BaseSalary),
                           FormatMoney(shown.Amount));
        SetStatus(changed);
    }
    TJubileeAward award = JubileeAwardOfForecast(row, FCompany.Id, FToday);
    // Accepting the dialog is not enough: an award whose Id is still 0 was not stored, so nothing
    // is reloaded or announced.
    if (!AwardEditor(award) || award.Id == 0)
        return false;
    // The paid award should leave the forecast and appear among the awards, so both are read again
    // before other windows are told.
    ReloadShown();
    NotifyDataChanged(AwardWritten, this);
    SetStatus(QStringLiteral("Zapisano nagrodę jubileuszową: %1 - %2 lat, lista płac za %3.")
                  .arg(award.PersonName)
                  .arg(award.Years)
                  .arg(MonthYearText(award.PayYear, award.PayMonth))
              + (changed.isEmpty() ? QString() : u' ' + changed));
    return true;
}

// Shared by the forecast and staff tabs. When the editor reports a save, the window reloads, as
// seniority moves the right dates, and other windows are told of a change to bonuses only, because
// no list was written.
bool TfrmJubilee::OpenSeniority(qint32 personId)
{
    if (!SeniorityEditor || !SeniorityEditor(personId))
        return false;
    ReloadShown();
    NotifyDataChanged(TAppDataKind::adkBonuses, this);
    return true;
}

bool TfrmJubilee::EditForecastSeniority()
{
    const int index = SelectedForecastIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz pracownika w prognozie albo w zakładce „Staż pracowników”."), true);
        return false;
    }
    return OpenSeniority(FForecast[index].PersonId);
}

bool TfrmJubilee::EditEmployeeSeniority()
{
    const qint32 id = FocusedGridInteger(FEmployeeView, 0);
    if (id == 0) {
        SetStatus(QStringLiteral("Zaznacz pracownika na liście."), true);
        return false;
    }
    return OpenSeniority(id);
}

bool TfrmJubilee::EditAward()
{
    const int index = SelectedAwardIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz nagrodę na liście."), true);
        return false;
    }
    if (!AwardEditor)
        return false;
    // The editor works on a copy, so a cancelled dialog leaves the loaded list untouched.
    TJubileeAward award = FAwards[index];
    // The editor runs before the right is checked: a user without it can look at the award, but
    // nothing is then reloaded or announced.
    if (!AwardEditor(award) || !FCanEdit)
        return false;
    ReloadShown();
    NotifyDataChanged(AwardWritten, this);
    SetStatus(QStringLiteral("Zapisano nagrodę jubileuszową: %1.").arg(award.PersonName));
    return true;
}

bool TfrmJubilee::DeleteAward()
{
    const int index = SelectedAwardIndex();
    // The rights are checked here too, not only through the button, since the method can be called
    // directly. Without a question to ask, nothing is deleted.
    if (!FCanEdit || !TPayrollAccessHelper::CanDeletePayrolls(FAccess) || index < 0 || !Confirm)
        return false;
    // Copied, so that the question and the deletion mean the same award even if FAwards is loaded
    // again while the question is open.
    const TJubileeAward award = FAwards[index];
    if (!Confirm(QStringLiteral("Usunąć nagrodę jubileuszową: %1 - %2 lat?").arg(award.PersonName).arg(award.Years)))
        return false;
    try {
        FBonuses->DeleteJubileeAward(award.Id);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        // A refused deletion shows its reason and leaves the window as it was; no other window is
        // told.
        return false;
    }
    ReloadShown();
    NotifyDataChanged(AwardWritten, this);
    SetStatus(QStringLiteral("Usunięto nagrodę jubileuszową."));
    return true;
}

// Changes the list in memory only; SaveThresholds stores it. The years are the key: setting 25
// years to 120 replaces an existing 25-year percent, and otherwise adds a row.
void TfrmJubilee::SetThreshold(int years, Currency percent)
{
    const int i = TJubileeThresholdArrayHelper::IndexOf(FThresholds, years);
    if (i >= 0)
        FThresholds[i].Percent = percent;
    else
        FThresholds.append({years, percent});
    FillThresholds();
}

// Also in memory only, and harmless for years not in the list. A stored threshold disappears from
// the database only at the next save.
void TfrmJubilee::RemoveThreshold(int years)
{
    const int i = TJubileeThresholdArrayHelper::IndexOf(FThresholds, years);
    if (i >= 0)
        FThresholds.removeAt(i);
    FillThresholds();
}

void TfrmJubilee::UseExample()
{
    // The example replaces the whole list and is not merged with it, so thresholds already entered
    // are dropped from the grid. The allowances box is left alone.
    FThresholds.clear();
    // Only the first pair spells out its type: the element type is taken from it, and the bare
    // braces after it are converted to the same type.
    for (const auto& [years, percent] : {std::pair{20, 75}, {25, 100}, {30, 150}, {35, 200}, {40, 300}, {45, 400}})
        FThresholds.append({years, Currency::fromInt(percent)});
    FillThresholds();
    SetStatus(QStringLiteral("Wpisano progi z przykładu samorządowego - sprawdź je z regulaminem i zapisz."));
}

void TfrmJubilee::AddThresholdFromEdits()
{
    // Dividing the raw value by the scale gives whole years and drops any fraction. An empty field
    // becomes 0 and is refused below.
    const int years = int(FThresholdYears->CurrencyValue().value_or(Currency()).raw() / Currency::Scale);
    const Currency percent = FThresholdPercent->CurrencyValue().value_or(Currency());
    // Both values must be positive; a zero percent does not serve as a way to remove a threshold.
    if (years < 1 || percent <= Currency()) {
        SetStatus(QStringLiteral("Podaj lata stażu i procent wynagrodzenia progu."), true);
        return;
    }
    SetThreshold(years, percent);
}

void TfrmJubilee::RemoveFocusedThreshold()
{
    // Taking a threshold out of the grid already needs the delete right, since saving the grid
    // without it deletes the stored one.
    if (!FCanEdit || !TPayrollAccessHelper::CanDeletePayrolls(FAccess)) {
        SetStatus(QString::fromUtf16(MissingDeleteRightText), true);
        return;
    }
    const int years = FocusedGridInteger(FThresholdView, 0);
    // No focused row gives 0, and then nothing is removed.
    if (years > 0)
        RemoveThreshold(years);
}

// Stores the edited thresholds with the allowances setting and reloads the window. False when the
// user may not edit, when a stored threshold would be lost without the delete right, or when the
// repository refuses; the edits then stay in the grid.
bool TfrmJubilee::SaveThresholds()
{
    if (!FCanEdit)
        return false;
    // A stored threshold left out of the save is deleted: that takes the
    // delete right, whichever way it left the grid (removed, the example).
    if (!TPayrollAccessHelper::CanDeletePayrolls(FAccess)) {
        // Only the years are compared. With 20 and 25 stored and 25 and 30 in the grid, the
        // missing 20 stops the save; a changed percent at 25 or the new 30 would not.
        for (const TJubileeThreshold& stored : FStoredThresholds)
            if (TJubileeThresholdArrayHelper::IndexOf(FThresholds, stored.Years) < 0) {
                SetStatus(QStringLiteral("Zapis usunąłby próg %1 lat - usuwanie progów wymaga uprawnienia "
                                         "„Kasowanie” list płac. Przywróć próg („Odśwież”) albo poproś "
                                         "administratora o to prawo.")
                              .arg(stored.Years),
                          true);
                return false;
            }
    }
    // The thresholds and the allowances setting are one choice of the pay
    // regulations: both are stored, or neither.
    try {
        FRepository->RunInTransaction([&] {
            FBonuses->SaveJubileeThresholds(FCompany.Id, FThresholds, FAccess.UserName);
            FBonuses->SaveJubileeWithAllowances(FCompany.Id, FWithAllowances->isChecked(), FAccess.UserName);
        });
    } catch (const EPayrollError& e) {
        // Both kinds of refusal are treated alike: the reason is shown, and FStoredThresholds
        // keeps the old state, so the grid still counts as edited.
        SetStatus(e.message(), true);
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    const int count = int(FThresholds.size());
    // A full reload is needed: ReloadShown would find the grid different from FStoredThresholds,
    // take it for unsaved edits and leave the stored copy out of date.
    LoadAll();
    // Thresholds alone change no award and no list.
    NotifyDataChanged(TAppDataKind::adkBonuses, this);
    SetStatus(QStringLiteral("Zapisano progi nagród jubileuszowych: %1.").arg(count));
    return true;
}
