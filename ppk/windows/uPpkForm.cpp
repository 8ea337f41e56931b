/*
 * Builds the PPK window of one company as four tabs (participants, a month's contributions,
 * notices and settings) and runs the list work behind them. Each load method reads records from
 * the store into a member list such as FMembers or FSettings and fills its grid from it; a
 * selection goes back from the hidden Id cell to the record in that list. Adding, editing and
 * deleting follow one path: check rights, run a replaceable editor or question, reload, tell the
 * other windows, set the status line. Changes announced by other windows come in through
 * ReloadChanged, which reloads just the tabs they touch. The day in FToday decides states, notices
 * and who counts as a leaver.
 */
#include "ppk/windows/uPpkForm.h"

#include "base/uDateTexts.h"
#include "domain/uPpkRules.h"
#include "domain/uRecordLists.h"
#include "ppk/windows/uPpkDialogs.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppGridValues.h"
#include "ui/uAppProgress.h"

#include <QSet>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace {

// PPK entries written recalculate the members' draft lists.
constexpr TAppDataKinds PpkWritten{TAppDataKind::adkPpk, TAppDataKind::adkPayrolls};

// The enums number the grid columns, so their order must match the Col lists in the Build methods
// and the switch in each load method. A column added in one place alone shifts the cells under the
// wrong captions.
enum { mcId, mcPerson, mcFrom, mcResign, mcBasic, mcExtra, mcEmployer, mcState, mcNotes, mcCount };
enum { scId, scValidFrom, scInstitution, scAccount, scExtra, scIncome, scNumber, scFormat, scCount };
enum { ncNo, ncPerson, ncKind, ncDate, ncText, ncCount };

// Switches the column summary off, as a total of rates, dates or Ids would mean nothing here. A
// hidden column still carries its value, which is how the Id columns serve the selection.
TAppGridColumnSpec Col(const QString& caption, TAppValueType type, int width, const QString& format = QString(),
                       bool hidden = false)
{
    TAppGridColumnSpec spec{caption, type, {}};
    spec.Options.Width = width;
    spec.Options.Format = format;
    spec.Options.Hidden = hidden;
    spec.Options.Summary = TAppColumnSummary::None;
    return spec;
}

// An invalid date becomes an empty QVariant, so the cell stays blank instead of holding a null
// date.
QVariant DateCell(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Call it once the view has its columns and model: Qt gives a tree a new selection model with each
// setModel, and a connection made to the earlier one would no longer follow the focus. Either
// callback may be empty and is then not connected.
void Connect(TAppGridView* view, const std::function<void()>& focusChanged, const std::function<void()>& doubleClick)
{
    QTreeView* tree = view->Tree();
    if (!tree)
        return;
    if (focusChanged) {
        QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, view,
                         [focusChanged](const QModelIndex&, const QModelIndex&) { focusChanged(); });
        // A refill can leave another record focused, or none, without a move by the user, so the
        // refresh of the data runs the same callback as a focus change.
        QObject::connect(view, &TAppGridView::DataRefreshed, view, [focusChanged] { focusChanged(); });
    }
    if (doubleClick)
        QObject::connect(tree, &QAbstractItemView::doubleClicked, view, [view, doubleClick](const QModelIndex& index) {
            // Double clicks that hit no record give a negative number here and must not open the
            // editor for whatever row happens to be focused.
            if (view->RecordOfIndex(index) >= 0)
                doubleClick();
        });
}

}  // namespace

// The pattern keeps at most two decimals and drops trailing zeros, so a rate of 2.00 reads 2%. The
// value is already in percent, not a fraction.
QString PpkPercentText(Currency value) { return FormatDisplayNumber(value, QStringLiteral("0.##")) + u'%'; }

