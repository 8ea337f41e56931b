/*
 * Runs the transfer service against a test database and real files, through the fixture that holds
 * Service, Repo, Db and Dir. A typical test creates a transfer with Saved or Approved, calls the
 * service, and reads the row back with Stored, so it checks what was stored and not the object in
 * memory. A transfer must be approved before it can be exported, and export both writes the bank
 * file and marks the rows. The failure tests break the disk, the database or the stored data in
 * between and check that file and rows stay as they were. The fixture's current day is 14 October
 * 2026, which the date checks rely on.
 */
#include "TransferTestDatabase.h"

#include "tests/common/ExternalTool.h"
#include "tests/common/FileFaults.h"
#include "tests/common/FileWriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A checker that answers from a table and counts its calls.
class TFakeWhiteList : public ITransferWhiteListChecker {
public:
    bool HasData(const QDate&) override { return Data; }
    // The call is recorded before Fail is looked at, so a failing check also updates the
    // reference. The answer echoes the NIP, account and day it was asked about.
    TWhiteListCheck Check(const QString& nip, const QString& account, const QDate& day, const QString& reference) override
    {
        ++Calls;
        LastReference = reference;
        // The service is expected to catch this and hand its text back as the message of
        // CheckWhiteList.
        if (Fail)
            throw EWhiteListNoDataError(QStringLiteral("Brak pliku płaskiego."));
        TWhiteListCheck c;
        // A fixed id, so that the stored evidence text can be compared in full.
        c.Id = 42;
        c.Nip = nip;
        c.AccountNumber = account;
        c.FileDate = day;
        c.Outcome = Listed ? wlrActive : wlrNotFound;
        c.CheckedAt = QDateTime(day, QTime(8, 0));
        return c;
    }
    // By default the list has data and knows the account. A test switches one flag to get another
    // answer.
    bool Data = true;
    bool Listed = true;
    bool Fail = false;
    int Calls = 0;
    QString LastReference;
};

// A file that cannot be opened reads as empty, so a comparison with known text fails for a missing
// file too.
QByteArray ReadFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

using TransferService = TTransferDatabaseTest;

TEST_F(TransferService, NewTransferTakesTheDefaultPlnAccount)
{
    // A new draft is filled in but not yet stored. Save is what writes it.
    TTransfer t = Service->NewTransfer(CompanyId);
    EXPECT_EQ(t.CompanyAccountId, AccountId);
    EXPECT_EQ(t.PayerAccount, CompanyAccountA);
    EXPECT_EQ(t.ExecutionDate, QDate(2026, 10, 14));
    EXPECT_EQ(t.TaxIdentifierType, QStringLiteral("N"));
    // A company just added has no bank account, so the draft gets account id 0 instead of an
    // exception. The refusal comes only at Save.
    const qint32 empty = AddCompany(QStringLiteral("Gamma"), QStringLiteral("9512345675"));
    TTransfer none = Service->NewTransfer(empty);
    EXPECT_EQ(none.CompanyAccountId, 0);
    // Amount and title are still missing, yet the message is about the account: the service checks
    // that before the record's other fields.
    none.RecipientName = QStringLiteral("X");
    ExpectErrorMessage<ETransferError>([&] { Service->Save(none); },
                                       QStringLiteral("Wybierz aktywny rachunek firmy, z którego ma być wykonany przelew."));
}

