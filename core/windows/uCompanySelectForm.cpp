/*
 * Lists the companies of a repository in a modal window and hands the chosen one back. Execute
 * sets the callbacks, loads the list through Initialize and, once the window has ended with mrOk,
 * reads the focused company. LoadCompanies fills FCompanies and the grid together, so a record
 * number of the grid is also an index into FCompanies. Changes of focus or data lead to
 * UpdateInfo, which sets the buttons and the side text. Button, double click and Enter share
 * ConfirmSelection, and adding or editing ends in a reload that focuses the company just stored.
 */
#include "core/windows/uCompanySelectForm.h"

#include "base/uPolishText.h"
#include "core/uCompanyRepository.h"
#include "core/windows/uWindowCommand.h"
#include "ui/uAppGrid.h"
#include "ui/uAppTheme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

enum { colId, colShortName, colIdentity, colKind };

// Serves both as the side text while nothing is focused and as the refusal when a command needs a
// company.
const QString ChooseFromList = QStringLiteral("Wybierz firmę z listy.");

QString NoCompanyRightMessage()
{
    return QStringLiteral("Dodawanie firm i zmiana ich danych wymagają uprawnienia do funkcji „%1” - nadaje je "
                          "administrator w oknie użytkownika (zakładka „Uprawnienia”).")
        .arg(QString::fromUtf16(CompanyDataFunctionCaption));
}

}  // namespace

// Builds the window without a repository; Initialize supplies it later, so handlers made here must
// read FRepository when they run and not keep its value.
TfrmCompanySelect::TfrmCompanySelect(QWidget* owner) : TAppCodeForm(owner, QStringLiteral("Wybór firmy"))
{
    setObjectName(QStringLiteral("frmCompanySelect"));

    TAppLayoutGroup* companies = AddGroup(FBody, QStringLiteral("Firmy"), TAppLayoutDirection::ldHorizontal);
    companies->setObjectName(QStringLiteral("grpCompanies"));
    companies->SetAlignVert(TAppAlignVert::avClient);
    grdCompanies = AddGrid(companies, tvCompanies, 200);
    grdCompanies->setObjectName(QStringLiteral("grdCompanies"));
    tvCompanies->EmptyText = QStringLiteral("Brak firm w bazie danych.");
    // The columns take their values from a member, a static function or a lambda, each working on
    // a TCompany of FCompanies. The hidden id column carries no summary.
    FColumns.Add(QStringLiteral("Id"), TAppValueType::Integer, &TCompany::Id,
                 {.FieldName = QStringLiteral("id"), .Hidden = true, .Summary = TAppColumnSummary::None})
        .Add(QStringLiteral("Firma"), TAppValueType::String, &TCompany::ShortName,
             {.FieldName = QStringLiteral("nazwa_skrocona"), .Width = 160})
        .Add(QStringLiteral("NIP / e-mail"), TAppValueType::String, &TfrmCompanySelect::IdentityText,
             {.FieldName = QStringLiteral("identyfikator"), .Width = 140})
        .Add(QStringLiteral("Rodzaj"), TAppValueType::String,
             [](const TCompany& c) { return TCompanyKindHelper::Caption(c.Kind); },
             {.FieldName = QStringLiteral("rodzaj"), .Width = 230});
    SetGridColumns(tvCompanies, FColumns);

    TAppLayoutGroup* side = AddPanel(companies, TAppLayoutDirection::ldVertical);
    side->setObjectName(QStringLiteral("grpSide"));
    side->SetAlignHorz(TAppAlignHorz::ahLeft);
    side->SetAlignVert(TAppAlignVert::avClient);
    btnNew = AddButton(side, QStringLiteral("Nowa firma"), TAppIcon::aiAdd,
                       [this] { RunWindowCommand([this] { AddCompany(); }); }, 170);
    btnEdit = AddButton(side, QStringLiteral("Dane firmy"), TAppIcon::aiSettings,
                        [this] { RunWindowCommand([this] { EditSelected(); }); }, 170);
    lblInfo = AddLabel(side, QString(), true);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setFixedWidth(170);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (TAppLayoutItem* item = LayoutItemOf(lblInfo))
        item->SetAlignVert(TAppAlignVert::avClient);

    // The window closes with mrOk only after ConfirmSelection agreed, which is what lets Execute
    // expect a focused company afterwards.
    btnSelect = AddFooterButton(QStringLiteral("Wybierz"), TAppIcon::aiOk, [this] {
        RunWindowCommand([this] {
            if (ConfirmSelection())
                done(mrOk);
        });
    });
    btnSelect->setDefault(true);
    btnCancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, [this] { reject(); });
    btnSelect->setFixedWidth(110);
    btnCancel->setFixedWidth(110);

    QTreeView* tree = tvCompanies->Tree();
    // This holds on to the selection model the tree has now. Qt makes a new one when another model
    // is set on a view, and the connection would then have to be made again.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex&) { UpdateInfo(); });
    connect(tvCompanies, &TAppGridView::DataRefreshed, this, [this] { UpdateInfo(); });
    connect(tree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // ConfirmSelection looks at the focused company, not at the clicked index, so without this
        // test a double click outside the records would accept whatever is focused.
        if (tvCompanies->RecordOfIndex(index) < 0)
            return;
        RunWindowCommand([this] {
            if (ConfirmSelection())
                done(mrOk);
        });
    });
    // Enter on the list chooses the company (the window's own Enter, which
    // says why when there is none to choose).
    BindListKeys(tvCompanies, {.Add = btnNew, .EnterToWindow = true});
    // The info takes the new colours with the theme (the status does so in
    // the base window); the label owns this listener.
    AddThemeListener(lblInfo, [this] { UpdateInfo(); });

    // Without the edit right the company's data are shown read-only.
    EditCompany = [this](TCompany& company) {
        // Repository, lookup and right are read at the moment of editing, so values set after the
        // constructor take effect.
        return TfrmCompany::Execute(company, FRepository, RegistryLookup, this, !MayEdit());
    };
    resize(840, 480);
    SetStatus(QString());
    UpdateInfo();
}

