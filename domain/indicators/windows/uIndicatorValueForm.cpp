/*
 * Lets the user enter or change one manual indicator value and hands it to the indicator service.
 * Execute fills a modal dialog through Initialize and copies the result back after a successful
 * save. The combo is filled from FDefinitions in the same order, so its index is also the index of
 * the definition from which the code, unit and legal basis are taken. Save checks the input,
 * stores it and keeps the window open with a message in the status line when something is wrong.
 */
#include "domain/indicators/windows/uIndicatorValueForm.h"

#include "ui/uAppTheme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

// The colour is taken from the theme at the time of the call. It does not follow a later theme
// change by itself, which is why the windows call this again from a theme listener.
void PaintIndicatorStatus(QLabel* label, const QString& text, bool isError)
{
    label->setText(text);
    label->setToolTip(text);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText,
               text.isEmpty() ? NormalTextColor() : (isError ? ErrorTextColor() : SuccessTextColor()));
    label->setPalette(p);
}

TfrmIndicatorValue::TfrmIndicatorValue(QWidget* owner)
    : TAppCodeForm(owner, QStringLiteral("Wartość wskaźnika"))
{
    InitializeAppUi();
    setObjectName(QStringLiteral("frmIndicatorValue"));
    resize(600, 360);
    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Wartość wpisana ręcznie"), TAppLayoutDirection::ldVertical);
    cbIndicator = AddCombo(group, QStringLiteral("Wskaźnik"), {}, 420);
    edValidFrom = AddDate(group, QStringLiteral("Obowiązuje od"));
    edValidFrom->SetRequired(true);
    edValidFrom->setToolTip(
        QStringLiteral("Pierwszy dzień obowiązywania wartości (np. data wejścia w życie rozporządzenia)"));
    TAppLayoutGroup* row = AddPanel(group, TAppLayoutDirection::ldHorizontal);
    edValue = AddText(row, QStringLiteral("Wartość"), 20, 140);
    edValue->setToolTip(QStringLiteral("Wartość w jednostce wskaźnika, np. 4806,00 lub 19,52"));
    lblUnit = AddLabel(row, QString(), false);
    edLegalAct = AddText(group, QStringLiteral("Akt prawny"), 200, 0);
    edLegalAct->setToolTip(
        QStringLiteral("Akt lub obwieszczenie, z którego pochodzi wartość, np. M.P. 2026 poz. 269"));
    lblLegal = AddLabel(group, QString(), true);
    group->AlignCaptions();
    // The dialog closes with mrOk after a successful save; otherwise it stays open with the
    // entered data and the reason in the status line.
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            done(mrOk);
    });
    btnSave->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    edValidFrom->SetDate(QDate::currentDate());
    connect(cbIndicator, &QComboBox::currentIndexChanged, this, [this] { UpdateLabels(); });
    // Repaints the current text with the remembered error flag, since the label alone does not
    // tell an error from a success.
    AddThemeListener(this, [this] { PaintIndicatorStatus(FStatus, FStatus->text(), FStatusIsError); });
    // Stays disabled until Initialize supplies a service to save through.
    btnSave->setEnabled(false);
}

TfrmIndicatorValue::~TfrmIndicatorValue()
{
    // The listener captures this, so it has to be gone before the window is.
    RemoveThemeListener(this);
    // An editor losing its focus or text on the way out must not call back into this window.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
}

// value is both input and output: it supplies the starting data and is overwritten after a save.
// On cancel the caller's value is left as it was.
bool TfrmIndicatorValue::Execute(TIndicatorService* service, TIndicatorGroup group, TIndicatorValue& value)
{
    InitializeAppUi();
    auto dialog = std::make_unique<TfrmIndicatorValue>();
    dialog->Initialize(service, group, value);
    if (dialog->exec() != mrOk)
        return false;
    value = dialog->Value();
    return true;
}

