/*
 * Drives the transfers list window with its dialogs replaced by callbacks, and checks both what
 * the window reports and what ends up stored. Open builds a window whose editor, question and file
 * choice are answered from the fixture's fields, which also record that they were asked. A test
 * stores transfers, opens the window, selects rows, runs a command and then reads the status text,
 * the window's list and the stored record. The callbacks read the fields when they are called, so
 * a test can change Edit or Answer between two commands of one window.
 */
#include "TransferWindowsTestSupport.h"

#include <QFileInfo>

namespace {

// The callbacks given to a window capture this fixture, so a window must not outlive it; the tests
// hold theirs in local variables.
class TransfersWindow : public TTransferDatabaseTest {
protected:
    void SetUp() override
    {
        TTransferDatabaseTest::SetUp();
        // The hour is fixed but the day is today's, because the tests compare filter dates and
        // file names with QDate::currentDate().
        Now = QDateTime(QDate::currentDate(), QTime(10, 0));
    }

    std::unique_ptr<TfrmTransfers> Open(bool canEdit = true)
    {
        auto w = std::make_unique<TfrmTransfers>();
        // Stands in for the editor. The call is recorded first, so even a refused one can be
        // counted; a preview or an unset Edit returns false, like an editor closed without saving.
        // Otherwise the callback itself saves, and since t is a reference the window gets back
        // what was stored.
        w->EditTransfer = [this](TTransfer& t, bool readOnly) {
            EditorCalls << (readOnly ? QStringLiteral("podgląd") : QStringLiteral("zmiana"));
            if (readOnly || !Edit)
                return false;
            Edit(t);
            Service->Save(t);
            return true;
        };
        w->ConfirmFunc = [this](const QString& text) {
            Questions << text;
            return Answer;
        };
        // Fills ProposedFile only when a file is asked for, so an empty value proves that an
        // export stopped before this point.
        w->SelectFile = [this](const QString& name, const QString& ext, QString& file) {
            ProposedFile = name + u'|' + ext;
            file = Dir.filePath(QStringLiteral("eksport/") + name);
            return true;
        };
        w->Initialize(Service.get(), CompanyId, QStringLiteral("Alfa (NIP 5260250274)"), canEdit, nullptr);
        return w;
    }

    // Plays the clerk's typing on the transfer handed to the editor; left empty, nothing is saved.
    std::function<void(TTransfer&)> Edit;
    QStringList EditorCalls;
    QStringList Questions;
    bool Answer = true;
    QString ProposedFile;
};

}  // namespace

TEST_F(TransfersWindow, FilterHidesCancelledAndOldTransfers)
{
    const TTransfer draft = Saved("10");
    const TTransfer cancelled = Saved("20");
    Service->Cancel(cancelled.Id);
    TTransfer old = Draft("30");
    // One day past the default lower limit of 60 days, so of three stored transfers the date hides
    // this one, the status hides the cancelled one, and one is left.
    old.ExecutionDate = QDate::currentDate().addDays(-61);
    Service->Save(old);

    auto w = Open();
    EXPECT_EQ(w->DateFrom()->Date(), QDate::currentDate().addDays(-60));
    EXPECT_TRUE(w->DateTo()->IsEmpty());
    EXPECT_EQ(w->StatusCombo()->currentText(), QStringLiteral("Bez anulowanych"));
    ASSERT_EQ(w->Transfers().size(), 1);
    EXPECT_EQ(w->Transfers().first().Id, draft.Id);
    EXPECT_EQ(w->View()->FocusedRecord(), 0);

    // Changing the status reloads the list by itself. The cancelled transfer joins, while the old
    // one is still cut off by the date: 2.
    w->StatusCombo()->setCurrentIndex(w->StatusCombo()->count() - 1);  // "Wszystkie"
    EXPECT_EQ(w->Transfers().size(), 2);
    w->DateFrom()->Clear();
    w->FilterChange();
    EXPECT_EQ(w->Transfers().size(), 3);
    // Choosing the status outright shows the cancelled transfer that the default choice leaves
    // out.
    w->StatusCombo()->setCurrentIndex(4);  // "anulowany"
    ASSERT_EQ(w->Transfers().size(), 1);
    EXPECT_EQ(w->Transfers().first().Id, cancelled.Id);
    EXPECT_EQ(w->StatusCombo()->itemText(2), QStringLiteral("do wysłania"));
}

