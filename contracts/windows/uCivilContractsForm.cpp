// The list of the company's civil-law contracts.
#include "contracts/windows/uCivilContractsForm.h"

#include "contracts/windows/uContractPersonsForm.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

// Lists a company's contracts and opens the windows that change them. LoadContracts is the centre:
// it reads the company's contracts into FAll, copies those that pass the filter into FVisible and
// turns these into grid rows, and changes of filter, edits and notices from other windows end
// there. Grid positions are indexes into FVisible, so the selection is read before that list is
// replaced and is carried over by Id. One fixed day, FToday, decides status, overdue registrations
// and the defaults of new documents.
QString OneLine(QString text)
{
    // The pair goes first, so that a Windows line end becomes one space: replaced singly, "a\r\nb"
    // would get two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

// One grid row: the contract and the two values that depend on the day, worked out once when the
// list is loaded.
struct TContractRow {
    // Not owned. It points into FVisible, so a row must not be used after that list changes;
    // LoadContracts keeps its rows in a local variable.
    const TCivilContract* Contract;
    QString Registration;
    TContractStatus Status;  // on the window's day
};

// Built once and used both to set up the grid and to load it. The functions follow the pointer in
// the row, which must not be null.
const TAppGridColumns<TContractRow>& ContractColumns()
{
    static const TAppGridColumns<TContractRow> columns = [] {
        TAppGridColumns<TContractRow> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, [](const TContractRow& r) { return r.Contract->Id; },
              {.Hidden = true})
            .Add(QStringLiteral("Numer"), TAppValueType::String, [](const TContractRow& r) { return r.Contract->Number; },
                 {.Width = 100})
            .Add(QStringLiteral("Rodzaj"), TAppValueType::String,
                 [](const TContractRow& r) { return TContractKindHelper::Caption(r.Contract->Kind); }, {.Width = 120})
            .Add(QStringLiteral("Wykonawca"), TAppValueType::String,
                 [](const TContractRow& r) { return r.Contract->PersonName; }, {.Width = 180})
            .Add(QStringLiteral("Zawarta"), TAppValueType::Date,
                 [](const TContractRow& r) { return r.Contract->ConclusionDate; }, {.Width = 90})
            .Add(QStringLiteral("Od"), TAppValueType::Date, [](const TContractRow& r) { return r.Contract->StartDate; },
                 {.Width = 90})
            .Add(QStringLiteral("Do"), TAppValueType::Date, [](const TContractRow& r) { return r.Contract->EndDate; },
                 {.Width = 90})
            .Add(QStringLiteral("Wynagrodzenie"), TAppValueType::String,
                 [](const TContractRow& r) {
                     // The column is text and not money because an hourly rate carries its unit
                     // and a fixed amount does not.
                     return r.Contract->PayKind == TContractPayKind::cpkHourly
                                ? FormatMoney(r.Contract->HourlyRate) + QStringLiteral("/godz.")
                                : FormatMoney(r.Contract->Amount);
                 },
                 {.Width = 140})
            .Add(QStringLiteral("Stan"), TAppValueType::String,
                 [](const TContractRow& r) { return TContractStatusHelper::Caption(r.Status); }, {.Width = 90})
            .Add(QStringLiteral("Zgłoszenie (ZUS / RUD)"), TAppValueType::String, &TContractRow::Registration,
                 {.Width = 170})
            .Add(QStringLiteral("Przedmiot"), TAppValueType::String,
                 [](const TContractRow& r) { return OneLine(r.Contract->Subject); }, {.Width = 220});
        return c;
    }();
    return columns;
}

}  // namespace

