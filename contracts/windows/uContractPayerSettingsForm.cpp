/*
 * Edits the settings of one company as a payer: its tax office, contribution account, kind of
 * payer, payment day and the payer of benefits. The constructor loads the stored settings into
 * FSettings and then into the controls; ReadSettings lays the controls' values over FSettings, and
 * both the example of a payment date and Save work on its result. Execute offers defaults for
 * empty fields before showing the window. Save checks, stores and only then takes the new settings
 * over and tells the other windows.
 */
#include "contracts/windows/uContractPayerSettingsForm.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uCivilContractValidation.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppComboSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <memory>

// An invalid `today` stands for the system date and affects only the example. The controls are
// filled after the layout is measured and before their signals are connected.
TfrmContractPayerSettings::TfrmContractPayerSettings(QWidget* owner, TCivilContractRepository* repository,
                                                     const TCompany& company, const TCivilContractAccess& access,
                                                     const QStringList& taxOffices, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Ustawienia płatnika"), company.ShortName)
{
    if (!repository)
        throw Exception(QStringLiteral("Okno ustawień płatnika wymaga repozytorium umów."));
    setObjectName(QStringLiteral("frmContractPayerSettings"));
    FRepository = repository;
    FCompany = company;
    FUserName = access.UserName;
    FToday = today;
    // Either right is enough, as the settings serve both the contracts and the payer's
    // declarations.
    FCanEdit = TCivilContractAccessHelper::CanEditDeclarations(access) ||
               TCivilContractAccessHelper::CanEditContracts(access);
    // The whole record is kept, so that values without a control here survive a save.
    FSettings = FRepository->GetPayerSettings(company.Id);
    resize(720, 520);

    TAppLayoutGroup* payer = AddGroup(FBody, QStringLiteral("Płatnik (dane firmy)"), TAppLayoutDirection::ldVertical);
    QString companyText = QStringLiteral("%1, NIP %2, REGON %3")
                              .arg(company.Name, company.FormattedNip(),
                                   company.Regon.trimmed().isEmpty() ? QStringLiteral("brak") : company.Regon);
    // A first or last name in the company's data marks the payer as a natural person; only then
    // are the owner and the birth date shown.
    if (!company.FirstName.trimmed().isEmpty() || !company.LastName.trimmed().isEmpty())
        companyText += QStringLiteral("\nWłaściciel: %1 %2, data urodzenia %3")
                           .arg(company.FirstName, company.LastName,
                                company.BirthDate.isValid() ? DateText(company.BirthDate) : QStringLiteral("brak"));
    else
        companyText += QStringLiteral("\nPłatnik inny niż osoba fizyczna (nazwa firmy w dokumentach)");
    FCompanyLabel = AddLabel(payer, companyText, true);
    FPesel = AddText(payer, QStringLiteral("PESEL właściciela (płatnik - osoba fizyczna):"), 11, 140);
    FTaxOffice = AddCombo(payer, QStringLiteral("Urząd skarbowy płatnika (PIT-4R, PIT-8AR):"), taxOffices, 0);
    MakeComboSearchable(FTaxOffice);
    FZusAccount = AddText(payer, QStringLiteral("Numer rachunku składkowego ZUS (NRS - przelew składek):"), 34, 280);
    payer->AlignCaptions();
    // The kinds are long: on a row of their own, next to a short caption and
    // not in the column of the captions above, the combo is as wide as its
    // longest kind.
    QStringList kinds;
    // The entries follow the numeric order of the enum, so an index can be cast to a kind and
    // back. Sorting or leaving out an entry would store the wrong kind.
    for (int i = 0; i < ZusPayerKindCodes.Count(); ++i)
        kinds << TZusPayerKindHelper::Caption(static_cast<TZusPayerKind>(i));
    TAppLayoutGroup* kindRow = AddPanel(payer, TAppLayoutDirection::ldHorizontal);
    FPayerKind = AddCombo(kindRow, QStringLiteral("Rodzaj płatnika składek:"), kinds, 1);
    FPayerKind->setToolTip(QStringLiteral("Termin opłacenia składek ZUS i przesłania DRA (art. 47 ustawy o systemie "
                                          "ubezpieczeń społecznych) oraz kod terminu w DRA."));
    FPayerKindHint = AddLabel(payer,
                              QStringLiteral("Rodzaj płatnika zaproponowano na podstawie nazwy firmy - sprawdź go i "
                                             "zapisz ustawienia."),
                              true);

    TAppLayoutGroup* pay =
        AddGroup(FBody, QStringLiteral("Termin wypłaty wynagrodzeń (nowe listy płac)"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* row = AddPanel(pay, TAppLayoutDirection::ldHorizontal);
    // Index 0 is the last day of the month and index 1 to 31 the day itself, so PayDay and the
    // index are the same number.
    QStringList days{QStringLiteral("ostatni dzień miesiąca")};
    for (int d = 1; d <= 31; ++d)
        days << QString::number(d);
    FPayDay = AddCombo(row, QStringLiteral("Dzień wypłaty:"), days, 180);
    FNextMonth = AddCheck(row, QStringLiteral("W następnym miesiącu (najpóźniej 10. dnia)"));
    FNextMonth->setToolTip(
        QStringLiteral("Wypłata wynagrodzenia najpóźniej 10. dnia następnego miesiąca - Kodeks pracy, art. 85 § 2"));
    FExample = AddLabel(pay, QString(), true);

    TAppLayoutGroup* benefits = AddGroup(
        FBody, QStringLiteral("Zasiłki chorobowe, opiekuńcze i z ubezpieczenia wypadkowego"), TAppLayoutDirection::ldVertical);
    QStringList payers;
    // Cast from the index just like the kinds; the bound has to grow with the enum.
    for (int i = 0; i < 3; ++i)
        payers << TBenefitsPayerHelper::Caption(static_cast<TBenefitsPayer>(i));
    FBenefits = AddCombo(benefits, QStringLiteral("Wypłaca:"), payers, 0);
    AddLabel(benefits,
             QStringLiteral("Płatnik zgłaszający do ubezpieczenia chorobowego ponad 20 ubezpieczonych (stan na 30 "
                            "listopada poprzedniego roku) sam wypłaca zasiłki na liście płac i potrąca je w DRA (art. 61 "
                            "ustawy zasiłkowej); pozostałym zasiłki wypłaca ZUS (zaświadczenie Z-3)."),
             true);
    AddLabel(FBody,
             QStringLiteral("Dane płatnika (nazwa, NIP, REGON, imię i nazwisko, data urodzenia) zmienia się w danych firmy."),
             true);

    AddSaveButtons(FCanEdit, [this] { return Save(); });
    // Wide enough for the payer's kinds shown whole. The controls placed in
    // the layout are shown by Qt only once events run, and a hidden control
    // takes no room: they are shown now (as Qt would), so the layout
    // measures them with the window's own style and fonts.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->isWindow() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
    // The style is applied and the layout calculated before the size is read. The window only
    // grows in width: a hint of 800 widens the 720, one of 600 changes nothing, and the height
    // stays.
    ensurePolished();
    if (layout()) {
        layout()->activate();
        resize(std::max(width(), layout()->sizeHint().width()), height());
    }

    FPesel->setText(FSettings.OwnerPesel);
    FZusAccount->setText(FSettings.ZusAccount);
    // An office code missing from the list is kept as typed text, so that opening and saving does
    // not lose it. The text is set after the index, because index -1 clears the edit field.
    const int office = ComboIndexOfCode(FTaxOffice, FSettings.TaxOfficeCode);
    FTaxOffice->setCurrentIndex(office);
    if (office < 0)
        FTaxOffice->setEditText(FSettings.TaxOfficeCode);
    // A stored day outside 1 to 31 is shown as the last day of the month, and saving then stores
    // 0.
    FPayDay->setCurrentIndex(FSettings.PayDay >= 1 && FSettings.PayDay <= 31 ? FSettings.PayDay : 0);
    FNextMonth->setChecked(FSettings.PayNextMonth);
    FBenefits->setCurrentIndex(int(FSettings.BenefitsPayer));
    FPayerKind->setCurrentIndex(int(FSettings.PayerKind));
    FPayerKindHint->setVisible(FSettings.PayerKindProposed);
    // Connected after the values are set, so filling the controls does not recalculate the
    // example; the call below does it once.
    connect(FPayDay, &QComboBox::currentIndexChanged, this, [this] { UpdateExample(); });
    connect(FNextMonth, &QCheckBox::toggled, this, [this] { UpdateExample(); });
    UpdateExample();
    for (QWidget* w : QList<QWidget*>{FPesel, FTaxOffice, FZusAccount, FPayerKind, FPayDay, FNextMonth, FBenefits})
        w->setEnabled(FCanEdit);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów albo deklaracji płatnika."));
}

// Today is not passed, so the example uses the system date. The defaults come after the
// constructor because they may only fill what the stored settings left empty. True means that the
// dialog was closed with mrOk.
bool TfrmContractPayerSettings::Execute(TCivilContractRepository* repository, const TCompany& company,
                                        const TCivilContractAccess& access, const QStringList& taxOffices,
                                        const TContractPayerDefaults& defaults)
{
    auto dialog = std::make_unique<TfrmContractPayerSettings>(nullptr, repository, company, access, taxOffices);
    dialog->ApplyDefaults(defaults);
    return dialog->exec() == mrOk;
}

QString TfrmContractPayerSettings::TaxOfficeCode() const { return ComboCodeText(FTaxOffice); }

// Starts from the loaded record and overwrites just what the window shows. It has no side effects,
// so it can be called on every change for the example as well as for saving.
TContractPayerSettings TfrmContractPayerSettings::ReadSettings() const
{
    TContractPayerSettings s = FSettings;
    s.TaxOfficeCode = TaxOfficeCode();
    s.OwnerPesel = FPesel->text().trimmed();
    // Account numbers are often typed in groups: " 12 3456 " is stored as "123456".
    s.ZusAccount = FZusAccount->text().trimmed().remove(u' ');
    s.PayDay = FPayDay->currentIndex() >= 1 ? FPayDay->currentIndex() : 0;
    s.PayNextMonth = FNextMonth->isChecked();
    // With nothing selected the benefits fall back to the automatic choice, while the kind of
    // payer below keeps its loaded value.
    s.BenefitsPayer = FBenefits->currentIndex() >= 0 ? static_cast<TBenefitsPayer>(FBenefits->currentIndex())
                                                     : TBenefitsPayer::bpAuto;
    if (FPayerKind->currentIndex() >= 0)
        s.PayerKind = static_cast<TZusPayerKind>(FPayerKind->currentIndex());
    // Saved from this window, the kind is the clerk's.
    s.PayerKindProposed = false;
    return s;
}

// Uses the controls as they stand, so the clerk sees the effect of a payment day before saving it.
// The month is the current one: in March 2025 the example is the payroll for March 2025, even when
// the payment falls in April.
QString TfrmContractPayerSettings::ExampleText() const
{
    const TContractPayerSettings settings = ReadSettings();
    const QDate today = FToday.isValid() ? FToday : QDate::currentDate();
    return QStringLiteral("Termin: %1. Lista płac za %2 %3 - wypłata %4.")
        .arg(TContractPayerSettingsHelper::PayDayText(settings), MonthNameNominative(today.month()))
        .arg(today.year())
        .arg(DateText(TContractPayerSettingsHelper::PaymentDate(settings, today.year(), today.month())));
}

void TfrmContractPayerSettings::UpdateExample() { FExample->setText(ExampleText()); }

// Fields without a control of their own here lead to the PESEL field, so a failed check always has
// a control to focus.
QWidget* TfrmContractPayerSettings::ControlOf(TContractField field) const
{
    switch (field) {
    case TContractField::cfTaxOffice: return FTaxOffice;
    case TContractField::cfPesel: return FPesel;
    case TContractField::cfPayDay: return FPayDay;
    case TContractField::cfZusAccount: return FZusAccount;
    default: return FPesel;
    }
}

// Returns true only when the settings were stored. On a failed check or a repository refusal the
// message is shown, the typed values stay and FSettings is unchanged.
bool TfrmContractPayerSettings::Save()
{
    if (!FCanEdit)
        return false;
    TContractPayerSettings settings = ReadSettings();
    // Checked before the repository is called, so that the focus can go to the control with the
    // wrong value.
    const TContractValidationResult check = ValidateContractPayerSettings(settings);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        RevealAndFocus(ControlOf(check.Field));
        return false;
    }
    try {
        FRepository->SavePayerSettings(settings, FUserName);
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // Taken over only after storing succeeded, so the next ReadSettings builds on what is stored.
    // The kind no longer counts as proposed, which hides the hint.
    FSettings = settings;
    FPayerKindHint->setVisible(FSettings.PayerKindProposed);
    // Due dates and the payment day proposals follow the payer's kind.
    NotifyDataChanged(TAppDataKind::adkPayer, this);
    return true;
}

// Suggests values from another source for fields that are still empty; a stored value is never
// replaced. Nothing is stored until the clerk saves, and without the right to edit nothing is
// suggested.
void TfrmContractPayerSettings::ApplyDefaults(const TContractPayerDefaults& defaults)
{
    if (!FCanEdit || defaults.IsEmpty())
        return;
    QStringList noted;
    if (FPesel->text().trimmed().isEmpty() && !defaults.OwnerPesel.trimmed().isEmpty()) {
        FPesel->setText(defaults.OwnerPesel.trimmed());
        noted << QStringLiteral("PESEL");
    }
    if (TaxOfficeCode().isEmpty() && !defaults.TaxOfficeCode.trimmed().isEmpty()) {
        // As when loading, a code that is not in the list goes in as typed text.
        const int index = ComboIndexOfCode(FTaxOffice, defaults.TaxOfficeCode);
        FTaxOffice->setCurrentIndex(index);
        if (index < 0)
            FTaxOffice->setEditText(defaults.TaxOfficeCode.trimmed());
        noted << QStringLiteral("urząd skarbowy");
    }
    // Names the source and the fields filled, so that the clerk knows what to check; when nothing
    // was filled the status stays as it was.
    if (!noted.isEmpty())
        SetStatus(QStringLiteral("Podpowiedź z danych %1: %2 - sprawdź i zapisz.")
                      .arg(defaults.Source, noted.join(QStringLiteral(", "))));
}
