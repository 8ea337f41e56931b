/*
 * Shows the indicator values of one group at a time, marks those in force on a chosen day and
 * lists the values missing for the current period. Choosing a group or date leads to LoadValues,
 * which reads the service into FValues and builds the grid rows in the same order. FGaps feeds
 * both the missing-value rows and the marks in the grid, so UpdateGaps has to run before
 * LoadValues after any change. FLoading silences the tree and date handlers while the code itself
 * sets those controls. Adding, changing and filling a gap all end in EditValue.
 */
#include "domain/indicators/windows/uIndicatorsForm.h"

#include "domain/indicators/windows/uIndicatorValueForm.h"
#include "base/uLog.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppIcons.h"
#include "ui/uAppTheme.h"

#include "base/uDateTexts.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

namespace {

// One grid row. Value points into the form's FValues, so a row must not be used after that list is
// cleared or reloaded.
struct TValueRow {
    const TIndicatorValue* Value;
    bool InForce;
    // The first day of the period whose value follows this one and is missing
    // (null when none is).
    QDate MissingFrom;
};

// Empty for a value not in force, "tak" for one in force, and a longer text when the next period
// has no value. With MissingFrom on 1 January 2027 it reads "tak - brak wartości od 01.01.2027".
QString InForceText(const TValueRow& r)
{
    if (!r.InForce)
        return QString();
    if (!r.MissingFrom.isValid())
        return QStringLiteral("tak");
    return QStringLiteral("tak - brak wartości od %1").arg(FormatAppDate(r.MissingFrom));
}

// "„Name” od 01.01.2027 - stosowana jest wartość 282 600,00 zł od 01.01.2026".
QString GapText(const TIndicatorGap& g)
{
    QString text = QStringLiteral("„%1” od %2").arg(g.Definition.Name, FormatAppDate(g.DueFrom));
    // An invalid Used.ValidFrom means there is no earlier value to fall back on, and the text then
    // says so.
    if (g.Used.ValidFrom.isValid())
        return text + QStringLiteral(" - stosowana jest wartość %1 od %2")
                          .arg(TIndicatorUnitHelper::FormatValue(g.Definition.UnitKind, g.Used.Value),
                               FormatAppDate(g.Used.ValidFrom));
    return text + QStringLiteral(" - program nie ma żadnej wartości");
}

// The column set is built on the first call and reused, so the grid set-up in the constructor and
// the loading in LoadValues work with the same columns.
const TAppGridColumns<TValueRow>& ValueColumns()
{
    static const TAppGridColumns<TValueRow> columns = [] {
        TAppGridColumns<TValueRow> c;
        c.Add(QStringLiteral("Wskaźnik"), TAppValueType::String,
              [](const TValueRow& r) {
                  TIndicatorDefinition d;
                  // Shows the raw code when the definition is unknown, so the row can still be
                  // recognised.
                  return FindIndicatorDefinition(r.Value->Code, d) ? d.Name : r.Value->Code;
              },
              {.Width = 260})
            .Add(QStringLiteral("Obowiązuje od"), TAppValueType::Date, [](const TValueRow& r) { return r.Value->ValidFrom; },
                 {.Width = 90})
            .Add(QStringLiteral("Wartość"), TAppValueType::String,
                 [](const TValueRow& r) { return TIndicatorValueHelper::ValueText(*r.Value); }, {.Width = 110})
            .Add(QStringLiteral("Obowiązuje"), TAppValueType::String, [](const TValueRow& r) { return InForceText(r); },
                 {.Width = 70})
            .Add(QStringLiteral("Źródło"), TAppValueType::String,
                 [](const TValueRow& r) { return TIndicatorSourceHelper::Caption(r.Value->Source); }, {.Width = 60})
            .Add(QStringLiteral("Akt prawny"), TAppValueType::String, [](const TValueRow& r) { return r.Value->LegalAct; },
                 {.Width = 170})
            .Add(QStringLiteral("Wpisał"), TAppValueType::String, [](const TValueRow& r) { return r.Value->EnteredBy; },
                 {.Width = 80});
        return c;
    }();
    return columns;
}

// Turns Enter in the watched widget into a call of the given function. The QObject parent owns the
// filter, so nobody has to delete it.
class TEnterFilter : public QObject {
public:
    TEnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), FOnEnter(std::move(onEnter)) {}
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Key_Return is the main key and Key_Enter the one on the numeric keypad.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FOnEnter();
                // Returning true stops the event here, so the tree does not also react to the key.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
private:
    std::function<void()> FOnEnter;
};

}  // namespace