TEST_F(TransferService, LifeCycle)
{
    // Follows one transfer through draft, approval, cancelling and removal, so the steps depend on
    // each other's order.
    TTransfer t = Saved();
    EXPECT_EQ(t.Status, tsDraft);
    Service->Approve(t.Id);
    EXPECT_EQ(Stored(t.Id).Status, tsApproved);
    // Approval works from the draft state only, and the message quotes the caption of the state
    // found.
    ExpectErrorMessage<ETransferError>(
        [&] { Service->Approve(t.Id); },
        QStringLiteral("Zatwierdzić można tylko przelew roboczy (przelew jest w stanie \"do wysłania\")."));
    // Saving an approved transfer unchanged withdraws the approval.
    TTransfer again = Stored(t.Id);
    Service->Save(again);
    EXPECT_EQ(Stored(t.Id).Status, tsDraft);

    // An account switched off after approval stops the save, not the approval.
    Service->Approve(t.Id);
    // FindAccount fills the object through its reference argument. The test stops if nothing was
    // found, because saving a blank account would prove nothing.
    TCompanyBankAccount a;
    ASSERT_TRUE(Repo->FindAccount(AccountId, a));
    a.Active = false;
    Repo->SaveAccount(a);
    TTransfer later = Stored(t.Id);
    ExpectErrorMessage<ETransferError>([&] { Service->Save(later); },
                                       QStringLiteral("Wybierz aktywny rachunek firmy, z którego ma być wykonany przelew."));
    // Switched on again so that the refusals further down cannot be caused by the account.
    a.Active = true;
    Repo->SaveAccount(a);

    Service->Cancel(t.Id);
    Service->Cancel(t.Id);  // nothing happens the second time
    EXPECT_EQ(Stored(t.Id).Status, tsCancelled);
    // Read back so that the record really has the cancelled state when Save gets it.
    TTransfer cancelled = Stored(t.Id);
    ExpectErrorMessage<ETransferError>([&] { Service->Save(cancelled); },
                                       QStringLiteral("Przelewu w stanie \"anulowany\" nie można zmieniać."));
    Service->Delete(t.Id);  // cancelled without export: removed
    EXPECT_FALSE(Repo->FindTransfer(t.Id, cancelled));
    // Deleting an id that is already gone is silently accepted, while approving an unknown id,
    // below, throws.
    Service->Delete(t.Id);

    // The stored row belongs to the other company. Changing CompanyId in memory does not move it,
    // since Save compares with what is stored.
    TTransfer foreign = Saved("5", OtherCompanyId);
    foreign.CompanyId = CompanyId;
    ExpectErrorMessage<ETransferError>([&] { Service->Save(foreign); }, QStringLiteral("Przelew należy do innej firmy."));
    ExpectErrorMessage<ETransferError>([&] { Service->Approve(9999); }, QStringLiteral("Nie znaleziono przelewu."));
}

TEST_F(TransferService, SaveKeepsOrResetsTheWhiteListResult)
{
    // 20000 is above the 15000 limit, and no checker is set, so the status stays at not checked.
    TTransfer t = Saved("20000");
    EXPECT_EQ(Stored(t.Id).WhiteListStatus, twsNotChecked);
    // Writes the result straight to the database, as if a check had been done.
    Repo->SetWhiteList(t.Id, CompanyId, twsListed, Now, QStringLiteral("Plik płaski"));
    TTransfer title = Stored(t.Id);
    title.Title = QStringLiteral("Inny tytuł");
    // The title has no bearing on the list result, so an earlier answer survives this save.
    Service->Save(title);
    EXPECT_EQ(Stored(t.Id).WhiteListStatus, twsListed);
    TTransfer account = Stored(t.Id);
    // A result holds for the account it was asked about. With a new recipient account the old
    // answer says nothing, and the status goes back to not checked.
    account.RecipientAccount = SampleAccountNumber(QStringLiteral("10500099"), QStringLiteral("7603123456789124"));
    Service->Save(account);
    EXPECT_EQ(Stored(t.Id).WhiteListStatus, twsNotChecked);
    TTransfer small = Stored(t.Id);
    // Below the limit no check is needed, and this replaces whatever status was there.
    small.Amount = Pln("100");
    Service->Save(small);
    EXPECT_EQ(Stored(t.Id).WhiteListStatus, twsNotRequired);
}

