/*
 * Exercises the transfer repository against a real SQLite file, from a company's bank accounts
 * through transfers, exports and file formats to stored times. The tests write through the
 * repository or the service and mostly read the row back into another record, so the checks cover
 * what the database holds and not just the object in memory. Refusals are checked by exception
 * type and often by the exact Polish message. The expected counts and ids build on what the
 * fixture's SetUp has already stored: two companies, one default PLN account in each, and the
 * built-in formats.
 */
#include "TransferTestDatabase.h"

#include "core/uCompany.h"
#include "core/uDbRow.h"

using TransferStorage = TTransferDatabaseTest;

// SetUp has saved CompanyAccountA as the PLN default of CompanyId, so the company starts with one
// account here and ends with three.
TEST_F(TransferStorage, AccountsUniquePerCompanyOneDefaultPerCurrency)
{
    // The same number in another company is allowed; twice in one is refused.
    EXPECT_GT(AddAccount(OtherCompanyId, CompanyAccountA), 0);
    // The prefix and spaces make this text differ from the stored 61109010140000071219812874, so
    // the refusal depends on the number being normalised before it is compared.
    ExpectErrorMessage<ETransferError>([&] { AddAccount(CompanyId, QStringLiteral("PL61 1090 1014 0000 0712 1981 2874")); },
                                       QStringLiteral("Ten rachunek jest już zapisany w firmie."));
    // The currency goes in as "eur" and must come back as "EUR". This default leaves the PLN one
    // alone, because the flag is held per currency.
    const qint32 eur = AddAccount(CompanyId, SampleAccountNumber(QStringLiteral("10101023"), QStringLiteral("0000261395100000")),
                                QStringLiteral("eur"), true);
    const qint32 second = AddAccount(CompanyId, SampleAccountNumber(QStringLiteral("10500099"), QStringLiteral("7603123456789124")),
                                     QStringLiteral("PLN"), true, QStringLiteral("Drugi"));
    TCompanyBankAccount a;
    ASSERT_TRUE(Repo->FindAccount(AccountId, a));
    EXPECT_FALSE(a.IsDefault);  // the new PLN default took the flag
    ASSERT_TRUE(Repo->FindAccount(eur, a));
    EXPECT_TRUE(a.IsDefault);
    EXPECT_EQ(a.CurrencyCode, QStringLiteral("EUR"));
    ASSERT_TRUE(Repo->DefaultAccount(CompanyId, QStringLiteral("pln"), a));
    EXPECT_EQ(a.Id, second);
    // An inactive default is never offered.
    a.Active = false;
    // Only Active changes in the record just read. The lookup then falls to the first account even
    // though it gave up the flag above, so lacking the flag does not rule an account out.
    Repo->SaveAccount(a);
    ASSERT_TRUE(Repo->DefaultAccount(CompanyId, QStringLiteral("PLN"), a));
    EXPECT_EQ(a.Id, AccountId);
    EXPECT_EQ(Repo->GetAccounts(CompanyId, false).size(), 3);
    // The true argument leaves out inactive accounts: three saved, less the one just switched off,
    // gives two.
    EXPECT_EQ(Repo->GetAccounts(CompanyId, true).size(), 2);
}

TEST_F(TransferStorage, AccountInUseCannotBeDeleted)
{
    // The transfer is cancelled before the delete is tried, so the refusal with its count of 1
    // shows that a cancelled transfer still holds on to its account.
    TTransfer t = Saved();
    Service->Cancel(t.Id);
    TCompanyBankAccount a;
    ASSERT_TRUE(Repo->FindAccount(AccountId, a));
    ExpectErrorMessage<ETransferError>([&] { Repo->DeleteAccount(AccountId); },
                                       QStringLiteral("Rachunku 61 1090 1014 0000 0712 1981 2874 nie można usunąć - "
                                                      "jest użyty w przelewach (1). Oznacz go jako nieaktywny."));
    // No transfer uses this account, so it can go, although it is the only one its company has.
    Repo->DeleteAccount(OtherAccountId);
    EXPECT_FALSE(Repo->FindAccount(OtherAccountId, a));
    Repo->DeleteAccount(9999);  // nothing happens
}

