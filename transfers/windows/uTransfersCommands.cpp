// The commands of the transfers window.

#include "transfers/windows/uTransfersForm.h"

#include "ui/uAppDataChanges.h"

#include <QComboBox>

namespace {

// The other windows showing transfers (a second list, the payer's payments)
// read them again; this one already shows what it wrote.
void TellOtherWindows(const TfrmTransfers* sender)
{
    NotifyDataChanged(TAppDataKind::adkTransfers, sender);
}

}  // namespace

bool TfrmTransfers::NewTransfer()
{
    // Without an editor function there is nothing to open, so the command ends before asking the
    // service for a new transfer.
    if (!MayAdd() || !EditTransfer)
        return false;
    TTransfer t = FService->NewTransfer(FCompanyId);
    // An account id of 0 means the company has no account to pay from, so the command stops with a
    // message before the editor opens.
    if (t.CompanyAccountId == 0) {
        SetStatus(QStringLiteral("Firma nie ma rachunku bankowego - dodaj rachunek w oknie \"Rachunki firmy\"."), true);
        return false;
    }
    if (!EditTransfer(t, false))
        return false;
    // EditTransfer works on t by reference, so the id and text read from here on are those the
    // editor left in it.
    LoadTransfers({t.Id});
    SetStatus(QStringLiteral("Dodano przelew: ") + t.DisplayText() + u'.', false);
    TellOtherWindows(this);
    return true;
}

bool TfrmTransfers::EditFocused()
{
    TTransfer t;
    if (!FocusedTransfer(t) || !EditTransfer)
        return false;
    // The editor opens on the transfer as stored now, not as listed.
    if (FService) {
        TTransfer stored;
        // The transfer may be gone from storage while its row is still listed. The list is then
        // read again, and the message uses the listed copy, the only one left.
        if (!FService->Repository()->FindTransfer(t.Id, stored)) {
            LoadTransfers();
            SetStatus(QStringLiteral("Przelewu %1 już nie ma - usunięto go w innym oknie lub na innym stanowisku.")
                          .arg(t.DisplayText()),
                      true);
            return false;
        }
        // A differing version means the row is stale, so the list is refreshed to agree with what
        // the editor is about to show.
        if (stored.Version != t.Version)
            LoadTransfers({t.Id});
        t = stored;
    }
    // Decided from the stored copy, so a transfer that stopped being editable elsewhere opens as a
    // preview. A preview counts as no change even when the editor returns true: no reload, no
    // status text and no notice to other windows.
    const bool readOnly = !(MayChange() && t.IsEditable());
    if (!EditTransfer(t, readOnly) || readOnly)
        return false;
    LoadTransfers({t.Id});
    SetStatus(QStringLiteral("Zapisano przelew: ") + t.DisplayText() + u'.', false);
    TellOtherWindows(this);
    return true;
}

// Applies the action to the selected transfers one by one and goes on after a failure, collecting
// the exception texts. With three selected and one failing, the status reads "caption: 2 z 3."
// followed by the error. The list is read again afterwards even when some failed, with the same
// ids selected.
void TfrmTransfers::RunOnSelected(const QString& caption, const std::function<void(const TTransfer&)>& action)
{
    const TTransferIds ids = SelectedIds();
    int done = 0;
    QString errors;
    for (qint32 id : ids) {
        // The action gets a reference into FTransfers, so it must not reload the list itself; the
        // reload waits until the loop is over. An id that is no longer listed is skipped and
        // counts neither as done nor as an error.
        const int index = IndexOfTransfer(FTransfers, id);
        if (index < 0)
            continue;
        try {
            action(FTransfers[index]);
            ++done;
        } catch (const std::exception& e) {
            if (!errors.isEmpty())
                errors += u' ';
            errors += ExceptionMessage(e);
        }
    }
    LoadTransfers(ids);
    if (done > 0)
        TellOtherWindows(this);
    // The error texts are inserted last, so a "%1" inside an exception message is not taken for a
    // placeholder.
    if (errors.isEmpty())
        SetStatus(QStringLiteral("%1: %2.").arg(caption).arg(done), false);
    else
        SetStatus(QStringLiteral("%1: %2 z %3. %4").arg(caption).arg(done).arg(ids.size()).arg(errors), true);
}

