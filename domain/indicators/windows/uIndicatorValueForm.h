#pragma once
// The dialog that adds or changes one manual indicator value: the indicator of
// the group, its first day, the value in the indicator's unit and the legal
// act it comes from. Everything is stored through the indicator service.

#include "domain/indicators/uIndicatorService.h"
#include "ui/uAppCodeForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Colours a status line: an error, a success, or nothing (an empty text).
void PaintIndicatorStatus(QLabel* label, const QString& text, bool isError);

class TfrmIndicatorValue : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmIndicatorValue(QWidget* owner = nullptr);
    ~TfrmIndicatorValue() override;
    static bool Execute(TIndicatorService* service, TIndicatorGroup group, TIndicatorValue& value);
    // "4 806,00", "4806.00" and "4806,00" are 4806; an empty or invalid text gives false.
    static bool TryParseValue(const QString& text, Currency& value);

    void Initialize(TIndicatorService* service, TIndicatorGroup group, const TIndicatorValue& value);
    void SetData(const QString& code, const QDate& validFrom, const QString& valueText, const QString& legalAct);
    bool Save();

    const TIndicatorDefinitions& Definitions() const { return FDefinitions; }
    QString SelectedCode() const;
    const TIndicatorValue& Value() const { return FValue; }
    void SetStatusText(const QString& text, bool isError);
    QComboBox* IndicatorCombo() const { return cbIndicator; }
    TAppDateEdit* ValidFromEdit() const { return edValidFrom; }
    QLineEdit* ValueEdit() const { return edValue; }
    QLineEdit* LegalActEdit() const { return edLegalAct; }
    QLabel* UnitLabel() const { return lblUnit; }
    QLabel* LegalBasisLabel() const { return lblLegal; }
    QPushButton* SaveButton() const { return btnSave; }

private:
    void UpdateLabels();

    TIndicatorService* FService = nullptr;
    TIndicatorGroup FGroup = TIndicatorGroup::igMileageRates;
    TIndicatorDefinitions FDefinitions;
    TIndicatorValue FValue;
    QComboBox* cbIndicator = nullptr;
    TAppDateEdit* edValidFrom = nullptr;
    QLineEdit* edValue = nullptr;
    QLabel* lblUnit = nullptr;
    QLineEdit* edLegalAct = nullptr;
    QLabel* lblLegal = nullptr;
    QPushButton* btnSave = nullptr;
};
