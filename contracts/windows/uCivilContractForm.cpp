// The editor of one civil-law contract, with its registrations and bills.
#include "contracts/windows/uCivilContractsForm.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uCivilContractValidation.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <memory>

namespace {

// Edits one civil-law contract on three tabs: its terms, its registrations and its bills. The
// constructor copies the contract into FContract and from there into the controls. ReadContract
// goes the other way, laying what the controls hold over FContract, and Save validates the result,
// stores it and makes it the new FContract. Bills stay outside this cycle: they are changed
// through the repository or the bill editor and read back by FillBills, so leaving the dialog
// without saving does not undo them. Whether bills exist decides which terms may still change, so
// a refill of the list ends in UpdateControls.
constexpr int kTabContract = 0;
constexpr int kTabRegistration = 1;
constexpr int kTabBills = 2;

// Built on the first call and shared from then on. BuildLayout sets up the grid from these columns
// and FillBills loads the records with the same ones, so the two agree on order and types.
const TAppGridColumns<TContractBill>& ContractBillColumns()
{
    static const TAppGridColumns<TContractBill> columns = [] {
        // The hours take this format as well, being shown as the same decimal type; their column
        // switches the summary off.
        const QString money = QStringLiteral(",0.00");
        TAppGridColumns<TContractBill> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TContractBill::Id, {.Hidden = true})
            .Add(QStringLiteral("Numer"), TAppValueType::String, &TContractBill::Number, {.Width = 90})
            .Add(QStringLiteral("Wypłata"), TAppValueType::Date, &TContractBill::PaymentDate, {.Width = 90})
            .Add(QStringLiteral("Godziny"), TAppValueType::Currency, &TContractBill::Hours,
                 {.Width = 70, .Summary = TAppColumnSummary::None, .Format = money})
            .Add(QStringLiteral("Brutto"), TAppValueType::Currency, &TContractBill::Gross, {.Width = 100, .Format = money})
            .Add(QStringLiteral("Składki ZUS"), TAppValueType::Currency,
                 [](const TContractBill& b) { return TContractBillHelper::ZusTotal(b); }, {.Width = 100, .Format = money})
            .Add(QStringLiteral("Podatek"), TAppValueType::Currency, &TContractBill::Tax, {.Width = 100, .Format = money})
            .Add(QStringLiteral("Potrącenia"), TAppValueType::Currency,
                 [](const TContractBill& b) {
                     // A bill without deductions gets an empty cell instead of a zero, so the
                     // bills that do have some stand out.
                     return b.DeductionTotal == Currency() ? QVariant() : QVariant::fromValue(b.DeductionTotal);
                 },
                 {.Width = 100, .Format = money})
            .Add(QStringLiteral("Do wypłaty"), TAppValueType::Currency, &TContractBill::Net,
                 {.Width = 100, .Format = money})
            .Add(QStringLiteral("Stan"), TAppValueType::String,
                 [](const TContractBill& b) { return TContractBillStatusHelper::Caption(b.Status); }, {.Width = 90});
        return c;
    }();
    return columns;
}

// The PESEL tells two contractors of the same name apart. ReadContract compares the shown text
// with the item's text, so both have to come from here.
QString PersonItemText(const TContractPerson& p)
{
    return TContractPersonHelper::NameLastFirst(p) + QStringLiteral(" (PESEL ") + p.Pesel + u')';
}

}  // namespace