// Stores the rights and the day first, then builds the controls, and loads the list when the grid,
// the filter and the summary label all exist.
TfrmCivilContracts::TfrmCivilContracts(QWidget* owner, TCivilContractRepository* repository, const TCompany& company,
                                       const TCivilContractAccess& access, const QDate& today,
                                       const QStringList& taxOffices)
    : TAppCodeForm(owner, QStringLiteral("Umowy zlecenia i o dzieło"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    if (!repository)
        throw EArgumentNullException(QStringLiteral("Okno umów wymaga repozytorium umów."));
    setObjectName(QStringLiteral("frmCivilContracts"));
    FRepository = repository;
    FCompany = company;
    FAccess = access;
    // Fixed for the life of the window: one left open past midnight goes on judging by the day it
    // was opened. An invalid date means the current day.
    FToday = today.isValid() ? today : QDate::currentDate();
    FTaxOffices = taxOffices;
    FCanEdit = TCivilContractAccessHelper::CanEditContracts(access);
    // The right to delete counts only together with the right to edit.
    FCanDelete = FCanEdit && TCivilContractAccessHelper::CanDeleteContracts(access);
    // These four members are what the actions below call instead of the windows directly, so they
    // can be replaced. Each action tests that its own is set. The lambdas read PrintProc at the
    // time of the call, so it may be assigned after construction.
    Editor = [this](TCivilContract& contract) {
        return TfrmCivilContract::Execute(FRepository, FCompany, contract, FAccess, PrintProc);
    };
    BillEditor = [this](TContractBill& bill) {
        TCivilContract contract;
        // A bill knows its contract only by Id, so the contract is read afresh here. If it is no
        // longer found, no editor opens and the caller sees a cancelled bill.
        if (!FRepository->FindContract(bill.ContractId, contract))
            return false;
        return TfrmContractBill::Execute(FRepository, contract, bill, FAccess, PrintProc);
    };
    Confirm = [](const QString& question) {
        // The :: reaches the global function; without it the member of the same name would call
        // itself.
        return ::Confirm(question, QStringLiteral("Umowy"), false, QStringLiteral("Usuń"));
    };
    PersonsWindow = [this] {
        auto persons = std::make_unique<TfrmContractPersons>(nullptr, FRepository, FCompany, FAccess, FTaxOffices);
        persons->exec();
    };
    resize(1200, 600);

    TAppLayoutGroup* buttons = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    FAddMandateButton = AddButton(buttons, QStringLiteral("Nowe zlecenie"), TAppIcon::aiAdd,
                                  [this] { AddContract(TContractKind::ckMandate); });
    FAddWorkButton = AddButton(buttons, QStringLiteral("Nowe dzieło"), TAppIcon::aiAdd,
                               [this] { AddContract(TContractKind::ckSpecificWork); });
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditContract(); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteContract(); });
    FBillButton = AddButton(buttons, QStringLiteral("Nowy rachunek"), TAppIcon::aiBilling, [this] { AddBill(); });
    FAddMandateButton->setToolTip(QStringLiteral("Nowa umowa zlecenia"));
    FAddWorkButton->setToolTip(QStringLiteral("Nowa umowa o dzieło"));
    FBillButton->setToolTip(QStringLiteral("Nowy rachunek do zaznaczonej umowy"));
    AddButton(buttons, QStringLiteral("Wykonawcy..."), TAppIcon::aiUsers, [this] { ShowPersons(); });
    AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadContracts(0); });

    TAppLayoutGroup* filter = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    // The first entry is a word and not a number, which MatchesFilter reads as year 0, no limit.
    // Next year is included for contracts concluded ahead: with a day in 2025 the list runs from
    // 2026 down to 2020.
    QStringList years{QStringLiteral("Wszystkie")};
    for (int y = FToday.year() + 1; y >= 2020; --y)
        years << QString::number(y);
    FYear = AddCombo(filter, QStringLiteral("Rok zawarcia:"), years, 100);
    FYear->setCurrentIndex(0);
    // MatchesFilter decides by the position in this list: 0 for all, 1 for mandates, 2 for
    // specific work. A new entry needs a case there.
    FKind = AddCombo(filter, QStringLiteral("Rodzaj:"),
                     {QStringLiteral("Wszystkie"), QStringLiteral("Umowy zlecenia"), QStringLiteral("Umowy o dzieło")}, 140);
    FKind->setCurrentIndex(0);
    // Here too the position counts, and it follows the switch in MatchesFilter. The default, 0,
    // hides the cancelled contracts.
    FState = AddCombo(filter, QStringLiteral("Stan:"),
                      {QStringLiteral("W trakcie i zakończone"), QStringLiteral("W trakcie"), QStringLiteral("Zakończone"),
                       QStringLiteral("Anulowane"), QStringLiteral("Wszystkie")},
                      170);
    FState->setCurrentIndex(0);
    FSearch = AddText(filter, QStringLiteral("Szukaj:"), 100, 200);
    FSearch->setToolTip(QStringLiteral("Fragment numeru, wykonawcy albo przedmiotu umowy"));
    FSearch->setClearButtonEnabled(true);
    AddGrid(FBody, FView, 360);
    SetGridColumns(FView, ContractColumns());
    FView->EmptyText = QStringLiteral("Brak umów - dodaj umowę przyciskiem „Nowe zlecenie” albo „Nowe dzieło”.");
    AttachListGestures(FView, [this] { UpdateButtons(); }, [this] { EditContract(); });
    BindListKeys(FView, {.Add = FAddMandateButton, .Open = FEditButton, .Remove = FDeleteButton,
                         .AddOther = FAddWorkButton});
    FSummary = AddLabel(FBody, QString(), true);
    // Connected after the initial indexes are set, so building the filter does not load a list
    // whose grid and label are not there yet.
    for (QComboBox* combo : {FYear, FKind, FState})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { LoadContracts(0); });
    connect(FSearch, &QLineEdit::textChanged, this, [this] { LoadContracts(0); });

    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    LoadContracts(0);
    // Contracts saved in another window, the contractors' names and the
    // registrations filed in the payer's window are read again.
    AddDataChangeListener(this,
                          {TAppDataKind::adkContracts, TAppDataKind::adkPersons, TAppDataKind::adkRegistrations},
                          [this](const TAppDataChange&) { LoadContracts(0); });
}

