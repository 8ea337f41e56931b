/*
 * Shows the bank accounts of one company in a grid and lets the user add, change or delete them.
 * LoadAccounts fills FAccounts from the repository and puts the same list into the grid, and
 * SelectedAccount goes back from the focused record to the entry with that index. A successful
 * change reloads the list instead of patching it, so the grid shows what the repository returns.
 * FCanEdit and FCanDelete decide both which buttons are enabled and what the methods agree to do.
 * Initialize must come before SetCanDelete, because it sets both rights.
 */
#include "transfers/windows/uCompanyAccountsForm.h"

#include "ui/uAppGridRecords.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QPushButton>
#include <memory>

namespace {

const TAppGridColumns<TCompanyBankAccount>& AccountColumns()
{
    // Built once, on the first call, and then shared: the constructor hands this list to the grid
    // and LoadAccounts passes the same one with the records.
    static const TAppGridColumns<TCompanyBankAccount> columns = [] {
        TAppGridColumns<TCompanyBankAccount> c;
        c.Add(QStringLiteral("Opis"), TAppValueType::String, &TCompanyBankAccount::Name, {.Width = 180})
            .Add(QStringLiteral("Numer rachunku"), TAppValueType::String,
                 [](const TCompanyBankAccount& a) { return FormatAccountNumber(a.AccountNumber); }, {.Width = 260})
            .Add(QStringLiteral("Waluta"), TAppValueType::String, &TCompanyBankAccount::CurrencyCode, {.Width = 60})
            .Add(QStringLiteral("Domyślny"), TAppValueType::String,
                 [](const TCompanyBankAccount& a) { return a.IsDefault ? QStringLiteral("tak") : QString(); },
                 {.Width = 70})
            .Add(QStringLiteral("Aktywny"), TAppValueType::String,
                 [](const TCompanyBankAccount& a) { return a.Active ? QStringLiteral("tak") : QStringLiteral("nie"); },
                 {.Width = 70});
        return c;
    }();
    return columns;
}

}  // namespace

TfrmCompanyAccounts::TfrmCompanyAccounts(QWidget* owner) : TTransferCodeForm(owner, QStringLiteral("Rachunki firmy"))
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmCompanyAccounts"));
    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Rachunki bankowe firmy"), TAppLayoutDirection::ldVertical);
    group->SetAlignVert(TAppAlignVert::avClient);
    AddGrid(group, FView, 220);
    SetGridColumns(FView, AccountColumns());
    FView->EmptyText = QStringLiteral("Brak rachunków firmy - dodaj rachunek, z którego będą wykonywane przelewy.");
    // A focused record number is used directly as an index into FAccounts, so the records must
    // stay one to one with the list.
    KeepUngrouped(FView);
    FView->Tree()->setSelectionMode(QAbstractItemView::SingleSelection);
    TAppLayoutGroup* buttons = AddPanel(group, TAppLayoutDirection::ldHorizontal);
    btnAdd = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddAccount(); });
    btnEdit = AddButton(buttons, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] { EditSelected(); });
    btnDelete = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelected(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);
    // Double click and Return both end in EditSelected, which checks the selection and the rights
    // itself.
    AttachTransferListGestures(FView, {.FocusChanged = [this] { UpdateButtons(); },
                                       .DoubleClick = [this] { EditSelected(); },
                                       .Key = [this](int key) {
                                           if (key != Qt::Key_Return)
                                               return false;
                                           EditSelected();
                                           return true;
                                       }});
    BindListKeys(FView, {.Add = btnAdd, .Open = btnEdit, .Remove = btnDelete});
    // Both callbacks are public members with a working default, so a caller can replace the
    // dialogs. FRepository is read when the editor opens, not here, where it is still null.
    EditAccount = [this](TCompanyBankAccount& a) { return TfrmCompanyAccount::Execute(FRepository, a); };
    ConfirmFunc = [](const QString& q) {
        return ::Confirm(q, QStringLiteral("Rachunki firmy"), false, QStringLiteral("Usuń"));
    };
    ClearStatus();
    UpdateButtons();
    resize(760, 440);
    setMinimumSize(640, 360);
    ScaleForm(this);
}

TfrmCompanyAccounts::~TfrmCompanyAccounts() = default;

void TfrmCompanyAccounts::Execute(TTransferRepository* repository, qint32 companyId, const QString& companyText,
                                  bool canEdit, bool canDelete)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmCompanyAccounts>();
    form->Initialize(repository, companyId, companyText, canEdit);
    // This has to follow Initialize, which sets the delete right equal to the edit right. With
    // canEdit true and canDelete left at its default of false, the user can add and change but not
    // delete.
    form->SetCanDelete(canDelete);
    form->exec();
}