// Returns false when the user cancels, and true after the write. An exception from WritePpkFile is
// not caught here, so the caller has to deal with it.
bool SavePpkFileWithDialog(QWidget* parent, const QString& suggestedName, const QByteArray& content)
{
    // The suffix of the suggested name drives both the filter and the default suffix: a name
    // ending in .xml offers *.xml and gets .xml added when the user types a name without one.
    const QString suffix = QFileInfo(suggestedName).suffix();
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Plik wpłat PPK (*.%1)").arg(suffix));
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    WritePpkFile(dialog.selectedFiles().first(), content);
    return true;
}

// The order matters: the store, the company, the rights and the day must be set before the tabs
// are built and loaded, as the handlers and load methods read them. An empty store is refused
// before anything is built.
TfrmPpk::TfrmPpk(QWidget* owner, std::shared_ptr<IPpkStore> store, const TCompany& company,
                 const TPayrollAccess& access, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("PPK - Pracownicze Plany Kapitałowe"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    if (!store)
        throw EArgumentNullException(QStringLiteral("Okno PPK wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmPpk"));
    FStore = std::move(store);
    FCompany = company;
    FAccess = access;
    // A null day means the system date, taken once here, so that one load compares all its entries
    // with the same day.
    FToday = today.isValid() ? today : QDate::currentDate();
    FCanEdit = TPayrollAccessHelper::CanEditPayrolls(access);

    // The editors, the question, the file saving and the clock are held as replaceable functions,
    // so the window's logic can run without a modal dialog. An editor changes the record passed by
    // reference and returns true when it was saved; the callers then read the new Id and names
    // from it.
    MemberEditor = [this](TPpkMember& m) {
        return TfrmPpkMember::Execute(FStore, FCompany, m, FAccess.UserName, FCanEdit);
    };
    SettingsEditor = [this](TPpkSettings& s) { return TfrmPpkSettings::Execute(FStore, s, FAccess.UserName, FCanEdit); };
    Confirm = [](const QString& question) {
        // The leading :: reaches the global function. Without it the name would find the member
        // being assigned here.
        return ::Confirm(question, QStringLiteral("PPK"), false, QStringLiteral("Usuń"));
    };
    SaveFile = [this](const QString& name, const QByteArray& content) { return SavePpkFileWithDialog(this, name, content); };
    Clock = [] { return QDateTime::currentDateTime(); };

    resize(1200, 600);
    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    BuildMembersTab(AddGroup(FTabs, QStringLiteral("Uczestnicy"), TAppLayoutDirection::ldVertical));
    BuildMonthTab(AddGroup(FTabs, QStringLiteral("Wpłaty miesiąca"), TAppLayoutDirection::ldVertical));
    BuildNoticesTab(AddGroup(FTabs, QStringLiteral("Ostrzeżenia"), TAppLayoutDirection::ldVertical));
    BuildSettingsTab(AddGroup(FTabs, QStringLiteral("Ustawienia"), TAppLayoutDirection::ldVertical));
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The month combo counts from 0, so July, month 7, is index 6. Year and month are chosen
    // before the handlers are attached, so that setting them does not start a load of its own;
    // LoadAll below reads the month once.
    FYear->setCurrentText(QString::number(FToday.year()));
    FMonth->setCurrentIndex(FToday.month() - 1);
    AttachMonthHandlers(true);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    LoadAll();
    // Contributions come from the payroll lists and bills: a list saved,
    // recalculated or approved in another window shows here at once; so do
    // entries, contracts and names changed elsewhere.
    AddDataChangeListener(this,
                          {TAppDataKind::adkPpk, TAppDataKind::adkPayrolls, TAppDataKind::adkBills,
                           TAppDataKind::adkEmployment, TAppDataKind::adkPersons},
                          [this](const TAppDataChange& change) { ReloadChanged(change); });
}

// AddGrid sets FMemberView, so the search box, the columns and the key bindings come after it. The
// buttons come before it because BindListKeys takes them, which lets the keys and the buttons lead
// to the same actions.
void TfrmPpk::BuildMembersTab(TAppLayoutGroup* tab)
{
    TAppLayoutGroup* row = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    FAddMemberButton = AddButton(row, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddMember(); });
    FEditMemberButton = AddButton(row, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditMember(); });
    FDeleteMemberButton = AddButton(row, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteMember(); });
    AddButton(row, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    AddGrid(tab, FMemberView, 320);
    FGridSearch = new TAppGridSearch(this, row, {FMemberView}, 200);
    SetGridColumnSpecs(FMemberView,
                       {Col(QStringLiteral("Id"), TAppValueType::Integer, 0, {}, true),
                        Col(QStringLiteral("Pracownik"), TAppValueType::String, 180),
                        Col(QStringLiteral("Od dnia"), TAppValueType::Date, 90),
                        Col(QStringLiteral("Rezygnacja (deklaracja)"), TAppValueType::Date, 110),
                        Col(QStringLiteral("Podstawowa %"), TAppValueType::Currency, 90, QStringLiteral("0.##")),
                        Col(QStringLiteral("Dodatkowa %"), TAppValueType::Currency, 90, QStringLiteral("0.##")),
                        Col(QStringLiteral("Pracodawca dodatkowa %"), TAppValueType::Currency, 90, QStringLiteral("0.##")),
                        Col(QStringLiteral("Stan na dziś"), TAppValueType::String, 300),
                        Col(QStringLiteral("Uwagi"), TAppValueType::String, 200)});
    // Double click goes to EditMember for a view-only user too; the dialog is told through
    // FCanEdit that nothing may be changed.
    Connect(FMemberView, [this] { UpdateButtons(); }, [this] { EditMember(); });
    BindListKeys(FMemberView, {.Add = FAddMemberButton, .Open = FEditMemberButton, .Remove = FDeleteMemberButton});
    AddLabel(tab,
             QStringLiteral("Wpis od dnia: umowa o prowadzenie PPK, wznowienie wpłat na wniosek albo zmiana wysokości "
                            "wpłat. Deklarację rezygnacji wpisuje się w obowiązującym wpisie; deklaracja przed zapisem "
                            "albo ponowna (po informacji o ponownych wpłatach) - nowy wpis z dniem od równym dniu "
                            "deklaracji."),
             true);
}

