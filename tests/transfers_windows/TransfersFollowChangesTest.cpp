// The transfers windows against changes made elsewhere: another workstation
// on its own connection to the same file, another window of this program
// that sends the change notice. The windows act on what is stored when the
// clerk presses a button, follow the notices without "Odśwież" and send one
// after each of their own writes.

#include "TransferWindowsTestSupport.h"
#include "tests/common/DataChangesDelivery.h"

#include "tests/common/ExternalTool.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppGridSearch.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

class TransfersFollowChanges : public TTransferDatabaseTest {
protected:
    void SetUp() override
    {
        TTransferDatabaseTest::SetUp();
        Now = QDateTime(QDate::currentDate(), QTime(10, 0));
        OtherDb = Connect();
        ASSERT_TRUE(OtherDb);
        OtherRepo = std::make_unique<TTransferRepository>(OtherDb.get());
        OtherService = std::make_unique<TTransferService>(OtherRepo.get());
        OtherService->SetClock([this] { return Now; });
        AddDataChangeListener(&Listener, TAppDataKind::adkTransfers, [this](const TAppDataChange&) { ++Notices; });
    }
    void TearDown() override
    {
        OtherService.reset();
        OtherRepo.reset();
        OtherDb.reset();
        TTransferDatabaseTest::TearDown();
    }

    std::unique_ptr<TfrmTransfers> Open()
    {
        auto w = std::make_unique<TfrmTransfers>();
        w->ConfirmFunc = [](const QString&) { return true; };
        w->SelectFile = [this](const QString& name, const QString&, QString& file) {
            file = Dir.filePath(name);
            return true;
        };
        w->Initialize(Service.get(), CompanyId, QStringLiteral("Alfa (NIP 5260250274)"), true, nullptr);
        return w;
    }

    // The other workstation changes the amount; an approved transfer is
    // approved again, as its clerk would.
    void ChangeElsewhere(qint32 id, const char* amount)
    {
        TTransfer t;
        ASSERT_TRUE(OtherRepo->FindTransfer(id, t));
        const bool approved = t.Status == tsApproved;
        t.Amount = Pln(amount);
        OtherService->Save(t);
        if (approved)
            OtherService->Approve(id);
    }