void TfrmCompanyAccounts::Initialize(TTransferRepository* repository, qint32 companyId, const QString& companyText,
                                     bool canEdit)
{
    FRepository = repository;
    FCompanyId = companyId;
    FCanEdit = canEdit;
    FCanDelete = canEdit;
    SubtitleLabel()->setText(companyText);
    // The company and the rights are set first, because LoadAccounts reads FCompanyId and ends in
    // UpdateButtons, which reads the rights.
    LoadAccounts(0);
    if (!canEdit)
        SetStatus(QStringLiteral("Brak uprawnień do zmian - tylko podgląd rachunków."), false);
}

void TfrmCompanyAccounts::SetCanDelete(bool canDelete)
{
    // Without FCanEdit the result is false whatever is passed.
    FCanDelete = FCanEdit && canDelete;
    UpdateButtons();
}

// Without a repository, or when reading throws, the list is left empty and the grid and buttons
// follow that.
void TfrmCompanyAccounts::LoadAccounts(qint32 idToSelect)
{
    FAccounts.clear();
    if (FRepository) {
        try {
            FAccounts = FRepository->GetAccounts(FCompanyId, false);
        } catch (const std::exception& e) {
            FAccounts.clear();
            SetStatus(QStringLiteral("Nie można wczytać rachunków: ") + ExceptionMessage(e), true);
        }
    }
    LoadGridRecords(FView, AccountColumns(), FAccounts);
    // The first record gets the focus before the wanted one is looked up, so an id that is no
    // longer in the list still leaves a selection.
    if (!FAccounts.isEmpty())
        FView->FocusRecord(0);
    if (idToSelect != 0)
        SelectAccount(idToSelect);
    UpdateButtons();
}

bool TfrmCompanyAccounts::SelectAccount(qint32 id)
{
    const int index = IndexOfAccount(FAccounts, id);
    if (index >= 0)
        FView->FocusRecord(index);
    return index >= 0;
}

bool TfrmCompanyAccounts::SelectedAccount(TCompanyBankAccount& account) const
{
    // On false the caller's account is left as it was. On true it gets a copy, which stays valid
    // after LoadAccounts replaces FAccounts.
    const int record = FView->FocusedRecord();
    if (record < 0 || record >= FAccounts.size())
        return false;
    account = FAccounts[record];
    return true;
}

void TfrmCompanyAccounts::UpdateButtons()
{
    // The pointers are null until the constructor has made the buttons.
    if (!btnAdd)
        return;
    TCompanyBankAccount a;
    const bool focused = SelectedAccount(a);
    btnAdd->setEnabled(FRepository && FCanEdit);
    // This needs only a selection, not the edit right: without the right the button reads as a
    // preview and EditSelected writes the account's details into the status line.
    btnEdit->setEnabled(focused);
    btnEdit->setText(FCanEdit ? QStringLiteral("Zmień") : QStringLiteral("Podgląd"));
    btnDelete->setEnabled(focused && FCanDelete);
}

bool TfrmCompanyAccounts::AddAccount()
{
    if (!FRepository || !FCanEdit || !EditAccount)
        return false;
    TCompanyBankAccount a = NewCompanyBankAccount(FCompanyId);
    // The first account of a company is proposed as the default one; with at least one in the list
    // the flag starts as false.
    a.IsDefault = FAccounts.isEmpty();
    if (!EditAccount(a))
        return false;
    LoadAccounts(a.Id);
    SetStatus(QStringLiteral("Dodano rachunek: ") + a.DisplayText() + u'.', false);
    return true;
}

bool TfrmCompanyAccounts::EditSelected()
{
    TCompanyBankAccount a;
    if (!SelectedAccount(a))
        return false;
    if (!FCanEdit) {
        SetStatus(a.DisplayText() + (a.IsDefault ? QStringLiteral(" (domyślny)") : QString()) +
                      (a.Active ? QString() : QStringLiteral(" - nieaktywny")) + u'.',
                  false);
        return false;
    }
    if (!EditAccount || !EditAccount(a))
        return false;
    LoadAccounts(a.Id);
    SetStatus(QStringLiteral("Zapisano rachunek: ") + a.DisplayText() + u'.', false);
    return true;
}

bool TfrmCompanyAccounts::DeleteSelected()
{
    TCompanyBankAccount a;
    if (!FCanDelete || !FRepository || !SelectedAccount(a))
        return false;
    // With no ConfirmFunc set the question is skipped and the deletion goes ahead.
    if (ConfirmFunc && !ConfirmFunc(QStringLiteral("Usunąć rachunek %1?").arg(a.DisplayText())))
        return false;
    try {
        FRepository->DeleteAccount(a.Id);
    } catch (const std::exception& e) {
        // The list is not reloaded after a refusal, so the account keeps the focus while the
        // reason is shown.
        SetStatus(ExceptionMessage(e), true);
        return false;
    }
    LoadAccounts(0);
    // The account is a copy, so its text is still at hand after the deleted entry has left
    // FAccounts.
    SetStatus(QStringLiteral("Usunięto rachunek: ") + a.DisplayText() + u'.', false);
    return true;
}