TEST_F(TransferStorage, TransfersRoundTripAndFilter)
{
    TTransfer t = Draft("15000.01");
    t.Kind = tkSplitPayment;
    t.InvoiceNumber = QStringLiteral("FV/9");
    t.VatAmount = Pln("2805.05");
    t.ExecutionDate = QDate(2026, 10, 20);
    t.Notes = QStringLiteral("Pelvo/LP/7");
    Service->Save(t);
    const TTransfer s = Stored(t.Id);
    EXPECT_EQ(s.Kind, tkSplitPayment);
    EXPECT_EQ(s.Amount, Pln("15000.01"));
    EXPECT_EQ(s.VatAmount, Pln("2805.05"));
    EXPECT_EQ(s.ExecutionDate, QDate(2026, 10, 20));
    EXPECT_EQ(s.WhiteListStatus, twsNotChecked);
    // Neither this field nor PayerAccount is set by the test. The user comes from SetCurrentUser
    // in SetUp, and the account is the company's default.
    EXPECT_EQ(s.CreatedBy, QStringLiteral("kasia"));
    EXPECT_EQ(s.PayerAccount, CompanyAccountA);
    EXPECT_EQ(s.Notes, QStringLiteral("Pelvo/LP/7"));
    EXPECT_TRUE(s.CreatedAt.isValid());

    TTransfer other = Draft("10");
    other.ExecutionDate = QDate(2026, 10, 21);
    Service->Save(other);
    // This transfer belongs to the other company and must stay out of the counts below: the filter
    // by company sees only t and the cancelled one.
    Saved("20", OtherCompanyId);
    Service->Cancel(other.Id);

    TTransferFilter f;
    f.CompanyId = CompanyId;
    EXPECT_EQ(Repo->GetTransfers(f).size(), 2);
    EXPECT_EQ(Repo->GetTransfers(f).first().Id, other.Id);  // newest day first
    // Both bounds are inclusive, so equal dates select a single day: t on the 20th is found, the
    // other on the 21st is not.
    f.DateFrom = f.DateTo = QDate(2026, 10, 20);
    ASSERT_EQ(Repo->GetTransfers(f).size(), 1);
    // Null dates lift the range again, so the next count depends on company and status alone. The
    // cancelled transfer drops out because its status is not in the set.
    f.DateFrom = f.DateTo = QDate();
    f.Statuses = {tsDraft, tsApproved};
    ASSERT_EQ(Repo->GetTransfers(f).size(), 1);
    EXPECT_EQ(Repo->GetTransfers(f).first().Id, t.Id);
}

TEST_F(TransferStorage, UpdateKeepsCreationAndRequiresCompanyAndEditableState)
{
    TTransfer t = Saved();
    const TTransfer first = Stored(t.Id);
    // The copy carries the version it was read in, so the save is accepted. The changed CreatedBy
    // is ignored on update, while the title is written.
    TTransfer change = first;
    change.CreatedBy = QStringLiteral("ktoś");
    change.Title = QStringLiteral("Nowy tytuł");
    Repo->SaveTransfer(change);
    const TTransfer s = Stored(t.Id);
    EXPECT_EQ(s.CreatedBy, QStringLiteral("kasia"));
    EXPECT_EQ(s.CreatedAt, first.CreatedAt);
    EXPECT_EQ(s.Title, QStringLiteral("Nowy tytuł"));

    // A row of another company is not changed through a record naming this one.
    TTransfer foreign = s;
    // The rest of the record matches the stored row, so the company alone causes the refusal.
    foreign.CompanyId = OtherCompanyId;
    EXPECT_THROW(Repo->SaveTransfer(foreign), ETransferConflictError);
    EXPECT_EQ(Stored(t.Id).CompanyId, CompanyId);

    // An exported transfer read earlier as a draft is not put back to draft.
    Repo->SetTransferStatus(t.Id, tsApproved, 0);
    // The status goes through the repository directly, with 0 for no export, so no file has to be
    // written to reach the exported state.
    Repo->SetTransferStatus(t.Id, tsExported, 0);
    TTransfer stale = s;
    EXPECT_THROW(Repo->SaveTransfer(stale), ETransferConflictError);
    EXPECT_EQ(Stored(t.Id).Status, tsExported);
    // The company is the right one here; it is the exported state that closes the row to a new
    // white list result.
    EXPECT_THROW(Repo->SetWhiteList(t.Id, CompanyId, twsListed, Now, QStringLiteral("x")), ETransferConflictError);

    ExpectErrorMessage<ETransferError>([&] { Repo->SetTransferStatus(9999, tsApproved, 0); },
                                       QStringLiteral("Nie znaleziono przelewu (id 9999)."));
    TTransfer missing = s;
    missing.Id = 9999;
    ExpectErrorMessage<ETransferError>([&] { Repo->SaveTransfer(missing); },
                                       QStringLiteral("Nie znaleziono przelewu do zmiany."));
}