// Runs the window from start to result. Only the id of the given company is used, to place the
// focus; the rest of it is neither shown nor compared.
bool TfrmCompanySelect::Execute(TCompanyRepository* repository, TCompany& company,
                                const TCompanyRegistryLookupFunc& registryLookup, const TCompanyFilterFunc& filter,
                                QWidget* owner, bool atStart)
{
    InitializeAppUi();
    TfrmCompanySelect form(owner ? owner : QApplication::activeWindow());
    if (atStart)
        form.LeaveQuestion = EndProgramQuestion();
    // The filter must be set before Initialize, because that call already loads the list through
    // it.
    form.RegistryLookup = registryLookup;
    form.Filter = filter;
    form.Initialize(repository, company.Id);
    if (form.exec() != mrOk)
        return false;
    // SelectedCompany empties its argument when it fails; the local copy keeps the caller's
    // company untouched in that case.
    TCompany chosen;
    if (!form.SelectedCompany(chosen))
        return false;
    company = chosen;
    return true;
}

void TfrmCompanySelect::Initialize(TCompanyRepository* repository, qint32 selectedId)
{
    // Set first: MayAdd and LoadCompanies below both read it.
    FRepository = repository;
    // Adding and changing a company need the user's right (the register
    // refuses them too); without it the buttons are not offered at all.
    btnNew->setVisible(MayAdd());
    btnEdit->setVisible(true);  // read-only without the edit right
    LoadCompanies(selectedId);
}

// Without a repository both rights count as given, as there is no register to ask.
bool TfrmCompanySelect::MayAdd() const { return !FRepository || FRepository->Access().MayAdd; }

bool TfrmCompanySelect::MayEdit() const { return !FRepository || FRepository->Access().MayEdit; }

QString TfrmCompanySelect::IdentityText(const TCompany& company)
{
    if (company.Kind == ckRevenueRecords)
        return company.Email;
    return QStringLiteral("NIP ") + company.FormattedNip();
}

// Rebuilds the list and the count of companies left out by the filter, then restores the focus by
// id, since record numbers may change with each load.
void TfrmCompanySelect::LoadCompanies(qint32 selectedId)
{
    FCompanies.clear();
    FHiddenCount = 0;
    const TCompanies all = FRepository ? FRepository->GetCompanies() : TCompanies();
    for (const TCompany& c : all) {
        // Companies added in this window pass before the filter is asked. With three companies, of
        // which the filter refuses two and one of those was added here, two are listed and
        // FHiddenCount is 1.
        if (!Filter || FAddedIds.contains(c.Id) || Filter(c))
            FCompanies.append(c);
        else
            ++FHiddenCount;
    }
    LoadGridRecords(tvCompanies, FColumns, FCompanies);
    // When the wanted company is not listed, the focus goes to the first record the grid's own
    // filter shows, or to record 0 when it shows none.
    if (!FCompanies.isEmpty() && TCompanyArrayHelper::IndexOfId(FCompanies, selectedId) < 0) {
        const auto& shown = tvCompanies->FilteredRecords();
        tvCompanies->FocusRecord(shown.empty() ? 0 : shown.front());
    }
    // For an id that is not listed this leaves the focus set above as it is and just refreshes the
    // side text.
    SelectById(selectedId);
}

bool TfrmCompanySelect::SelectById(qint32 id)
{
    const int index = TCompanyArrayHelper::IndexOfId(FCompanies, id);
    const bool found = index >= 0 && tvCompanies->FocusRecord(index);
    UpdateInfo();
    return found;
}

bool TfrmCompanySelect::SelectedCompany(TCompany& company) const
{
    const TCompany* focused = FocusedGridItem(tvCompanies, FCompanies);
    // An id below 1 does not count as a stored company, so it is refused like a missing focus.
    if (!focused || focused->Id < 1) {
        company = TCompany{};
        return false;
    }
    company = *focused;
    return true;
}