TfrmIndicators::TfrmIndicators(QWidget* owner) : TAppCodeForm(owner, QStringLiteral("Wskaźniki"))
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmIndicators"));
    // Confirm and Editor are replaceable functions, which lets a caller answer the question or
    // supply the value without a modal window. The leading :: is needed because the member hides
    // the global function of the same name.
    Confirm = [](const QString& text) {
        return ::Confirm(text, QStringLiteral("Usuwanie wartości wskaźnika"), false, QStringLiteral("Usuń"));
    };
    Editor = [](TIndicatorService* service, TIndicatorGroup group, TIndicatorValue& value) {
        return TfrmIndicatorValue::Execute(service, group, value);
    };
    resize(1100, 680);
    setMinimumSize(900, 560);
    // Held until the end of the constructor, so that setting the first date does not start a load
    // from the handlers connected below.
    FLoading = true;

    TAppLayoutGroup* main = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    main->SetAlignVert(TAppAlignVert::avClient);
    TAppLayoutGroup* left = AddGroup(main, QStringLiteral("Wskaźniki"), TAppLayoutDirection::ldVertical);
    left->SetAlignHorz(TAppAlignHorz::ahLeft);
    left->SetAlignVert(TAppAlignVert::avClient);
    tvGroups = new QTreeWidget(this);
    tvGroups->setHeaderHidden(true);
    tvGroups->setAccessibleName(QStringLiteral("Grupy wskaźników"));
    tvGroups->setFixedWidth(250);
    tvGroups->setMinimumHeight(360);
    tvGroups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvGroups->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* root = new QTreeWidgetItem(tvGroups, {QStringLiteral("Wskaźniki")});
    // The children are added in the numeric order of TIndicatorGroup. The selection handler and
    // SelectGroup convert between child index and group on that basis, so another order or an
    // extra item would open the wrong group.
    for (int g = 0; g < IndicatorGroupCount; ++g)
        new QTreeWidgetItem(root, {TIndicatorGroupHelper::Caption(static_cast<TIndicatorGroup>(g))});
    root->setExpanded(true);
    AddItem(left, tvGroups, QString(), TAppAlignHorz::ahClient);

    FTabs = AddGroup(main, QString(), TAppLayoutDirection::ldTabbed);
    FTabs->SetAlignVert(TAppAlignVert::avClient);
    TAppLayoutGroup* values = AddGroup(FTabs, QStringLiteral("Wartości"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar = AddPanel(values, TAppLayoutDirection::ldHorizontal);
    edDate = AddDate(bar, QStringLiteral("Stan na dzień"));
    edDate->setToolTip(
        QStringLiteral("Dzień, dla którego zaznaczane są wartości obowiązujące (kolumna \"Obowiązuje\")"));
    btnUpdate = TAppCodeForm::AddButton(bar, QStringLiteral("Aktualizuj"), TAppIcon::aiDownload, [this] { UpdateFromCatalog(); });
    btnAdd = TAppCodeForm::AddButton(bar, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddValue(); });
    btnEdit = TAppCodeForm::AddButton(bar, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] { EditSelectedValue(); });
    btnDelete = TAppCodeForm::AddButton(bar, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelectedValue(); });
    btnUpdate->setToolTip(QStringLiteral("Dopisuje brakujące wartości wskaźników z katalogu programu"));
    btnAdd->setToolTip(QStringLiteral("Nowa wartość wskaźnika od wybranego dnia"));
    btnEdit->setToolTip(QStringLiteral("Zmienia zaznaczoną wartość wskaźnika"));
    btnDelete->setToolTip(QStringLiteral("Usuwa zaznaczoną wartość wskaźnika"));
    AddGrid(values, tvValues, 360);
    SetGridColumns(tvValues, ValueColumns());
    tvValues->SetShowGroupPanel(false);
    tvValues->GroupingAllowed = false;
    tvValues->EmptyText = QStringLiteral("Brak wartości wskaźników - dodaj wartość lub zaktualizuj wskaźniki.");
    FGridSearch = new TAppGridSearch(this, bar, {tvValues}, 160);
    lblGaps = AddLabel(values, QString(), true);
    SetControlVisible(lblGaps, false);
    // The missing values scroll under their sentence: dozens of them after
    // a new year would otherwise be squeezed onto each other.
    FGapsScroll = new QScrollArea(this);
    FGapsScroll->setObjectName(QStringLiteral("gapsScroll"));
    FGapsScroll->setFrameShape(QFrame::NoFrame);
    FGapsScroll->setWidgetResizable(true);
    FGapsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FGapsScroll->setFocusPolicy(Qt::NoFocus);  // Tab goes to its buttons
    FGapsBox = new QWidget(FGapsScroll);
    FGapsBox->setObjectName(QStringLiteral("gapsBox"));
    auto* gapsLayout = new QGridLayout(FGapsBox);
    gapsLayout->setContentsMargins(0, 0, 0, 0);
    // The text column takes the spare width and the button column keeps its natural one.
    gapsLayout->setColumnStretch(0, 1);
    FGapsScroll->setWidget(FGapsBox);
    AddItem(values, FGapsScroll, QString(), TAppAlignHorz::ahClient);
    SetControlVisible(FGapsScroll, false);
    TAppLayoutGroup* legal = AddGroup(FTabs, QStringLiteral("Podstawa prawna"), TAppLayoutDirection::ldVertical);
    lblLegal = AddLabel(legal, QString(), true);
    lblRequired = AddLabel(legal, QString(), true);
    lblCalculation = AddLabel(legal, QString(), true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);

    // The root item has no parent and stands for no group, so selecting it leaves the current
    // group and list as they are.
    connect(tvGroups, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (FLoading || !item || !item->parent())
            return;
        FGroup = static_cast<TIndicatorGroup>(item->parent()->indexOfChild(item));
        LoadValues(0);
    });
    // A new date changes which values are in force but not which ones are listed, so the selected
    // value is kept by its Id.
    connect(edDate, &TAppDateEdit::DateEdited, this, [this] {
        if (!FLoading)
            LoadValues(SelectedValueId());
    });
    QTreeView* tree = tvValues->Tree();
    // This is tied to the selection model the tree has at this moment. Giving the tree a new model
    // would replace the selection model and lose the connection.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtons(); });
    connect(tree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click on something that is not a record gives a negative index and opens
        // nothing.
        if (tvValues->RecordOfIndex(index) >= 0)
            EditSelectedValue();
    });
    tree->installEventFilter(new TEnterFilter(this, [this] { EditSelectedValue(); }));
    BindListKeys(tvValues, {.Add = btnAdd, .Open = btnEdit, .Remove = btnDelete});
    AddThemeListener(this, [this] { PaintIndicatorStatus(FStatus, FStatus->text(), FStatusIsError); });

    // The date is set while FLoading still holds; SelectGroup then does the first load. No service
    // is known yet, so the list stays empty until Initialize.
    edDate->SetDate(QDate::currentDate());
    FLoading = false;
    SelectGroup(FGroup);
}

