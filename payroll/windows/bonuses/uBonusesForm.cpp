// The bonuses window: grants of a payroll year and the company's bonus types.
#include "payroll/windows/bonuses/uBonusesForm.h"

#include "domain/uMoney.h"
#include "domain/uPayrollAbsence.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uPrintReport.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>

namespace {

// A grant or a type written recalculates the draft lists that carry it.
constexpr TAppDataKinds BonusWritten{TAppDataKind::adkBonuses, TAppDataKind::adkPayrolls};

// The lowest year the combo offers, except when today is earlier or SelectComboYear adds an older
// one.
constexpr int kFirstYear = 2020;
const QString kMoney = QStringLiteral(",0.00");

// One row of the grants grid: the grant with what the window worked out for it.
struct TGrantRow {
    TBonusGrant Grant;
    // Worked out before the grid is loaded, because it needs the window's FTypes and the shared
    // column definitions cannot reach them.
    QString PeriodText;
    // The paid amount or the worked out one, as GrantShownAmount chose.
    Currency Amount;
};

// The month column holds dates, so a month is given as its first day: 2024 and 3 become
// 2024-03-01. A grant with year 0 or month 0 gives an empty value instead of an invalid date.
QVariant MonthValue(int year, int month)
{
    return year > 0 && month >= 1 && month <= 12 ? QVariant(QDate(year, month, 1)) : QVariant();
}

// Built once, at the first call, and then shared. The constructor sets up the grid with these
// columns and ShowGrants loads the rows with them, so both follow one definition.
const TAppGridColumns<TGrantRow>& GrantColumns()
{
    static const TAppGridColumns<TGrantRow> columns = [] {
        TAppGridColumns<TGrantRow> c;
        // Hidden, but needed: the window finds the grant of a focused row by this Id and puts the
        // focus back by it after a reload.
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, [](const TGrantRow& r) { return r.Grant.Id; },
              {.Hidden = true})
            .Add(QStringLiteral("Pracownik"), TAppValueType::String, [](const TGrantRow& r) { return r.Grant.PersonName; },
                 {.Width = 180})
            .Add(QStringLiteral("Rodzaj premii"), TAppValueType::String,
                 [](const TGrantRow& r) { return r.Grant.TypeName; }, {.Width = 180})
            .Add(QStringLiteral("Za okres"), TAppValueType::String, &TGrantRow::PeriodText, {.Width = 150})
            .Add(QStringLiteral("Od"), TAppValueType::Date, [](const TGrantRow& r) { return r.Grant.ForFrom; },
                 {.Width = 90})
            .Add(QStringLiteral("Do"), TAppValueType::Date, [](const TGrantRow& r) { return r.Grant.ForTo; },
                 {.Width = 90})
            .Add(QStringLiteral("Lista płac za"), TAppValueType::Date,
                 [](const TGrantRow& r) { return MonthValue(r.Grant.PayYear, r.Grant.PayMonth); },
                 {.Width = 90, .Kind = TAppColumnKind::Month})
            .Add(QStringLiteral("Kwota"), TAppValueType::Currency, &TGrantRow::Amount, {.Width = 100, .Format = kMoney})
            .Add(QStringLiteral("Stan"), TAppValueType::String,
                 [](const TGrantRow& r) { return BonusGrantPayText(r.Grant); }, {.Width = 220})
            .Add(QStringLiteral("Uwagi"), TAppValueType::String, [](const TGrantRow& r) { return r.Grant.Notes; },
                 {.Width = 200});
        return c;
    }();
    return columns;
}

QString YesNo(bool value) { return value ? QStringLiteral("tak") : QStringLiteral("nie"); }

// "20% zasadniczego" or "500,00 zł".
QString TypeValueText(const TBonusType& t)
{
    if (t.Method == bmPercent)
        return PercentText(t.Value) + QStringLiteral("% zasadniczego");
    return FormatMoney(t.Value);
}