bool TfrmIndicatorValue::TryParseValue(const QString& text, Currency& value)
{
    // The output is zeroed first, so a caller that gets false finds 0 and not an old number.
    value = Currency();
    QString s = text.trimmed();
    s.remove(u' ');
    // The no-break space is removed too, as it often separates thousands in formatted numbers. "4
    // 806,00" becomes "4806.00" with either kind of space.
    s.remove(QChar(0x00A0));
    s.replace(u',', u'.');
    if (s.isEmpty())
        return false;
    const std::optional<Currency> parsed = Currency::parse(s);
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

void TfrmIndicatorValue::SetStatusText(const QString& text, bool isError)
{
    // An empty text is never an error, so clearing the line also resets the flag used by the theme
    // listener.
    FStatusIsError = isError && !text.isEmpty();
    PaintIndicatorStatus(FStatus, text, FStatusIsError);
    UpdateFooter();
}

void TfrmIndicatorValue::Initialize(TIndicatorService* service, TIndicatorGroup group, const TIndicatorValue& value)
{
    FService = service;
    FGroup = group;
    FValue = value;
    FDefinitions = IndicatorDefinitionsOfGroup(group);
    SubtitleLabel()->setText(TIndicatorGroupHelper::Caption(group));
    {
        // Filling the combo would emit currentIndexChanged and refresh the labels halfway through;
        // they are updated once the data is set.
        const QSignalBlocker block(cbIndicator);
        cbIndicator->clear();
        for (const TIndicatorDefinition& d : FDefinitions)
            cbIndicator->addItem(d.Name);
        // Qt selects the first item added to an empty combo, so the selection is cleared and
        // SetData decides it.
        cbIndicator->setCurrentIndex(-1);
    }
    // An Id of 0 marks a new value; any other Id means an existing one is being changed.
    if (value.Id != 0) {
        setWindowTitle(QStringLiteral("Zmiana wartości wskaźnika"));
        SetData(value.Code, value.ValidFrom, FormatIndicatorNumber(value.Value, false, 2, 4), value.LegalAct);
    } else {
        setWindowTitle(QStringLiteral("Nowa wartość wskaźnika"));
        const QDate today = service ? service->Today() : QDate::currentDate();
        SetData(value.Code, value.ValidFrom.isValid() ? value.ValidFrom : today, QString(), QString());
        // A new value starts with the first indicator of the group when no code was given or the
        // code is not in this group. An existing value gets no such fallback, so it cannot
        // silently move to another indicator.
        if (cbIndicator->currentIndex() < 0 && !FDefinitions.isEmpty())
            cbIndicator->setCurrentIndex(0);
    }
    UpdateLabels();
    btnSave->setEnabled(service != nullptr);
    SetStatusText(QString(), false);
}

void TfrmIndicatorValue::SetData(const QString& code, const QDate& validFrom, const QString& valueText,
                                 const QString& legalAct)
{
    // An empty code matches nothing. With no match the index stays -1, the combo shows no
    // selection and Save asks for an indicator.
    const QString wanted = NormalizeIndicatorCode(code);
    int index = -1;
    for (int i = 0; i < FDefinitions.size() && index < 0; ++i)
        if (!wanted.isEmpty() && NormalizeIndicatorCode(FDefinitions[i].Code) == wanted)
            index = i;
    cbIndicator->setCurrentIndex(index);
    if (validFrom.isValid())
        edValidFrom->SetDate(validFrom);
    else
        edValidFrom->Clear();
    edValue->setText(valueText);
    edLegalAct->setText(legalAct);
    // Called directly because setCurrentIndex emits no signal when the index does not change, for
    // instance from -1 to -1.
    UpdateLabels();
}

QString TfrmIndicatorValue::SelectedCode() const
{
    const int index = cbIndicator->currentIndex();
    return index >= 0 && index < FDefinitions.size() ? FDefinitions[index].Code : QString();
}

void TfrmIndicatorValue::UpdateLabels()
{
    const int index = cbIndicator->currentIndex();
    if (index >= 0 && index < FDefinitions.size()) {
        lblUnit->setText(TIndicatorUnitHelper::Symbol(FDefinitions[index].UnitKind));
        lblLegal->setText(QStringLiteral("Podstawa prawna: ") + FDefinitions[index].LegalBasis);
    } else {
        // With no indicator selected there is no unit to show, and the legal basis of the whole
        // group is used instead.
        lblUnit->clear();
        lblLegal->setText(QStringLiteral("Podstawa prawna: ") + TIndicatorGroupHelper::LegalBasis(FGroup));
    }
}

bool TfrmIndicatorValue::Save()
{
    if (!FService)
        return false;
    TIndicatorValue value;
    // Keeps the identity of the value given to Initialize: 0 for a new one, the existing Id for a
    // change.
    value.Id = FValue.Id;
    value.Code = SelectedCode();
    value.ValidFrom = edValidFrom->Date();
    value.LegalAct = edLegalAct->text();
    // Whatever the source of the starting value, what is saved here is marked as manual.
    value.Source = TIndicatorSource::isManual;
    if (value.Code.isEmpty()) {
        SetStatusText(QStringLiteral("Wybierz wskaźnik."), true);
        cbIndicator->setFocus();
        return false;
    }
    if (!TryParseValue(edValue->text(), value.Value)) {
        SetStatusText(QStringLiteral("Podaj wartość jako liczbę, np. 4806,00 lub 19,52."), true);
        edValue->setFocus();
        return false;
    }
    // A refusal by the service is shown in the dialog so the user can correct the data. FValue is
    // replaced after this point, so a failed save leaves it unchanged.
    try {
        FService->SaveManualValue(value);
    } catch (const EIndicatorError& e) {
        SetStatusText(e.message(), true);
        return false;
    }
    FValue = value;
    SetStatusText(QStringLiteral("Zapisano: ") + TIndicatorValueHelper::Describe(value) + u'.', false);
    return true;
}