TEST_F(TransferService, WhiteListChecks)
{
    TTransfer t = Saved("20000");
    QString message;
    // The transfer has a NIP and needs a check, so the missing checker is the only obstacle left.
    EXPECT_FALSE(Service->CheckWhiteList(t, message));
    EXPECT_EQ(message, QStringLiteral("Sprawdzanie białej listy nie jest dostępne w tym programie."));
    // Still without a checker, yet the message is about the NIP: the input is examined before the
    // checker is looked for.
    TTransfer noNip = t;
    noNip.RecipientNip.clear();
    EXPECT_FALSE(Service->CheckWhiteList(noNip, message));
    EXPECT_EQ(message, QStringLiteral("Podaj NIP odbiorcy - sprawdzenie rachunku na białej liście wymaga NIP."));
    TTransfer small = Saved("100");
    // The result is false because no check took place, not because the account was refused. The
    // status in the passed record tells the two apart.
    EXPECT_FALSE(Service->CheckWhiteList(small, message));
    EXPECT_EQ(small.WhiteListStatus, twsNotRequired);

    TFakeWhiteList fake;
    // The service keeps a plain pointer to this local object, so it must be taken away again
    // before the test ends.
    Service->SetWhiteList(&fake);
    EXPECT_TRUE(Service->CheckWhiteList(t, message));
    EXPECT_EQ(fake.LastReference, QStringLiteral("Przelew nr %1").arg(t.Id));
    // Read from the database to show that the result was stored as well as returned. The evidence
    // text joins the file date and the check id, here 2026-10-14 and 42.
    const TTransfer s = Stored(t.Id);
    EXPECT_EQ(s.WhiteListStatus, twsListed);
    EXPECT_EQ(s.WhiteListEvidence, QStringLiteral("Plik płaski 2026-10-14 nr 42"));
    // An exception from the checker becomes a false result with its text as the message.
    fake.Fail = true;
    EXPECT_FALSE(Service->CheckWhiteList(t, message));
    EXPECT_EQ(message, QStringLiteral("Brak pliku płaskiego."));
    // A save of a transfer that needs a check runs it at once when a list is there.
    fake.Fail = false;
    fake.Listed = false;
    TTransfer fresh = Saved("30000");
    EXPECT_EQ(Stored(fresh.Id).WhiteListStatus, twsNotListed);
    // The fake is destroyed at the end of this test while the service belongs to the fixture,
    // which would leave the pointer dangling.
    Service->SetWhiteList(nullptr);
}

TEST_F(TransferService, ExportWarnsThenWritesRecordsAndMarks)
{
    // Both amounts are above 15000 and neither recipient was checked, so two warnings are
    // expected.
    const TTransfer a = Approved("16000");
    const TTransfer b = Approved("17000");
    const QString file = Dir.filePath(QStringLiteral("nowy/folder/przelewy.pli"));
    // The last argument says whether warnings are confirmed. With false the export stops at the
    // warnings and writes neither file nor record.
    TTransferExportResult r = Service->ExportToFile(CompanyId, {a.Id, b.Id}, ElixirId, file, false);
    ASSERT_TRUE(r.NeedsConfirmation()) << r.Error.toStdString();
    ASSERT_EQ(r.Warnings.size(), 2);
    EXPECT_TRUE(r.Warnings[0].endsWith(
        QStringLiteral("rachunek odbiorcy nie został sprawdzony na białej liście w dniu zlecenia przelewu (dziś).")));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(Repo->GetExports(CompanyId).isEmpty());

    // The ids are given in reverse on purpose. The file is still ordered by date and then id, so
    // the transfer for 16000 comes first.
    r = Service->ExportToFile(CompanyId, {b.Id, a.Id}, ElixirId, file, true);
    ASSERT_TRUE(r.Succeeded()) << r.Error.toStdString();
    EXPECT_EQ(r.ExportInfo.Count, 2);
    EXPECT_EQ(r.ExportInfo.Total, Pln("33000"));
    EXPECT_EQ(r.Summary(), QStringLiteral("Przelewy: zapisano plik przelewy.pli (Elixir-O (PLI)) - przelewów 2, "
                                          "suma 33\u00A0000,00 PLN."));
    EXPECT_EQ(Stored(a.Id).Status, tsExported);
    EXPECT_EQ(Stored(b.Id).ExportId, r.ExportInfo.Id);
    // Only the ASCII start of a line is compared, so the encoding of the names does not matter
    // here. The amount is in grosze: 16000.00 is written as 1600000.
    const QStringList lines = QString::fromLatin1(ReadFile(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("110,20261014,1600000,")));  // by date, then id
    // Hidden files are counted too, so a temporary file left beside the bank file would be
    // noticed. The folder itself was created by the export.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    ASSERT_EQ(Repo->GetExports(CompanyId).size(), 1);
    EXPECT_EQ(Repo->GetExports(CompanyId).first().ExportedBy, QStringLiteral("kasia"));

    // Exported once: a second export of the same transfers is refused.
    r = Service->ExportToFile(CompanyId, {a.Id}, ElixirId, file, true);
    EXPECT_FALSE(r.Executed);
    EXPECT_TRUE(r.Error.contains(QStringLiteral("eksportować można tylko przelewy \"do wysłania\"")));
    ExpectErrorMessage<ETransferError>([&] { Service->Delete(a.Id); },
                                       QStringLiteral("Przelewu wyeksportowanego do pliku nie można usunąć - można go anulować."));
    Service->Cancel(a.Id);
    // Cancelling keeps the link to the export. The refused call above may have left no export id
    // in r, and then the id of the other transfer from the same file is the one to compare with.
    EXPECT_EQ(Stored(a.Id).ExportId, r.ExportInfo.Id == 0 ? Stored(b.Id).ExportId : r.ExportInfo.Id);
    // The kept link still blocks removal, unlike a transfer that was cancelled without ever being
    // exported.
    EXPECT_THROW(Service->Delete(a.Id), ETransferError);
}