TEST_F(TransferStorage, WhiteListResultOnlyForTheTransfersCompany)
{
    TTransfer t = Saved("16000");
    EXPECT_THROW(Repo->SetWhiteList(t.Id, OtherCompanyId, twsListed, Now, QStringLiteral("dowód")),
                 ETransferConflictError);
    // Evidence of 60 characters is cut to 50 on storing, not refused.
    Repo->SetWhiteList(t.Id, CompanyId, twsListed, Now, QString(60, u'd'));
    const TTransfer s = Stored(t.Id);
    EXPECT_EQ(s.WhiteListStatus, twsListed);
    EXPECT_EQ(s.WhiteListDate, Now);
    EXPECT_EQ(s.WhiteListEvidence, QString(50, u'd'));
}

TEST_F(TransferStorage, CancelKeepsTheExportId)
{
    TTransfer t = Saved();
    TTransferExport e;
    e.CompanyId = CompanyId;
    e.FileName = QStringLiteral("/tmp/x.pli");
    Repo->AddExport(e);
    Repo->SetTransferStatus(t.Id, tsExported, e.Id);
    // An export id of 0 means none is given, not that the stored one is to be cleared, so the link
    // to the export outlives the cancellation.
    Repo->SetTransferStatus(t.Id, tsCancelled, 0);
    EXPECT_EQ(Stored(t.Id).ExportId, e.Id);
    EXPECT_EQ(Stored(t.Id).Status, tsCancelled);
    ASSERT_EQ(Repo->GetExports(CompanyId).size(), 1);
    EXPECT_TRUE(Repo->GetExports(CompanyId).first().ExportedAt.isValid());
}

TEST_F(TransferStorage, FormatsBuiltInsProtectedAndAddedOnce)
{
    // SetUp has already added the formats. The result counts the definitions added or refreshed,
    // so a second run gives 0, and the run after the UPDATE below gives 1.
    EXPECT_EQ(Repo->EnsureBuiltInFormats(), 0);
    const TTransferFileFormats all = Repo->GetFormats(false);
    ASSERT_EQ(all.size(), 2);
    TTransferFileFormat elixir;
    ASSERT_TRUE(Repo->FindFormat(ElixirId, elixir));
    EXPECT_TRUE(elixir.BuiltIn);
    EXPECT_EQ(elixir.LineTemplate, BuiltInTransferFormats().first().LineTemplate);
    ExpectErrorMessage<ETransferError>(
        [&] { Repo->SaveFormat(elixir); },
        QStringLiteral("Formatu wbudowanego nie można zmieniać - utwórz kopię i zmień kopię."));
    ExpectErrorMessage<ETransferError>([&] { Repo->DeleteFormat(ElixirId); },
                                       QStringLiteral("Formatu wbudowanego nie można usunąć."));

    // The name differs from "Elixir-O (PLI)" only in letter case, which is enough for it to count
    // as taken.
    TTransferFileFormat copy = TTransferFileFormatHelper::CopyAs(elixir, QStringLiteral("elixir-o (pli)"));
    ExpectErrorMessage<ETransferError>([&] { Repo->SaveFormat(copy); },
                                       QStringLiteral("Format o nazwie \"elixir-o (pli)\" już istnieje."));
    copy.Name = QStringLiteral(" Mój format ");
    copy.FileExtension = QStringLiteral(".TXT");
    // Saving tidies the record passed in as well as the row: the name loses its outer spaces, and
    // ".TXT" becomes "txt" without the dot.
    Repo->SaveFormat(copy);
    EXPECT_EQ(copy.Name, QStringLiteral("Mój format"));
    EXPECT_EQ(copy.FileExtension, QStringLiteral("txt"));
    copy.Active = false;
    Repo->SaveFormat(copy);
    EXPECT_EQ(Repo->GetFormats(true).size(), 2);
    EXPECT_EQ(Repo->GetFormats(false).size(), 3);
    EXPECT_TRUE(Repo->GetFormats(false).first().BuiltIn);

    // A changed built-in definition is refreshed; its active flag stays.
    Db->ExecSQL(QStringLiteral("UPDATE przelew_format SET pozycja = 'x', aktywny = 0 WHERE id = :id"),
                {{QStringLiteral("id"), ElixirId}});
    EXPECT_EQ(Repo->EnsureBuiltInFormats(), 1);
    ASSERT_TRUE(Repo->FindFormat(ElixirId, elixir));
    EXPECT_EQ(elixir.LineTemplate, BuiltInTransferFormats().first().LineTemplate);
    EXPECT_FALSE(elixir.Active);

    // A format used by an export stays.
    TTransferExport e;
    e.CompanyId = CompanyId;
    e.FormatId = copy.Id;
    Repo->AddExport(e);
    ExpectErrorMessage<ETransferError>([&] { Repo->DeleteFormat(copy.Id); },
                                       QStringLiteral("Formatu \"Mój format\" nie można usunąć - użyto go w eksportach "
                                                      "przelewów. Oznacz go jako nieaktywny."));
}