// The colour is fixed in the label's palette at the time of the call, which is why a change of
// theme has to run UpdateInfo again.
void TfrmCompanySelect::SetInfo(const QString& text, const QColor& color)
{
    lblInfo->setText(text);
    QPalette p = lblInfo->palette();
    p.setColor(QPalette::WindowText, color);
    lblInfo->setPalette(p);
}

void TfrmCompanySelect::UpdateInfo()
{
    TCompany company;
    const bool selected = SelectedCompany(company);
    btnEdit->setEnabled(selected);
    btnSelect->setEnabled(selected);
    // Tested before the other empty cases: companies do exist here, but the filter kept all of
    // them back, so saying that the database has none would be wrong.
    if (FCompanies.isEmpty() && FHiddenCount > 0) {
        SetInfo(QStringLiteral("Nie masz dostępu do żadnej firmy z bazy danych - firmy przydziela administrator w "
                               "oknie użytkownika (zakładka „Firmy”)."),
                WarningTextColor());
    } else if (FCompanies.isEmpty() && !MayAdd()) {
        // The button is not there for him: he is told who adds companies.
        SetInfo(QStringLiteral("Brak firm w bazie danych - firmę doda administrator programu."), NormalTextColor());
    } else if (FCompanies.isEmpty()) {
        SetInfo(QStringLiteral("Brak firm w bazie danych - dodaj pierwszą firmę przyciskiem „Nowa firma”."),
                NormalTextColor());
    } else if (selected) {
        QString text = TCompanyKindHelper::Caption(company.Kind);
        if (!company.Nip.isEmpty())
            text += QStringLiteral("\r\nNIP: ") + company.FormattedNip();
        if (!company.Email.isEmpty())
            text += QStringLiteral("\r\nE-mail: ") + company.Email;
        SetInfo(text, NormalTextColor());
    } else {
        SetInfo(ChooseFromList, NormalTextColor());
    }
}

// Takes the company by value because the dialog replaces it with the stored record; the new id is
// known only after EditCompany returns.
bool TfrmCompanySelect::EditAndReload(TCompany company, const QString& statusFormat)
{
    if (!EditCompany || !EditCompany(company))
        return false;
    // Must come before the reload, or the filter could drop the company just added.
    if (!FAddedIds.contains(company.Id))
        FAddedIds.append(company.Id);
    LoadCompanies(company.Id);
    SetStatus(EndSentence(statusFormat.arg(company.ShortName)), false);
    return true;
}

bool TfrmCompanySelect::AddCompany()
{
    // The hidden button does not stop a direct call, so the right is checked here as well.
    if (!MayAdd()) {
        SetStatus(NoCompanyRightMessage(), true);
        return false;
    }
    return EditAndReload(NewCompany(ckBusiness), QStringLiteral("Dodano firmę %1"));
}

// Does not test the edit right, as the dialog opens read-only without it. The id is not added to
// FAddedIds, so the filter decides anew about the changed company.
bool TfrmCompanySelect::EditSelected()
{
    TCompany company;
    if (!SelectedCompany(company)) {
        SetStatus(ChooseFromList, true);
        return false;
    }
    if (!EditCompany || !EditCompany(company))
        return false;
    LoadCompanies(company.Id);
    SetStatus(EndSentence(QStringLiteral("Zapisano firmę %1").arg(company.ShortName)), false);
    return true;
}

// Only checks and explains; closing the window is left to the callers.
bool TfrmCompanySelect::ConfirmSelection()
{
    TCompany company;
    if (SelectedCompany(company))
        return true;
    SetStatus(FCompanies.isEmpty() ? QStringLiteral("Dodaj firmę, aby rozpocząć pracę.") : ChooseFromList, true);
    return false;
}

QString TfrmCompanySelect::EndProgramQuestion()
{
    return QStringLiteral("Bez wybranej firmy nie można pracować w programie. Zakończyć program?");
}

// Refusing the question keeps the window open. A confirmed choice ends through done(mrOk) and is
// not asked.
void TfrmCompanySelect::reject()
{
    if (!LeaveQuestion.isEmpty() && !Confirm(LeaveQuestion, windowTitle(), false))
        return;
    TAppCodeForm::reject();
}

void TfrmCompanySelect::keyPressEvent(QKeyEvent* e)
{
    // Enter on a focused button presses it (the base window does that).
    const bool onButton = qobject_cast<QAbstractButton*>(focusWidget()) != nullptr;
    // The Enter key of the numeric keypad arrives with KeypadModifier, so it is let in too;
    // combinations such as Ctrl+Enter go on to the base window.
    if (!onButton && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier)) {
        e->accept();
        RunWindowCommand([this] {
            if (ConfirmSelection())
                done(mrOk);
        });
        return;
    }
    TAppCodeForm::keyPressEvent(e);
}

// With the focus on the list, the arrow keys and Enter work at once.
QWidget* TfrmCompanySelect::InitialFocusControl() { return tvCompanies->Tree(); }