// Notices are worked out by the store and are no records of their own, so the tab offers a refresh
// and a search but no add, edit or delete, and its key bindings are left empty.
void TfrmPpk::BuildNoticesTab(TAppLayoutGroup* tab)
{
    TAppLayoutGroup* row = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    AddButton(row, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    AddGrid(tab, FNoticeView, 320);
    FNoticeSearch = new TAppGridSearch(this, row, {FNoticeView}, 200);
    BindListKeys(FNoticeView, {});
    SetGridColumnSpecs(FNoticeView, {Col(QStringLiteral("Lp."), TAppValueType::Integer, 0, {}, true),
                                     Col(QStringLiteral("Pracownik"), TAppValueType::String, 170),
                                     Col(QStringLiteral("Rodzaj"), TAppValueType::String, 150),
                                     Col(QStringLiteral("Termin"), TAppValueType::Date, 90),
                                     Col(QStringLiteral("Opis"), TAppValueType::String, 600)});
}

// Must stay the last tab built: UpdateButtons takes the delete button made here as the sign that
// the buttons of both lists exist.
void TfrmPpk::BuildSettingsTab(TAppLayoutGroup* tab)
{
    TAppLayoutGroup* row = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    FAddSettingsButton = AddButton(row, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddSettings(); });
    FEditSettingsButton = AddButton(row, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditSettings(); });
    FDeleteSettingsButton = AddButton(row, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSettings(); });
    AddGrid(tab, FSettingsView, 200);
    SetGridColumnSpecs(FSettingsView,
                       {Col(QStringLiteral("Id"), TAppValueType::Integer, 0, {}, true),
                        Col(QStringLiteral("Obowiązuje od"), TAppValueType::Date, 100),
                        Col(QStringLiteral("Instytucja finansowa"), TAppValueType::String, 220),
                        Col(QStringLiteral("Rachunek do wpłat"), TAppValueType::String, 220),
                        Col(QStringLiteral("Dodatkowa pracodawcy %"), TAppValueType::Currency, 100, QStringLiteral("0.##")),
                        Col(QStringLiteral("Przychód z wpłat pracodawcy"), TAppValueType::String, 360),
                        Col(QStringLiteral("Numer umowy"), TAppValueType::String, 140),
                        Col(QStringLiteral("Plik wpłat"), TAppValueType::String, 200)});
    Connect(FSettingsView, [this] { UpdateButtons(); }, [this] { EditSettings(); });
    BindListKeys(FSettingsView, {.Add = FAddSettingsButton, .Open = FEditSettingsButton, .Remove = FDeleteSettingsButton});
    AddLabel(tab,
             QStringLiteral("Ustawienia obowiązują dla wynagrodzeń wypłacanych od dnia „obowiązuje od” (zmiana "
                            "instytucji albo wpłaty dodatkowej - nowy wpis). Wpłaty z miesiąca przekazuje się do "
                            "instytucji obowiązującej w dniu wypłaty wynagrodzenia."),
             true);
}