// An Id of 0 marks a contract not saved yet, and the title then names the kind instead of a
// number. The order inside matters: the contractors are read before BuildLayout makes the combo
// from them, the controls are filled before their signals are connected, and the bills come last
// because they need the grid.
TfrmCivilContract::TfrmCivilContract(QWidget* owner, TCivilContractRepository* repository, const TCompany& company,
                                     const TCivilContract& contract, const TCivilContractAccess& access)
    : TAppCodeForm(owner,
                   contract.Id != 0 ? TContractKindHelper::Caption(contract.Kind) + u' ' + contract.Number
                                    : QStringLiteral("Nowa ") + TContractKindHelper::Caption(contract.Kind).toLower(),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    // Checked before the first use of the repository, which is the reading of the contractors
    // below.
    if (!repository)
        throw EArgumentNullException(QStringLiteral("Okno umowy wymaga repozytorium umów."));
    setObjectName(QStringLiteral("frmCivilContract"));
    FRepository = repository;
    FCompany = company;
    FAccess = access;
    FContract = contract;
    FCanEdit = TCivilContractAccessHelper::CanEditContracts(access);
    FCanDelete = FCanEdit && TCivilContractAccessHelper::CanDeleteContracts(access);
    // The lambda reads FContract and PrintProc when it is called, not now. It therefore passes on
    // the contract as last saved, and the print procedure that Execute sets only after
    // construction.
    BillEditor = [this](TContractBill& bill) {
        return TfrmContractBill::Execute(FRepository, FContract, bill, FAccess, PrintProc);
    };
    // The leading :: is needed: inside the class the plain name means the member being assigned
    // here, and the question would call itself.
    Confirm = [](const QString& question) { return ::Confirm(question, QStringLiteral("Umowa"), false); };
    // Inactive contractors are left out, except the one this contract already has. Without that
    // exception an old contract would open with no contractor chosen, and ReadContract would
    // return it with PersonId 0.
    for (const TContractPerson& p : FRepository->GetPersons(company.Id, true))
        if (p.Active || p.Id == contract.PersonId)
            FPersons << p;
    resize(860, 600);
    BuildLayout();

    // The kind, status and pay kind are set by casting the enum to an index, so the captions in
    // BuildLayout must stand in the order of the enum values. ReadContract casts the index back in
    // the same way.
    FKind->setCurrentIndex(int(contract.Kind));
    FNumber->setText(contract.Number);
    FStatus->setCurrentIndex(int(contract.Status));
    // Positions in FPersons and in the combo are the same, because BuildLayout adds one item per
    // person in list order.
    FPerson->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(FPersons, contract.PersonId)));
    SetEditDate(FConclusion, contract.ConclusionDate);
    SetEditDate(FStart, contract.StartDate);
    SetEditDate(FEnd, contract.EndDate);
    FSubject->setPlainText(contract.Subject);
    FPayKind->setCurrentIndex(int(contract.PayKind));
    FAmount->SetValue(contract.Amount);
    FRate->SetValue(contract.HourlyRate);
    // The share is a whole percentage. It passes through a decimal field here and is rounded back
    // to an integer in ReadContract.
    FCopyright->SetValue(Currency::fromInt(contract.CopyrightPercent));
    FPremises->setChecked(contract.AtPayerPremises);
    FEnforcement->setChecked(contract.EnforcementProtected);
    FNotes->setPlainText(contract.Notes);
    FOccupation->setText(contract.OccupationCode);
    SetEditDate(FZusRegistered, contract.ZusRegisteredOn);
    SetEditDate(FZusDeregistered, contract.ZusDeregisteredOn);
    SetEditDate(FRudSent, contract.RudSentOn);
    // The general right comes first; UpdateControls then sets those controls again that also
    // depend on the kind, the pay kind or the bills. A new input control belongs in this list, or
    // it stays editable for a user who may only view.
    for (QWidget* w : QList<QWidget*>{FKind, FNumber, FStatus, FPerson, FConclusion, FStart, FEnd, FSubject, FPayKind,
                                      FAmount, FRate, FCopyright, FPremises, FEnforcement, FNotes, FOccupation,
                                      FZusRegistered, FZusDeregistered, FRudSent})
        w->setEnabled(FCanEdit);
    // Connected after the fill above, so that setting the initial values does not run the handlers
    // on a half-filled form. The single call below then brings the controls up to date.
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(FPayKind, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(FStart, &TAppDateEdit::DateEdited, this, [this] { ShowDeadlines(); });
    connect(FConclusion, &TAppDateEdit::DateEdited, this, [this] { ShowDeadlines(); });
    UpdateControls();
    LoadBills();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd."));
}

