// The bill editor with its live calculation breakdown.
#include "contracts/windows/uContractBillForm.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uCivilContractValidation.h"
#include "domain/uMoney.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppGridRecords.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <memory>

namespace {

// Built once, on the first call, and returned by reference. The constructor gives it to
// SetGridColumns and ShowCalculation to LoadGridRecords, so the grid's columns and the loaded
// values follow the same definition. The amount column has no summary because its rows mix bases,
// contributions and totals, whose sum would mean nothing.
const TAppGridColumns<TBillCalcLine>& LineColumns()
{
    static const TAppGridColumns<TBillCalcLine> columns = [] {
        TAppGridColumns<TBillCalcLine> c;
        c.Add(QStringLiteral("Pozycja"), TAppValueType::String, &TBillCalcLine::Caption, {.Width = 230})
            .Add(QStringLiteral("Kwota"), TAppValueType::Currency, &TBillCalcLine::Value,
                 {.Width = 90, .Summary = TAppColumnSummary::None, .Format = QStringLiteral(",0.00")})
            .Add(QStringLiteral("Uwagi"), TAppValueType::String, &TBillCalcLine::Note,
                 {.Width = 210, .Kind = TAppColumnKind::Memo});
        return c;
    }();
    return columns;
}

// Wraps an amount for the value column. Rows that carry only text pass an empty QVariant instead,
// so they do not show a misleading 0,00.
QVariant Amount(Currency value) { return QVariant::fromValue(value); }

}  // namespace

// Formats a percentage with a decimal comma and no trailing zeros. With four decimal places in the
// raw value, 2.45 is raw 24500: the whole part is 2, the fraction 4500 is cut to 45, and the
// result is "2,45%". A whole 9 gives "9%".
QString PercentSignText(Currency percent)
{
    QString text = QString::number(percent.raw() / Currency::Scale);
    qint64 fraction = std::abs(percent.raw() % Currency::Scale);
    if (fraction != 0) {
        // Padding to four digits keeps the leading zeros of the fraction: 765 must become "0765",
        // or 1.0765 would read as 1,765.
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        // Integer division turns -0.5 into a whole part of 0 and loses the sign, so it is put back
        // by hand to give "-0,5%".
        if (percent.raw() < 0 && percent.raw() / Currency::Scale == 0)
            text = QStringLiteral("-0");
        text += u',' + digits;
    }
    return text + u'%';
}