TEST_F(TransfersWindow, NewTransferIsSelectedAndReported)
{
    // A second row makes the selection check meaningful and gives the total 10 + 99,50 = 109,50.
    Saved("10");
    auto w = Open();
    Edit = [](TTransfer& t) {
        t.RecipientName = QStringLiteral("Nowa Firma");
        t.RecipientAccount = RecipientAccountX;
        t.Amount = Pln("99.5");
        t.Title = QStringLiteral("Faktura");
    };
    ASSERT_TRUE(w->NewTransfer());
    EXPECT_EQ(w->Transfers().size(), 2);
    EXPECT_EQ(S(w->StatusText()), S(QStringLiteral("Dodano przelew: 99,50 PLN - Nowa Firma.")));
    TTransfer focused;
    ASSERT_TRUE(w->FocusedTransfer(focused));
    EXPECT_EQ(focused.RecipientName, QStringLiteral("Nowa Firma"));
    EXPECT_EQ(w->SelectedIds(), TTransferIds{focused.Id});
    EXPECT_EQ(S(w->SummaryText()), S(QStringLiteral("Przelewów: 2, suma 109,50 zł  |  zaznaczonych: 1, suma 99,50 zł")));

    // A company without an account: the editor is not opened.
    const qint32 bare = AddCompany(QStringLiteral("Gamma"), QStringLiteral("9512345675"));
    TfrmTransfers other;
    other.EditTransfer = w->EditTransfer;
    other.Initialize(Service.get(), bare, QStringLiteral("Gamma"), true, nullptr);
    // The copied callback still writes to this fixture's list, which already holds the call made
    // for the first window.
    EditorCalls.clear();
    EXPECT_FALSE(other.NewTransfer());
    EXPECT_TRUE(EditorCalls.isEmpty());
    EXPECT_EQ(S(other.StatusText()),
              S(QStringLiteral("Firma nie ma rachunku bankowego - dodaj rachunek w oknie \"Rachunki firmy\".")));
}

TEST_F(TransfersWindow, BatchCommandsReportDoneAndRefusals)
{
    const TTransfer a = Saved("10");
    const TTransfer b = Approved("20");
    auto w = Open();
    // The second transfer is approved already, yet the message below counts 2: approving again is
    // not a refusal.
    SelectIds(*w, {a.Id, b.Id});
    w->ApproveSelected();
    EXPECT_EQ(S(w->StatusText()), "Zatwierdzono do wysłania: 2.");
    EXPECT_FALSE(w->StatusIsError());
    EXPECT_EQ(Stored(a.Id).Status, tsApproved);

    // One exported and two drafts: the drafts go, the exported one is refused.
    const TTransferExportResult r =
        Service->ExportToFile(CompanyId, {a.Id}, ElixirId, Dir.filePath(QStringLiteral("x.pli")), true);
    ASSERT_TRUE(r.Succeeded()) << S(r.Error);
    const TTransfer c = Saved("30");
    const TTransfer d = Saved("40");
    // The last two transfers were stored past the window, and SelectIds finds rows through the
    // window's own list, so it has to be read again first.
    w->LoadTransfers();
    SelectIds(*w, {a.Id, c.Id, d.Id});
    w->DeleteSelected();
    EXPECT_EQ(S(Questions.last()), "Usunąć zaznaczone przelewy (3)?");
    EXPECT_EQ(S(w->StatusText()),
              "Usunięto przelewy: 2 z 3. Przelewu wyeksportowanego do pliku nie można usunąć - można go anulować.");
    EXPECT_TRUE(w->StatusIsError());
    // The refused transfer stays selected, and both cancel commands below rely on that, as nothing
    // is selected again.
    EXPECT_TRUE(w->SelectedIds().contains(a.Id));

    Answer = false;
    w->CancelSelected();
    EXPECT_EQ(Stored(a.Id).Status, tsExported);
    Answer = true;
    w->CancelSelected();
    EXPECT_EQ(Stored(a.Id).Status, tsCancelled);
    EXPECT_EQ(S(w->StatusText()), "Anulowano przelewy: 1.");
}

TEST_F(TransfersWindow, ExportAsksAboutWarningsAndWritesTheFile)
{
    const TTransfer big = Approved("16000");
    const TTransfer small = Approved("100");
    auto w = Open();
    SelectIds(*w, {big.Id, small.Id});
    ASSERT_GE(w->FormatCombo()->count(), 2);
    EXPECT_EQ(w->FormatCombo()->itemText(0), w->Formats()[0].Name);

    Answer = false;
    EXPECT_FALSE(w->ExportSelected());
    EXPECT_TRUE(Questions.last().endsWith(QStringLiteral("\r\n\r\nWyeksportować przelewy mimo to?")));
    // The thousands separator is a no-break space, so an ordinary space would not match.
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Eksport przerwany - 16\u00A0000,00 PLN - Jan Kowalski: ")));
    EXPECT_EQ(Stored(big.Id).Status, tsApproved);

    // The format is found by its id, so the test does not depend on its place in the list.
    w->FormatCombo()->setCurrentIndex(TTransferFileFormatHelper::IndexOfId(w->Formats(), ElixirId));
    Answer = true;
    SelectIds(*w, {big.Id, small.Id});
    ASSERT_TRUE(w->ExportSelected()) << S(w->StatusText());
    const TTransferFileFormat f = w->Formats()[w->FormatCombo()->currentIndex()];
    EXPECT_EQ(ProposedFile, TransferFileName(f, QDate::currentDate(), 0) + u'|' + f.FileExtension);
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("eksport/") + TransferFileName(f, QDate::currentDate(), 0))));
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Przelewy: zapisano plik przelewy_"))) << S(w->StatusText());
    EXPECT_EQ(Stored(small.Id).Status, tsExported);
    // Exported transfers still pass the default filter, so both rows remain and keep their
    // selection.
    EXPECT_EQ(w->SelectedIds().size(), 2);
}

