/*
 * Runs the editor of one transfer file format. Initialize copies a format into the controls,
 * GetFormat reads them back into a normalized value, and Check, Preview and Save work on that
 * value. When validation fails, FocusError uses the message text to find the memo and caret
 * position to show. FActiveTemplate remembers the template memo in use, so a mnemonic chosen in
 * the grid lands there. FFormat holds the format as opened and is replaced only after a successful
 * save; Execute hands it to its caller from there.
 */
#include "transfers/windows/uTransferFormatForm.h"
#include "base/uPolishText.h"

#include "ui/uAppGridRecords.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <memory>

namespace {

// The lambda runs once, on the first call, and later calls share its result. The constructor uses
// these columns both to set up the grid and to load it, so headings and cell values come from one
// definition.
const TAppGridColumns<TTransferMnemonic>& MnemonicColumns()
{
    static const TAppGridColumns<TTransferMnemonic> columns = [] {
        TAppGridColumns<TTransferMnemonic> c;
        // This column shows the output of Placeholder, which is also what InsertMnemonic writes,
        // so the list displays exactly the text that will be inserted.
        c.Add(QStringLiteral("Mnemonik"), TAppValueType::String,
              [](const TTransferMnemonic& m) { return TTransferMnemonicHelper::Placeholder(m); }, {.Width = 150})
            .Add(QStringLiteral("Gdzie"), TAppValueType::String,
                 [](const TTransferMnemonic& m) { return TTransferMnemonicHelper::ScopeCaption(m.Scope); },
                 {.Width = 70})
            .Add(QStringLiteral("Typ"), TAppValueType::String,
                 [](const TTransferMnemonic& m) { return TTransferMnemonicHelper::KindCaption(m.Kind); },
                 {.Width = 55})
            .Add(QStringLiteral("Opis"), TAppValueType::String, &TTransferMnemonic::Description, {.Width = 260});
        return c;
    }();
    return columns;
}

// Built once, like MnemonicColumns. The form never reads a selection from this grid: modifiers are
// listed for reference and typed into the placeholder by hand.
const TAppGridColumns<TTransferModifierInfo>& ModifierColumns()
{
    static const TAppGridColumns<TTransferModifierInfo> columns = [] {
        TAppGridColumns<TTransferModifierInfo> c;
        c.Add(QStringLiteral("Modyfikator"), TAppValueType::String, &TTransferModifierInfo::Syntax, {.Width = 130})
            .Add(QStringLiteral("Opis"), TAppValueType::String, &TTransferModifierInfo::Description,
                 {.Width = 320, .Kind = TAppColumnKind::Memo});
        return c;
    }();
    return columns;
}

// The template text without its trailing line breaks (trailing spaces stay).
QString TemplateText(const QPlainTextEdit* memo)
{
    // A memo with "A;B " followed by two line breaks gives "A;B ", and one holding only line
    // breaks gives an empty string. Cutting only at the end keeps the offsets of the remaining
    // characters, which matters when FocusError maps a character number back onto the memo.
    QString text = memo->toPlainText();
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

QPlainTextEdit* TemplateMemo(TAppCodeForm* form, TAppLayoutGroup* group, const QString& caption, const QString& hint)
{
    QPlainTextEdit* memo = form->AddMemo(group, caption, 70);
    // Without wrapping, one template line stays one visible row, so a line break on screen is a
    // real one in the file layout.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Consolas"), 10);
    // The style hint makes Qt look for another monospaced font where Consolas is not installed.
    font.setStyleHint(QFont::Monospace);
    memo->setFont(font);
    memo->setToolTip(hint);
    return memo;
}

}  // namespace

// Builds the controls and fills both catalogues, but loads no format and leaves FService null, so
// Initialize has to run before the dialog is of use for saving.
TfrmTransferFormat::TfrmTransferFormat(QWidget* owner)
    : TTransferCodeForm(owner, QStringLiteral("Format pliku przelewów"))
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmTransferFormat"));
    setWindowTitle(QStringLiteral("Format pliku przelewów"));
    TAppLayoutGroup* columns = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    TAppLayoutGroup* left = AddPanel(columns, TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* right = AddPanel(columns, TAppLayoutDirection::ldVertical);

    TAppLayoutGroup* format = AddGroup(left, QStringLiteral("Format pliku"), TAppLayoutDirection::ldVertical);
    edName = AddText(format, QStringLiteral("Nazwa:"), 100);
    edDescription = AddText(format, QStringLiteral("Opis:"), 250);
    TAppLayoutGroup* row = AddPanel(format, TAppLayoutDirection::ldHorizontal);
    QStringList encodings;
    // Captions are added in enum order because Initialize and GetFormat convert between combo
    // index and enum value with a plain cast. This needs teUtf8 to be 0 and the values up to
    // teAscii to have no gaps.
    for (int e = teUtf8; e <= teAscii; ++e)
        encodings << TTransferEncodingHelper::Caption(TTransferEncoding(e));
    cbEncoding = AddCombo(row, QStringLiteral("Kodowanie:"), encodings, 200);
    // Index 0 is CRLF and index 1 is LF. Initialize selects 1 for tlbLf and GetFormat casts the
    // index back, so this order has to agree with the enum values.
    cbLineBreak = AddCombo(row, QStringLiteral("Koniec linii:"),
                           {TTransferLineBreakHelper::Caption(tlbCrLf), TTransferLineBreakHelper::Caption(tlbLf)}, 140);
    edExtension = AddText(row, QStringLiteral("Rozszerzenie:"), 10, 70);
    edExtension->setToolTip(QStringLiteral("Rozszerzenie pliku bez kropki, np. pli, csv, txt"));
    // The textEdited signal comes from user edits only, so the setText call inside does not start
    // the handler again. Since setText moves the caret to the end, its position is saved first:
    // typing X inside "pi" gives "pXi" with the caret at 2, and the result is "pxi" with the caret
    // still at 2.
    connect(edExtension, &QLineEdit::textEdited, edExtension, [this](const QString& text) {
        const int caret = edExtension->cursorPosition();
        edExtension->setText(text.toLower());
        edExtension->setCursorPosition(caret);
    });
    chkActive = AddCheck(row, QStringLiteral("Aktywny"));

    TAppLayoutGroup* templates = AddGroup(left, QStringLiteral("Szablony (mnemoniki {NAZWA|MODYFIKATOR:argument})"),
                                          TAppLayoutDirection::ldVertical);
    memHeader = TemplateMemo(this, templates, QStringLiteral("Nagłówek:"),
                             QStringLiteral("Wiersze na początku pliku (opcjonalnie) - tylko mnemoniki pliku"));
    memLine = TemplateMemo(this, templates, QStringLiteral("Pozycja:"),
                           QStringLiteral("Wiersze dla każdego przelewu - mnemoniki pliku i pozycji"));
    memFooter = TemplateMemo(this, templates, QStringLiteral("Stopka:"),
                             QStringLiteral("Wiersze na końcu pliku (opcjonalnie) - tylko mnemoniki pliku"));
    // Clicking the mnemonics grid or the insert button can take the focus from a memo before the
    // insertion happens, so eventFilter records each memo as it gains the focus.
    for (QPlainTextEdit* memo : {memHeader, memLine, memFooter})
        memo->installEventFilter(this);
    TAppLayoutGroup* checkRow = AddPanel(templates, TAppLayoutDirection::ldHorizontal);
    btnCheck = AddButton(checkRow, QStringLiteral("Sprawdź"), TAppIcon::aiVerify, [this] { Check(); });
    btnPreview = AddButton(checkRow, QStringLiteral("Podgląd"), TAppIcon::aiSearch, [this] { Preview(); });

    TAppLayoutGroup* preview = AddGroup(left, QStringLiteral("Podgląd pliku"), TAppLayoutDirection::ldVertical);
    memPreview = AddMemo(preview, QString(), 120);
    memPreview->setReadOnly(true);
    memPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Takes the font from memLine, so the template memos have to be created before this point.
    memPreview->setFont(memLine->font());

    TAppLayoutGroup* mnemonics = AddGroup(right, QStringLiteral("Mnemoniki"), TAppLayoutDirection::ldVertical);
    AddGrid(mnemonics, FMnemonicsView, 260);
    SetGridColumns(FMnemonicsView, MnemonicColumns());
    KeepUngrouped(FMnemonicsView);
    btnInsert = AddButton(mnemonics, QStringLiteral("Wstaw"), TAppIcon::aiAdd, [this] { InsertFocusedMnemonic(); });
    AttachTransferListGestures(FMnemonicsView, {.DoubleClick = [this] { InsertFocusedMnemonic(); }});
    TAppLayoutGroup* modifiers = AddGroup(right, QStringLiteral("Modyfikatory (kolejno od lewej, np. {TYTUL|BEZ_PL|MAX:35})"),
                                          TAppLayoutDirection::ldVertical);
    AddGrid(modifiers, FModifiersView, 220);
    SetGridColumns(FModifiersView, ModifierColumns());
    KeepUngrouped(FModifiersView);

    // The dialog closes with mrOk only when Save succeeds. Otherwise it stays open with the user's
    // input still in the controls.
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            done(mrOk);
    });
    btnSave->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    // SelectedMnemonic uses the focused record number as an index into FMnemonics, so the grid has
    // to be loaded from this same list in the same order.
    FMnemonics = TransferMnemonics();
    LoadGridRecords(FMnemonicsView, MnemonicColumns(), FMnemonics);
    FMnemonicsView->FocusRecord(0);
    LoadGridRecords(FModifiersView, ModifierColumns(), TransferModifiers());
    // The line template is the starting target because it accepts both file and transfer
    // mnemonics, while the header and footer accept only the former.
    FActiveTemplate = memLine;
    ClearStatus();
    resize(1180, 760);
    setMinimumSize(1000, 640);
    ScaleForm(this);
}