// Built once like GrantColumns. The records are the types themselves, so FTypes goes into the grid
// without a row struct.
const TAppGridColumns<TBonusType>& TypeColumns()
{
    static const TAppGridColumns<TBonusType> columns = [] {
        TAppGridColumns<TBonusType> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TBonusType::Id, {.Hidden = true})
            .Add(QStringLiteral("Nazwa"), TAppValueType::String, &TBonusType::Name, {.Width = 200})
            .Add(QStringLiteral("Premia"), TAppValueType::String,
                 [](const TBonusType& t) { return TBonusKindHelper::Caption(t.Kind); }, {.Width = 110})
            .Add(QStringLiteral("Wypłacana"), TAppValueType::String,
                 [](const TBonusType& t) { return TBonusPeriodHelper::Caption(t.Period); }, {.Width = 100})
            .Add(QStringLiteral("Wysokość"), TAppValueType::String, &TypeValueText, {.Width = 140})
            .Add(QStringLiteral("Zmniejszana za chorobę"), TAppValueType::String,
                 [](const TBonusType& t) { return YesNo(t.ReducedForSickness); }, {.Width = 110})
            .Add(QStringLiteral("ZUS / PIT"), TAppValueType::String,
                 [](const TBonusType& t) {
                     // Both parts are always written, so a type with ZUS but without PIT reads
                     // "ZUS / -".
                     return (t.Zus ? QStringLiteral("ZUS") : QStringLiteral("-")) + QStringLiteral(" / ")
                            + (t.Pit ? QStringLiteral("PIT") : QStringLiteral("-"));
                 },
                 {.Width = 90})
            .Add(QStringLiteral("Aktywny"), TAppValueType::String, [](const TBonusType& t) { return YesNo(t.Active); },
                 {.Width = 70})
            .Add(QStringLiteral("Uwagi"), TAppValueType::String, &TBonusType::Notes, {.Width = 220});
        return c;
    }();
    return columns;
}

}  // namespace

// Runs from next year down to kFirstYear: a day in 2025 gives 2026, 2025 and so on to 2020, seven
// items.
QStringList BonusYearItems(const QDate& today)
{
    QStringList items;
    for (int y = today.year() + 1; y >= kFirstYear; --y)
        items << QString::number(y);
    // Matters when today lies before kFirstYear. In 2019 the loop yields 2020 alone and 2019 is
    // appended; in 2018 it yields nothing and 2018 becomes the single item.
    if (items.isEmpty() || !items.contains(QString::number(today.year())))
        items << QString::number(today.year());
    return items;
}

// The fallback is returned for a null combo and for a text that is not a whole number, as ok stays
// false in both cases.
int ComboYear(const QComboBox* combo, int fallback)
{
    bool ok = false;
    const int year = combo ? combo->currentText().trimmed().toInt(&ok) : 0;
    return ok ? year : fallback;
}

