/*
 * Shows a modal dialog for adding or changing one company bank account. Execute fills the controls
 * from the caller's account; Save builds a copy from them, validates it and stores it through the
 * repository. The caller's account is replaced only when the dialog ends with mrOk, so a cancelled
 * edit leaves it as it was.
 */
#include "transfers/windows/uCompanyAccountForm.h"

#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

TfrmCompanyAccount::TfrmCompanyAccount(QWidget* owner) : TTransferCodeForm(owner, QStringLiteral("Rachunek firmy"))
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmCompanyAccount"));
    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Rachunek"), TAppLayoutDirection::ldVertical);
    edName = AddText(group, QStringLiteral("Opis rachunku:"), 100);
    edNumber = AddText(group, QStringLiteral("Numer rachunku:"), 40);
    edNumber->setToolTip(QStringLiteral("Numer rachunku NRB (26 cyfr) lub IBAN PL - spacje są pomijane"));
    edCurrency = AddText(group, QStringLiteral("Waluta:"), 3, 70);
    // textEdited reports only the user's typing, so the setText here does not call the handler
    // again. setText moves the caret to the end, hence the saved position.
    connect(edCurrency, &QLineEdit::textEdited, edCurrency, [this](const QString& text) {
        const int caret = edCurrency->cursorPosition();
        edCurrency->setText(text.toUpper());
        edCurrency->setCursorPosition(caret);
    });
    chkDefault = AddCheck(group, QStringLiteral("Rachunek domyślny dla waluty"));
    chkActive = AddCheck(group, QStringLiteral("Rachunek aktywny (dostępny w nowych przelewach)"));
    AddSaveButtons(true, [this] { return Save(); });
    ClearStatus();
    resize(520, 330);
    ScaleForm(this);
}

TfrmCompanyAccount::~TfrmCompanyAccount() = default;

bool TfrmCompanyAccount::Execute(TTransferRepository* repository, TCompanyBankAccount& account)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmCompanyAccount>();
    form->Initialize(repository, account);
    if (form->exec() != mrOk)
        return false;
    // Takes the account kept by the last successful Save, not the current contents of the
    // controls.
    account = form->FAccount;
    return true;
}

void TfrmCompanyAccount::Initialize(TTransferRepository* repository, const TCompanyBankAccount& account)
{
    FRepository = repository;
    FAccount = account;
    edName->setText(account.Name);
    edNumber->setText(FormatAccountNumber(NormalizeAccountNumber(account.AccountNumber)));
    edCurrency->setText(account.CurrencyCode.isEmpty() ? QStringLiteral("PLN") : account.CurrencyCode);
    chkDefault->setChecked(account.IsDefault);
    // Id 0 marks a new account, which starts as active whatever the caller passed; an existing one
    // shows its stored state.
    chkActive->setChecked(account.Active || account.Id == 0);
    SubtitleLabel()->setText(account.Id != 0 ? QStringLiteral("Zmiana rachunku firmy")
                                             : QStringLiteral("Nowy rachunek firmy"));
}

TCompanyBankAccount TfrmCompanyAccount::GetAccount() const
{
    // Starts from the original so that values without a control, such as Id, survive the edit.
    TCompanyBankAccount a = FAccount;
    a.Name = edName->text();
    a.AccountNumber = edNumber->text();
    a.CurrencyCode = edCurrency->text();
    a.IsDefault = chkDefault->isChecked();
    a.Active = chkActive->isChecked();
    return a;
}

bool TfrmCompanyAccount::Save()
{
    TCompanyBankAccount a = GetAccount();
    const QString message = a.Validate();
    if (!message.isEmpty()) {
        SetStatus(message, true);
        return false;
    }
    if (!FRepository)
        return false;
    try {
        FRepository->SaveAccount(a);
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie zapisano rachunku: ") + ExceptionMessage(e), true);
        return false;
    }
    // Kept only after SaveAccount has returned; a failed validation or save leaves the earlier
    // account here and the typed text in the controls.
    FAccount = a;
    SetStatus(QStringLiteral("Zapisano rachunek: ") + a.DisplayText() + u'.', false);
    return true;
}