TfrmContractBill::TfrmContractBill(QWidget* owner, TCivilContractRepository* repository, const TCivilContract& contract,
                                   const TContractBill& bill, const TCivilContractAccess& access)
    : TAppCodeForm(owner, bill.Id != 0 ? QStringLiteral("Rachunek ") + bill.Number : QStringLiteral("Nowy rachunek"),
                   QStringLiteral("%1 %2 - %3")
                       .arg(TContractKindHelper::Caption(contract.Kind), contract.Number, contract.PersonName))
{
    // Checked before any control is built, since ShowCalculation and Save use the repository
    // without testing it again.
    if (!repository)
        throw EArgumentNullException(QStringLiteral("Okno rachunku wymaga repozytorium umów."));
    setObjectName(QStringLiteral("frmContractBill"));
    FRepository = repository;
    FContract = contract;
    FBill = bill;
    FAccess = access;
    // Both conditions are needed: the right to edit contracts and a bill that is still a draft. An
    // approved bill therefore opens read-only even for a user with full rights.
    FCanEdit = TCivilContractAccessHelper::CanEditContracts(access) && bill.Status == TContractBillStatus::cbsDraft;
    FLoading = true;
    resize(900, 560);

    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Rachunek"), TAppLayoutDirection::ldHorizontal);
    TAppLayoutGroup* fields = AddPanel(group, TAppLayoutDirection::ldVertical);
    fields->SetAlignHorz(TAppAlignHorz::ahLeft);
    // The breakdown takes the width the fields leave.
    fields->setMaximumWidth(360);
    FNumber = AddText(fields, QStringLiteral("Numer:"), 50, 160);
    FIssueDate = AddDate(fields, QStringLiteral("Data wystawienia:"));
    FPaymentDate = AddDate(fields, QStringLiteral("Dzień wypłaty:"));
    FPaymentDate->SetRequired(true);
    FPaymentDate->setToolTip(QStringLiteral("Miesiąc wypłaty - miesiąc składek ZUS i zaliczki PIT"));
    TAppLayoutGroup* period = AddPanel(fields, TAppLayoutDirection::ldHorizontal);
    FPeriodFrom = AddDate(period, QStringLiteral("Okres od:"));
    FPeriodTo = AddDate(period, QStringLiteral("do:"));
    FHours = AddNumber(fields, QStringLiteral("Liczba godzin:"), 2, 120);
    FGross = AddNumber(fields, QStringLiteral("Kwota brutto (przychód):"), 2, 140);
    FRateLabel = AddLabel(fields, QString(), true);
    FNotes = AddMemo(fields, QStringLiteral("Uwagi:"), 50);
    fields->AlignCaptions();
    TAppLayoutGroup* calc = AddPanel(group, TAppLayoutDirection::ldVertical);
    AddGrid(calc, FCalcView, 360);
    SetGridColumns(FCalcView, LineColumns());
    FCalcView->SetShowGroupPanel(false);
    // The rows form a calculation read from top to bottom, and grouping would break that order.
    FCalcView->GroupingAllowed = false;
    FWarnings = AddLabel(FBody, QString(), true);

    // Without the right to edit, neither save button is created and the cancel button reads
    // "Zamknij". Both save buttons close the window only when Save succeeds; after a refusal it
    // stays open with the user's input.
    if (FCanEdit) {
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            if (Save(false))
                done(mrOk);
        });
        FSaveButton->setDefault(true);
        FApproveButton = AddFooterButton(QStringLiteral("Zapisz i zatwierdź"), TAppIcon::aiOk, [this] {
            if (Save(true))
                done(mrOk);
        });
        FitButtonWidth(FApproveButton);
    }
    FPrintButton = AddFooterButton(QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintBill(); });
    // Hidden until SetPrintProc supplies something to print with.
    SetControlVisible(FPrintButton, false);
    if (FCanEdit)
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    else
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    FNumber->setText(bill.Number);
    SetEditDate(FIssueDate, bill.IssueDate);
    SetEditDate(FPaymentDate, bill.PaymentDate);
    SetEditDate(FPeriodFrom, bill.PeriodFrom);
    SetEditDate(FPeriodTo, bill.PeriodTo);
    FHours->SetValue(bill.Hours);
    FGross->SetValue(bill.Gross);
    FNotes->setPlainText(bill.Notes);
    for (QWidget* w : QList<QWidget*>{FNumber, FIssueDate, FPaymentDate, FPeriodFrom, FPeriodTo, FHours, FGross, FNotes})
        w->setEnabled(FCanEdit);
    FRateLabel->setText(contract.PayKind == TContractPayKind::cpkHourly
                            ? QStringLiteral("Stawka %1 za godzinę - kwota brutto z liczby godzin.")
                                  .arg(FormatMoney(contract.HourlyRate))
                            : QStringLiteral("Wynagrodzenie w umowie: %1.").arg(FormatMoney(contract.Amount)));

    // Connected after the fields have been filled, so loading the bill does not start a
    // calculation for each field.
    connect(FPaymentDate, &TAppDateEdit::DateEdited, this, [this] {
        if (!FLoading)
            Recalculate();
    });
    connect(FGross, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            Recalculate();
    });
    connect(FHours, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            HoursChanged();
    });
    FLoading = false;
    // A stored bill shows the figures it was saved with. Opening it does not recalculate them, so
    // they stay as stored even if the rates have changed since. A new bill has none and is
    // calculated at once.
    if (bill.Id != 0)
        ShowCalculation(bill);
    else
        Recalculate();
    // The approved state is tested first, so its message also appears to a user who has no right
    // to edit.
    if (bill.Status == TContractBillStatus::cbsApproved)
        SetStatus(QStringLiteral(
            "Rachunek zatwierdzony - podgląd (zmiana po cofnięciu zatwierdzenia na liście rachunków)."));
    else if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd."));
}

// Shows the editor modally. The caller's bill is replaced only after a successful save; on cancel
// it keeps its old contents.
bool TfrmContractBill::Execute(TCivilContractRepository* repository, const TCivilContract& contract,
                               TContractBill& bill, const TCivilContractAccess& access,
                               const TContractBillPrintProc& print)
{
    auto dialog = std::make_unique<TfrmContractBill>(nullptr, repository, contract, bill, access);
    dialog->SetPrintProc(print);
    if (dialog->exec() != mrOk)
        return false;
    bill = dialog->Bill();
    return true;
}