TfrmTransferFormat::~TfrmTransferFormat() = default;

// The format argument is both input and result. It is overwritten with FFormat only when the
// dialog ends with mrOk, so cancelling leaves the caller's copy as it was.
bool TfrmTransferFormat::Execute(TTransferService* service, TTransferFileFormat& format, bool readOnly,
                                 qint32 companyId, const TTransferIds& ids)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmTransferFormat>();
    form->Initialize(service, format, readOnly, companyId, ids);
    if (form->exec() != mrOk)
        return false;
    format = form->FFormat;
    return true;
}

// Keeps a full copy in FFormat besides filling the controls, so that values without a control of
// their own, such as Id and BuiltIn, are still there when GetFormat builds its result.
void TfrmTransferFormat::Initialize(TTransferService* service, const TTransferFileFormat& format, bool readOnly,
                                    qint32 companyId, const TTransferIds& ids)
{
    FService = service;
    FFormat = format;
    // A built-in format is locked even when the caller asks for an editable one. Besides setting
    // the controls, the flag is tested again in InsertMnemonic and Save, which can be called
    // without going through the buttons.
    FReadOnly = readOnly || format.BuiltIn;
    FCompanyId = companyId;
    FIds = ids;
    edName->setText(format.Name);
    edDescription->setText(format.Description);
    // An encoding value beyond the combo's entries shows the first entry instead.
    cbEncoding->setCurrentIndex(int(format.Encoding) < cbEncoding->count() ? int(format.Encoding) : 0);
    cbLineBreak->setCurrentIndex(format.LineBreak == tlbLf ? 1 : 0);
    edExtension->setText(format.FileExtension);
    // A format with Id 0, not stored yet, starts ticked even if its Active field is false.
    chkActive->setChecked(format.Active || format.Id == 0);
    memHeader->setPlainText(format.HeaderTemplate);
    memLine->setPlainText(format.LineTemplate);
    memFooter->setPlainText(format.FooterTemplate);
    memPreview->clear();
    SubtitleLabel()->setText(format.BuiltIn ? QStringLiteral("Format wbudowany - tylko podgląd (do zmian utwórz kopię)")
                             : format.Id != 0 ? QStringLiteral("Zmiana formatu pliku")
                                              : QStringLiteral("Nowy format pliku"));
    // The element type is spelled out because the braces mix several widget classes. The template
    // memos are missing here on purpose: they become read-only below instead of disabled, so their
    // text can still be selected and copied, and checking and previewing remain available.
    for (QWidget* w : std::initializer_list<QWidget*>{edName, edDescription, cbEncoding, cbLineBreak, edExtension,
                                                      chkActive, btnInsert, btnSave})
        w->setEnabled(!FReadOnly);
    for (QPlainTextEdit* memo : {memHeader, memLine, memFooter})
        memo->setReadOnly(FReadOnly);
    if (ids.isEmpty()) {
        btnPreview->setText(QStringLiteral("Podgląd"));
        btnPreview->setToolTip(QStringLiteral("Treść pliku dla danych przykładowych (przelew zwykły, MPP i podatkowy)"));
    } else {
        btnPreview->setText(QStringLiteral("Podgląd (%1)").arg(ids.size()));
        btnPreview->setToolTip(QStringLiteral("Treść pliku dla zaznaczonych przelewów"));
    }
    FActiveTemplate = memLine;
    if (format.BuiltIn)
        SetStatus(QStringLiteral("Format wbudowany nie podlega zmianom - możesz go skopiować na liście formatów."),
                  false);
}