TEST_F(TransferService, ExportRefusals)
{
    // Of the two, only this one could be exported. The draft serves to spoil a selection.
    const TTransfer approved = Approved();
    const TTransfer draft = Saved();
    const QString file = Dir.filePath(QStringLiteral("p.pli"));
    // All five exports run while this list is being built, before the first comparison. Warnings
    // are confirmed in each, so what comes back is a real refusal. In the last row one draft is
    // enough to refuse the whole selection.
    const QList<std::pair<TTransferExportResult, QString>> rows{
        {Service->ExportToFile(CompanyId, {}, ElixirId, file, true), QStringLiteral("Zaznacz przelewy do eksportu.")},
        {Service->ExportToFile(CompanyId, {approved.Id}, ElixirId, QStringLiteral("  "), true),
         QStringLiteral("Podaj nazwę pliku.")},
        {Service->ExportToFile(CompanyId, {approved.Id}, 999, file, true),
         QStringLiteral("Wybierz aktywny format pliku przelewów.")},
        {Service->ExportToFile(OtherCompanyId, {approved.Id}, ElixirId, file, true),
         QStringLiteral("Nie znaleziono przelewu (id %1) w wybranej firmie.").arg(approved.Id)},
        {Service->ExportToFile(CompanyId, {approved.Id, draft.Id}, ElixirId, file, true),
         draft.DisplayText() + QStringLiteral(": eksportować można tylko przelewy \"do wysłania\" (przelew jest w "
                                              "stanie \"roboczy\").")},
    };
    for (const auto& [r, message] : rows) {
        EXPECT_FALSE(r.Executed);
        EXPECT_EQ(r.Error.toStdString(), message.toStdString());
        // The summary of a refused export is the prefix followed by the error.
        EXPECT_EQ(r.Summary(), QStringLiteral("Przelewy: ") + message);
    }
    // Checked once after all the attempts: none of them created the file or touched the approved
    // transfer.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(Stored(approved.Id).Status, tsApproved);
}

// An account that went wrong in the database (23 digits, or a check digit
// off) is named when the bank file is made, and never reaches the file.
TEST_F(TransferService, AStoredWrongAccountIsNamedAndNeverWritten)
{
    // The first value has 23 digits. The second has the right length but ends in 5 instead of 4,
    // so only the checksum can find it.
    for (const char* wrong : {"61109010140000071219812", "61109010140000071219812875"}) {
        SCOPED_TRACE(wrong);
        const TTransfer t = Approved();
        // Written with SQL because Save would refuse such a number. The export therefore has to
        // validate what it reads, even for an approved transfer.
        Db->ExecSQL(QStringLiteral("UPDATE przelew SET odbiorca_rachunek = :r WHERE id = :id"),
                    {{QStringLiteral("r"), QString::fromLatin1(wrong)}, {QStringLiteral("id"), t.Id}});
        const QString file = Dir.filePath(QStringLiteral("zly.pli"));
        const TTransferExportResult r = Service->ExportToFile(CompanyId, {t.Id}, ElixirId, file, true);
        EXPECT_FALSE(r.Executed);
        // The message starts with the amount and recipient name, so the user can find the transfer
        // in a longer selection.
        EXPECT_EQ(r.Error, Stored(t.Id).DisplayText() +
                               QStringLiteral(": Podaj polski numer rachunku odbiorcy NRB (26 cyfr) z poprawną sumą "
                                              "kontrolną."));
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(Stored(t.Id).Status, tsApproved);
    }
}