TfrmIndicators::~TfrmIndicators()
{
    // Removed first because the listener uses the status label of this window.
    RemoveThemeListener(this);
    // An editor losing its focus or text on the way out must not call back into this window.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
}

void TfrmIndicators::Execute(TIndicatorService* service, bool canEdit)
{
    InitializeAppUi();
    auto form = std::make_unique<TfrmIndicators>();
    form->Initialize(service, canEdit);
    form->exec();
}

QDate TfrmIndicators::Today() const { return FService ? FService->Today() : QDate::currentDate(); }

// The order matters. FCanEdit is set before UpdateGaps, which gives it to the new buttons, and the
// gaps are read before SelectGroup loads the values, because the rows are marked from them. The
// view-only message comes last so that it stays visible.
void TfrmIndicators::Initialize(TIndicatorService* service, bool canEdit)
{
    FService = service;
    FCanEdit = canEdit;
    SubtitleLabel()->setText(service ? QStringLiteral("Wartości wskaźników aktualizowane danymi Qir.") : QString());
    FLoading = true;
    edDate->SetDate(Today());
    FLoading = false;
    UpdateGaps();
    SelectGroup(TIndicatorGroup::igMileageRates);
    if (service && !canEdit)
        SetStatusText(QStringLiteral("Brak uprawnień do zmian wskaźników - tylko podgląd."), false);
}