bool TfrmContractBill::PrintBill()
{
    // Without a print procedure or a stored bill there is nothing to do, and the call returns
    // false with no message. A missing right, tested next, is reported in the status line.
    if (!FPrint || FBill.Id == 0)
        return false;
    if (!TCivilContractAccessHelper::CanPrintContracts(FAccess)) {
        SetStatus(TCivilContractAccessHelper::ContractPrintRefusal(QStringLiteral("Rachunek")), true);
        return false;
    }
    // Passes FBill, not the contents of the controls, so edits that have not been saved are not
    // printed.
    FPrint(FBill);
    return true;
}

void TfrmContractBill::SetPrintProc(const TContractBillPrintProc& print)
{
    FPrint = print;
    // Visibility depends on the print procedure and the user's right, while the enabled state
    // depends on the bill having an id. A user who may print thus sees a disabled button with a
    // hint on a new bill.
    SetControlVisible(FPrintButton, bool(FPrint) && TCivilContractAccessHelper::CanPrintContracts(FAccess));
    // A bill not stored yet has no figures of its own to print.
    FPrintButton->setEnabled(FBill.Id != 0);
    FPrintButton->setToolTip(FBill.Id != 0 ? QString() : QStringLiteral("Zapisz rachunek, aby go wydrukować."));
}

TContractBill TfrmContractBill::ReadBill() const
{
    // Starts from FBill so that everything without a control, such as the id, version, status and
    // insurance data, is carried over. FBill itself is not changed.
    TContractBill b = FBill;
    b.Number = WholeCharacters(FNumber->text()).trimmed();
    b.Notes = FNotes->toPlainText().trimmed();
    b.IssueDate = GetEditDate(FIssueDate);
    b.PaymentDate = GetEditDate(FPaymentDate);
    b.PeriodFrom = GetEditDate(FPeriodFrom);
    b.PeriodTo = GetEditDate(FPeriodTo);
    // An empty number field gives zero, which Recalculate then treats as no amount in the case of
    // the gross.
    b.Hours = FHours->CurrencyValue().value_or(Currency());
    b.Gross = FGross->CurrencyValue().value_or(Currency());
    return b;
}

// For an hourly contract the hours determine the gross amount; with any other kind of pay the
// gross stays as typed and only the calculation is repeated.
void TfrmContractBill::HoursChanged()
{
    if (FContract.PayKind == TContractPayKind::cpkHourly && FCanEdit) {
        const Currency hours = FHours->CurrencyValue().value_or(Currency());
        // The product in ten-thousandths, to the nearest unit, then to whole grosze.
        const PelvoInt128 product = PelvoInt128(hours.raw()) * FContract.HourlyRate.raw();
        // Both factors are scaled, so the product carries the scale twice and one division removes
        // it. Division truncates towards zero, hence a half with the sign of the product. Example:
        // 10.25 h at 31.15 is 102500 * 311500 / 10000 = 3192875, that is 319.2875, which becomes
        // 319.29. The 128-bit type keeps the product of two 64-bit values from overflowing.
        const PelvoInt128 half = product >= 0 ? Currency::Scale / 2 : -Currency::Scale / 2;
        const Currency gross = RoundGrosze(Currency::fromRaw(qint64((product + half) / Currency::Scale)));
        // Setting the amount fires its own change, which recalculates.
        FGross->SetValue(gross);
        return;
    }
    Recalculate();
}