TEST_F(TransferService, ABankFileThatCannotBeWrittenWholeIsRefusedAndTheTransfersStay)
{
    const TTransfer a = Approved();
    const QString folder = Dir.filePath(QStringLiteral("bank"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/przelewy.pli");
    const QByteArray old("stary plik przelewów\r\n");
    // An existing file makes it visible whether a failed export damages what was there before.
    TestFiles::WriteBytes(file, old);
    // The dump turns the whole database into text, so a change in any table shows up, not only one
    // in the transfer row.
    const auto dump = [this] {
        return TestTools::ToolOutput(QStringLiteral("sqlite3"), {DatabaseFile(), QStringLiteral(".dump")}).toStdString();
    };
    // Taken after the transfer was approved and before the first fault, so later dumps can differ
    // only through the export.
    const std::string before = dump();
    const QString shown = QDir::toNativeSeparators(file);
    const QString full = QStringLiteral("Nie zapisano pliku „%1”: na dysku zabrakło miejsca. Zwolnij miejsce na dysku "
                                        "albo zapisz plik na innym dysku. Poprzedni plik pozostał bez zmian.")
                             .arg(shown);
    using namespace TestFiles;
    // Takes the faults with their expected messages, then the export to try, then the state that
    // must hold afterwards. The faults cover a disk that is full from the start, one that lacks
    // room for the end of the file, and data that are written but fail to sync.
    ExpectEachFault(
        {{"pełny dysk od początku", FreeBytesIn(folder, 0), full},
         {"pełny dysk bez ostatniego bajtu", FreeBytesIn(folder, -1), full},
         // The data were taken but never reached the disk.
         {"nieudane fsync", FreeBytesIn(folder, 1 << 20, ENOSPC, true),
          QStringLiteral("Nie zapisano pliku „%1”: wystąpił błąd systemu (kod 5). Spróbuj ponownie albo zapisz plik w "
                         "innym folderze; szczegóły są w dzienniku programu. Poprzedni plik pozostał bez zmian.")
              .arg(shown)}},
        [&] {
            // Returned through the result, not thrown: the error text is handed back to be
            // compared with the row's message.
            const TTransferExportResult r = Service->ExportToFile(CompanyId, {a.Id}, ElixirId, file, true);
            EXPECT_FALSE(r.Executed);
            EXPECT_EQ(r.Summary(), QStringLiteral("Przelewy: ") + r.Error);
            return r.Error;
        },
        [&] {
            // The old bytes are intact, no partly written file lies beside them, and the database
            // text is identical.
            EXPECT_EQ(ReadBytes(file), old);
            EXPECT_EQ(FilesIn(folder), QStringList{QStringLiteral("przelewy.pli")});
            EXPECT_EQ(dump(), before) << "the refused export changed the database";
        });
    // Repeated after the last fault, followed by the transfer and the export list, which must show
    // that nothing was recorded.
    EXPECT_EQ(TestFiles::ReadBytes(file), old);
    EXPECT_EQ(Stored(a.Id).Status, tsApproved);
    EXPECT_TRUE(Repo->GetExports(CompanyId).isEmpty());
}

TEST_F(TransferService, FailedExportLeavesNoRecordAndRestoresTheOldFile)
{
    const TTransfer a = Approved();
    const QString file = Dir.filePath(QStringLiteral("przelewy.pli"));
    {
        // The inner block closes the file, so its text is on disk before the export starts.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary plik");
    }
    // A status change that fails inside the transaction (the transfer was
    // cancelled by another workstation after this one read it) undoes all.
    Db->ExecSQL(QStringLiteral("CREATE TRIGGER stop_export BEFORE UPDATE OF stan ON przelew WHEN NEW.stan = 3 "
                               "BEGIN SELECT RAISE(ABORT, 'zablokowane'); END"));
    // The trigger aborts the update that sets state 3, the step that marks a transfer as exported.
    // This database error reaches the caller as an exception and is not turned into a refusal
    // text.
    EXPECT_ANY_THROW(Service->ExportToFile(CompanyId, {a.Id}, ElixirId, file, true));
    EXPECT_EQ(ReadFile(file), QByteArray("stary plik"));
    // Looks for leftovers of the replacement. The Hidden flag is needed for names that begin with
    // a dot.
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.bak"), QStringLiteral(".*.tmp")},
                                         QDir::Files | QDir::Hidden)
                  .size(),
              0);
    EXPECT_TRUE(Repo->GetExports(CompanyId).isEmpty());
    EXPECT_EQ(Stored(a.Id).Status, tsApproved);
    // Removed so that the remaining cases fail for their own reasons.
    Db->ExecSQL(QStringLiteral("DROP TRIGGER stop_export"));

    // A folder that cannot be made: a file stands where the folder should be.
    const QString blocked = Dir.filePath(QStringLiteral("p.pli")) + QStringLiteral("/x.pli");
    {
        // Opening for writing creates an empty file, and a path below a file can never become a
        // folder.
        QFile f(Dir.filePath(QStringLiteral("p.pli")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const TTransferExportResult r = Service->ExportToFile(CompanyId, {a.Id}, ElixirId, blocked, true);
    // Only the start of the message is compared, because the rest may depend on the system.
    EXPECT_TRUE(r.Error.startsWith(QStringLiteral("Nie można zapisać pliku: "))) << r.Error.toStdString();
    EXPECT_EQ(Stored(a.Id).Status, tsApproved);
    EXPECT_TRUE(Repo->GetExports(CompanyId).isEmpty());

    // A conflict: the transfer changed state between the read and the write.
    Db->ExecSQL(QStringLiteral("CREATE TRIGGER sneak BEFORE INSERT ON przelew_eksport BEGIN "
                               "UPDATE przelew SET stan = 4; END"));
    // The trigger fires when the export record is inserted, after the transfers were read, and
    // moves them to state 4. The export then finds them changed and reports it as an error,
    // without an exception.
    const TTransferExportResult c = Service->ExportToFile(CompanyId, {a.Id}, ElixirId, file, true);
    EXPECT_TRUE(c.Error.contains(QStringLiteral("zmieniono w międzyczasie"))) << c.Error.toStdString();
    // The state is approved again, which shows that the rollback also undid the trigger's own
    // update.
    EXPECT_EQ(Stored(a.Id).Status, tsApproved);
    EXPECT_EQ(ReadFile(file), QByteArray("stary plik"));
}

TEST_F(TransferService, PreviewAndFormatErrors)
{
    TTransferFileFormat f = NewTransferFileFormat();
    f.LineTemplate = QStringLiteral("{LP};{NAZWA_ODBIORCY}");
    // An empty selection is an error for an export but not for a preview, which then returns three
    // lines. They are counted by their CRLF endings.
    EXPECT_EQ(Service->Preview(f, CompanyId, {}).count(QStringLiteral("\r\n")), 3);
    const TTransfer a = Approved();
    EXPECT_EQ(Service->Preview(f, CompanyId, {a.Id}), QStringLiteral("1;Jan Kowalski\r\n"));
    // The preview also checks the company, so it cannot show another company's transfer.
    ExpectErrorMessage<ETransferError>([&] { Service->Preview(f, OtherCompanyId, {a.Id}); },
                                       QStringLiteral("Nie znaleziono przelewu (id %1) w wybranej firmie.").arg(a.Id));
    // A stored format whose template fails at export time.
    Db->ExecSQL(QStringLiteral("UPDATE przelew_format SET pozycja = '{KWOTA|MAX:x}' WHERE id = :id"),
                {{QStringLiteral("id"), ElixirId}});
    // The template was broken directly in the database. Positions in the message count from 1, so
    // "Znak 1" is the opening brace of the field.
    const TTransferExportResult r =
        Service->ExportToFile(CompanyId, {a.Id}, ElixirId, Dir.filePath(QStringLiteral("e.pli")), true);
    EXPECT_EQ(r.Error, QStringLiteral("Błąd formatu pliku: Znak 1: Modyfikator MAX wymaga liczby (np. MAX:35)."));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("e.pli"))));
}