void TfrmIndicators::SetStatusText(const QString& text, bool isError)
{
    FStatusIsError = isError && !text.isEmpty();
    PaintIndicatorStatus(FStatus, text, FStatusIsError);
    UpdateFooter();
}

// Selects the tree item with the handler silenced and then loads once. Without FLoading the list
// would be read twice when the item changes, and the explicit call is still needed when it does
// not.
void TfrmIndicators::SelectGroup(TIndicatorGroup group)
{
    FGroup = group;
    QTreeWidgetItem* root = tvGroups->topLevelItem(0);
    if (root && int(group) < root->childCount()) {
        FLoading = true;
        tvGroups->setCurrentItem(root->child(int(group)));
        FLoading = false;
    }
    LoadValues(0);
}

// Does in code what the user does by editing the date: the selected value is kept if it is still
// listed.
void TfrmIndicators::SetDate(const QDate& date)
{
    FLoading = true;
    edDate->SetDate(date);
    FLoading = false;
    LoadValues(SelectedValueId());
}

QDate TfrmIndicators::SelectedDate() const
{
    const QDate date = edDate->Date();
    // An empty date field counts as today, so the in-force marks and the ZUS calculation have a
    // day to work with.
    return date.isValid() ? date : Today();
}

// Reads the group again and rebuilds the grid. selectId names the value to focus afterwards; 0
// means no preference.
void TfrmIndicators::LoadValues(qint32 selectId)
{
    FValues.clear();
    FTabs->Tabs()->setTabText(0, TIndicatorGroupHelper::Caption(FGroup));
    if (FService) {
        // A failed read leaves an empty list and a message in the status line instead of closing
        // the window, and the grid, texts and buttons are still brought up to date below.
        try {
            FValues = FService->GetGroupValues(FGroup);
        } catch (const Exception& e) {
            FValues.clear();
            SetStatusText(QStringLiteral("Nie można wczytać wartości wskaźników: ") + e.message(), true);
        }
    }
    const QDate day = SelectedDate();
    // Row i must stay FValues[i]: SelectValue focuses a record by that index, and the selected
    // value is looked up in the same list.
    QList<TValueRow> rows;
    for (const TIndicatorValue& v : FValues) {
        // For each row the value in force for its code is looked up, and the row is marked if it
        // is that very value. When the lookup returns Id 7, the row with Id 7 is marked and other
        // rows of the code are not.
        TIndicatorValue inForce;
        const bool found = TIndicatorValueArrayHelper::TryFindValidAt(FValues, v.Code, day, inForce);
        // MissingFrom starts empty and takes the first gap for the same code that falls back on
        // this row's value. For a value from 1 January 2026 and a gap due from 1 January 2027 it
        // becomes the latter. A gap due no later than the value's own first day is not a successor
        // and is skipped.
        TValueRow row{&v, found && inForce.Id == v.Id, QDate()};
        // A value in force whose successor is missing says so: the clerk must
        // not read it as the one that holds for the new period.
        if (row.InForce)
            for (const TIndicatorGap& g : FGaps)
                if (!row.MissingFrom.isValid() && g.Definition.Code.compare(v.Code, Qt::CaseInsensitive) == 0 &&
                    g.Used.ValidFrom == v.ValidFrom && g.DueFrom > v.ValidFrom)
                    row.MissingFrom = g.DueFrom;
        rows.append(row);
    }
    LoadGridRecords(tvValues, ValueColumns(), rows);
    // The first record gets the focus when no value was asked for or the wanted one is no longer
    // listed, for example after a change of group.
    if (selectId == 0 || !SelectValue(selectId)) {
        if (!FValues.isEmpty())
            tvValues->FocusRecord(0);
    }
    UpdateTexts();
    UpdateButtons();
}

