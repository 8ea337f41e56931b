/*
 * Connects the transfers window to the session. CreateTransferServices puts the repository and the
 * service into the session, and the window command later builds the form over that service, or
 * gives no window if there is none. The form receives the recipients as a callback, so each call
 * reads the contracts' persons again.
 */
#include "app/uTransfersCommand.h"

#include "app/uPelvoSession.h"
#include "base/uLog.h"
#include "transfers/uTransferRepository.h"
#include "transfers/uTransferService.h"
#include "transfers/windows/uTransfersForm.h"

#include <memory>

void CreateTransferServices(TPelvoSession& session)
{
    // Objects already present are kept, so a repeated call does not replace them. The repository
    // comes first because the service is given its raw pointer.
    if (!session.TransferRepository)
        session.TransferRepository = std::make_shared<TTransferRepository>(session.Database.get());
    if (!session.Transfers)
        session.Transfers = std::make_shared<TTransferService>(session.TransferRepository.get());
    // The format windows, the transfers window and the export expect the
    // built-in formats in the table; a failure here only leaves them out.
    try {
        session.TransferRepository->EnsureBuiltInFormats();
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Nie dodano wbudowanych formatów plików przelewów: ") + ExceptionMessage(e));
    }
}

TTransferRecipients TransferRecipientsOf(const TPelvoSession& session, qint32 companyId)
{
    TTransferRecipients list;
    if (!session.Contracts)
        return list;
    for (const TContractPerson& p : session.Contracts->GetPersons(companyId, true)) {
        if (p.BankAccount.trimmed().isEmpty())
            continue;
        TTransferRecipient r;
        // Trimming removes the space left over when one part is empty, and comes before the cut so
        // that it does not use up one of the 70 characters.
        r.Name = (p.FirstName + u' ' + p.LastName).trimmed().left(70);
        r.Address1 = (p.Street + u' ' + p.HouseNumber).trimmed().left(35);
        r.Address2 = (p.PostalCode + u' ' + p.City).trimmed().left(35);
        r.AccountNumber = p.BankAccount;
        AppendTransferRecipient(list, r);
    }
    return list;
}

TWindowCommand TransfersWindowCommand()
{
    return {.Command = PelvoCommand::Transfers, .Window = [](const TModuleWindowContext& c) -> QWidget* {
                const TPelvoSession& s = *c.Session;
                if (!s.Transfers)
                    return nullptr;
                // The service belongs to the session and not to the window, so the login is set at
                // each opening.
                s.Transfers->SetCurrentUser(s.User.Login);
                const TCompany company = s.Company;
                const QString text = company.ShortName + QStringLiteral(" (NIP ") + company.Nip + u')';
                auto form = std::make_unique<TfrmTransfers>();
                const TPelvoSession* session = c.Session;
                // The company id is captured by value, so the recipients stay those of the company
                // the window was opened for. The session is held by pointer and must outlive the
                // form.
                form->Initialize(s.Transfers.get(), company.Id, text, c.CanEdit,
                                 [session, id = company.Id] { return TransferRecipientsOf(*session, id); });
                // Each command asks for its own right, not for "add or edit".
                form->SetRights(s.User.EffectivePermissions(QStringLiteral("TRANSFERS")));
                // Until this point the unique_ptr frees the form if a set-up call throws; from
                // here the caller holds it.
                return form.release();
            }};
}