// The 0 passed to the two lists means keep the row that is focused now, so a refresh does not lose
// the user's place.
void TfrmPpk::LoadAll()
{
    LoadMembers(0);
    LoadMonth();
    LoadNotices();
    LoadSettings(0);
}

void TfrmPpk::ReloadChanged(const TAppDataChange& change)
{
    // The entries' states and the settings follow the entries, the settings
    // and the persons, never the lists.
    const TAppDataKinds own{TAppDataKind::adkPpk, TAppDataKind::adkEmployment, TAppDataKind::adkPersons};
    // One of these kinds is enough for a full reload, which covers the month and the notices as
    // well, hence the return. What remains below are changes of lists and bills, which are
    // narrowed down by month.
    if (change.Kinds().Meets(own)) {
        LoadAll();
        return;
    }
    if (change.Months.Has(QDate(SelectedYear(), SelectedMonth(), 1)))
        LoadMonth();
    // The notices read the lists paid in the thirteen months before this one.
    const QDate thisMonth(FToday.year(), FToday.month(), 1);
    // With today 2025-07-15 the range runs from 2024-06-01 to 2025-06-01, both included: a list of
    // June 2025 reloads the notices, one of July 2025 does not. A change for which IsAny is true
    // reloads them whatever months it names.
    bool notices = change.Months.IsAny();
    for (const QDate& m : change.Months.Keys())
        notices = notices || (m < thisMonth && !(m < thisMonth.addMonths(-13)));
    if (notices)
        LoadNotices();
}

// Describes one entry on the given day. The tests go from strongest to weakest: active
// contributions, an entry still to begin, a resignation, and last no contributions at all.
QString TfrmPpk::StateText(const TPpkRates& rates, const TPpkMember& member, const QDate& day)
{
    // Active rates are tested before the resignation date, because a person enrolled again by law
    // still has the old declaration in the entry. Extra parts appear only above zero: basic 2 and
    // extra 1 read 2% + 1%, while extra 0 leaves 2%.
    if (rates.Active) {
        QString employee = PpkPercentText(rates.EmployeeBasic);
        if (rates.EmployeeExtra > Currency())
            employee += QStringLiteral(" + ") + PpkPercentText(rates.EmployeeExtra);
        QString employer = PpkPercentText(rates.EmployerBasic);
        if (rates.EmployerExtra > Currency())
            employer += QStringLiteral(" + ") + PpkPercentText(rates.EmployerExtra);
        return QStringLiteral("wpłaty: pracownik %1, pracodawca %2").arg(employee, employer)
               + (rates.Reenrolled ? QStringLiteral(" (ponowne wpłaty z mocy ustawy)") : QString());
    }
    if (member.DateFrom.isValid() && member.DateFrom > day)
        return QStringLiteral("od ") + FormatAppDate(member.DateFrom);
    // The resignation is shown from the first day of the month in which it was declared: a
    // declaration of 2025-03-18 reads as from 2025-03-01. The date of renewed contributions is
    // counted from the declaration itself.
    if (member.ResignDate.isValid())
        return QStringLiteral("rezygnacja od %1; ponowne wpłaty od %2")
            .arg(FormatAppDate(QDate(member.ResignDate.year(), member.ResignDate.month(), 1)),
                 FormatAppDate(PpkReenrolmentDate(member.ResignDate)));
    return QStringLiteral("bez wpłat");
}

