// One whole path through the real windows on a real SQLite file: a transfer
// typed into the editor opened from the list, approved, exported to a bank
// file, then refused deletion and cancelled through the program's dialogs.

#include "TransferWindowsTestSupport.h"

#include "ui/uAppDialog.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// The button's own click: the editor, the picker and the questions put their
// buttons at one place of the screen, and mouse clicks delivered there in
// quick succession were not always taken by the window on top.
void Click(QAbstractButton* button) { button->click(); }

}  // namespace

using TransferWholePath = TTransferDatabaseTest;

TEST_F(TransferWholePath, TypedTransferIsApprovedExportedAndCancelled)
{
    Now = QDateTime(QDate::currentDate(), QTime(9, 0));
    TfrmTransfers w;
    const QString file = Dir.filePath(QStringLiteral("bank/przelewy.pli"));
    w.SelectFile = [&](const QString&, const QString&, QString& name) {
        name = file;
        return true;
    };
    w.Initialize(Service.get(), CompanyId, QStringLiteral("Alfa (NIP 5260250274)"), true, [] {
        TTransferRecipient r;
        r.Name = QStringLiteral("Łucja Żak");
        r.Address1 = QStringLiteral("ul. Długa 1");
        r.Address2 = QStringLiteral("90-001 Łódź");
        r.AccountNumber = RecipientAccountX;
        return TTransferRecipients{r};
    });
    w.show();

    TModalScript script;
    script.Then<TfrmTransfer>([](TfrmTransfer* e) {
        Click(e->SelectRecipientButton());
    });
    script.Then<TfrmTransferRecipientSelect>([](TfrmTransferRecipientSelect* p) {
        TypeInto(p->SearchEdit(), QStringLiteral("lucja"));
        Click(p->SelectButton());
        // Back in the editor once the picker has closed: the rest is typed there.
        auto* poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [poll] {
            auto* e = qobject_cast<TfrmTransfer*>(QApplication::activeModalWidget());
            if (!e)
                return;
            poll->stop();
            poll->deleteLater();
            TypeInto(e->AmountEdit(), QStringLiteral("1 234,50"));
            TypeInto(e->TitleEdit(), QStringLiteral("Wynagrodzenie za wrzesień"));
            Click(e->SaveButton());
        });
        poll->start();
    });
    ASSERT_TRUE(w.NewTransfer()) << S(w.StatusText()) << S(script.FailureText());
    EXPECT_EQ(S(w.StatusText()), "Dodano przelew: 1\u00A0234,50 PLN - Łucja Żak.");
    ASSERT_EQ(w.Transfers().size(), 1);
    const qint32 id = w.Transfers().first().Id;
    EXPECT_EQ(Stored(id).RecipientAddress2, QStringLiteral("90-001 Łódź"));

    w.ApproveSelected();
    EXPECT_EQ(Stored(id).Status, tsApproved);
    w.FormatCombo()->setCurrentIndex(TTransferFileFormatHelper::IndexOfId(w.Formats(), ElixirId));
    ASSERT_TRUE(w.ExportSelected()) << S(w.StatusText());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("110," + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1() + ",123450,"));
    EXPECT_TRUE(bytes.contains("\xA3\x75\x63ja \xAF\x61k"));  // Łucja Żak in Windows-1250
    EXPECT_TRUE(bytes.endsWith("\"51\"\r\n"));
    EXPECT_EQ(Stored(id).Status, tsExported);

    // Deleting is asked about and refused; cancelling is asked about and done.
    script.Then<TfrmAppDialog>([](TfrmAppDialog* d) { Click(d->ButtonControl(TAppDialogButton::dbYes)); });
    w.DeleteSelected();
    EXPECT_TRUE(w.StatusIsError());
    EXPECT_TRUE(w.StatusText().endsWith(QStringLiteral("można go anulować."))) << S(w.StatusText());
    script.Then<TfrmAppDialog>([](TfrmAppDialog* d) { Click(d->ButtonControl(TAppDialogButton::dbYes)); });
    w.CancelSelected();
    EXPECT_EQ(Stored(id).Status, tsCancelled);
    EXPECT_TRUE(w.Transfers().isEmpty());  // the default filter hides cancelled transfers
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(script.Failures.isEmpty()) << S(script.FailureText());
}