// A year missing from the list is appended at its end, outside the descending order. A change of
// the index emits currentIndexChanged, which reloads the grants once the constructor has connected
// it. The combo must not be null.
void SelectComboYear(QComboBox* combo, int year)
{
    const QString text = QString::number(year);
    int index = combo->findText(text);
    if (index < 0) {
        combo->addItem(text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// The window works on lists in memory: FTypes, FGrants and FShownAmounts, the last holding one
// amount for each grant at the same index. A change goes through an editor or a repository call,
// then the lists are read again, and then the other windows are notified. Changes made elsewhere
// come in through ReloadChanged.
TfrmBonuses::TfrmBonuses(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                         const TPayrollAccess& access, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Premie"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    // The repository is dereferenced further down for CanUsePayroll, so a null has to stop here.
    if (!repository)
        throw Exception(QStringLiteral("Okno premii wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmBonuses"));
    FRepository = repository;
    FBonuses = std::make_unique<TPayrollBonusRepository>(repository);
    FCompany = company;
    FAccess = access;
    // An invalid date would spoil the year list and the fallback of Year, so the system date
    // replaces it.
    FToday = today.isValid() ? today : QDate::currentDate();
    // Both are required: the user's own right and the repository's consent for this company.
    // Without them the window still opens, for viewing.
    FCanEdit = TPayrollAccessHelper::CanEditPayrolls(access) && repository->CanUsePayroll(company.Id);
    // The actions call these four members instead of the dialogs themselves, and skip the step
    // when one is empty. An editor changes the record it is given and returns true when the dialog
    // was accepted.
    TypeEditor = [this](TBonusType& type) {
        return TfrmBonusType::Execute(FBonuses.get(), type, FAccess.UserName, FCanEdit);
    };
    GrantEditor = [this](TBonusGrant& grant, bool group) {
        return TfrmBonusGrant::Execute(FBonuses.get(), FCompany, grant, FAccess.UserName, FCanEdit, group);
    };
    Confirm = [](const QString& question) {
        // The :: is needed: inside the class the plain name finds the member being assigned here,
        // not the global function.
        return ::Confirm(question, QStringLiteral("Premie"), false, QStringLiteral("Usuń"));
    };
    ShowDocument = [](const TPrintDocument& document) { TPrintReport::ShowDocument(document); };
    resize(1200, 600);

    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);

    // Grants of a payroll year.
    TAppLayoutGroup* grants = AddGroup(FTabs, QStringLiteral("Premie przyznane"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar = AddPanel(grants, TAppLayoutDirection::ldHorizontal);
    FYear = AddCombo(bar, QStringLiteral("Lista płac w roku:"), BonusYearItems(FToday), 80);
    SelectComboYear(FYear, FToday.year());
    FGrantButton = AddButton(bar, QStringLiteral("Przyznaj"), TAppIcon::aiAdd, [this] { AddGrant(false); });
    FGroupButton = AddButton(bar, QStringLiteral("Przyznaj grupowo"), TAppIcon::aiAdd, [this] { AddGrant(true); });
    FEditGrantButton = AddButton(bar, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditGrant(); });
    FDeleteGrantButton = AddButton(bar, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteGrant(); });
    AddButton(bar, QStringLiteral("Zestawienie"), TAppIcon::aiPrint, [this] { PrintReport(); });
    AddButton(bar, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    AddGrid(grants, FGrantView, 360);
    SetGridColumns(FGrantView, GrantColumns());
    AttachListGestures(FGrantView, [this] { UpdateButtons(); }, [this] { EditGrant(); });
    // Takes the button pointers, so it has to come after the buttons are created.
    BindListKeys(FGrantView, {.Add = FGrantButton, .Open = FEditGrantButton, .Remove = FDeleteGrantButton,
                              .AddOther = FGroupButton});
    FGridSearch = new TAppGridSearch(this, bar, {FGrantView}, 200);
    FGrantSummary = AddLabel(grants, QString(), true);

    // Bonus types.
    TAppLayoutGroup* types = AddGroup(FTabs, QStringLiteral("Rodzaje premii"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* typeBar = AddPanel(types, TAppLayoutDirection::ldHorizontal);
    FAddTypeButton = AddButton(typeBar, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddType(); });
    FEditTypeButton = AddButton(typeBar, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditType(); });
    FDeleteTypeButton = AddButton(typeBar, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteType(); });
    AddGrid(types, FTypeView, 300);
    SetGridColumns(FTypeView, TypeColumns());
    AttachListGestures(FTypeView, [this] { UpdateButtons(); }, [this] { EditType(); });
    BindListKeys(FTypeView, {.Add = FAddTypeButton, .Open = FEditTypeButton, .Remove = FDeleteTypeButton});
    FTypeSearch = new TAppGridSearch(this, typeBar, {FTypeView}, 200);
    AddLabel(types,
             QStringLiteral("Rodzaj premii określa nazwę składnika listy płac, okres i wysokość (kwota albo % "
                            "wynagrodzenia zasadniczego) oraz cechy: ZUS, PIT i podstawę wynagrodzenia chorobowego i "
                            "zasiłków (premia zmniejszana za nieobecność chorobową - art. 41-42 ustawy zasiłkowej)."),
             true);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });

    // Connected after the combo was filled and set to the current year; otherwise those steps
    // would already load grants into a half-built window.
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] { LoadGrants(0); });
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    LoadAll();
    // A grant's amount follows its list, the salary and the sick days; the
    // grants and types themselves may be changed in another window too.
    AddDataChangeListener(this,
                          {TAppDataKind::adkBonuses, TAppDataKind::adkPayrolls, TAppDataKind::adkEmployment,
                           TAppDataKind::adkAbsences, TAppDataKind::adkPersons},
                          [this](const TAppDataChange& change) { ReloadChanged(change); });
}

// The child widgets are destroyed by the base class, after the members of this class are gone. A
// signal sent that late would run a lambda on dead members, so the children are silenced first.
TfrmBonuses::~TfrmBonuses()
{
    SilenceChildren(this);
}

int TfrmBonuses::Year() const
{
    return ComboYear(FYear, FToday.year());
}