// A transfer that cannot go into the file stops the export before the clerk
// is asked where to write it; nothing is exported.
TEST_F(TransfersWindow, ExportRefusesTransfersNotToBeSentBeforeAskingForTheFile)
{
    struct TCase {
        const char* Name;
        std::function<TTransfer()> Make;
        const char* State;
    };
    // Both cases make a transfer of 200 beside an approved one of 100, so the amount in the
    // message shows which one was refused.
    const TCase cases[] = {
        {"a draft", [this] { return Saved("200"); }, "roboczy"},
        {"one exported already",
         [this] {
             const TTransfer t = Approved("200");
             EXPECT_TRUE(Service->ExportToFile(CompanyId, {t.Id}, ElixirId, Dir.filePath(QStringLiteral("a.pli")), true)
                             .Succeeded());
             return Stored(t.Id);
         },
         "wyeksportowany"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTransfer approved = Approved("100");
        const TTransfer other = c.Make();
        // Counted after Make, because the second case makes an export of its own that must not be
        // taken for one by the window.
        const qsizetype exports = Repo->GetExports(CompanyId).size();
        auto w = Open();
        SelectIds(*w, {approved.Id, other.Id});
        ProposedFile.clear();
        EXPECT_FALSE(w->ExportSelected());
        EXPECT_EQ(ProposedFile, QString()) << "the file dialog was opened";
        EXPECT_EQ(w->StatusText(),
                  QStringLiteral("Przelewy: 200,00 PLN - Jan Kowalski: eksportować można tylko przelewy \"do wysłania\" "
                                 "(przelew jest w stanie \"%1\").")
                      .arg(QString::fromUtf8(c.State)));
        EXPECT_TRUE(w->StatusIsError());
        // One unfit transfer holds back the whole selection, even the one that could have been
        // sent.
        EXPECT_EQ(Stored(approved.Id).Status, tsApproved);
        EXPECT_EQ(Repo->GetExports(CompanyId).size(), exports);
    }
}

TEST_F(TransfersWindow, ReadOnlyWindowOnlyViews)
{
    const TTransfer a = Saved("10");
    auto w = Open(false);
    EXPECT_EQ(S(w->StatusText()), "Firma tylko do podglądu - przelewów nie można zmieniać ani eksportować.");
    EXPECT_FALSE(w->StatusIsError());
    EXPECT_FALSE(w->NewButton()->isEnabled());
    EXPECT_FALSE(w->DeleteButton()->isEnabled());
    EXPECT_FALSE(w->ApproveButton()->isEnabled());
    EXPECT_FALSE(w->ExportButton()->isEnabled());
    EXPECT_TRUE(w->EditButton()->isEnabled());
    EXPECT_EQ(w->EditButton()->text(), QStringLiteral("Podgląd"));
    EXPECT_TRUE(w->AccountsButton()->isEnabled());
    EXPECT_TRUE(w->FormatsButton()->isEnabled());
    // False because the preview saves nothing; the recorded call shows that the window asked for
    // read-only.
    EXPECT_FALSE(w->EditFocused());
    EXPECT_EQ(EditorCalls, QStringList{QStringLiteral("podgląd")});
    // Called directly, past the disabled button: the draft must stay a draft even so.
    w->ApproveSelected();
    EXPECT_EQ(Stored(a.Id).Status, tsDraft);
}

TEST_F(TransfersWindow, WhiteListCheckReports)
{
    const TTransfer small = Saved("100");
    const TTransfer big = Saved("20000");
    auto w = Open();
    SelectIds(*w, {small.Id});
    w->CheckWhiteListSelected();
    EXPECT_EQ(S(w->StatusText()), "Zaznaczone przelewy nie wymagają sprawdzenia białej listy (kwota do 15 000 zł lub "
                                  "podatkowy).");
    // The 20000 transfer is over the 15 000 limit, and one such transfer is enough for the window
    // to go on to the check.
    SelectIds(*w, {small.Id, big.Id});
    w->CheckWhiteListSelected();
    EXPECT_EQ(S(w->StatusText()), "Sprawdzanie białej listy nie jest dostępne w tym programie.");
    EXPECT_TRUE(w->StatusIsError());
}

TEST_F(TransfersWindow, WithoutServiceNothingHappens)
{
    TfrmTransfers w;
    // Editing is allowed here, so the disabled buttons come from the null service and not from a
    // read-only company.
    w.Initialize(nullptr, 1, QStringLiteral("x"), true, nullptr);
    EXPECT_TRUE(w.Transfers().isEmpty());
    EXPECT_FALSE(w.NewButton()->isEnabled());
    EXPECT_FALSE(w.AccountsButton()->isEnabled());
    EXPECT_EQ(w.View()->EmptyText, QStringLiteral("Brak przelewów - \"Nowy\" dodaje przelew."));
}