// Returns false when the Id is not in the current group or the grid cannot focus the record. The
// buttons are refreshed either way.
bool TfrmIndicators::SelectValue(qint32 id)
{
    bool found = false;
    for (int i = 0; i < FValues.size() && !found; ++i)
        if (FValues[i].Id == id)
            found = tvValues->FocusRecord(i);
    UpdateButtons();
    return found;
}

// The result may be null. It leads into FValues, so callers copy what they need before anything
// reloads the list.
const TIndicatorValue* TfrmIndicators::SelectedValue() const { return FocusedGridItem(tvValues, FValues); }

qint32 TfrmIndicators::SelectedValueId() const
{
    const TIndicatorValue* v = SelectedValue();
    return v ? v->Id : 0;
}

QString TfrmIndicators::LegalText() const { return lblLegal->text() + u'\n' + lblRequired->text(); }

QString TfrmIndicators::CalculationText() const { return lblCalculation->text(); }

void TfrmIndicators::UpdateTexts()
{
    lblLegal->setText(QStringLiteral("Podstawa prawna: ") + TIndicatorGroupHelper::LegalBasis(FGroup));
    lblRequired->setText(QStringLiteral("Dane wymagane przepisami: ") + TIndicatorGroupHelper::Description(FGroup));
    QString calculation;
    // The calculation belongs to the ZUS bases group and follows the chosen date. For other groups
    // the text stays empty and the label is hidden.
    if (FService && FGroup == TIndicatorGroup::igZusBases) {
        try {
            // Two summaries, one per line, that differ in the second argument of the calculation.
            // If either raises EIndicatorError, the error text replaces both.
            calculation =
                TZusContributionsHelper::Summary(FService->ComputeZusContributions(SelectedDate(), false, true)) + u'\n' +
                TZusContributionsHelper::Summary(FService->ComputeZusContributions(SelectedDate(), true, true));
        } catch (const EIndicatorError& e) {
            calculation = QStringLiteral("Nie można wyliczyć składek ZUS: ") + e.message();
        }
    }
    lblCalculation->setText(calculation);
    SetControlVisible(lblCalculation, !calculation.isEmpty());
}

void TfrmIndicators::UpdateButtons()
{
    const bool edit = FService && FCanEdit;
    const TIndicatorValue* v = SelectedValue();
    // Changing and deleting need a manual value, the right to edit and a service. Double click and
    // Enter do not depend on these buttons, so EditSelectedValue makes its own checks.
    const bool manual = edit && v && v->Source == TIndicatorSource::isManual;
    btnUpdate->setEnabled(edit);
    btnAdd->setEnabled(edit);
    btnEdit->setEnabled(manual);
    btnDelete->setEnabled(manual);
}

