// The list window of the company's person register.
#include "contracts/windows/uContractPersonsForm.h"

#include "domain/uCivilContractHelpers.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One row of the register: the person and the statement in force today.
struct TPersonRow {
    // Both pointers lead into the form's FVisible and FVisibleStatements, so a row holds good only
    // until LoadPersons next clears those lists.
    const TContractPerson* Person;
    const TPersonStatement* Statement;
};

// The first call builds the columns and later calls reuse them. Headings (SetGridColumns) and
// values (LoadGridRecords) come from this one definition. The getters dereference both pointers of
// a row, so neither may be null.
const TAppGridColumns<TPersonRow>& PersonColumns()
{
    static const TAppGridColumns<TPersonRow> columns = [] {
        TAppGridColumns<TPersonRow> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, [](const TPersonRow& r) { return r.Person->Id; },
              {.Hidden = true})
            .Add(QStringLiteral("Nazwisko i imię"), TAppValueType::String,
                 [](const TPersonRow& r) { return TContractPersonHelper::NameLastFirst(*r.Person); }, {.Width = 220})
            .Add(QStringLiteral("PESEL"), TAppValueType::String, [](const TPersonRow& r) { return r.Person->Pesel; },
                 {.Width = 110})
            .Add(QStringLiteral("Data urodzenia"), TAppValueType::Date,
                 [](const TPersonRow& r) { return r.Person->BirthDate; }, {.Width = 100})
            .Add(QStringLiteral("Miejscowość"), TAppValueType::String, [](const TPersonRow& r) { return r.Person->City; },
                 {.Width = 140})
            .Add(QStringLiteral("Oświadczenie (dziś)"), TAppValueType::String,
                 [](const TPersonRow& r) { return TPersonStatementHelper::Summary(*r.Statement); }, {.Width = 300})
            .Add(QStringLiteral("Aktywny"), TAppValueType::String,
                 [](const TPersonRow& r) { return r.Person->Active ? QStringLiteral("tak") : QStringLiteral("nie"); },
                 {.Width = 70});
        return c;
    }();
    return columns;
}

}  // namespace

TfrmContractPersons::TfrmContractPersons(QWidget* owner, TCivilContractRepository* repository, const TCompany& company,
                                         const TCivilContractAccess& access, const QStringList& taxOffices,
                                         const QString& title, const QDate& today)
    : TAppCodeForm(owner, title.isEmpty() ? QStringLiteral("Wykonawcy umów") : title,
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    if (!repository)
        throw Exception(QStringLiteral("Okno wykonawców wymaga repozytorium umów."));
    setObjectName(QStringLiteral("frmContractPersons"));
    FRepository = repository;
    FCompany = company;
    FAccess = access;
    FTaxOffices = taxOffices;
    FToday = today;
    // Either function's edit right lets a person be added; what may be done
    // with a stored one is worked out for him (RightsOn).
    FCanEdit = access.Contracts.contains(upEdit) || access.Employment.contains(upEdit);
    // Rights are worked out when the editor is called, so an IsEmployee set after construction
    // counts. A new person (Id 0) has no records to look up and gets the rights of both functions
    // together. Without the edit right the dialog still opens, with false passed for editing.
    Editor = [this](TContractPerson& person) {
        const TUserPermissions rights = person.Id == 0 ? FAccess.Contracts | FAccess.Employment : RightsOn(person);
        const bool contractor = person.Id != 0 && !FRepository->GetContracts(FCompany.Id, person.Id).isEmpty();
        const bool employee = person.Id != 0 && IsEmployee && IsEmployee(person.Id);
        return TfrmContractPerson::Execute(FRepository, FCompany, person, FAccess.UserName, rights.contains(upEdit),
                                           FTaxOffices, rights.contains(upDelete),
                                           TfrmContractPerson::RoleCaption(contractor, employee));
    };
    Confirm = [this](const QString& question) {
        // The leading :: picks the global function; a bare Confirm would name the member that is
        // being assigned here.
        return ::Confirm(question, windowTitle(), false, QStringLiteral("Usuń"));
    };
    resize(1000, 560);

    TAppLayoutGroup* buttons = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddPerson(); });
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditPerson(); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeletePerson(); });
    AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadPersons(0); });
    TAppLayoutGroup* filter = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FSearch = AddText(filter, QStringLiteral("Szukaj:"), 100, 260);
    FSearch->setToolTip(QStringLiteral("Fragment nazwiska, imienia, PESEL-u albo miejscowości"));
    FSearch->setClearButtonEnabled(true);
    FInactive = AddCheck(filter, QStringLiteral("Pokaż nieaktywnych"));
    AddGrid(FBody, FView, 360);
    SetGridColumns(FView, PersonColumns());
    FView->SetShowGroupPanel(false);
    FView->GroupingAllowed = false;
    FView->EmptyText = QStringLiteral("Brak osób - dodaj osobę przyciskiem „Dodaj”.");
    AttachListGestures(FView, [this] { UpdateButtons(); }, [this] { EditPerson(); });
    BindListKeys(FView, {.Add = FAddButton, .Open = FEditButton, .Remove = FDeleteButton});
    FSummary = AddLabel(FBody, QString(), true);

    // Every reload reads the whole register: the search waits for the typing
    // to pause instead of reading it again on every keystroke.
    FSearchTimer.setSingleShot(true);
    FSearchTimer.setInterval(SearchDelayMs);
    connect(&FSearchTimer, &QTimer::timeout, this, [this] { LoadPersons(0); });
    // Starting a running timer restarts it: keystrokes at 0, 200 and 400 ms give one reload, at
    // about 700 ms.
    connect(FSearch, &QLineEdit::textChanged, this, [this] { FSearchTimer.start(); });
    connect(FSearch, &QLineEdit::returnPressed, this, [this] {
        FSearchTimer.stop();
        LoadPersons(0);
    });
    connect(FInactive, &QCheckBox::toggled, this, [this] { LoadPersons(0); });

    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    // Comes after the layout, since LoadPersons reads the search box, the check box and the grid,
    // and writes the summary and the buttons.
    LoadPersons(0);
    // Persons and statements written in another window (the register opened
    // from a contracts window, a person dialog) are read again.
    AddDataChangeListener(this, TAppDataKind::adkPersons, [this](const TAppDataChange&) { LoadPersons(0); });
}

