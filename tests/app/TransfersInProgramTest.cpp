// Bank transfers joined to the program: a prepared database has their tables
// and the built-in formats, the session holds the repository and the service
// (without a white-list checker), the window command makes the transfers
// window, and the recipients come from the company's person register.
#include "SessionTestSupport.h"

#include "app/uTransfersCommand.h"
#include "contracts/uCivilContractRepository.h"
#include "domain/uCivilContractHelpers.h"
#include "core/uDataModule.h"
#include "transfers/uTransferRepository.h"
#include "transfers/uTransferService.h"
#include "transfers/windows/uTransfersForm.h"

#include <memory>

TEST_F(SessionTest, TransfersJoinTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(PrepareLocalDatabase(QStringLiteral("t.db")));
    ASSERT_TRUE(Session.TransferRepository);
    ASSERT_TRUE(Session.Transfers);
    EXPECT_EQ(Session.Transfers->WhiteList(), nullptr);
    EXPECT_EQ(Session.TransferRepository->GetFormats(false).size(), 2);
    EXPECT_EQ(Session.TransferRepository->EnsureBuiltInFormats(), 0);

    Session.Database->ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, "
                                             "'Alfa', 'Alfa Sp. z o.o.', '5260250274')"));
    ASSERT_TRUE(Session.Companies->FindById(1, Session.Company));
    ASSERT_NE(Session.Contracts, nullptr);
    EXPECT_TRUE(TransferRecipientsOf(Session, 1).isEmpty());
    // Two persons of the register, only one with a bank account.
    const char* pesels[] = {"95051012340", "90010112349"};
    for (int i = 0; i < 2; ++i) {
        TContractPerson p = NewContractPerson(1);
        p.FirstName = i == 0 ? QStringLiteral("Łucja") : QStringLiteral("Jan");
        p.LastName = i == 0 ? QStringLiteral("Żak") : QStringLiteral("Bez Konta");
        p.Pesel = QString::fromLatin1(pesels[i]);
        p.Street = QStringLiteral("Długa");
        p.HouseNumber = QStringLiteral("5");
        p.PostalCode = QStringLiteral("90-001");
        p.City = QStringLiteral("Łódź");
        p.BankAccount = i == 0 ? QStringLiteral("10 1050 0099 7603 1234 5678 9123") : QString();
        Session.Contracts->SavePerson(p, QStringLiteral("kadry"));
    }
    const TTransferRecipients recipients = TransferRecipientsOf(Session, 1);
    ASSERT_EQ(recipients.size(), 1);
    EXPECT_EQ(recipients[0].Name, QStringLiteral("Łucja Żak"));
    EXPECT_EQ(recipients[0].Address1, QStringLiteral("Długa 5"));
    EXPECT_EQ(recipients[0].Address2, QStringLiteral("90-001 Łódź"));
    EXPECT_EQ(recipients[0].AccountNumber, QStringLiteral("10105000997603123456789123"));  // as the register stores it

    Session.User.Login = QStringLiteral("kasia");
    TModuleWindowContext context;
    context.CanEdit = true;
    const std::unique_ptr<TfrmTransfers> window = OpenModuleWindow<TfrmTransfers>(PelvoCommand::Transfers, context);
    TfrmTransfers* transfers = window.get();
    ASSERT_NE(transfers, nullptr);
    EXPECT_EQ(Session.Transfers->CurrentUser(), QStringLiteral("kasia"));
    EXPECT_EQ(transfers->SubtitleLabel()->text(), QStringLiteral("Alfa (NIP 5260250274)"));
    EXPECT_EQ(transfers->Formats().size(), 2);
}
