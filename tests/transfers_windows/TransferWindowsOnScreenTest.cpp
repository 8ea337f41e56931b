// The transfer windows filled as in use, kept on the screen for a while when
// PELVO_TRANSFER_SCREEN_SECONDS is set, so that a run under xvfb-run can be
// driven with xdotool and photographed with import; skipped otherwise. The
// windows follow one another: the list, the editor of a split payment, the
// format editor with a template error, each for the given number of seconds.

#include "TransferWindowsTestSupport.h"

#include <QEventLoop>
#include <QTimer>

namespace {

void Stay(QWidget& w, int seconds)
{
    w.show();
    w.raise();
    w.activateWindow();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    w.hide();
}

}  // namespace

using TransferWindowsOnScreen = TTransferDatabaseTest;

TEST_F(TransferWindowsOnScreen, ListEditorAndFormat)
{
    if (!qEnvironmentVariableIsSet("PELVO_TRANSFER_SCREEN_SECONDS"))
        GTEST_SKIP() << "shown only for a run under xvfb-run";
    const int seconds = qEnvironmentVariableIntValue("PELVO_TRANSFER_SCREEN_SECONDS");
    Now = QDateTime(QDate::currentDate(), QTime(9, 0));
    const char* names[] = {"Łucja Żak", "Hurtownia \"Pod Lipą\" s.c.", "Zakład Usług Świętokrzyskich", "Anna Nowak"};
    TTransferIds ids;
    for (int i = 0; i < 12; ++i) {
        TTransfer t = Draft(i % 4 == 1 ? "18450.00" : "1230.50");
        t.RecipientName = QString::fromUtf8(names[i % 4]);
        t.Title = QStringLiteral("Faktura FV/%1/2026 - zapłata").arg(i + 1);
        if (i % 4 == 1) {
            t.Kind = tkSplitPayment;
            t.InvoiceNumber = QStringLiteral("FV/%1/2026").arg(i + 1);
            t.VatAmount = Pln("3450");
        }
        t.ExecutionDate = QDate::currentDate().addDays(i % 5);
        Service->Save(t);
        ids << t.Id;
        if (i % 3 == 0)
            Service->Approve(t.Id);
    }
    ASSERT_TRUE(Service->ExportToFile(CompanyId, {ids[0]}, ElixirId, Dir.filePath(QStringLiteral("a.pli")), true).Succeeded());
    Service->Cancel(ids[3]);

    TfrmTransfers list;
    list.Initialize(Service.get(), CompanyId, QStringLiteral("Alfa Sp. z o.o. (NIP 5260250274)"), true, nullptr);
    list.setWindowTitle(QStringLiteral("Przelewy"));
    SelectIds(list, {ids[1], ids[2]});
    Stay(list, seconds);

    TfrmTransfer editor;
    editor.setWindowTitle(QStringLiteral("Przelew"));
    editor.Initialize(Service.get(), Stored(ids[1]), false, [](TTransferRecipient&) { return false; });
    Stay(editor, seconds);

    TTransferFileFormat elixir;
    ASSERT_TRUE(Repo->FindFormat(ElixirId, elixir));
    TfrmTransferFormat format;
    format.Initialize(Service.get(), TTransferFileFormatHelper::CopyAs(elixir, QStringLiteral("Mój Elixir")), false,
                      CompanyId, {ids[1], ids[2]});
    format.Preview();
    Stay(format, seconds);
}
