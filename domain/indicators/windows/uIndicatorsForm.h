#pragma once
// The indicators window: dated indicator values group by group, the value in
// force on a chosen day with its legal basis, the catalogue update that adds
// the built-in values the database lacks, manual values, and for the group of
// ZUS bases the contributions computed from the values in force.

#include "domain/indicators/uIndicatorService.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QPushButton;
class QScrollArea;
class QTreeWidget;
class TAppGridSearch;

// Asks before a value is deleted; true for yes.
using TIndicatorConfirmFunc = std::function<bool(const QString& text)>;
// Edits a value of the group; true when it was saved (the value then holds it).
using TIndicatorEditFunc = std::function<bool(TIndicatorService* service, TIndicatorGroup group, TIndicatorValue& value)>;

class TfrmIndicators : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmIndicators(QWidget* owner = nullptr);
    ~TfrmIndicators() override;
    static void Execute(TIndicatorService* service, bool canEdit);

    void Initialize(TIndicatorService* service, bool canEdit);
    void SelectGroup(TIndicatorGroup group);
    void SetDate(const QDate& date);
    QDate SelectedDate() const;
    void LoadValues(qint32 selectId);
    bool SelectValue(qint32 id);
    qint32 SelectedValueId() const;
    bool UpdateFromCatalog();
    bool AddValue();
    bool EditSelectedValue();
    bool DeleteSelectedValue();
    void SetStatusText(const QString& text, bool isError);

    TIndicatorGroup Group() const { return FGroup; }
    const TIndicatorValues& Values() const { return FValues; }
    bool CanEdit() const { return FCanEdit; }
    QString LegalText() const;
    QString CalculationText() const;
    TAppGridView* View() const { return tvValues; }
    QTreeWidget* GroupTree() const { return tvGroups; }
    TAppDateEdit* DateEdit() const { return edDate; }
    QPushButton* UpdateButton() const { return btnUpdate; }
    QPushButton* AddButton() const { return btnAdd; }
    QPushButton* EditButton() const { return btnEdit; }
    QPushButton* DeleteButton() const { return btnDelete; }
    QLabel* CalculationLabel() const { return lblCalculation; }
    // The head line of the missing periodic values (hidden when none).
    QLabel* GapsLabel() const { return lblGaps; }
    // The missing values of the current period and of the next once it is
    // near, one row each (name, from when, the value in use) with its own
    // "Dodaj" (the box is hidden when none is missing).
    const TIndicatorGaps& Gaps() const { return FGaps; }
    QWidget* GapsBox() const { return FGapsBox; }
    QLabel* GapLabel(int index) const { return index >= 0 && index < FGapLabels.size() ? FGapLabels[index] : nullptr; }
    QString GapRowText(int index) const;
    QPushButton* GapAddButton(int index) const;
    // Reads the missing values again into the rows.
    void UpdateGaps();
    // Opens the editor for the missing value of the row, its code and first
    // day filled in.
    bool AddMissingValue(int index);
    TAppGridSearch* GridSearch() const { return FGridSearch; }

    TIndicatorConfirmFunc Confirm;
    TIndicatorEditFunc Editor;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void UpdateButtons();
    void UpdateTexts();
    bool EditValue(TIndicatorValue value);
    const TIndicatorValue* SelectedValue() const;
    QDate Today() const;

    TIndicatorService* FService = nullptr;
    bool FCanEdit = false;
    TIndicatorGroup FGroup = TIndicatorGroup::igMileageRates;
    TIndicatorValues FValues;
    bool FLoading = false;
    QTreeWidget* tvGroups = nullptr;
    TAppLayoutGroup* FTabs = nullptr;
    TAppDateEdit* edDate = nullptr;
    QPushButton *btnUpdate = nullptr, *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr;
    TAppGridView* tvValues = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel *lblLegal = nullptr, *lblRequired = nullptr, *lblCalculation = nullptr, *lblGaps = nullptr;
    QWidget* FGapsBox = nullptr;
    QScrollArea* FGapsScroll = nullptr;
    TIndicatorGaps FGaps;
    QList<QLabel*> FGapLabels;
    QList<QPushButton*> FGapButtons;
};