// Without a fixed date the clock is asked on each call, so a window left open past midnight takes
// the new day's statements at its next reload.
QDate TfrmContractPersons::Today() const { return FToday.isValid() ? FToday : QDate::currentDate(); }

// Reads the register anew, filters it in memory and refills the grid. A selectId of 0 means "keep
// the current person": his Id is taken before the lists are cleared, because his row number may
// change.
void TfrmContractPersons::LoadPersons(qint32 selectId)
{
    FSearchTimer.stop();
    if (selectId == 0) {
        const int index = SelectedIndex();
        selectId = index >= 0 ? FVisible[index].Id : 0;
    }
    const TPersonsWithStatements all = FRepository->GetPersonsWithStatements(FCompany.Id, true, Today());
    ++FLoadCount;
    FAllCount = int(all.size());
    const QString filter = FSearch->text().trimmed().toLower();
    const bool inactive = FInactive->isChecked();
    FVisible.clear();
    FVisibleStatements.clear();
    for (const TPersonWithStatement& p : all) {
        if (!p.Person.Active && !inactive)
            continue;
        if (!filter.isEmpty()) {
            // Both sides are lower case, so case does not matter, and a fragment may run across
            // the joining space, from the name into the PESEL.
            const QString text = (TContractPersonHelper::NameLastFirst(p.Person) + u' ' + p.Person.Pesel + u' ' +
                                  p.Person.City).toLower();
            // "Kowalski Jan" or "Jan Kowalski": both orders of the name find the person.
            const QString reversed = TContractPersonHelper::NameFirstLast(p.Person).toLower();
            if (!text.contains(filter) && !reversed.contains(filter))
                continue;
        }
        FVisible << p.Person;
        FVisibleStatements << p.Statement;
    }
    QList<TPersonRow> rows;
    rows.reserve(FVisible.size());
    // Pointers are taken only now that both lists are full, as a further append could move the
    // elements.
    for (qsizetype i = 0; i < FVisible.size(); ++i)
        rows.append({&FVisible[i], &FVisibleStatements[i]});
    // FVisible has to be complete by now: focus signals from the grid lead to UpdateButtons, which
    // indexes it.
    LoadGridRecords(FView, PersonColumns(), rows);
    if (selectId != 0)
        SelectPerson(selectId);
    FSummary->setText(SummaryText());
    UpdateButtons();
}

void TfrmContractPersons::SetSearchText(const QString& text)
{
    // Blocked so that the new text does not start the search timer; the direct call below does the
    // one reload.
    const QSignalBlocker block(FSearch);
    FSearch->setText(text);
    LoadPersons(0);
}