// The registration column: the date it was filed, or else the date it is due. SummaryText searches
// this text, so the wording is more than display.
QString TfrmCivilContracts::RegistrationText(const TCivilContract& c, const QDate& today)
{
    if (c.Status == TContractStatus::cstCancelled)
        return QStringLiteral("nie dotyczy");
    const bool mandate = c.Kind == TContractKind::ckMandate;
    const QString prefix = mandate ? QStringLiteral("ZUS: ") : QStringLiteral("RUD: ");
    // A mandate contract is registered through ZUA or ZZA, specific work through RUD, and each has
    // its own date. A filed registration ends the matter, even one filed after the deadline.
    const QDate done = mandate ? c.ZusRegisteredOn : c.RudSentOn;
    if (done.isValid())
        return prefix + DateText(done);
    // The period runs from the start of work for a mandate and from the conclusion for specific
    // work.
    const QDate from = mandate ? c.StartDate : c.ConclusionDate;
    if (!from.isValid())
        return prefix + QStringLiteral("do ");
    const QDate due = from.addDays(7);
    // The seventh day is still in time. For a start on 1 March the due date is 8 March: on the 8th
    // the text begins with "do", from the 9th with "po terminie".
    return prefix + (due < today ? QStringLiteral("po terminie ") : QStringLiteral("do ")) + DateText(due);
}

// The conditions are joined: a contract must pass year, kind, state and search text. It reads the
// controls on each call, so it needs no state of its own.
bool TfrmCivilContracts::MatchesFilter(const TCivilContract& c) const
{
    // The word for all years does not convert and gives 0, which switches the test off. A contract
    // without a conclusion date has year 0 and so appears under no single year.
    const int year = FYear->currentText().toInt();
    if (year != 0 && c.ConclusionDate.year() != year)
        return false;
    const int kind = FKind->currentIndex();
    if ((kind == 1 && c.Kind != TContractKind::ckMandate) || (kind == 2 && c.Kind != TContractKind::ckSpecificWork))
        return false;
    // The status on the window's day is compared, not the stored one, so that the filter agrees
    // with the status column.
    const TContractStatus status = ContractStatusOn(c, FToday);
    switch (FState->currentIndex()) {
    case 0: if (status == TContractStatus::cstCancelled) return false; break;
    case 1: if (status != TContractStatus::cstActive) return false; break;
    case 2: if (status != TContractStatus::cstFinished) return false; break;
    case 3: if (status != TContractStatus::cstCancelled) return false; break;
    default: break;
    }
    // The three texts are joined with spaces and searched as one, without regard to case. A phrase
    // may therefore run from the end of the number into the contractor's name.
    const QString search = FSearch->text().trimmed().toLower();
    return search.isEmpty() || (c.Number + u' ' + c.PersonName + u' ' + c.Subject).toLower().contains(search);
}