TTransferFileFormat TfrmTransferFormat::GetFormat() const
{
    TTransferFileFormat f = FFormat;
    f.Name = edName->text();
    f.Description = edDescription->text();
    f.FileExtension = edExtension->text();
    f.Active = chkActive->isChecked();
    // With nothing selected currentIndex returns -1; the lower bound of 0 turns that into the
    // first entry instead of a negative enum value.
    f.Encoding = TTransferEncoding(std::max(0, cbEncoding->currentIndex()));
    f.LineBreak = TTransferLineBreak(std::max(0, cbLineBreak->currentIndex()));
    f.HeaderTemplate = TemplateText(memHeader);
    f.LineTemplate = TemplateText(memLine);
    f.FooterTemplate = TemplateText(memFooter);
    return TTransferFileFormatHelper::Normalized(f);
}

// Only observes: the event goes on to the base class in every case. For an object that is not a
// QPlainTextEdit the cast gives null, which SetActiveTemplate ignores.
bool TfrmTransferFormat::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn)
        SetActiveTemplate(qobject_cast<QPlainTextEdit*>(o));
    return TTransferCodeForm::eventFilter(o, e);
}

// Ignores pointers other than the three template memos. Together with the initial memLine this
// keeps FActiveTemplate non-null after construction, which InsertMnemonic and FocusError rely on.
void TfrmTransferFormat::SetActiveTemplate(QPlainTextEdit* memo)
{
    if (memo == memHeader || memo == memLine || memo == memFooter)
        FActiveTemplate = memo;
}