// Passing 0 to both loads keeps the rows that have the focus now.
void TfrmBonuses::LoadAll()
{
    // The grants show the period texts of their types.
    LoadTypes(0);
    LoadGrants(0);
}

// A grant with a payroll number is on a list and shows the amount stored with it. Any other is
// worked out by the repository at each call, and FAmountsWorkedOut counts those calls.
Currency TfrmBonuses::GrantShownAmount(const TBonusGrant& grant)
{
    if (!grant.PayrollNumber.isEmpty())
        return grant.PaidAmount;
    ++FAmountsWorkedOut;
    return FBonuses->GrantAmount(grant);
}

// Looks the type up in FTypes, so the types have to be loaded first. A grant whose type is not
// found there gets the text for bnpNone.
QString TfrmBonuses::GrantPeriodText(const TBonusGrant& grant) const
{
    const int t = TBonusTypeArrayHelper::IndexOf(FTypes, grant.TypeId);
    return BonusPeriodText(t >= 0 ? FTypes[t].Period : bnpNone, grant.ForFrom, grant.ForTo);
}

// Reads the grants of the chosen year and works out every amount anew. A selectId of 0 means the
// focused grant.
void TfrmBonuses::LoadGrants(qint32 selectId)
{
    if (selectId == 0)
        selectId = FocusedGridInteger(FGrantView, 0);
    // The last argument is the person: 0 asks for everybody, while ReloadChanged passes one Id.
    FGrants = FBonuses->GetBonusGrants(FCompany.Id, Year(), 0);
    // Filled in the order of FGrants, because ShowGrants pairs the two lists by index.
    FShownAmounts.clear();
    for (const TBonusGrant& g : FGrants)
        FShownAmounts.append(GrantShownAmount(g));
    ShowGrants(selectId);
}

// Picks the cheapest reload that still gives a correct list. A change of payrolls alone, for
// everybody, keeps the worked out amounts; a change of grants, types or names, or another one for
// everybody, reads the whole; a change for named persons replaces just their rows.
void TfrmBonuses::ReloadChanged(const TAppDataChange& change)
{
    // Grants and types written elsewhere, or names that order the grants.
    const TAppDataKinds whole{TAppDataKind::adkBonuses, TAppDataKind::adkPersons};
    // What a grant not yet on a list would give follows its type, the salary
    // and the sick days, never the lists: a change of lists alone (an
    // approval of everybody's items) needs only the grants' pay state read.
    if (change.Persons.IsAny() && change.Kinds() == TAppDataKinds(TAppDataKind::adkPayrolls)) {
        // Keyed by grant Id, as the new read may return the grants in other positions.
        QHash<qint32, Currency> workedOut;
        for (int i = 0; i < FGrants.size(); ++i)
            if (FGrants[i].PayrollNumber.isEmpty())
                workedOut.insert(FGrants[i].Id, FShownAmounts.value(i));
        FGrants = FBonuses->GetBonusGrants(FCompany.Id, Year(), 0);
        FShownAmounts.clear();
        for (const TBonusGrant& g : FGrants) {
            const auto kept = workedOut.constFind(g.Id);
            // An amount is reused only when the grant was off the lists before and still is. A
            // grant worked out at 500,00 keeps it; one that has since got a payroll number shows
            // its paid amount; one taken off a list is not in the map and is worked out now.
            FShownAmounts.append(g.PayrollNumber.isEmpty() && kept != workedOut.cend() ? *kept : GrantShownAmount(g));
        }
        ShowGrants(0);
        return;
    }
    if (change.Persons.IsAny() || change.Kinds().Meets(whole)) {
        LoadAll();
        return;
    }
    // The work is done on copies: when a person's grants no longer match, LoadAll takes over and
    // no half-updated list has been shown.
    TBonusGrants grants = FGrants;
    QList<Currency> amounts = FShownAmounts;
    for (const qint32 person : change.Persons.Keys()) {
        QSet<qint32> shown;
        for (const TBonusGrant& g : grants)
            if (g.PersonId == person)
                shown.insert(g.Id);
        const TBonusGrants fresh = FBonuses->GetBonusGrants(FCompany.Id, Year(), person);
        // The person's grants are the same ones with new amounts or pay
        // states; grants added or gone take their places in a whole read.
        if (fresh.size() != shown.size()) {
            LoadAll();
            return;
        }
        for (const TBonusGrant& g : fresh) {
            const int index = TBonusGrantArrayHelper::IndexOf(grants, g.Id);
            // Equal counts do not prove the same grants. With 4 and 9 shown and 4 and 12 read,
            // both counts are 2, but 12 is not among the shown ones and forces a whole read. A
            // moved pay month or year does so too.
            if (index < 0 || !shown.contains(g.Id) || grants[index].PayYear != g.PayYear ||
                grants[index].PayMonth != g.PayMonth) {
                LoadAll();
                return;
            }
            grants[index] = g;
            amounts[index] = GrantShownAmount(g);
        }
    }
    // Both lists are replaced together, so that their indexes still match.
    FGrants = std::move(grants);
    FShownAmounts = std::move(amounts);
    ShowGrants(0);
}