TEST_F(TransferStorage, PayerAndConstruction)
{
    const TTransferPayer p = Repo->Payer(CompanyId);
    EXPECT_EQ(p.Name, QStringLiteral("Alfa"));
    EXPECT_EQ(p.Address2, QStringLiteral("00-001 Warszawa"));
    EXPECT_EQ(p.Nip, QStringLiteral("5260250274"));
    ExpectErrorMessage<ETransferError>([&] { Repo->Payer(77); }, QStringLiteral("Nie znaleziono firmy (id 77)."));
    ExpectErrorMessage<EArgumentNullException>([] { TTransferRepository r(nullptr); },
                                               QStringLiteral("Repozytorium przelewów wymaga połączenia z bazą danych."));
    EXPECT_TRUE(Repo->SchemaExists());
    EXPECT_TRUE(TTransferRepository::IsSupportedProvider(QStringLiteral("sqlite")));
    // Provider names are matched without regard to letter case, as "sqlite" above shows; Oracle is
    // not among those supported.
    EXPECT_FALSE(TTransferRepository::IsSupportedProvider(QStringLiteral("Oracle")));
    ExpectErrorMessage<ECompanyError>([&] {
        TTransfer t = Draft();
        // The draft is made for an existing company and only then pointed at 77, so the unknown id
        // first matters in SaveTransfer. The error is the company's type, not ETransferError.
        t.CompanyId = 77;
        Repo->SaveTransfer(t);
    }, QStringLiteral("Firma o identyfikatorze 77 nie istnieje."));
}

TEST_F(TransferStorage, StoredTimesReadBackAsTheSameInstants)
{
    TTransfer t = Draft();
    // In Central European time the first value lies in the hour that occurs twice when the clocks
    // go back, and the second is the last millisecond before they go forward. The third has a
    // different hour in UTC. A time stored without care for its offset or milliseconds would come
    // back changed.
    const QList<QDateTime> times{QDateTime(QDate(2026, 10, 25), QTime(2, 30, 15, 123)),
                                 QDateTime(QDate(2026, 3, 29), QTime(1, 59, 59, 999)),
                                 QDateTime(QDate(2026, 12, 31), QTime(23, 0, 0))};
    for (const QDateTime& when : times) {
        // An id of 0 makes the save insert a new row; otherwise the second pass would update the
        // first transfer, whose creation time is kept.
        t.Id = 0;
        t.CreatedAt = when;
        Service->Save(t);
        const TTransfer s = Stored(t.Id);
        EXPECT_EQ(s.CreatedAt, when) << when.toString(Qt::ISODateWithMs).toStdString();
        // QDateTime equality compares instants, so the local clock time is checked separately.
        EXPECT_EQ(s.CreatedAt.toLocalTime().time(), when.time());
    }
    TTransferFilter f;
    f.CompanyId = CompanyId;
    // The list is read by another method than the single record, so its times are checked too.
    for (const TTransfer& listed : Repo->GetTransfers(f))
        EXPECT_TRUE(times.contains(listed.CreatedAt));
}