// Reads and filters everything again. A selectId of 0 means "keep the present selection", not
// "select nothing".
void TfrmCivilContracts::LoadContracts(qint32 selectId)
{
    // This has to happen before FVisible is cleared, because the focused row refers to the old
    // list.
    if (selectId == 0) {
        const int index = SelectedIndex();
        selectId = index >= 0 ? FVisible[index].Id : 0;
    }
    FAll = FRepository->GetContracts(FCompany.Id);
    FVisible.clear();
    for (const TCivilContract& c : FAll)
        if (MatchesFilter(c))
            FVisible << c;
    // The rows hold pointers to the elements of FVisible, so they are made only once the list is
    // complete; appending to it later could move the elements.
    QList<TContractRow> rows;
    for (const TCivilContract& c : FVisible)
        rows.append({&c, RegistrationText(c, FToday), ContractStatusOn(c, FToday)});
    LoadGridRecords(FView, ContractColumns(), rows);
    if (selectId != 0)
        SelectContract(selectId);
    FSummary->setText(SummaryText());
    UpdateButtons();
}

// Takes 0 for all years; the other two arguments are positions in their combos.
void TfrmCivilContracts::SetFilter(int year, int kindIndex, int stateIndex)
{
    {
        // Each of the three changes would reload the list, twice with a half-set filter. The
        // signals are blocked inside this block and the list is loaded once after it.
        const QSignalBlocker b1(FYear), b2(FKind), b3(FState);
        FYear->setCurrentIndex(year == 0 ? 0 : FYear->findText(QString::number(year)));
        FKind->setCurrentIndex(kindIndex);
        FState->setCurrentIndex(stateIndex);
    }
    LoadContracts(0);
}

void TfrmCivilContracts::SetSearchText(const QString& text)
{
    // Blocked so that the text change does not load the list a second time beside the call below.
    const QSignalBlocker block(FSearch);
    FSearch->setText(text);
    LoadContracts(0);
}

// Index of the focused contract in FVisible, or -1 when nothing is focused or the row lies outside
// the list. LoadContracts calls it while grid and list still match.
int TfrmCivilContracts::SelectedIndex() const
{
    const int record = FView->FocusedRecord();
    if (record < 0 || record >= FVisible.size())
        return -1;
    return int(TCivilContractArrayHelper::IndexOfId(FVisible, FVisible[record].Id));
}

// Returns false when the contract is not among the visible ones, for instance a new one that the
// filter hides. The focus is then left alone.
bool TfrmCivilContracts::SelectContract(qint32 id)
{
    const qsizetype index = TCivilContractArrayHelper::IndexOfId(FVisible, id);
    if (index >= 0)
        FView->FocusRecord(int(index));
    UpdateButtons();
    return index >= 0;
}

QString TfrmCivilContracts::SummaryText() const
{
    // The first number follows the filter, the second counts all the company's contracts.
    QString text = QStringLiteral("Umów: %1 (wszystkich w firmie: %2).").arg(FVisible.size()).arg(FAll.size());
    int late = 0;
    // Recognises an overdue registration by the words RegistrationText writes, so both places must
    // keep the same phrase. Cancelled contracts get another text and are not counted, nor are
    // contracts hidden by the filter.
    for (const TCivilContract& c : FVisible)
        late += RegistrationText(c, FToday).contains(QStringLiteral("po terminie")) ? 1 : 0;
    if (late > 0)
        text += QStringLiteral(" Zgłoszenia po terminie (ZUS / RUD): %1 - złóż je i wpisz datę w umowie.").arg(late);
    return text;
}