// Draws the grid and the summary from FGrants and FShownAmounts without reading the grants again.
// Both lists have to be complete before the call.
void TfrmBonuses::ShowGrants(qint32 selectId)
{
    // The focused Id has to be taken before LoadGridRecords replaces the rows.
    if (selectId == 0)
        selectId = FocusedGridInteger(FGrantView, 0);
    const int year = Year();
    QList<TGrantRow> rows;
    Currency sum;
    for (int i = 0; i < FGrants.size(); ++i) {
        const TGrantRow row{FGrants[i], GrantPeriodText(FGrants[i]), FShownAmounts.value(i)};
        // The total mixes both kinds of amounts: 500,00 from a list and 300,00 worked out give
        // 800,00, as the summary text explains.
        sum += row.Amount;
        rows.append(row);
    }
    LoadGridRecords(FGrantView, GrantColumns(), rows);
    const QString summary =
        FGrants.isEmpty()
            ? QStringLiteral("Brak premii na listach płac %1 r.").arg(year)
            : QStringLiteral("Premie na listach płac %1 r.: %2, razem %3 (na listach - kwota z listy, pozostałe - "
                             "wyliczona).")
                  .arg(year)
                  .arg(FGrants.size())
                  .arg(FormatMoney(sum));
    FGrantSummary->setText(summary);
    if (selectId != 0)
        LocateGridValue(FGrantView, selectId, 0);
    UpdateButtons();
}

void TfrmBonuses::LoadTypes(qint32 selectId)
{
    if (selectId == 0)
        selectId = FocusedGridInteger(FTypeView, 0);
    // Inactive types may be among these, which is why AddGrant looks for an active one itself.
    FTypes = FBonuses->GetBonusTypes(FCompany.Id, false);
    LoadGridRecords(FTypeView, TypeColumns(), FTypes);
    if (selectId != 0)
        LocateGridValue(FTypeView, selectId, 0);
    UpdateButtons();
}

// Goes by the Id of the focused row, because its position in the grid need not be its index in
// FGrants. Returns -1 when no row is focused or the grant is no longer in the list.
int TfrmBonuses::SelectedGrantIndex() const
{
    const qint32 id = FocusedGridInteger(FGrantView, 0);
    return id == 0 ? -1 : TBonusGrantArrayHelper::IndexOf(FGrants, id);
}

int TfrmBonuses::SelectedTypeIndex() const
{
    const qint32 id = FocusedGridInteger(FTypeView, 0);
    return id == 0 ? -1 : TBonusTypeArrayHelper::IndexOf(FTypes, id);
}

void TfrmBonuses::UpdateButtons()
{
    // The handlers of the grants grid are attached before the type buttons exist, so a call during
    // construction has to end here.
    if (!FGrantButton || !FAddTypeButton)
        return;
    const int g = SelectedGrantIndex();
    const int t = SelectedTypeIndex();
    FGrantButton->setEnabled(FCanEdit);
    FGroupButton->setEnabled(FCanEdit);
    // Does not depend on FCanEdit: a viewer may open the dialog too, which then has its controls
    // disabled.
    FEditGrantButton->setEnabled(g >= 0);
    // Deleting takes a right of its own besides the right to edit.
    FDeleteGrantButton->setEnabled(FCanEdit && TPayrollAccessHelper::CanDeletePayrolls(FAccess) && g >= 0);
    FAddTypeButton->setEnabled(FCanEdit);
    FEditTypeButton->setEnabled(t >= 0);
    FDeleteTypeButton->setEnabled(FCanEdit && TPayrollAccessHelper::CanDeletePayrolls(FAccess) && t >= 0);
}

