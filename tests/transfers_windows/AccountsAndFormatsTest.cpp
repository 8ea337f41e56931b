/*
 * Drives the windows for company accounts and for transfer file formats against the repository and
 * service of the shared database fixture. Each list window asks for editing and confirmation
 * through hooks, which the tests fill with lambdas, so no dialog waits for a user. A typical path
 * runs from the list through its hook to the editor or the repository and back into the list,
 * where rows, buttons and status text are checked. The two aliases name one fixture class, which
 * gives the tests separate suite names with the same setup.
 */
#include "TransferWindowsTestSupport.h"

#include <QPlainTextEdit>
#include <QTextCursor>

using AccountWindows = TTransferDatabaseTest;
using FormatWindows = TTransferDatabaseTest;

TEST_F(AccountWindows, AddEditDeleteThroughTheEditor)
{
    // A company of its own with no accounts yet, which the empty list and the default flag of the
    // first account below rely on.
    const qint32 fresh = AddCompany(QStringLiteral("Gamma"), QStringLiteral("9512345675"));
    TfrmCompanyAccounts w;
    QString typed = QStringLiteral("PL61 1090 1014 0000 0712 1981 2874");
    // Stands in for the modal editor but uses a real one, so typing, validation and storage are
    // exercised together. The caller's account is replaced only after a successful Save; on a
    // refusal it stays as it was and false tells the list that nothing was added.
    w.EditAccount = [&](TCompanyBankAccount& a) {
        TfrmCompanyAccount editor;
        editor.Initialize(Repo.get(), a);
        EXPECT_EQ(editor.CurrencyEdit()->text(), QStringLiteral("PLN"));
        EXPECT_TRUE(editor.ActiveCheck()->isChecked());
        editor.NumberEdit()->setText(typed);
        if (!editor.Save())
            return false;
        a = editor.Account();
        return true;
    };
    // The answer is yes, so the failed deletion below has to come from the storage rule and not
    // from a declined question.
    w.ConfirmFunc = [](const QString&) { return true; };
    w.Initialize(Repo.get(), fresh, QStringLiteral("Gamma"), true);
    EXPECT_TRUE(w.Accounts().isEmpty());
    ASSERT_TRUE(w.AddAccount()) << S(w.StatusText());
    ASSERT_EQ(w.Accounts().size(), 1);
    EXPECT_TRUE(w.Accounts().first().IsDefault);  // the first account is the default one
    // The number was typed with PL and spaces but is kept as bare digits; grouping is put back
    // only for display, as the grid cell shows.
    EXPECT_EQ(w.Accounts().first().AccountNumber, CompanyAccountA);
    EXPECT_EQ(GetGridValue(w.View(), 0, 1).toString(), FormatAccountNumber(CompanyAccountA));
    EXPECT_EQ(GetGridValue(w.View(), 0, 3).toString(), QStringLiteral("tak"));
    EXPECT_EQ(S(w.StatusText()), "Dodano rachunek: 61 1090 1014 0000 0712 1981 2874.");
    // The same number again is refused by the storage.
    EXPECT_FALSE(w.AddAccount());

    // An account used by a transfer is not deleted.
    TTransfer t = Saved("10", fresh);
    (void)t;
    EXPECT_FALSE(w.DeleteSelected());
    // The bracketed number counts the transfers using the account: the one saved just above.
    EXPECT_TRUE(w.StatusText().contains(QStringLiteral("jest użyty w przelewach (1)")));

    // The last argument is the right to make changes. Without it adding and deleting are disabled,
    // while the edit button remains as a preview.
    TfrmCompanyAccounts view;
    view.Initialize(Repo.get(), fresh, QStringLiteral("Gamma"), false);
    EXPECT_FALSE(view.AddButton_()->isEnabled());
    EXPECT_FALSE(view.DeleteButton()->isEnabled());
    EXPECT_EQ(view.EditButton()->text(), QStringLiteral("Podgląd"));
    // This window has no EditAccount hook, so the focused account is described in the status line.
    // The ending "(domyślny)" also confirms that the default flag was stored.
    view.EditSelected();
    EXPECT_EQ(S(view.StatusText()), "61 1090 1014 0000 0712 1981 2874 (domyślny).");
}