// Returns false and leaves the argument untouched when no valid record is focused.
bool TfrmTransferFormat::SelectedMnemonic(TTransferMnemonic& mnemonic) const
{
    const int record = FMnemonicsView->FocusedRecord();
    if (record < 0 || record >= FMnemonics.size())
        return false;
    mnemonic = FMnemonics[record];
    return true;
}

void TfrmTransferFormat::InsertFocusedMnemonic()
{
    TTransferMnemonic m;
    if (!SelectedMnemonic(m)) {
        SetStatus(QStringLiteral("Zaznacz mnemonik na liście."), true);
        return;
    }
    InsertMnemonic(m.Name);
}

// Returns false with the templates unchanged when the form is read-only, the name is not in the
// catalogue, or the mnemonic does not fit the active template. The read-only case sets no status
// message.
bool TfrmTransferFormat::InsertMnemonic(const QString& name)
{
    if (FReadOnly)
        return false;
    TTransferMnemonic m;
    if (!FindTransferMnemonic(name, m)) {
        SetStatus(QStringLiteral("Nieznany mnemonik %1.").arg(name), true);
        return false;
    }
    const QString placeholder = TTransferMnemonicHelper::Placeholder(m);
    // A mnemonic with line scope describes a single transfer, so the header and footer refuse it.
    // Other scopes may go into any of the three templates.
    if (m.Scope == msLine && FActiveTemplate != memLine) {
        SetStatus(QStringLiteral("Mnemonik %1 dotyczy przelewu - można go użyć tylko w szablonie pozycji.")
                      .arg(placeholder),
                  true);
        return false;
    }
    // Inserts at the caret and replaces any selected text. Returning the focus lets the user go on
    // typing right after the placeholder.
    FActiveTemplate->insertPlainText(placeholder);
    if (FActiveTemplate->isEnabled())
        FActiveTemplate->setFocus();
    SetStatus(QStringLiteral("Wstawiono ") + placeholder + QStringLiteral(" - ") + m.Description, false);
    return true;
}