void TfrmTransfers::DeleteSelected()
{
    TTransfer focused;
    // The focused transfer only proves that there is something to act on; the rows deleted are
    // those of SelectedIds, which falls back to the focused one when no row is selected.
    if (!MayDelete() || !FocusedTransfer(focused))
        return;
    // A missing ConfirmFunc means the deletion goes ahead without a question. The count is the
    // number of ids that RunOnSelected will go through.
    if (ConfirmFunc && !ConfirmFunc(QStringLiteral("Usunąć zaznaczone przelewy (%1)?").arg(SelectedIds().size())))
        return;
    RunOnSelected(QStringLiteral("Usunięto przelewy"), [this](const TTransfer& t) { FService->Delete(t.Id); });
}

void TfrmTransfers::ApproveSelected()
{
    TTransfer focused;
    if (!MayChange() || !FocusedTransfer(focused))
        return;
    // The state as stored now decides: one listed as approved may have been
    // changed back to draft elsewhere since.
    RunOnSelected(QStringLiteral("Zatwierdzono do wysłania"), [this](const TTransfer& listed) {
        TTransfer t;
        // A transfer already stored as approved is left alone yet counts as done, because the
        // action returns normally. One that is not found is still passed to Approve, which leaves
        // the outcome to the service.
        if (!FService->Repository()->FindTransfer(listed.Id, t) || t.Status != tsApproved)
            FService->Approve(listed.Id);
    });
}

void TfrmTransfers::CancelSelected()
{
    TTransfer focused;
    if (!MayChange() || !FocusedTransfer(focused))
        return;
    if (ConfirmFunc &&
        !ConfirmFunc(QStringLiteral("Anulować zaznaczone przelewy (%1)? Przelewu anulowanego nie można przywrócić.")
                         .arg(SelectedIds().size())))
        return;
    // Each transfer is cancelled on its own, so an exception for one does not hold back the others
    // and its text ends up in the status line.
    RunOnSelected(QStringLiteral("Anulowano przelewy"), [this](const TTransfer& t) { FService->Cancel(t.Id); });
}

// Checks the selected transfers against the white list, each read from storage first, and sums up
// the outcomes. A transfer that was checked adds to verified and to exactly one of listed and
// notListed, so verified is their sum: 3 checked may be 2 listed and 1 not. Those that need no
// check are counted apart.
void TfrmTransfers::CheckWhiteListSelected()
{
    TTransfer focused;
    if (!MayEdit() || !FocusedTransfer(focused))
        return;
    int verified = 0, listed = 0, notListed = 0, notRequired = 0;
    QString lastError;
    const TTransferIds ids = SelectedIds();
    for (qint32 id : ids) {
        TTransfer t;
        if (!FService->Repository()->FindTransfer(id, t))
            continue;
        if (!t.RequiresWhiteList()) {
            ++notRequired;
            continue;
        }
        QString message;
        try {
            // True means an answer was obtained, and it is then read from t.WhiteListStatus. On
            // false the reason is in message; a failure by exception ends up in lastError the same
            // way, and the loop goes on.
            if (FService->CheckWhiteList(t, message)) {
                ++verified;
                if (t.WhiteListStatus == twsListed)
                    ++listed;
                else
                    ++notListed;
            } else {
                lastError = message;
            }
        } catch (const std::exception& e) {
            lastError = ExceptionMessage(e);
        }
    }
    LoadTransfers(ids);
    if (verified > 0)
        TellOtherWindows(this);
    // An error is shown when nothing could be verified. The counts appear when at least one check
    // succeeded, or when there was neither an error nor a transfer exempt from checking. With 0
    // verified, 2 exempt and no error, the last text is used. A transfer found off the list turns
    // the summary into an error.
    if (verified == 0 && !lastError.isEmpty())
        SetStatus(lastError, true);
    else if (verified > 0 || notRequired == 0)
        SetStatus(QStringLiteral("Biała lista: sprawdzono %1 - na wykazie %2, spoza wykazu %3%4.")
                      .arg(verified)
                      .arg(listed)
                      .arg(notListed)
                      .arg(notRequired == 0 ? QString()
                                            : QStringLiteral(", nie wymagają sprawdzenia %1").arg(notRequired)),
                  notListed > 0);
    else
        SetStatus(QStringLiteral("Zaznaczone przelewy nie wymagają sprawdzenia białej listy (kwota do 15 000 zł lub "
                                 "podatkowy)."),
                  false);
}