// Fills the participants' list and works out each entry's state text. A non-zero selectId focuses
// that entry afterwards; 0 keeps the current one.
void TfrmPpk::LoadMembers(qint32 selectId)
{
    // The focused Id has to be read before the grid is refilled, since it comes from the old
    // cells.
    const qint32 id = selectId != 0 ? selectId : FocusedGridInteger(FMemberView, mcId);
    FMembers = FStore->GetPpkMembers(FCompany.Id, 0);
    const QHash<qint32, QDate> ended = EndedWork();
    // Each person's entries, the settings and the register read once for
    // the whole list: the rates of every participant read one by one made
    // the window of a large employer slow to open.
    const QHash<qint32, TPpkMembers> entriesOf =
        RecordsGroupedBy(FMembers, [](const TPpkMember& m) { return m.PersonId; });
    const TPpkSettingsList settings = FStore->GetPpkSettings(FCompany.Id);
    QHash<qint32, TContractPerson> persons;
    for (const TContractPerson& p : FStore->GetEmployees(FCompany.Id))
        persons.insert(p.Id, p);
    // A person with an entry who is absent from the employees read above has no record to
    // calculate from, so the store is asked for his rates alone.
    const auto ratesOf = [&](qint32 personId) {
        const auto person = persons.constFind(personId);
        return person != persons.cend() ? PpkRatesForPerson(entriesOf.value(personId), settings, *person, FToday)
                                        : FStore->PpkRatesOn(personId, FToday);
    };
    // Each pass of the loop must add exactly one text, as the grid reads states by the same index
    // as FMembers.
    QStringList states;
    for (const TPpkMember& e : FMembers) {
        TPpkMember inForce;
        // A person may have several entries, but only the one in force today gets the rates. With
        // entries from 2024-01-01 and 2025-01-01 and the second in force, the first is marked as
        // an earlier entry, and one dated after today shows its starting day.
        const bool current = TPpkMemberArrayHelper::InForce(entriesOf.value(e.PersonId), e.PersonId, FToday, inForce) &&
                             inForce.Id == e.Id;
        if (ended.contains(e.PersonId) && current)
            // Contributions come out of pay: a leaver's stop with his last one.
            states << QStringLiteral("zatrudnienie zakończone %1 - bez dalszych wpłat")
                          .arg(FormatAppDate(ended.value(e.PersonId)));
        else if (current)
            states << StateText(ratesOf(e.PersonId), e, FToday);
        else if (e.DateFrom > FToday)
            states << QStringLiteral("od ") + FormatAppDate(e.DateFrom);
        else
            states << QStringLiteral("wpis wcześniejszy");
    }
    LoadGridCells(FMemberView, mcCount, int(FMembers.size()), [&](int r, int c) -> QVariant {
        const TPpkMember& m = FMembers[r];
        switch (c) {
        case mcId: return m.Id;
        case mcPerson: return m.PersonName;
        case mcFrom: return DateCell(m.DateFrom);
        case mcResign: return DateCell(m.ResignDate);
        case mcBasic: return QVariant::fromValue(m.EmployeeBasic);
        case mcExtra: return QVariant::fromValue(m.EmployeeExtra);
        // A blank cell means the entry sets no employer rate of its own, which is not the same as
        // a rate of its own equal to 0.
        case mcEmployer: return m.EmployerExtraOwn ? QVariant::fromValue(m.EmployerExtra) : QVariant();
        case mcState: return states[r];
        case mcNotes: return m.Notes;
        }
        return QVariant();
    });
    if (id != 0)
        LocateGridValue(FMemberView, id, mcId);
    UpdateButtons();
}