// Returns true only after the editor was accepted and the lists were read again; a refusal or a
// cancel gives false.
bool TfrmBonuses::AddGrant(bool group)
{
    if (!FCanEdit || !GrantEditor)
        return false;
    // Without an active type the editor would have nothing to grant, so the user is sent to the
    // other tab first.
    const bool anyActive = std::any_of(FTypes.cbegin(), FTypes.cend(), [](const TBonusType& t) { return t.Active; });
    if (!anyActive) {
        SetStatus(QStringLiteral("Najpierw dodaj rodzaj premii (zakładka „Rodzaje premii”)."), true);
        return false;
    }
    TBonusGrant grant = NewBonusGrant(FCompany.Id, 0, 0);
    // A single grant still with Id 0 was not stored. A group may write several grants, so its
    // record is accepted without an Id.
    if (!GrantEditor(grant, group) || (!group && grant.Id == 0))
        return false;
    // A grant paid in another year is shown in that year's list; switching
    // the combo reloads the grants by itself.
    if (grant.PayYear != 0 && grant.PayYear != Year())
        SelectComboYear(FYear, grant.PayYear);
    // Needed even after the year was switched: the reload started by the combo does not know the
    // new grant, this one puts the focus on it. After a group with Id 0 the focused row is kept.
    LoadGrants(grant.Id);
    NotifyDataChanged(BonusWritten, this);
    SetStatus(group ? QStringLiteral("Zapisano premie dla zaznaczonych pracowników.")
                    : QStringLiteral("Zapisano premię: %1 - %2.").arg(grant.PersonName, grant.TypeName));
    return true;
}

bool TfrmBonuses::EditGrant()
{
    const int index = SelectedGrantIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz premię na liście."), true);
        return false;
    }
    if (!GrantEditor)
        return false;
    // The editor works on a copy, so FGrants stays as read until LoadGrants.
    TBonusGrant grant = FGrants[index];
    // The editor is called before FCanEdit is tested, so that a viewer can look at the grant. For
    // a viewer nothing counts as saved, whatever the editor returns.
    if (!GrantEditor(grant, false) || !FCanEdit)
        return false;
    LoadGrants(grant.Id);
    NotifyDataChanged(BonusWritten, this);
    SetStatus(QStringLiteral("Zapisano premię: %1.").arg(grant.PersonName));
    return true;
}

bool TfrmBonuses::DeleteGrant()
{
    const int index = SelectedGrantIndex();
    // The rights are tested again here, so the method does not rely on the state of its button.
    if (!FCanEdit || !TPayrollAccessHelper::CanDeletePayrolls(FAccess) || index < 0 || !Confirm)
        return false;
    // A copy and not a reference: a data change handled while the question is open would replace
    // FGrants.
    const TBonusGrant grant = FGrants[index];
    if (!Confirm(QStringLiteral("Usunąć premię: %1 - %2?").arg(grant.PersonName, grant.TypeName)))
        return false;
    try {
        // A refusal comes as EPayrollError and its message goes to the status line; the grant then
        // stays in the list. Other exceptions pass on to the caller.
        FBonuses->DeleteBonusGrant(grant.Id);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    LoadGrants(0);
    NotifyDataChanged(BonusWritten, this);
    SetStatus(QStringLiteral("Usunięto premię."));
    return true;
}

bool TfrmBonuses::AddType()
{
    if (!FCanEdit || !TypeEditor)
        return false;
    TBonusType type = NewBonusType(FCompany.Id);
    // An Id still 0 after the editor means that no type was stored, even if the dialog was
    // accepted.
    if (!TypeEditor(type) || type.Id == 0)
        return false;
    // The grants need no reload, since none of them can have the new type yet.
    LoadTypes(type.Id);
    NotifyDataChanged(BonusWritten, this);
    SetStatus(QStringLiteral("Zapisano rodzaj premii: %1.").arg(type.Name));
    return true;
}

bool TfrmBonuses::EditType()
{
    const int index = SelectedTypeIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz rodzaj premii na liście."), true);
        return false;
    }
    if (!TypeEditor)
        return false;
    TBonusType type = FTypes[index];
    // Tested in this order for the same reason as in EditGrant: a viewer may open the type but
    // changes nothing.
    if (!TypeEditor(type) || !FCanEdit)
        return false;
    // The grants show the type's name and period.
    LoadAll();
    NotifyDataChanged(BonusWritten, this);
    SetStatus(QStringLiteral("Zapisano rodzaj premii: %1.").arg(type.Name));
    return true;
}