// Calculates on a copy read from the controls and passes it to the grid; FBill changes only in
// Save. Returns true only when the repository has produced a calculation.
bool TfrmContractBill::Recalculate()
{
    TContractBill bill = ReadBill();
    // Without a payment date or with a gross of zero or less there is nothing to calculate. The
    // cleared figures are still shown, so the results for earlier input do not stay on screen.
    if (!bill.PaymentDate.isValid() || bill.Gross <= Currency()) {
        TContractBillHelper::ClearCalculation(bill);
        ShowCalculation(bill);
        return false;
    }
    try {
        FRepository->Calculate(bill);
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    ShowCalculation(bill);
    // Removes only an error message. A notice that is not an error stays in the status line.
    if (StatusIsError())
        SetStatus(QString());
    return true;
}

QString TfrmContractBill::HealthRateText(const TContractBill& bill) const
{
    // The rate the calculation took on the payment date; derived from the
    // amounts only when the rates cannot be read.
    if (FRepository->Rates() && bill.PaymentDate.isValid()) {
        try {
            // A failure to read the rates is ignored on purpose: this text is just a note, and the
            // code below can still work the rate out from the amounts.
            return PercentSignText(FRepository->Rates()->RatesOn(bill.PaymentDate).Health);
        } catch (const Exception&) {
        }
    }
    // Avoids a division by zero. On an empty result ShowCalculation names the base alone, without
    // a percentage.
    if (bill.HealthBase <= Currency())
        return QString();
    // Gives the rate in hundredths of a percent, rounded to the nearest by adding half the
    // divisor. This absorbs the rounding of the contribution to whole grosze: 77.68 on a base of
    // 863.10 gives 900, and times 100 that is raw 90000, shown as "9%".
    const PelvoInt128 hundredths = (PelvoInt128(bill.Health.raw()) * 10000 + bill.HealthBase.raw() / 2) / bill.HealthBase.raw();
    return PercentSignText(Currency::fromRaw(qint64(hundredths) * 100));
}

// Rebuilds the whole breakdown from the bill passed in, which may be an unsaved copy. Rows depend
// on the insurance and tax mode, so their number varies and no code should rely on a fixed row
// position; CalcValue and CalcNote look rows up by caption.
void TfrmContractBill::ShowCalculation(const TContractBill& bill)
{
    QList<TBillCalcLine> lines;
    const auto add = [&lines](const QString& caption, const QVariant& value, const QString& note = QString()) {
        lines.append({caption, value, note});
    };
    const bool social = TContractInsuranceHelper::HasSocial(bill.Insurance);
    add(QStringLiteral("Ubezpieczenia"), QVariant(), TContractInsuranceHelper::Caption(bill.Insurance));
    if (bill.Insurance != TContractInsurance::ciNone)
        add(QStringLiteral("Kod tytułu ubezpieczenia"), QVariant(), bill.InsuranceCode);
    if (social) {
        // The note appears when the pension base is smaller than the social base: 3000 against
        // 5000 is marked as limited, equal bases are not.
        add(QStringLiteral("Podstawa emerytalnej i rentowych"), Amount(bill.PensionBase),
            bill.PensionBase < bill.SocialBase ? QStringLiteral("limit 30-krotności") : QString());
        add(QStringLiteral("Emerytalna (wykonawca)"), Amount(bill.PensionInsured));
        add(QStringLiteral("Rentowa (wykonawca)"), Amount(bill.DisabilityInsured));
        add(QStringLiteral("Chorobowa (wykonawca)"), Amount(bill.Sickness),
            bill.Sickness == Currency() ? QStringLiteral("dobrowolna - nie wybrano") : QString());
        add(QStringLiteral("Społeczne wykonawcy razem"), Amount(TContractBillHelper::SocialInsured(bill)));
    }
    if (TContractInsuranceHelper::HasHealth(bill.Insurance)) {
        const QString rate = HealthRateText(bill);
        add(QStringLiteral("Zdrowotna"), Amount(bill.Health),
            rate.isEmpty() ? QStringLiteral("od %1").arg(FormatMoney(bill.HealthBase))
                           : QStringLiteral("%1 od %2").arg(rate, FormatMoney(bill.HealthBase)));
    }
    add(QStringLiteral("Opodatkowanie"), QVariant(), TContractTaxModeHelper::Caption(bill.TaxMode));
    if (bill.ExemptRevenue > Currency())
        add(QStringLiteral("Przychód zwolniony (ulga)"), Amount(bill.ExemptRevenue));
    // The two modes have different rows: costs and the PIT-2 reduction appear only with an
    // advance. Any other tax mode shows just its caption above.
    if (bill.TaxMode == TContractTaxMode::ctmAdvance) {
        add(QStringLiteral("Koszty uzyskania przychodu"), Amount(bill.Costs),
            bill.CopyrightCosts > Currency() ? QStringLiteral("w tym 50%: %1").arg(FormatMoney(bill.CopyrightCosts))
                                             : QString());
        add(QStringLiteral("Podstawa zaliczki"), Amount(bill.TaxBase));
        if (bill.Pit2Reduction > Currency())
            add(QStringLiteral("Pomniejszenie (PIT-2)"), Amount(bill.Pit2Reduction));
        add(QStringLiteral("Zaliczka na podatek"), Amount(bill.Tax));
    } else if (bill.TaxMode == TContractTaxMode::ctmLumpSum) {
        add(QStringLiteral("Podstawa (przychód)"), Amount(bill.TaxBase));
        add(QStringLiteral("Podatek zryczałtowany"), Amount(bill.Tax));
    }
    // The amount before deductions is listed only when there are deductions; otherwise the payout
    // row below is enough.
    if (bill.DeductionTotal != Currency()) {
        add(QStringLiteral("Kwota przed potrąceniami"), Amount(TContractBillHelper::NetBeforeDeductions(bill)),
            QStringLiteral("po składkach, zaliczce i wpłatach PPK"));
        for (const TBillDeduction& d : bill.Deductions)
            add(QStringLiteral("Potrącenie egzekucyjne"), Amount(d.Amount), d.Description);
    }
    add(QStringLiteral("Do wypłaty"), Amount(bill.Net));
    if (social) {
        add(QStringLiteral("Emerytalna (płatnik)"), Amount(bill.PensionPayer));
        add(QStringLiteral("Rentowa (płatnik)"), Amount(bill.DisabilityPayer));
        add(QStringLiteral("Wypadkowa (płatnik)"), Amount(bill.Accident));
        add(QStringLiteral("Fundusz Pracy i Solidarnościowy"), Amount(bill.LaborFund));
        add(QStringLiteral("FGŚP"), Amount(bill.Fgsp));
    }
    add(QStringLiteral("Składki ZUS razem"), Amount(TContractBillHelper::ZusTotal(bill)));
    add(QStringLiteral("Koszt płatnika"), Amount(TContractBillHelper::PayerCost(bill)),
        QStringLiteral("brutto + składki płatnika"));
    FLines = lines;
    LoadGridRecords(FCalcView, LineColumns(), FLines);
    // Warnings are fetched for the same bill as the rows, so they change together with the
    // figures. With no warnings the label becomes empty.
    FWarnings->setText(FRepository->BillWarnings(bill).join(u' '));
}

// Returns the first row whose caption begins with the text, so a short prefix can be ambiguous.
// With social insurance "Emerytalna" finds the contractor's row; the payer's needs "Emerytalna
// (płatnik)". An empty QVariant means either no such row or a row without an amount.
QVariant TfrmContractBill::CalcValue(const QString& caption) const
{
    for (const TBillCalcLine& line : FLines)
        if (line.Caption.startsWith(caption))
            return line.Value;
    return QVariant();
}

// Uses the same first-match rule as CalcValue. An empty string does not tell a missing row from a
// row without a note.
QString TfrmContractBill::CalcNote(const QString& caption) const
{
    for (const TBillCalcLine& line : FLines)
        if (line.Caption.startsWith(caption))
            return line.Note;
    return QString();
}

QWidget* TfrmContractBill::ControlOf(TContractField field) const
{
    switch (field) {
    case TContractField::cfNumber: return FNumber;
    case TContractField::cfPaymentDate: return FPaymentDate;
    case TContractField::cfGross: return FGross;
    case TContractField::cfHours: return FHours;
    // A period is two fields but only one can take the focus, so the end date is used. Fields not
    // listed here lead to the number.
    case TContractField::cfPeriod: return FPeriodTo;
    default: return FNumber;
    }
}

// Validates, stores and, if asked, approves the bill. Only a full success replaces FBill and
// returns true.
bool TfrmContractBill::Save(bool approve)
{
    if (!FCanEdit)
        return false;
    TContractBill bill = ReadBill();
    const TContractValidationResult check = ValidateContractBill(bill, FContract);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        RevealAndFocus(ControlOf(check.Field));
        return false;
    }
    bool stored = false;
    try {
        FRepository->SaveBill(bill, FAccess.UserName);
        // Separates a refused save from a refused approval: both arrive in the same handler below,
        // but in the second case the bill has already been stored.
        stored = true;
        if (approve) {
            FRepository->ApproveBill(bill.Id, FAccess.UserName);
            // Approval is given only the id, so the bill is read back for FBill and the caller to
            // receive its state after approval.
            FRepository->FindBill(bill.Id, bill);
        }
    } catch (const ECivilContractError& e) {
        // Takes over the id and version so that another attempt from this open window continues
        // with the bill already stored instead of starting a new one.
        FBill.Id = bill.Id;
        FBill.Version = bill.Version;
        // Other windows must hear of the stored bill here, because the user may now cancel, and
        // Execute then returns false.
        if (stored)  // only its approval was refused
            NotifyDataChanged(BillStored(bill), this);
        SetStatus(e.message(), true);
        // A repository error carries no field code as validation does, so the control to focus is
        // chosen by the wording of the message.
        RevealAndFocus(ControlOfMessage(e.message(), {{QStringLiteral("Numer rachunku"), FNumber},
                                                      {QStringLiteral("Uwagi"), FNotes}}));
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    FBill = bill;
    NotifyDataChanged(BillStored(bill), this);
    return true;
}

void TfrmContractBill::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    // Comes after the base class handler, so nothing done there on showing the window can override
    // it.
    KeepUngrouped(FCalcView);
}