// Depends on the wording of the validation message: its first word selects the memo, and the
// number after "Znak" gives the character. Rewording those messages would stop the caret from
// moving. A message with another beginning leaves the focus and caret alone.
void TfrmTransferFormat::FocusError(const QString& message)
{
    if (message.startsWith(QStringLiteral("Nagłówek")))
        SetActiveTemplate(memHeader);
    else if (message.startsWith(QStringLiteral("Pozycja")))
        SetActiveTemplate(memLine);
    else if (message.startsWith(QStringLiteral("Stopka")))
        SetActiveTemplate(memFooter);
    else
        return;
    static const QRegularExpression position(QStringLiteral("Znak (\\d+)"));
    const QRegularExpressionMatch match = position.match(message);
    if (match.hasMatch()) {
        QTextCursor cursor = FActiveTemplate->textCursor();
        // The message counts characters from 1 and the cursor from 0, so "Znak 5" gives offset 4.
        // The offset is held between 0 and the text length, since QTextCursor rejects positions
        // outside the document.
        const int offset = std::min(match.captured(1).toInt() - 1, int(FActiveTemplate->toPlainText().size()));
        cursor.setPosition(std::max(0, offset));
        FActiveTemplate->setTextCursor(cursor);
    }
    if (FActiveTemplate->isEnabled())
        FActiveTemplate->setFocus();
}

// Validates the current control contents without storing anything. Save calls it first, so both
// report errors in the same way.
bool TfrmTransferFormat::Check()
{
    QString message;
    if (TTransferFileFormatHelper::Validate(GetFormat(), message)) {
        SetStatus(QStringLiteral("Format jest poprawny."), false);
        return true;
    }
    SetStatus(message, true);
    FocusError(message);
    return false;
}

// Validates before rendering, and clears the old preview on failure so that it cannot be mistaken
// for the output of the current templates. It does not test FReadOnly, so locked formats can be
// previewed too.
bool TfrmTransferFormat::Preview()
{
    const TTransferFileFormat f = GetFormat();
    QString message;
    if (!TTransferFileFormatHelper::Validate(f, message)) {
        memPreview->clear();
        SetStatus(message, true);
        FocusError(message);
        return false;
    }
    try {
        // Without a service the file is rendered here from sample data.
        const QString text =
            FService ? FService->Preview(f, FCompanyId, FIds) : RenderTransferFile(f, SampleExportData());
        memPreview->setPlainText(text);
        // Counting line feeds suits both line break settings, as a CRLF pair contains exactly one.
        const qsizetype lines = text.count(u'\n');
        SetStatus(QStringLiteral("Podgląd: %1 %2, %3, %4%5.")
                      .arg(lines)
                      .arg(PolishCountWord(lines, u"wiersz", u"wiersze", u"wierszy"))
                      .arg(TTransferEncodingHelper::Caption(f.Encoding), TTransferLineBreakHelper::Caption(f.LineBreak),
                           FIds.isEmpty() ? QStringLiteral(", dane przykładowe")
                                          : QStringLiteral(", przelewów %1").arg(FIds.size())),
                  false);
        return true;
    } catch (const std::exception& e) {
        memPreview->clear();
        SetStatus(QStringLiteral("Nie można przygotować podglądu: ") + ExceptionMessage(e), true);
        return false;
    }
}

// Returns false without a message when the form is read-only or has no service; a validation or
// storage failure is shown in the status.
bool TfrmTransferFormat::Save()
{
    if (FReadOnly || !FService)
        return false;
    if (!Check())
        return false;
    TTransferFileFormat f = GetFormat();
    try {
        FService->Repository()->SaveFormat(f);
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie zapisano formatu: ") + ExceptionMessage(e), true);
        return false;
    }
    // Reached only when SaveFormat has not thrown, so after a failed save FFormat still holds the
    // previous state.
    FFormat = f;
    SetStatus(QStringLiteral("Zapisano format: ") + f.Name + u'.', false);
    return true;
}