    QByteArray FileBytes() const
    {
        QFile f(DatabaseFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TdmDatabase> OtherDb;
    std::unique_ptr<TTransferRepository> OtherRepo;
    std::unique_ptr<TTransferService> OtherService;
    QObject Listener;
    int Notices = 0;
};

}  // namespace

// One transfer open in two editors: the first save goes through, the second
// is refused with the conflict message, the editor keeps what the clerk
// typed and the database file is byte for byte as the first save left it.
TEST_F(TransfersFollowChanges, TheSecondOfTwoEditorsIsRefused)
{
    const TTransfer read = Saved("1200.00");
    TfrmTransfer first;
    first.Initialize(Service.get(), read, false, nullptr);
    TfrmTransfer second;
    second.Initialize(OtherService.get(), Stored(read.Id), false, nullptr);
    first.show();
    second.show();

    first.AmountEdit()->selectAll();
    TypeInto(first.AmountEdit(), QStringLiteral("1 250,00"));
    QTest::mouseClick(first.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(S(first.StatusText()), "Zapisano przelew: 1\u00A0250,00 PLN - Jan Kowalski.");
    const QByteArray bytes = FileBytes();
    const QString dump = TestTools::ToolOutput(QStringLiteral("sqlite3"), {DatabaseFile(), QStringLiteral(".dump")});
    ASSERT_FALSE(dump.isEmpty());

    second.TitleEdit()->selectAll();
    TypeInto(second.TitleEdit(), QStringLiteral("Zaliczka"));
    QTest::mouseClick(second.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(S(second.StatusText()), "Nie zapisano przelewu: Przelew 1\u00A0250,00 PLN - Jan Kowalski zmienił w międzyczasie "
                                      "inny użytkownik - zamknij okno i otwórz przelew ponownie.");
    EXPECT_TRUE(second.StatusIsError());
    EXPECT_EQ(second.TitleEdit()->text(), QStringLiteral("Zaliczka"));
    EXPECT_TRUE(FileBytes() == bytes) << "the refused save changed the database file";
    EXPECT_TRUE(TestTools::ToolOutput(QStringLiteral("sqlite3"), {DatabaseFile(), QStringLiteral(".dump")}) == dump);
    EXPECT_EQ(Stored(read.Id).Amount, Pln("1250.00"));
    EXPECT_EQ(Stored(read.Id).Title, read.Title);
}

// What another window of the program wrote shows without "Odśwież": the
// list reads the transfers again and keeps the clerk's selection, the
// filter and the search text.
TEST_F(TransfersFollowChanges, ANoticeReloadsTheListWhereTheClerkWas)
{
    const TTransfer a = Saved("10");
    const TTransfer b = Saved("20");
    auto w = Open();
    w->show();
    w->GridSearch()->SetText(QStringLiteral("Kowalski"));
    w->GridSearch()->Apply();
    SelectIds(*w, {a.Id});
    ChangeElsewhere(a.Id, "15");
    const TTransfer c = OtherService->CreateFromPayment(CompanyId, [] {
        TTransferPaymentRequest p;
        p.Key = QStringLiteral("Pelvo/LP/3");
        p.RecipientName = QStringLiteral("Jan Kowalski");
        p.Account = RecipientAccountX;
        p.Amount = Pln("30");
        p.Title = QStringLiteral("Wynagrodzenie");
        return p;
    }());
    EXPECT_EQ(w->Transfers().size(), 2);  // nothing told the window yet
    NotifyDataChanged(TAppDataKind::adkTransfers);
    DeliverPendingDataChanges();
    ASSERT_EQ(w->Transfers().size(), 3);
    EXPECT_EQ(w->Transfers()[IndexOfTransfer(w->Transfers(), a.Id)].Amount, Pln("15"));
    EXPECT_EQ(w->SelectedIds(), TTransferIds{a.Id});
    EXPECT_EQ(w->GridSearch()->Text(), QStringLiteral("Kowalski"));
    EXPECT_GE(IndexOfTransfer(w->Transfers(), c.Id), 0);
    EXPECT_EQ(S(w->SummaryText()), "Przelewów: 3, suma 65,00 zł  |  zaznaczonych: 1, suma 15,00 zł");
    // Other kinds of change are not the list's.
    ChangeElsewhere(b.Id, "25");
    NotifyDataChanged(TAppDataKind::adkPayrolls);
    DeliverPendingDataChanges();
    EXPECT_EQ(w->Transfers()[IndexOfTransfer(w->Transfers(), b.Id)].Amount, Pln("20"));
}

// Every write of the window tells the other windows, and not itself.
TEST_F(TransfersFollowChanges, EveryWriteOfTheWindowSendsTheNotice)
{
    const TTransfer a = Saved("10");
    auto w = Open();
    w->EditTransfer = [this](TTransfer& t, bool) {
        if (t.Id == 0) {
            t.RecipientName = QStringLiteral("Anna Nowak");
            t.RecipientAccount = RecipientAccountX;
            t.Amount = Pln("5");
        }
        t.Title = QStringLiteral("Zmieniony tytuł");
        Service->Save(t);
        return true;
    };
    struct TStep {
        const char* Name;
        std::function<void(TfrmTransfers&)> Run;
    };
    const TStep steps[] = {
        {"edit", [](TfrmTransfers& f) { f.EditFocused(); }},
        {"approve", [](TfrmTransfers& f) { f.ApproveSelected(); }},
        {"export",
         [this](TfrmTransfers& f) {
             f.FormatCombo()->setCurrentIndex(TTransferFileFormatHelper::IndexOfId(f.Formats(), ElixirId));
             EXPECT_TRUE(f.ExportSelected()) << S(f.StatusText());
         }},
        {"cancel", [](TfrmTransfers& f) { f.CancelSelected(); }},
        {"new", [](TfrmTransfers& f) { f.NewTransfer(); }},
        {"delete", [](TfrmTransfers& f) { f.DeleteSelected(); }},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        SelectIds(*w, {w->Transfers().isEmpty() ? a.Id : w->Transfers().first().Id});
        const int before = Notices;
        step.Run(*w);
        DeliverPendingDataChanges();
        EXPECT_EQ(Notices, before + 1) << S(w->StatusText());
    }
}

// "Zatwierdź" acts on the state stored now: a transfer listed as approved
// that another workstation changed back to draft is approved again.
TEST_F(TransfersFollowChanges, ApprovalLooksAtTheStoredState)
{
    const TTransfer a = Approved("10");
    auto w = Open();
    TTransfer back = Stored(a.Id);
    OtherService->Save(back);  // a change withdraws the approval
    ASSERT_EQ(Stored(a.Id).Status, tsDraft);
    SelectIds(*w, {a.Id});
    w->ApproveSelected();
    EXPECT_EQ(S(w->StatusText()), "Zatwierdzono do wysłania: 1.");
    EXPECT_EQ(Stored(a.Id).Status, tsApproved);
}

// The export writes what the list shows: a selected transfer changed on the
// other workstation stops the export, the list shows the stored amounts and
// no file is written; the clerk's second click exports what he now sees.
TEST_F(TransfersFollowChanges, ExportOfTransfersChangedSinceTheyWereShownWaitsForALook)
{
    const TTransfer a = Approved("100");
    const TTransfer b = Approved("200");
    auto w = Open();
    w->FormatCombo()->setCurrentIndex(TTransferFileFormatHelper::IndexOfId(w->Formats(), ElixirId));
    SelectIds(*w, {a.Id, b.Id});
    ChangeElsewhere(b.Id, "250");
    QString file;
    w->SelectFile = [&](const QString& name, const QString&, QString& chosen) {
        chosen = file = Dir.filePath(name);
        return true;
    };
    EXPECT_FALSE(w->ExportSelected());
    EXPECT_EQ(S(w->StatusText()), "Zaznaczone przelewy zmieniono od czasu ich wyświetlenia w innym oknie lub na innym "
                                  "stanowisku - lista pokazuje je już po zmianie; sprawdź je i wyeksportuj ponownie.");
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(Stored(b.Id).Status, tsApproved);
    EXPECT_EQ(w->Transfers()[IndexOfTransfer(w->Transfers(), b.Id)].Amount, Pln("250"));
    EXPECT_EQ(w->SelectedIds().size(), 2);

    ASSERT_TRUE(w->ExportSelected()) << S(w->StatusText());
    EXPECT_TRUE(w->StatusText().endsWith(QStringLiteral("przelewów 2, suma 350,00 PLN."))) << S(w->StatusText());
}