TEST_F(TransferService, PaymentsBecomeDraftTransfers)
{
    // The request gives no account number. For a tax payment the service works it out from the
    // NIP.
    TTransferPaymentRequest tax;
    tax.IsTax = true;
    tax.Key = QStringLiteral("Pelvo/PIT-4R/2026-09");
    tax.RecipientName = QStringLiteral("URZĄD SKARBOWY");
    tax.Amount = Pln("1234");
    tax.Title = QStringLiteral("Zaliczki PIT 09/2026");
    tax.DueDate = QDate(2026, 10, 20);
    tax.TaxNip = QStringLiteral("PL 526-025-02-74");
    tax.TaxPeriod = QStringLiteral("26M09");
    tax.TaxForm = QStringLiteral("PIT-4R");
    // Creates and stores a draft, which still has to be approved like one entered by hand.
    const TTransfer t = Service->CreateFromPayment(CompanyId, tax);
    const TTransfer s = Stored(t.Id);
    EXPECT_EQ(s.Kind, tkTax);
    EXPECT_EQ(s.Status, tsDraft);
    EXPECT_EQ(s.RecipientAccount, TransferTaxMicroAccount(QStringLiteral("5260250274")));
    // The first two digits are the check digits and are skipped. In the remaining 24 the cleaned
    // NIP follows twelve digits and is itself followed by "00".
    EXPECT_EQ(s.RecipientAccount.mid(2), QStringLiteral("101000712222526025027400"));
    EXPECT_TRUE(IsValidNrb(s.RecipientAccount));
    EXPECT_EQ(s.TaxIdentifierType, QStringLiteral("N"));
    EXPECT_EQ(s.TaxIdentifier, QStringLiteral("5260250274"));
    // A due date in the future is taken as the execution date. The salary below shows the other
    // case, where 1 October has passed and today is used.
    EXPECT_EQ(s.ExecutionDate, QDate(2026, 10, 20));
    // The notes hold the key of the payment, and PaymentKeys reads it back from there.
    EXPECT_EQ(s.Notes, tax.Key);
    EXPECT_EQ(s.FullTitle(), QStringLiteral("/TI/N5260250274/OKR/26M09/SFP/PIT-4R/TXT/Zaliczki PIT 09/2026"));

    TTransferPaymentRequest salary;
    salary.Key = QStringLiteral("Pelvo/LP/12");
    salary.RecipientName = QStringLiteral("Anna Nowak");
    salary.Account = RecipientAccountX;
    salary.Amount = Pln("3100.55");
    salary.Title = QStringLiteral("Wynagrodzenie");
    salary.DueDate = QDate(2026, 10, 1);  // earlier than today: today
    const TTransfer w = Service->CreateFromPayment(CompanyId, salary);
    EXPECT_EQ(Stored(w.Id).ExecutionDate, QDate(2026, 10, 14));
    EXPECT_EQ(Stored(w.Id).Kind, tkStandard);

    // A note typed by hand that differs from the key prefix in upper and lower case is not taken
    // for a payment key.
    TTransfer manual = Saved();
    manual.Notes = QStringLiteral("pelvo/x");
    Service->Save(manual);
    // Newest execution date first.
    EXPECT_EQ(Service->PaymentKeys(CompanyId), (QStringList{tax.Key, salary.Key}));
    // Cancelling takes the key out of the list, so the payment no longer counts as having a
    // transfer.
    Service->Cancel(w.Id);
    EXPECT_EQ(Service->PaymentKeys(CompanyId), QStringList{tax.Key});
    EXPECT_TRUE(Service->PaymentKeys(OtherCompanyId).isEmpty());
    // A NIP with a wrong checksum gives an empty text instead of an account number built on it.
    EXPECT_EQ(TransferTaxMicroAccount(QStringLiteral("5260250275")), QString());
}