// Contracts come in no assumed order, so the work is done in two steps: collect the latest past
// end of each person and, apart from that, everyone with a current or coming contract, then take
// the second group out of the first.
QHash<qint32, QDate> TfrmPpk::EndedWork() const
{
    // By person: the last day of his last contract, for those whose every
    // contract (of employment or civil) ended before today.
    QHash<qint32, QDate> last;
    QSet<qint32> working;
    // With today 2025-07-15, contracts ended 2025-03-31 and 2025-06-30 leave 2025-06-30 as the
    // last day. A contract ending today still counts as work, and one without an end date runs on.
    // A past end is noted even when the start is missing.
    const auto note = [&](qint32 person, const QDate& start, const QDate& end) {
        if (start.isValid() && start <= FToday && (!end.isValid() || end >= FToday))
            working.insert(person);
        else if (end.isValid() && end < FToday && (!last.contains(person) || last.value(person) < end))
            last.insert(person, end);
        else if (start.isValid() && start > FToday)
            working.insert(person);  // a contract to come: not a leaver
    };
    for (const TEmploymentContract& c : FStore->GetContracts(FCompany.Id))
        note(c.PersonId, c.StartDate, c.EndDate);
    // A cancelled civil contract neither keeps a person at work nor supplies his last day.
    for (const TCivilContract& c : FStore->GetCivilContracts(FCompany.Id))
        if (c.Status != TContractStatus::cstCancelled)
            note(c.PersonId, c.StartDate, c.EndDate);
    // Done after both lists are read, because a current civil contract may turn up after an
    // employment contract that has ended.
    for (qint32 person : working)
        last.remove(person);
    return last;
}

// Follows the same selection rule as LoadMembers: 0 keeps the focused row, whose Id is read before
// the refill. FSettings stays as the source for SelectedSettingsIndex and for the values
// AddSettings carries over.
void TfrmPpk::LoadSettings(qint32 selectId)
{
    const qint32 id = selectId != 0 ? selectId : FocusedGridInteger(FSettingsView, scId);
    FSettings = FStore->GetPpkSettings(FCompany.Id);
    LoadGridCells(FSettingsView, scCount, int(FSettings.size()), [&](int r, int c) -> QVariant {
        const TPpkSettings& s = FSettings[r];
        switch (c) {
        case scId: return s.Id;
        case scValidFrom: return DateCell(s.ValidFrom);
        case scInstitution: return s.Institution;
        case scAccount: return s.Account;
        case scExtra: return QVariant::fromValue(s.EmployerExtra);
        case scIncome: return TPpkIncomeMomentHelper::Caption(s.IncomeMoment);
        case scNumber: return s.ContractNumber;
        case scFormat: return TPpkFileFormatHelper::Caption(s.FileFormat);
        }
        return QVariant();
    });
    if (id != 0)
        LocateGridValue(FSettingsView, id, scId);
    UpdateButtons();
}