void TfrmCivilContracts::UpdateButtons()
{
    const int index = SelectedIndex();
    FAddMandateButton->setEnabled(FCanEdit);
    FAddWorkButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(index >= 0);
    FDeleteButton->setEnabled(FCanDelete && index >= 0);
    // The stored status is used here, unlike in the filter: a contract whose end has passed can
    // still be billed, a cancelled one cannot.
    FBillButton->setEnabled(FCanEdit && index >= 0 && FVisible[index].Status != TContractStatus::cstCancelled);
}

// Opens the editor on a contract not saved yet, with number and dates proposed from FToday.
bool TfrmCivilContracts::AddContract(TContractKind kind)
{
    if (!FCanEdit || !Editor)
        return false;
    TCivilContract contract = NewCivilContract(FCompany.Id, 0, kind, FToday);
    contract.Number = FRepository->NextContractNumber(FCompany.Id, kind, FToday.year());
    const bool added = Editor(contract) && contract.Id != 0;
    // The Id can be set even when the editor was cancelled, because adding a bill there saves the
    // contract first. The new contract is then selected all the same. If nothing was saved the Id
    // is 0 and the old selection stays.
    LoadContracts(contract.Id);
    if (added)
        SetStatus(QStringLiteral("Zapisano umowę ") + contract.Number + u'.');
    return added;
}

// Open to users without the right to edit; the editor receives the rights and limits itself to
// viewing.
bool TfrmCivilContracts::EditContract()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz umowę na liście."), true);
        return false;
    }
    if (!Editor)
        return false;
    // A copy goes to the editor, and the list is read again afterwards even on cancel, since the
    // contract may have been saved on the way to a bill.
    TCivilContract contract = FVisible[index];
    const bool result = Editor(contract);
    LoadContracts(contract.Id);
    return result;
}

// A missing right to delete is explained in the status line, while the other failed preconditions
// return quietly.
bool TfrmCivilContracts::DeleteContract()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0 || !Confirm)
        return false;
    if (!FCanDelete) {
        SetStatus(QString::fromUtf16(MissingDeleteRightText), true);
        return false;
    }
    // Copied because the number is still needed for the message at the end, when FVisible no
    // longer holds the contract.
    const TCivilContract contract = FVisible[index];
    if (!Confirm(QStringLiteral("Usunąć umowę %1 (%2)?").arg(contract.Number, contract.PersonName)))
        return false;
    try {
        FRepository->DeleteContract(contract.Id);
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // The deleted contract is still the focused one in the old list; its Id is then not found in
    // the new list, and no row is focused on purpose.
    LoadContracts(0);
    NotifyDataChanged(TAppDataKind::adkContracts, this);
    SetStatus(QStringLiteral("Usunięto umowę ") + contract.Number + u'.');
    return true;
}

bool TfrmCivilContracts::AddBill()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0 || !BillEditor)
        return false;
    const TCivilContract contract = FVisible[index];
    // The same rule as in the contract editor, but with the window's day: a contract that ended on
    // 30 June and is billed on 15 July gets a bill dated 30 June. The number is taken from that
    // date's year.
    const QDate date = contract.EndDate.isValid() && contract.EndDate < FToday ? contract.EndDate : FToday;
    TContractBill bill = NewContractBill(contract, date);
    bill.Number = FRepository->NextBillNumber(FCompany.Id, date.year());
    const bool added = BillEditor(bill) && bill.Id != 0;
    // The contract stays selected, so another bill can be added to it at once.
    LoadContracts(contract.Id);
    if (added)
        SetStatus(QStringLiteral("Zapisano rachunek %1 do umowy %2.").arg(bill.Number, contract.Number));
    return added;
}

void TfrmCivilContracts::ShowPersons()
{
    if (PersonsWindow)
        PersonsWindow();
    // Loaded again without asking what was done there, as the contractors' names appear in the
    // list and in the search.
    LoadContracts(0);
}