TEST_F(AccountWindows, EditorShowsValidationAndStorageRefusals)
{
    TfrmCompanyAccount editor;
    editor.Initialize(Repo.get(), NewCompanyBankAccount(CompanyId));
    // Stopped by the editor's own check, so the message stands alone. The valid number further
    // down passes that check and is refused by the storage, whose reason follows "Nie zapisano
    // rachunku:".
    editor.NumberEdit()->setText(QStringLiteral("123"));
    EXPECT_FALSE(editor.Save());
    EXPECT_EQ(S(editor.StatusText()), "Podaj polski numer rachunku NRB (26 cyfr) z poprawną sumą kontrolną.");
    editor.NumberEdit()->setText(CompanyAccountA);
    EXPECT_FALSE(editor.Save());
    EXPECT_EQ(S(editor.StatusText()), "Nie zapisano rachunku: Ten rachunek jest już zapisany w firmie.");
}

TEST_F(FormatWindows, ListCopiesAndProtectsBuiltIns)
{
    TfrmTransferFormats w;
    QStringList offered;
    // The name is recorded before anything else, with a suffix when opened for preview. Comparing
    // the last entry with a plain name therefore also proves that a copy was offered for editing.
    // The hook saves the format itself and returns true.
    w.EditFormat = [&](TTransferFileFormat& f, bool readOnly) {
        offered << f.Name + (readOnly ? QStringLiteral(" [podgląd]") : QString());
        if (readOnly)
            return false;
        Repo->SaveFormat(f);
        return true;
    };
    w.ConfirmFunc = [](const QString&) { return true; };
    w.Initialize(Service.get(), CompanyId, {}, true);
    ASSERT_EQ(w.Formats().size(), 2);
    ASSERT_TRUE(w.SelectFormat(ElixirId));
    EXPECT_EQ(w.EditButton()->text(), QStringLiteral("Podgląd"));
    EXPECT_FALSE(w.DeleteButton()->isEnabled());
    // Called directly, past the disabled button: the method has its own guard for built-in
    // formats, even with the confirmation answered yes.
    EXPECT_FALSE(w.DeleteSelected());
    EXPECT_EQ(S(w.StatusText()), "Formatu wbudowanego nie można usunąć.");
    ASSERT_TRUE(w.CopySelected());
    EXPECT_EQ(S(offered.last()), "Elixir-O (PLI) (kopia)");
    EXPECT_EQ(S(w.StatusText()), "Utworzono format Elixir-O (PLI) (kopia) (kopia formatu Elixir-O (PLI)).");
    // The first copy took the focus, so the built-in has to be selected again; otherwise the copy
    // would be copied. The name "(kopia)" is then taken and the next one gets "(kopia 2)".
    ASSERT_TRUE(w.SelectFormat(ElixirId));
    ASSERT_TRUE(w.CopySelected());
    EXPECT_EQ(S(offered.last()), "Elixir-O (PLI) (kopia 2)");
    EXPECT_EQ(w.Formats().size(), 4);
    EXPECT_EQ(w.EditButton()->text(), QStringLiteral("Zmień"));  // the new copy is focused
    ASSERT_TRUE(w.DeleteSelected()) << S(w.StatusText());
    // Two formats at the start, two copies added, one deleted: 2 + 2 - 1 = 3.
    EXPECT_EQ(w.Formats().size(), 3);

    TfrmTransferFormats view;
    view.Initialize(Service.get(), CompanyId, {}, false);
    EXPECT_EQ(S(view.StatusText()), "Brak uprawnień do zmian - tylko podgląd formatów.");
    EXPECT_FALSE(view.NewButton()->isEnabled());
    EXPECT_FALSE(view.CopyButton()->isEnabled());
}