bool TfrmTransfers::ExportSelected()
{
    if (!MayEdit())
        return false;
    // Taken once and used to the end, so the checks, the file and the final selection concern the
    // same transfers even though dialogs open in between.
    const TTransferIds ids = SelectedIds();
    if (ids.isEmpty()) {
        SetStatus(QStringLiteral("Zaznacz przelewy \"do wysłania\" do eksportu."), true);
        return false;
    }
    // The combo is filled from FFormats in the same order, so its index can be used there
    // directly. It is -1 when no format is loaded.
    const int index = cbFormat->currentIndex();
    if (index < 0 || index >= FFormats.size()) {
        SetStatus(QStringLiteral("Wybierz format pliku."), true);
        return false;
    }
    // The file holds the transfers as stored when the clerk presses the
    // button; when that is no longer what the list shows, he looks first.
    if (SelectedChangedSinceShown(ids)) {
        LoadTransfers(ids);
        SetStatus(QStringLiteral("Zaznaczone przelewy zmieniono od czasu ich wyświetlenia w innym oknie lub na innym "
                                 "stanowisku - lista pokazuje je już po zmianie; sprawdź je i wyeksportuj ponownie."),
                  true);
        return false;
    }
    // A transfer that cannot go into the file stops the export before the
    // clerk chooses where to write it.
    if (const QString refusal = FService->ExportRefusal(FCompanyId, ids); !refusal.isEmpty()) {
        SetStatus(QStringLiteral("Przelewy: ") + refusal, true);
        return false;
    }
    const TTransferFileFormat format = FFormats[index];
    const QString extension = TTransferFileFormatHelper::Normalized(format).FileExtension;
    QString fileName;
    // Giving up the file choice ends the command quietly: nothing has been written and the status
    // line stays as it was.
    if (!SelectFile || !SelectFile(TransferFileName(format, FService->Today(), 0), extension, fileName))
        return false;
    // The first call passes false as its last argument. If the result asks for confirmation, the
    // warnings are shown, and on consent the call is repeated with the same ids, format and file,
    // and true.
    TTransferExportResult result = FService->ExportToFile(FCompanyId, ids, format.Id, fileName, false);
    if (result.NeedsConfirmation()) {
        const QString warnings = JoinTransferTexts(result.Warnings);
        // Here a missing ConfirmFunc counts as a refusal, unlike in deleting and cancelling, where
        // it means going ahead.
        if (!ConfirmFunc ||
            !ConfirmFunc(warnings + QStringLiteral("\r\n\r\nWyeksportować przelewy mimo to?"))) {
            SetStatus(QStringLiteral("Eksport przerwany - ") + warnings, true);
            LoadTransfers(ids);
            return false;
        }
        result = FService->ExportToFile(FCompanyId, ids, format.Id, fileName, true);
    }
    // The reload comes before the summary, because LoadTransfers may write a status text of its
    // own.
    LoadTransfers(ids);
    SetStatus(result.Summary(), !result.Succeeded());
    if (result.Succeeded())
        TellOtherWindows(this);
    return result.Succeeded();
}

// Compares the version of each listed row with the stored one: 3 in the list and 4 in storage
// means changed. A transfer missing from the list or from storage counts as changed too. An empty
// list of ids gives false.
bool TfrmTransfers::SelectedChangedSinceShown(const TTransferIds& ids) const
{
    for (qint32 id : ids) {
        const int index = IndexOfTransfer(FTransfers, id);
        TTransfer stored;
        if (index < 0 || !FService->Repository()->FindTransfer(id, stored) || stored.Version != FTransfers[index].Version)
            return true;
    }
    return false;
}

void TfrmTransfers::ShowAccounts()
{
    if (!FService)
        return;
    if (ShowAccountsProc)
        ShowAccountsProc();
    ClearStatus();
}

void TfrmTransfers::ShowFormats()
{
    if (!FService)
        return;
    if (ShowFormatsProc)
        ShowFormatsProc();
    // The formats may have changed in that window, so the combo is filled again; 0 asks to keep
    // the current choice.
    LoadFormats(0);
}