bool TfrmBonuses::DeleteType()
{
    const int index = SelectedTypeIndex();
    if (!FCanEdit || !TPayrollAccessHelper::CanDeletePayrolls(FAccess) || index < 0 || !Confirm)
        return false;
    const TBonusType type = FTypes[index];
    if (!Confirm(QStringLiteral("Usunąć rodzaj premii: %1?").arg(type.Name)))
        return false;
    try {
        FBonuses->DeleteBonusType(type.Id);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // Reading the types is enough here, as no grant shown can lose its type.
    LoadTypes(0);
    // A type without grants is on no list.
    NotifyDataChanged(TAppDataKind::adkBonuses, this);
    SetStatus(QStringLiteral("Usunięto rodzaj premii."));
    return true;
}

// Builds the statement from FGrants and FTypes as they are in memory, so PrintReport loads them
// first. It follows the order of FGrants, not that of the grid.
TPrintDocument TfrmBonuses::Report()
{
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Zestawienie premii"),
                                              QStringLiteral("%1 - listy płac %2 r.").arg(FCompany.ShortName).arg(Year()),
                                              true);
    TPrintSection section = TPrintSection::Make(QStringLiteral("Premie przyznane"));
    section.AddColumn(QStringLiteral("Pracownik"), 26, paLeft);
    section.AddColumn(QStringLiteral("Rodzaj premii"), 24, paLeft);
    section.AddColumn(QStringLiteral("Za okres"), 20, paLeft);
    section.AddColumn(QStringLiteral("Lista płac za"), 10, paCenter);
    section.AddColumn(QStringLiteral("Kwota"), 12, paRight);
    section.AddColumn(QStringLiteral("Stan"), 22, paLeft);
    Currency sum;
    for (const TBonusGrant& g : FGrants) {
        // Asked for again instead of taken from FShownAmounts, so each grant that is not on a list
        // costs another calculation.
        const Currency amount = GrantShownAmount(g);
        sum += amount;
        section.AddRow({g.PersonName, g.TypeName, GrantPeriodText(g), FormatPrintMonth(g.PayYear, g.PayMonth),
                        FormatPrintAmount(amount), BonusGrantPayText(g)});
    }
    // An empty year gets one row saying so instead of a total. Both rows have six cells, one for
    // each column, and the total stands in the fifth, under the amounts.
    if (FGrants.isEmpty())
        section.AddRow({QStringLiteral("brak premii"), QString(), QString(), QString(), QString(), QString()});
    else
        section.AddTotal({QStringLiteral("Razem"), QString(), QString(), QString(), FormatPrintAmount(sum), QString()});
    section.Notes = QStringLiteral("Kwota: premia na liście płac - kwota z listy (robocza albo zatwierdzona), "
                                   "pozostałe - wyliczona z rodzaju premii, wynagrodzenia zasadniczego i nieobecności.");
    AppendPrintSection(doc, section);
    return doc;
}

// Tests the print right itself, since the print button is not switched off by UpdateButtons.
void TfrmBonuses::PrintReport()
{
    if (!TPayrollAccessHelper::CanPrintPayrolls(FAccess)) {
        SetStatus(TPayrollAccessHelper::PayrollPrintRefusal(QStringLiteral("Zestawienie premii")), true);
        return;
    }
    // The statement is of the grants as stored now: the window reads them
    // again and says so when they changed since they were shown.
    const QStringList shown = GridTexts(FGrantView);
    LoadAll();
    const TPrintDocument doc = Report();
    // Compares the texts of the grid, so a change that no column shows gives no message.
    if (GridTexts(FGrantView) != shown)
        SetStatus(QStringLiteral("Premie zmieniły się od wyświetlenia - lista i zestawienie pokazują ich stan bieżący."));
    // With no handler set the lists are still read again, but no document is shown.
    if (ShowDocument)
        ShowDocument(doc);
}