void TfrmPpk::LoadNotices()
{
    FNotices = FStore->PpkNotices(FCompany.Id, FToday);
    LoadGridCells(FNoticeView, ncCount, int(FNotices.size()), [&](int r, int c) -> QVariant {
        const TPpkNotice& n = FNotices[r];
        switch (c) {
        case ncNo: return r + 1;
        // A notice without a person concerns the company as a whole and is labelled so.
        case ncPerson: return n.PersonName.isEmpty() ? QStringLiteral("Firma") : n.PersonName;
        case ncKind: return TPpkNoticeKindHelper::Caption(n.Kind);
        case ncDate: return DateCell(n.Date);
        case ncText: return n.Text;
        }
        return QVariant();
    });
}

// Goes by Id and not by row number, so the result does not depend on how the grid orders or
// filters its rows. Returns -1 when no row is focused or the Id is no longer in FMembers.
int TfrmPpk::SelectedMemberIndex() const
{
    const qint32 id = FocusedGridInteger(FMemberView, mcId);
    return id == 0 ? -1 : TPpkMemberArrayHelper::IndexOf(FMembers, id);
}

int TfrmPpk::SelectedSettingsIndex() const
{
    const qint32 id = FocusedGridInteger(FSettingsView, scId);
    return id == 0 ? -1 : TPpkSettingsArrayHelper::IndexOf(FSettings, id);
}

void TfrmPpk::UpdateButtons()
{
    // Of the six buttons set below this one is created last, so once it exists the others do too.
    if (!FDeleteSettingsButton)
        return;  // still being built
    const bool member = SelectedMemberIndex() >= 0;
    const bool settings = SelectedSettingsIndex() >= 0;
    FAddMemberButton->setEnabled(FCanEdit);
    // Editing needs just a selected row, not the right to change, because the same dialog serves
    // for viewing. Deleting needs both the right to edit and the separate right to delete.
    FEditMemberButton->setEnabled(member);
    FDeleteMemberButton->setEnabled(FCanEdit && TPayrollAccessHelper::CanDeletePayrolls(FAccess) && member);
    FAddSettingsButton->setEnabled(FCanEdit);
    FEditSettingsButton->setEnabled(settings);
    FDeleteSettingsButton->setEnabled(FCanEdit && TPayrollAccessHelper::CanDeletePayrolls(FAccess) && settings);
}

// A new entry has Id 0 until it is saved, so an Id still 0 after the editor counts as not added,
// even if the editor returned true.
bool TfrmPpk::AddMember()
{
    if (!FCanEdit)
        return false;
    TPpkMember m = NewPpkMember(FCompany.Id, 0, FToday);
    if (!MemberEditor(m) || m.Id == 0)
        return false;
    LoadAll();
    // LoadAll has kept the row focused before, so the list is loaded once more to put the focus on
    // the new entry.
    LoadMembers(m.Id);
    NotifyDataChanged(PpkWritten, this);
    SetStatus(QStringLiteral("Zapisano wpis PPK: %1 od %2.").arg(m.PersonName, FormatAppDate(m.DateFrom)));
    return true;
}

bool TfrmPpk::EditMember()
{
    const int i = SelectedMemberIndex();
    if (i < 0) {
        SetStatus(QStringLiteral("Zaznacz wpis uczestnika na liście."), true);
        return false;
    }
    // The editor works on a copy, so a cancelled dialog leaves FMembers as it was.
    TPpkMember m = FMembers[i];
    // The editor runs even without the right to change, and the right is tested after it: a
    // view-only user sees the entry, but no reload or notification follows.
    if (!MemberEditor(m) || !FCanEdit)
        return false;
    LoadAll();
    NotifyDataChanged(PpkWritten, this);
    SetStatus(QStringLiteral("Zapisano wpis PPK: %1.").arg(m.PersonName));
    return true;
}