// Creates the controls without values; the constructor fills them afterwards. It needs FPersons
// already loaded and FCanEdit already set.
void TfrmCivilContract::BuildLayout()
{
    // The groups added to FTabs become its pages in the order they are added: contract,
    // registrations, bills. Save switches pages by the kTab constants, so a page moved or inserted
    // here needs the constants changed with it.
    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    TAppLayoutGroup* main = AddGroup(FTabs, QStringLiteral("Umowa"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* row = AddPanel(main, TAppLayoutDirection::ldHorizontal);
    FKind = AddCombo(row, QStringLiteral("Rodzaj:"),
                     {TContractKindHelper::Caption(TContractKind::ckMandate),
                      TContractKindHelper::Caption(TContractKind::ckSpecificWork)},
                     180);
    FNumber = AddText(row, QStringLiteral("Numer:"), 50, 140);
    FStatus = AddCombo(row, QStringLiteral("Stan:"),
                       {TContractStatusHelper::Caption(TContractStatus::cstActive),
                        TContractStatusHelper::Caption(TContractStatus::cstFinished),
                        TContractStatusHelper::Caption(TContractStatus::cstCancelled)},
                       130);
    // One text per person, none skipped, so that an index in the combo is also an index in
    // FPersons.
    QStringList personItems;
    for (const TContractPerson& p : FPersons)
        personItems << PersonItemText(p);
    FPerson = AddSearchCombo(main, QStringLiteral("Wykonawca:"), personItems, 0);
    row = AddPanel(main, TAppLayoutDirection::ldHorizontal);
    FConclusion = AddDate(row, QStringLiteral("Zawarta:"));
    FConclusion->SetRequired(true);
    FStart = AddDate(row, QStringLiteral("Od:"));
    FStart->SetRequired(true);
    FEnd = AddDate(row, QStringLiteral("Do:"));
    FSubject = AddMemo(main, QStringLiteral("Przedmiot umowy:"), 60);
    TAppLayoutGroup* pay = AddGroup(main, QStringLiteral("Wynagrodzenie"), TAppLayoutDirection::ldHorizontal);
    FPayKind = AddCombo(pay, QStringLiteral("Sposób:"),
                        {TContractPayKindHelper::Caption(TContractPayKind::cpkAmount),
                         TContractPayKindHelper::Caption(TContractPayKind::cpkHourly)},
                        150);
    FAmount = AddNumber(pay, QStringLiteral("Kwota:"), 2, 120);
    FRate = AddNumber(pay, QStringLiteral("Stawka za godzinę:"), 2, 100);
    row = AddPanel(main, TAppLayoutDirection::ldHorizontal);
    FCopyright = AddNumber(row, QStringLiteral("Część za prawa autorskie (koszty 50%) %:"), 0, 60);
    FPremises = AddCheck(row, QStringLiteral("Praca w siedzibie zleceniodawcy"));
    FEnforcement = AddCheck(main, QStringLiteral("Wynagrodzenie chronione przed egzekucją (art. 833 § 2¹ KPC)"));
    FEnforcement->setToolTip(QStringLiteral(
        "Świadczenia powtarzające się, których celem jest zapewnienie utrzymania, albo jedyne źródło dochodu "
        "wykonawcy: potrącenia komornicze w granicach jak z wynagrodzenia za pracę (1/2, alimenty 3/5) z kwotą wolną "
        "(art. 87 i 87¹ KP). Bez zaznaczenia zajęcie obejmuje całą kwotę do wypłaty z rachunku."));
    FNotes = AddMemo(main, QStringLiteral("Uwagi:"), 40);

    TAppLayoutGroup* reg = AddGroup(FTabs, QStringLiteral("Zgłoszenia"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* zus = AddGroup(reg, QStringLiteral("ZUS (umowa zlecenia)"), TAppLayoutDirection::ldVertical);
    FOccupation = AddText(zus, QStringLiteral("Kod wykonywanego zawodu (ZUA / ZZA):"), 6, 80);
    FOccupation->setToolTip(QStringLiteral(
        "6 cyfr według klasyfikacji zawodów i specjalności na potrzeby rynku pracy (np. 411003)"));
    row = AddPanel(zus, TAppLayoutDirection::ldHorizontal);
    FZusRegistered = AddDate(row, QStringLiteral("Zgłoszenie ZUA / ZZA złożone:"));
    FZusDeregistered = AddDate(row, QStringLiteral("Wyrejestrowanie ZWUA złożone:"));
    TAppLayoutGroup* rud = AddGroup(reg, QStringLiteral("Umowa o dzieło (RUD)"), TAppLayoutDirection::ldHorizontal);
    FRudSent = AddDate(rud, QStringLiteral("Zgłoszenie RUD złożone:"));
    // Starts empty; ShowDeadlines writes the text once the dates and the kind are known, and again
    // when one of them is edited.
    FDeadlines = AddLabel(reg, QString(), true);

    TAppLayoutGroup* bills = AddGroup(FTabs, QStringLiteral("Rachunki"), TAppLayoutDirection::ldVertical);
    row = AddPanel(bills, TAppLayoutDirection::ldHorizontal);
    FAddBillButton = AddButton(row, QStringLiteral("Dodaj rachunek"), TAppIcon::aiAdd, [this] { AddBill(); });
    FEditBillButton = AddButton(row, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditBill(); });
    FDeleteBillButton = AddButton(row, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteBill(); });
    FApproveBillButton = AddButton(row, QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] { ApproveBill(); });
    FUnapproveBillButton =
        AddButton(row, QStringLiteral("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { UnapproveBill(); });
    AddGrid(bills, FBillView, 220);
    SetGridColumns(FBillView, ContractBillColumns());
    FBillView->SetShowGroupPanel(false);
    FBillView->GroupingAllowed = false;
    FBillView->EmptyText = QStringLiteral("Brak rachunków do tej umowy.");
    // The first callback keeps the bill buttons in step with the focused row, the second opens the
    // bill. Both go through SelectedBillIndex, so an empty list leads to a message or disabled
    // buttons and not to an access outside FBills.
    AttachListGestures(FBillView, [this] { UpdateBillButtons(); }, [this] { EditBill(); });

    AddSaveButtons(FCanEdit, [this] { return Save(); });
}

// Runs the dialog modally and hands the result back through the contract argument. The return
// value tells whether the dialog ended with OK, which is not the same as whether something was
// saved.
bool TfrmCivilContract::Execute(TCivilContractRepository* repository, const TCompany& company,
                                TCivilContract& contract, const TCivilContractAccess& access,
                                const TContractBillPrintProc& print)
{
    auto dialog = std::make_unique<TfrmCivilContract>(nullptr, repository, company, contract, access);
    // Set after construction but before exec, in time for the first bill the user opens.
    dialog->PrintProc = print;
    const bool ok = dialog->exec() == mrOk;
    // AddBill saves the contract before it opens a bill. A new contract can thus be stored
    // although the user then cancels: the caller's Id is still 0 while the dialog's is not. The
    // caller gets the stored contract in that case too, and can find it by its Id.
    if (ok || dialog->Contract().Id != contract.Id)
        contract = dialog->Contract();
    return ok;
}

// Derives what may be edited from the kind, the pay kind, the right to edit and the presence of
// bills. It changes no values, so it can be called as often as needed.
void TfrmCivilContract::UpdateControls()
{
    // No selection (-1) counts as a mandate contract, just as ReadContract turns -1 into index 0.
    const bool mandate = FKind->currentIndex() <= 0;
    const bool hourly = FPayKind->currentIndex() == 1;
    // The kind and the contractor are fixed as soon as the contract has a bill. FBills must be
    // current at this point, which is why FillBills calls this method after reading the list.
    FKind->setEnabled(FCanEdit && FBills.isEmpty());
    FPerson->setEnabled(FCanEdit && FBills.isEmpty());
    // Exactly one of amount and rate is open to an editing user. The closed field keeps its
    // number, and ReadContract reads both.
    FAmount->setEnabled(FCanEdit && !hourly);
    FRate->setEnabled(FCanEdit && hourly);
    SetControlVisible(FPremises, mandate);
    FOccupation->setEnabled(FCanEdit && mandate);
    FZusRegistered->setEnabled(FCanEdit && mandate);
    FZusDeregistered->setEnabled(FCanEdit && mandate);
    FRudSent->setEnabled(FCanEdit && !mandate);
    ShowDeadlines();
}

// Works from the controls through ReadContract, not from FContract, so the hint follows dates that
// are typed but not yet saved.
QString TfrmCivilContract::DeadlinesText() const
{
    const TCivilContract c = ReadContract();
    if (c.Kind == TContractKind::ckSpecificWork) {
        QString text = QStringLiteral("Umowę o dzieło z osobą, która nie jest pracownikiem firmy, zgłasza się do ZUS na "
                                      "formularzu RUD (PUE ZUS albo papierowo) w ciągu 7 dni od zawarcia.");
        // Seven calendar days after the conclusion: a contract concluded on 3 March gives 10
        // March. Without a valid date the general text stands alone.
        if (c.ConclusionDate.isValid())
            text += QStringLiteral(" Termin: ") + DateText(c.ConclusionDate.addDays(7)) + u'.';
        return text;
    }
    QString text = QStringLiteral(
        "Zleceniobiorcę zgłasza się do ZUS (ZUA - ubezpieczenia społeczne i zdrowotne, ZZA - tylko zdrowotne) w ciągu 7 "
        "dni od rozpoczęcia pracy, a wyrejestrowuje (ZWUA) w ciągu 7 dni od zakończenia. Uczeń / student do 26 lat - bez "
        "zgłoszenia. Kod zawodu jest wymagany w zgłoszeniu (plik KEDU w oknie „ZUS i PIT płatnika”).");
    // Here the days run from the start of work, not from the conclusion: a start on 28 March gives
    // 4 April.
    if (c.StartDate.isValid())
        text += QStringLiteral(" Termin zgłoszenia: ") + DateText(c.StartDate.addDays(7)) + u'.';
    return text;
}

void TfrmCivilContract::ShowDeadlines() { FDeadlines->setText(DeadlinesText()); }

// Builds a contract from the controls without changing the form. Save and DeadlinesText both use
// it, so it must also cope with incomplete input.
TCivilContract TfrmCivilContract::ReadContract() const
{
    // Starting from FContract keeps what no control shows, above all the Id and the company. An
    // empty contract here would turn the saving of an existing one into something else.
    TCivilContract c = FContract;
    // An index of -1, nothing selected, would become an invalid enum value; it is raised to the
    // first entry.
    c.Kind = static_cast<TContractKind>(std::max(0, FKind->currentIndex()));
    c.Status = static_cast<TContractStatus>(std::max(0, FStatus->currentIndex()));
    c.PayKind = static_cast<TContractPayKind>(std::max(0, FPayKind->currentIndex()));
    c.Number = WholeCharacters(FNumber->text());
    c.Subject = FSubject->toPlainText();
    c.Notes = FNotes->toPlainText();
    c.OccupationCode = WholeCharacters(FOccupation->text());
    const int person = FPerson->currentIndex();
    // The list filters while the user types: an item only counts when its text is the one shown.
    if (person >= 0 && person < FPersons.size() && FPerson->currentText() == FPerson->itemText(person)) {
        c.PersonId = FPersons[person].Id;
        c.PersonName = TContractPersonHelper::NameLastFirst(FPersons[person]);
    } else {
        // Text that matches no item clears the contractor. Keeping the former one would store a
        // person other than the one on the screen.
        c.PersonId = 0;
        c.PersonName.clear();
    }
    c.ConclusionDate = GetEditDate(FConclusion);
    c.StartDate = GetEditDate(FStart);
    c.EndDate = GetEditDate(FEnd);
    c.ZusRegisteredOn = GetEditDate(FZusRegistered);
    c.ZusDeregisteredOn = GetEditDate(FZusDeregistered);
    c.RudSentOn = GetEditDate(FRudSent);
    // A field without a value counts as zero, for the rate as well.
    c.Amount = FAmount->CurrencyValue().value_or(Currency());
    c.HourlyRate = FRate->CurrencyValue().value_or(Currency());
    c.CopyrightPercent = qint32(std::llround(FCopyright->Value()));
    c.AtPayerPremises = FPremises->isChecked();
    c.EnforcementProtected = FEnforcement->isChecked();
    return TCivilContractHelper::Normalized(c);
}

// Maps a field named by the validation to the control to focus. A result without a field leads to
// the contractor, and a field not listed here to the number, so the caller gets a control in each
// case.
QWidget* TfrmCivilContract::ControlOf(TContractField field) const
{
    switch (field) {
    case TContractField::cfNumber: return FNumber;
    case TContractField::cfConclusionDate: return FConclusion;
    case TContractField::cfStartDate: return FStart;
    case TContractField::cfEndDate: return FEnd;
    case TContractField::cfSubject: return FSubject;
    case TContractField::cfAmount: return FAmount;
    case TContractField::cfHourlyRate: return FRate;
    case TContractField::cfCopyright: return FCopyright;
    case TContractField::cfOccupation: return FOccupation;
    case TContractField::cfNone: return FPerson;
    default: return FNumber;
    }
}

// Returns true only when the contract has been stored. AddBill relies on this and opens no bill
// after a false. On a refusal the message goes to the status line and FContract stays as it was.
bool TfrmCivilContract::Save()
{
    if (!FCanEdit)
        return false;
    TCivilContract contract = ReadContract();
    const TContractValidationResult check = ValidateCivilContract(contract);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        // The occupation code is the one validated field that sits on the registration page. The
        // page is switched before the focus is set, since a control on a hidden page cannot show
        // it.
        FTabs->Tabs()->setCurrentIndex(check.Field == TContractField::cfOccupation ? kTabRegistration : kTabContract);
        RevealAndFocus(ControlOf(check.Field));
        return false;
    }
    try {
        FRepository->SaveContract(contract, FAccess.UserName);
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        FTabs->Tabs()->setCurrentIndex(kTabContract);
        // A refusal that names no field is about the number (a second contract with it) or the contractor.
        QWidget* fallback = e.message().contains(QStringLiteral("numer")) ? static_cast<QWidget*>(FNumber) : FPerson;
        RevealAndFocus(ControlOfMessage(e.message(),
                                        {{QStringLiteral("Numer umowy"), FNumber},
                                         {QStringLiteral("Przedmiot umowy"), FSubject},
                                         {QStringLiteral("Kod zawodu"), FOccupation},
                                         {QStringLiteral("Uwagi"), FNotes}},
                                        fallback));
        return false;
    } catch (const ECompanyError& e) {
        // An error about the company has no control on this form, so it is shown without moving
        // the focus.
        SetStatus(e.message(), true);
        return false;
    }
    // Taken over only after the repository accepted it. From here on the title, the bill list and
    // new bills use the stored contract.
    FContract = contract;
    SetTitle(TContractKindHelper::Caption(FContract.Kind) + u' ' + FContract.Number, SubtitleLabel()->text());
    // The contract's draft bills, and with them its contractor's draft
    // lists, are recalculated by the save.
    NotifyDataChanged({TAppDataKind::adkContracts, TAppDataKind::adkBills, TAppDataKind::adkPayrolls}, this);
    // The amounts in FBills may be out of date after the save, so the list is read again.
    LoadBills();
    return true;
}

// The focused bill has to be looked up while FBills still matches the rows of the grid; FillBills
// replaces the list. Its Id survives the reload, its position may not.
void TfrmCivilContract::LoadBills()
{
    qint32 focusId = 0;
    if (const TContractBill* b = FocusedGridItem(FBillView, FBills))
        focusId = b->Id;
    FillBills(focusId);
}

// Reads the bills again, loads the grid and tries to focus the given bill. An id that is not in
// the list, such as 0 or a deleted bill, leaves the focus to the grid.
void TfrmCivilContract::FillBills(qint32 focusId)
{
    // A contract without an Id cannot have bills, so the repository is not asked.
    FBills = FContract.Id != 0
                 ? FRepository->GetBills(FContract.CompanyId, TContractBillFilterHelper::ForContract(FContract.Id))
                 : TContractBills();
    LoadGridRecords(FBillView, ContractBillColumns(), FBills);
    const qsizetype index = TContractBillArrayHelper::IndexOfId(FBills, focusId);
    if (index >= 0)
        FBillView->FocusRecord(int(index));
    // Both updates read FBills and come after it is replaced: the first looks at the focused bill,
    // the second at whether there are bills at all.
    UpdateBillButtons();
    UpdateControls();
}

// Gives the index of the focused bill in FBills, or -1 when no row is focused or the row lies
// outside the list. Callers test for a negative value before they index.
int TfrmCivilContract::SelectedBillIndex() const
{
    const int record = FBillView->FocusedRecord();
    if (record < 0 || record >= FBills.size())
        return -1;
    return int(TContractBillArrayHelper::IndexOfId(FBills, FBills[record].Id));
}

// Opening a bill needs no right to edit, as the editor receives FAccess itself. Deleting and
// approving are offered for drafts, withdrawing an approval for bills in another state.
void TfrmCivilContract::UpdateBillButtons()
{
    const int index = SelectedBillIndex();
    const bool draft = index >= 0 && FBills[index].Status == TContractBillStatus::cbsDraft;
    FAddBillButton->setEnabled(FCanEdit);
    FEditBillButton->setEnabled(index >= 0);
    FDeleteBillButton->setEnabled(FCanDelete && draft);
    FApproveBillButton->setEnabled(FCanEdit && draft);
    FUnapproveBillButton->setEnabled(FCanEdit && index >= 0 && !draft);
}

// Adds a bill to the contract as it is on the screen. The result is true only when the editor
// confirmed and the bill got an Id.
bool TfrmCivilContract::AddBill()
{
    if (!FCanEdit || !BillEditor)
        return false;
    // The bill needs the contract's Id and its current terms, so the contract is saved first. It
    // remains saved even if the user then cancels the bill.
    if (!Save())
        return false;
    const QDate today = QDate::currentDate();
    // A contract that is over gets its bill dated on its last day: with an end on 20 December 2024
    // and today 10 January 2025 the date is 20 December. An open or running contract gets today.
    const QDate date = FContract.EndDate.isValid() && FContract.EndDate < today ? FContract.EndDate : today;
    TContractBill bill = NewContractBill(FContract, date);
    // The year comes from the bill's date, not from today, so the bill in the example above is
    // numbered within 2024.
    bill.Number = FRepository->NextBillNumber(FContract.CompanyId, date.year());
    const bool added = BillEditor(bill) && bill.Id != 0;
    FillBills(added ? bill.Id : 0);
    if (added)
        SetStatus(QStringLiteral("Zapisano rachunek ") + bill.Number + u'.');
    return added;
}

// Works without the right to edit too, for viewing a bill.
bool TfrmCivilContract::EditBill()
{
    const int index = SelectedBillIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz rachunek na liście."), true);
        return false;
    }
    if (!BillEditor)
        return false;
    // The editor gets a copy, so FBills changes only through the reload below, which runs whether
    // or not the editor confirmed.
    TContractBill bill = FBills[index];
    const bool result = BillEditor(bill);
    FillBills(bill.Id);
    return result;
}

// The rights are checked here again although the button is disabled without them, because the
// method can also be called in other ways. A user who may edit but not delete is told so; the
// other cases return quietly.
bool TfrmCivilContract::DeleteBill()
{
    const int index = SelectedBillIndex();
    if (!FCanEdit || index < 0 || !Confirm)
        return false;
    if (!FCanDelete) {
        SetStatus(QString::fromUtf16(MissingDeleteRightText), true);
        return false;
    }
    // A copy, so the bill named in the question is the bill deleted, whatever happens to the list
    // while the question is open.
    const TContractBill bill = FBills[index];
    if (!Confirm(QStringLiteral("Usunąć rachunek %1?").arg(bill.Number)))
        return false;
    try {
        FRepository->DeleteBill(bill.Id);
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    FillBills(0);
    NotifyDataChanged({TAppDataKind::adkBills, TAppDataKind::adkPayrolls}, this);
    return true;
}

// Approves without asking, since UnapproveBill can take it back. The errors caught are of the
// general type, not just those of the contracts.
bool TfrmCivilContract::ApproveBill()
{
    const int index = SelectedBillIndex();
    if (!FCanEdit || index < 0)
        return false;
    // Kept aside because FillBills replaces the list; with it the same bill is focused again in
    // its new state.
    const qint32 id = FBills[index].Id;
    try {
        FRepository->ApproveBill(id, FAccess.UserName);
    } catch (const Exception& e) {
        SetStatus(e.message(), true);
        return false;
    }
    FillBills(id);
    NotifyDataChanged({TAppDataKind::adkBills, TAppDataKind::adkPayrolls}, this);
    return true;
}

// Asks first, unlike the approval. Whether the bill may be withdrawn is left to the repository,
// whose refusal appears in the status line and leaves the list untouched.
bool TfrmCivilContract::UnapproveBill()
{
    const int index = SelectedBillIndex();
    if (!FCanEdit || index < 0 || !Confirm)
        return false;
    const TContractBill bill = FBills[index];
    if (!Confirm(QStringLiteral("Cofnąć zatwierdzenie rachunku %1?").arg(bill.Number)))
        return false;
    try {
        FRepository->UnapproveBill(bill.Id, FAccess.UserName);
    } catch (const Exception& e) {
        SetStatus(e.message(), true);
        return false;
    }
    FillBills(bill.Id);
    NotifyDataChanged({TAppDataKind::adkBills, TAppDataKind::adkPayrolls}, this);
    return true;
}

// The base class handles the event first, so that KeepUngrouped acts on the grid after it, on
// every show and not just the first.
void TfrmCivilContract::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    KeepUngrouped(FBillView);
}