void TfrmContractPersons::SetShowInactive(bool value)
{
    // The check box signals only a real change, and its handler then reloads. An unchanged value
    // needs the direct call, so either way the list is read once.
    if (FInactive->isChecked() == value)
        LoadPersons(0);
    else
        FInactive->setChecked(value);
}

int TfrmContractPersons::SelectedIndex() const
{
    // Rows are loaded in the order of FVisible, so a record number is an index into it. The range
    // check lets callers index FVisible with any result other than -1.
    const int record = FView->FocusedRecord();
    if (record < 0 || record >= FVisible.size())
        return -1;
    return int(TContractPersonArrayHelper::IndexOfId(FVisible, FVisible[record].Id));
}

// A person hidden by the search or the inactive filter is not found: the focus is not moved and
// the result is false.
bool TfrmContractPersons::SelectPerson(qint32 id)
{
    const qsizetype index = TContractPersonArrayHelper::IndexOfId(FVisible, id);
    if (index >= 0)
        FView->FocusRecord(int(index));
    UpdateButtons();
    return index >= 0;
}

QString TfrmContractPersons::SummaryText() const
{
    return QStringLiteral("Osób: %1 (wszystkich w firmie: %2).").arg(FVisible.size()).arg(FAllCount);
}

TUserPermissions TfrmContractPersons::RightsOn(const TContractPerson& person) const
{
    // Reads the contracts from the repository on each call, which includes every move of the focus
    // in the list, through UpdateButtons.
    const bool contractor = !FRepository->GetContracts(FCompany.Id, person.Id).isEmpty();
    const bool employee = IsEmployee && IsEmployee(person.Id);
    // With edit and delete for contracts but only edit for employment, a person with both kinds of
    // record gets edit alone, while one with neither gets edit and delete.
    if (contractor && employee)
        return FAccess.Contracts & FAccess.Employment;
    if (contractor)
        return FAccess.Contracts;
    if (employee)
        return FAccess.Employment;
    return FAccess.Contracts | FAccess.Employment;
}

void TfrmContractPersons::UpdateButtons()
{
    const int index = SelectedIndex();
    FAddButton->setEnabled(FCanEdit);
    // Opening needs no edit right, since the editor is told whether changes are allowed. For
    // deletion the index test must stand first: it keeps -1 out of FVisible.
    FEditButton->setEnabled(index >= 0);
    FDeleteButton->setEnabled(index >= 0 && RightsOn(FVisible[index]).contains(upDelete));
}

bool TfrmContractPersons::AddPerson()
{
    if (!FCanEdit || !Editor)
        return false;
    TContractPerson person = NewContractPerson(FCompany.Id);
    const bool result = Editor(person) && person.Id != 0;
    // Reloads after a cancel too, where an Id still 0 just keeps the current selection.
    LoadPersons(person.Id);
    if (result)
        SetStatus(QStringLiteral("Zapisano osobę ") + TContractPersonHelper::NameFirstLast(person) + u'.');
    return result;
}

bool TfrmContractPersons::EditPerson()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz osobę na liście."), true);
        return false;
    }
    if (!Editor)
        return false;
    // A copy, because the editor changes it and a data change while the dialog is open can run
    // LoadPersons, which would clear the element under a reference.
    TContractPerson person = FVisible[index];
    const bool result = Editor(person);
    // Reloaded whatever the result: statements of a stored person are saved at once, even if his
    // card is then cancelled.
    LoadPersons(person.Id);
    return result;
}

bool TfrmContractPersons::DeletePerson()
{
    const int index = SelectedIndex();
    if (index < 0 || !Confirm)
        return false;
    const TContractPerson person = FVisible[index];
    if (!RightsOn(person).contains(upDelete)) {
        SetStatus(QString::fromUtf16(MissingDeleteRightText), true);
        return false;
    }
    const QString name = TContractPersonHelper::NameFirstLast(person);
    if (!Confirm(QStringLiteral("Usunąć osobę %1 (z oświadczeniami)?").arg(name)))
        return false;
    // A refusal by the repository ends here with its text in the status line, and the list is left
    // as it was. Other exceptions pass to the caller.
    try {
        FRepository->DeletePerson(person.Id);
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    LoadPersons(0);
    NotifyDataChanged(TAppDataKind::adkPersons, this);
    SetStatus(QStringLiteral("Usunięto osobę ") + name + u'.');
    return true;
}