bool TfrmPpk::DeleteMember()
{
    const int i = SelectedMemberIndex();
    // The rights are checked here as well as in UpdateButtons, so the method does not rely on the
    // state of a button.
    if (!FCanEdit || !TPayrollAccessHelper::CanDeletePayrolls(FAccess) || i < 0)
        return false;
    // A copy, not a reference: the list can be reloaded while the question is open, and LoadAll
    // replaces it in the end.
    const TPpkMember m = FMembers[i];
    if (!Confirm(QStringLiteral("Usunąć wpis PPK: %1 od %2?").arg(m.PersonName, FormatAppDate(m.DateFrom))))
        return false;
    try {
        FStore->DeletePpkMember(m.Id);
    } catch (const EPayrollError& e) {
        // A refusal by the store goes to the status line and the entry stays in the list.
        // Exceptions of other types pass on to the caller.
        SetStatus(e.message(), true);
        return false;
    }
    LoadAll();
    NotifyDataChanged(PpkWritten, this);
    SetStatus(QStringLiteral("Usunięto wpis PPK."));
    return true;
}

bool TfrmPpk::AddSettings()
{
    if (!FCanEdit)
        return false;
    TPpkSettings s = NewPpkSettings(FCompany.Id, FToday);
    // The settings in force today give the new entry its starting values, as a new entry often
    // changes one thing, such as the institution or the extra rate. An Id of 0 means none are in
    // force, and the defaults stay.
    const TPpkSettings inForce = TPpkSettingsArrayHelper::ValidOn(FSettings, FToday);
    if (inForce.Id != 0) {
        s.Institution = inForce.Institution;
        s.Account = inForce.Account;
        s.EmployerExtra = inForce.EmployerExtra;
        s.IncomeMoment = inForce.IncomeMoment;
    }
    if (!SettingsEditor(s) || s.Id == 0)
        return false;
    LoadAll();
    // As in AddMember, the second load moves the focus to the entry just saved.
    LoadSettings(s.Id);
    NotifyDataChanged(PpkWritten, this);
    SetStatus(QStringLiteral("Zapisano ustawienia PPK od %1.").arg(FormatAppDate(s.ValidFrom)));
    return true;
}

bool TfrmPpk::EditSettings()
{
    const int i = SelectedSettingsIndex();
    if (i < 0) {
        SetStatus(QStringLiteral("Zaznacz ustawienia na liście."), true);
        return false;
    }
    TPpkSettings s = FSettings[i];
    // As in EditMember, a view-only user gets the dialog but causes no reload or notification.
    if (!SettingsEditor(s) || !FCanEdit)
        return false;
    LoadAll();
    NotifyDataChanged(PpkWritten, this);
    SetStatus(QStringLiteral("Zapisano ustawienia PPK."));
    return true;
}

bool TfrmPpk::DeleteSettings()
{
    const int i = SelectedSettingsIndex();
    if (!FCanEdit || !TPayrollAccessHelper::CanDeletePayrolls(FAccess) || i < 0)
        return false;
    const TPpkSettings s = FSettings[i];
    if (!Confirm(QStringLiteral("Usunąć ustawienia PPK od %1 (%2)?").arg(FormatAppDate(s.ValidFrom), s.Institution)))
        return false;
    try {
        // Deleting settings also recalculates the draft payroll lists, which may take long, so it
        // runs under a progress window. The first function hands the progress callback to the
        // store, the second does the deletion.
        RunWithAppProgress(this, QStringLiteral("Usuwanie ustawień PPK i przeliczanie list płac roboczych"), true,
                           [this](TAppProgressFunc told) { FStore->SetProgress(std::move(told)); },
                           [&] { FStore->DeletePpkSettings(s.Id); });
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    } catch (const EAppStopped&) {
        // A stop by the user is no error of the store and has its own message. Returning without a
        // reload or a notification relies on the store leaving both settings and lists untouched
        // when stopped.
        SetStatus(QStringLiteral("Przerwano usuwanie ustawień PPK - ustawienia i listy płac pozostały bez zmian."), true);
        return false;
    }
    LoadAll();
    NotifyDataChanged(PpkWritten, this);
    SetStatus(QStringLiteral("Usunięto ustawienia PPK."));
    return true;
}