bool TfrmIndicators::UpdateFromCatalog()
{
    if (!FService || !FCanEdit)
        return false;
    // Override cursors form a stack, so each one set must be restored once. The catch block does
    // that for a failure and passes the exception on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TIndicatorUpdateResult result;
    try {
        result = FService->UpdateFromCatalog();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    const bool ok = TIndicatorUpdateResultHelper::Succeeded(result);
    // Gaps first, then the list that is marked from them. The summary is written last so that it
    // is what remains in the status line.
    UpdateGaps();
    LoadValues(SelectedValueId());
    SetStatusText(TIndicatorUpdateResultHelper::WindowSummary(result), !ok);
    return ok;
}

// Takes the value by copy, because the editor writes into it and the reload below clears the list
// a selected value comes from. Returns false without reloading when there is no editor or the user
// cancels.
bool TfrmIndicators::EditValue(TIndicatorValue value)
{
    if (!Editor || !Editor(FService, FGroup, value))
        return false;
    UpdateGaps();
    // Focuses the value under the Id the editor returned, or the first row if that Id is not
    // listed.
    LoadValues(value.Id);
    SetStatusText(QStringLiteral("Zapisano: ") + TIndicatorValueHelper::Describe(value) + u'.', false);
    return true;
}

bool TfrmIndicators::AddValue()
{
    if (!FService || !FCanEdit)
        return false;
    // The new value keeps Id 0, which the editor takes as "add". The selected row supplies just
    // its code and the date field the first day, so adding a later value of the same indicator
    // needs little typing.
    TIndicatorValue value;
    if (const TIndicatorValue* selected = SelectedValue())
        value.Code = selected->Code;
    value.ValidFrom = SelectedDate();
    value.Source = TIndicatorSource::isManual;
    return EditValue(value);
}

bool TfrmIndicators::EditSelectedValue()
{
    const TIndicatorValue* v = SelectedValue();
    if (!FService || !FCanEdit || !v)
        return false;
    // Reached by double click or Enter even though the button is disabled for such a value, so the
    // user is told why nothing opens.
    if (v->Source == TIndicatorSource::isCatalog) {
        SetStatusText(QStringLiteral("Wartości dostarczonej przez Qir nie można zmieniać - dodaj nową wartość z inną datą."),
                      true);
        return false;
    }
    return EditValue(*v);
}

bool TfrmIndicators::DeleteSelectedValue()
{
    const TIndicatorValue* v = SelectedValue();
    if (!FService || !FCanEdit || !v)
        return false;
    if (v->Source == TIndicatorSource::isCatalog) {
        SetStatusText(QStringLiteral("Wartości dostarczonej przez Qir nie można usunąć."), true);
        return false;
    }
    // Copied before the question is asked, so the value deleted is the one described in it,
    // whatever happens to the list meanwhile.
    const TIndicatorValue value = *v;
    const QString text = TIndicatorValueHelper::Describe(value);
    // With no Confirm function set, nothing is deleted.
    if (!Confirm || !Confirm(QStringLiteral("Usunąć wartość wskaźnika: %1?").arg(text)))
        return false;
    try {
        FService->DeleteManualValue(value.Id);
    } catch (const EIndicatorError& e) {
        SetStatusText(e.message(), true);
        return false;
    }
    // Deleting may open a gap or change which value a gap falls back on, so the gaps are read
    // again before the list is marked.
    UpdateGaps();
    LoadValues(0);
    SetStatusText(QStringLiteral("Usunięto: ") + text + u'.', false);
    return true;
}

// Reads the gaps and rebuilds the rows of labels and buttons below the grid. FGaps, FGapLabels and
// FGapButtons share one index, on which GapRowText, GapAddButton and AddMissingValue depend.
void TfrmIndicators::UpdateGaps()
{
    QString error;
    FGaps.clear();
    if (FService) {
        try {
            FGaps = FService->CurrentGaps();
        } catch (const Exception& e) {
            // A failed check does not stop the window. It is logged and shown in place of the
            // heading, and FGaps stays empty, so no rows appear.
            LogError(QStringLiteral("Wskaźniki: ") + e.message());
            error = QStringLiteral("Nie można sprawdzić, czy są wartości wskaźników na bieżący okres: ") + e.message();
        }
    }
    for (QLabel* l : FGapLabels)
        delete l;
    for (QPushButton* b : FGapButtons)
        delete b;
    FGapLabels.clear();
    FGapButtons.clear();
    auto* grid = static_cast<QGridLayout*>(FGapsBox->layout());
    for (int i = 0; i < FGaps.size(); ++i) {
        auto* label = new QLabel(GapText(FGaps[i]), FGapsBox);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* add = new QPushButton(QStringLiteral("Dodaj"), FGapsBox);
        add->setIcon(AppIcon(TAppIcon::aiAdd));
        add->setToolTip(QStringLiteral("Wpisz wartość „%1” od %2")
                            .arg(FGaps[i].Definition.Name, FormatAppDate(FGaps[i].DueFrom)));
        add->setAccessibleName(add->toolTip());
        // One per missing value: no letter can be its own, Tab reaches it.
        add->setProperty(RowCommandProperty, true);
        add->setEnabled(FCanEdit);
        // The button remembers the index of its gap and not a pointer. That index fits because the
        // buttons are created anew whenever FGaps is read again.
        connect(add, &QPushButton::clicked, this, [this, i] { AddMissingValue(i); });
        grid->addWidget(label, i, 0);
        grid->addWidget(add, i, 1);
        FGapLabels << label;
        FGapButtons << add;
    }
    QString head = error;
    // An error text takes precedence over the count; with neither, the heading is hidden.
    if (head.isEmpty() && !FGaps.isEmpty())
        head = QStringLiteral("Brakuje wartości wskaźników (%1) - do czasu ich wpisania program stosuje ostatnie znane:")
                   .arg(FGaps.size());
    lblGaps->setText(head);
    SetControlVisible(lblGaps, !head.isEmpty());
    // A few rows show at once, each whole; the rest scroll.
    constexpr int kRowsShown = 5;
    // Adds up the taller of label and button plus the spacing for at most five rows. With rows 30
    // high and a spacing of 6, two gaps give 72, while five or more give 180 and the rest is
    // scrolled to.
    int shown = 0;
    for (int i = 0; i < std::min<int>(kRowsShown, int(FGapButtons.size())); ++i)
        shown += std::max(FGapButtons[i]->sizeHint().height(), FGapLabels[i]->sizeHint().height()) + grid->verticalSpacing();
    // The height is at least 1, even with no gaps, when the area is hidden by the next line.
    FGapsScroll->setFixedHeight(std::max(shown, 1));
    SetControlVisible(FGapsScroll, !FGaps.isEmpty());
}

QString TfrmIndicators::GapRowText(int index) const
{
    return index >= 0 && index < FGapLabels.size() ? FGapLabels[index]->text() : QString();
}

QPushButton* TfrmIndicators::GapAddButton(int index) const
{
    return index >= 0 && index < FGapButtons.size() ? FGapButtons[index] : nullptr;
}

bool TfrmIndicators::AddMissingValue(int index)
{
    if (!FService || !FCanEdit || index < 0 || index >= FGaps.size())
        return false;
    // Copied because EditValue calls UpdateGaps, which clears FGaps.
    const TIndicatorGap gap = FGaps[index];
    // The editor offers the indicators of FGroup, so the window first moves to the gap's group.
    // Otherwise the code would not be found there and the first indicator of the wrong group would
    // be preset.
    if (gap.Definition.Group != FGroup)
        SelectGroup(gap.Definition.Group);
    TIndicatorValue value;
    value.Code = gap.Definition.Code;
    // Starts on the first day of the period without a value and not on the date chosen above the
    // grid, so that saving it covers the gap.
    value.ValidFrom = gap.DueFrom;
    value.Source = TIndicatorSource::isManual;
    return EditValue(value);
}

// Repeats two grid settings from the constructor after the base class has handled the event, so
// they hold when the window appears.
void TfrmIndicators::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    // The values of one group are not grouped further.
    tvValues->GroupingAllowed = false;
    tvValues->SetShowGroupPanel(false);
}