TEST_F(FormatWindows, EditorChecksMovesTheCaretPreviewsAndSaves)
{
    TfrmTransferFormat w;
    w.show();
    w.Initialize(Service.get(), NewTransferFileFormat(), false, CompanyId, {});
    EXPECT_EQ(w.EncodingCombo()->currentText(), QStringLiteral("Windows-1250"));
    EXPECT_EQ(w.ExtensionEdit()->text(), QStringLiteral("txt"));
    w.NameEdit()->setText(QStringLiteral("Mój format"));
    w.LineMemo()->setPlainText(QStringLiteral("{LP};{KWOTA};{KWOTAA}\r\n\r\n"));
    EXPECT_FALSE(w.Check());
    EXPECT_EQ(S(w.StatusText()), "Pozycja - Znak 14: Nieznany mnemonik {KWOTAA}.");
    EXPECT_EQ(w.ActiveTemplate(), w.LineMemo());
    // {LP} takes 4 characters, {KWOTA} 7 and the two semicolons 2, so the faulty placeholder
    // starts at offset 13. The message counts from one and says 14.
    EXPECT_EQ(w.LineMemo()->textCursor().position(), 13);  // before the unknown placeholder

    w.SetActiveTemplate(w.HeaderMemo());
    // KWOTA belongs to a single transfer and has no meaning in a header. A refused mnemonic leaves
    // the memo untouched, whereas SUMA, a total, is accepted.
    EXPECT_FALSE(w.InsertMnemonic(QStringLiteral("KWOTA")));
    EXPECT_EQ(S(w.StatusText()), "Mnemonik {KWOTA} dotyczy przelewu - można go użyć tylko w szablonie pozycji.");
    EXPECT_TRUE(w.HeaderMemo()->toPlainText().isEmpty());
    w.SetActiveTemplate(w.HeaderMemo());
    EXPECT_TRUE(w.InsertMnemonic(QStringLiteral("SUMA")));
    EXPECT_EQ(w.HeaderMemo()->toPlainText(), QStringLiteral("{SUMA}"));

    w.LineMemo()->setPlainText(QStringLiteral("{LP};{KWOTA}  \n\n"));
    ASSERT_TRUE(w.Preview()) << S(w.StatusText());
    // No transfer ids were passed to Initialize, so the preview runs on sample data and says so.
    EXPECT_EQ(S(w.StatusText()), "Podgląd: 4 wiersze, Windows-1250, CR LF (Windows), dane przykładowe.");
    // Line breaks at the end of a template are removed, but the two trailing spaces stay, since in
    // a file format they can be part of the record.
    EXPECT_EQ(w.GetFormat().LineTemplate, QStringLiteral("{LP};{KWOTA}  "));
    ASSERT_TRUE(w.Save()) << S(w.StatusText());
    EXPECT_NE(w.FileFormat().Id, 0);

    // A second format of that name is refused by the storage.
    TfrmTransferFormat again;
    again.Initialize(Service.get(), NewTransferFileFormat(), false, CompanyId, {});
    // Differs from the stored name only in letter case, so names are compared without regard to
    // it. The template below is valid, which leaves the name as the reason for refusal.
    again.NameEdit()->setText(QStringLiteral("mój FORMAT"));
    again.LineMemo()->setPlainText(QStringLiteral("{LP}"));
    EXPECT_FALSE(again.Save());
    EXPECT_EQ(S(again.StatusText()), "Nie zapisano formatu: Format o nazwie \"mój FORMAT\" już istnieje.");
}

TEST_F(FormatWindows, BuiltInOpensReadOnlyAndPreviewsSelectedTransfers)
{
    const TTransfer a = Approved("10");
    const TTransfer b = Approved("20");
    TTransferFileFormat elixir;
    ASSERT_TRUE(Repo->FindFormat(ElixirId, elixir));
    TfrmTransferFormat w;
    // Read-only is passed as false; the window turns it on itself because the format is built in.
    // The two ids give the preview its count and its data.
    w.Initialize(Service.get(), elixir, false, CompanyId, {a.Id, b.Id});
    EXPECT_TRUE(w.ReadOnly());
    EXPECT_EQ(w.SubtitleLabel()->text(), QStringLiteral("Format wbudowany - tylko podgląd (do zmian utwórz kopię)"));
    EXPECT_FALSE(w.SaveButton()->isEnabled());
    EXPECT_TRUE(w.LineMemo()->isReadOnly());
    EXPECT_EQ(w.PreviewButton()->text(), QStringLiteral("Podgląd (2)"));
    ASSERT_TRUE(w.Preview());
    EXPECT_EQ(S(w.StatusText()), "Podgląd: 2 wiersze, Windows-1250, CR LF (Windows), przelewów 2.");
    EXPECT_TRUE(w.PreviewMemo()->toPlainText().startsWith(QStringLiteral("110,")));
    // An exact count: adding or removing a mnemonic means changing this number too.
    EXPECT_EQ(w.Mnemonics().size(), 38);
}
