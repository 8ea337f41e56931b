// The "PIT za rok" tab of the payer's window: the year's tax by month of
// payment, the PIT-4R and PIT-8AR files and their sending.

#include "declarations/windows/uPayerDeclarationsForm.h"

#include "base/uDateTexts.h"
#include "base/uException.h"
#include "declarations/uPitForms.h"
#include "domain/uMoney.h"
#include "domain/uPayrollItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

void TfrmPayerDeclarations::BuildPitTabs(TAppLayoutGroup* tabs)
{
    TAppLayoutGroup* tab = AddGroup(tabs, QStringLiteral("PIT za rok"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    FTaxYear = AddYearCombo(bar, QStringLiteral("Rok:"), FToday.year());
    FTaxCorrection = AddCheck(bar, QStringLiteral("Korekta"));
    FPit4RButton = AddButton(bar, QStringLiteral("Zapisz PIT-4R..."), TAppIcon::aiSave, [this] { SavePit4R(); });
    FPit8ARButton = AddButton(bar, QStringLiteral("Zapisz PIT-8AR..."), TAppIcon::aiSave, [this] { SavePit8AR(); });
    FSendPit4RButton = AddButton(bar, QStringLiteral("Wyślij PIT-4R..."), TAppIcon::aiMail, [this] { SendPit4R(); });
    FSendPit8ARButton = AddButton(bar, QStringLiteral("Wyślij PIT-8AR..."), TAppIcon::aiMail, [this] { SendPit8AR(); });
    AddGrid(tab, FTaxView, 320);
    AddGridColumn(FTaxView, QStringLiteral("Nr"), TAppValueType::Integer, 0, true);
    AddGridColumn(FTaxView, QStringLiteral("Miesiąc wypłaty"), TAppValueType::String, 120);
    AddGridColumn(FTaxView, QStringLiteral("Pracownicy"), TAppValueType::Integer, 80);
    for (const char16_t* caption : {u"Zaliczki - stosunek pracy", u"Zaliczki - zlecenia i dzieła", u"PIT-4R razem",
                                    u"Podatek zryczałtowany (PIT-8AR)"})
        SetCurrencyColumn(AddGridColumn(FTaxView, QString::fromUtf16(caption), TAppValueType::Currency, 140), QStringLiteral(",0.00"));
    AddDateColumn(FTaxView, QStringLiteral("Termin wpłaty"), 100);
    FTaxSummary = AddLabel(tab, QString(), true);
    FTaxSummary->setWordWrap(true);

    // The PIT-11 tab: its year so far.
    TAppLayoutGroup* pit11 = AddGroup(tabs, QStringLiteral("PIT-11"), TAppLayoutDirection::ldVertical);
    FPit11Year = AddYearCombo(AddPanel(pit11, TAppLayoutDirection::ldHorizontal), QStringLiteral("Rok:"), FToday.year() - 1);
}

void TfrmPayerDeclarations::SetTaxYear(int year)
{
    const QSignalBlocker a(FTaxYear), b(FPit11Year);
    SelectYear(FTaxYear, year);
    SelectYear(FPit11Year, year);
    LoadTax();
}

void TfrmPayerDeclarations::LoadTax()
{
    const int year = ComboYear(FTaxYear);
    if (ReadTaxTable) {
        FTax = ReadTaxTable(year);
    } else {
        FTax = TContractYearTax();
        FTax.Year = year;
    }
    FTaxView->BeginUpdate();
    SetGridRowCount(FTaxView, 12);
    for (int m = 1; m <= 12; ++m) {
        const int r = m - 1;
        SetGridValue(FTaxView, r, 0, m);
        SetGridValue(FTaxView, r, 1, MonthYearText(FTax.Year > 0 ? FTax.Year : year, m).section(u' ', 0, 0));
        SetGridValue(FTaxView, r, 2, FTax.EmploymentTaxpayers[r]);
        SetGridValue(FTaxView, r, 3, FTax.EmploymentAdvances[r]);
        SetGridValue(FTaxView, r, 4, FTax.Advances[r]);
        SetGridValue(FTaxView, r, 5, TContractYearTaxHelper::MonthAdvances(FTax, m));
        SetGridValue(FTaxView, r, 6, FTax.LumpSum[r]);
        SetGridDate(FTaxView, r, 7, QDate(year, m, 1).addMonths(1).addDays(19));
    }
    FTaxView->EndUpdate();
    FTaxSummary->setText(TaxSummaryText());
}

QString TfrmPayerDeclarations::TaxSummaryText() const
{
    const Currency employment = TContractYearTaxHelper::EmploymentAdvancesTotal(FTax);
    const Currency contracts = TContractYearTaxHelper::AdvancesTotal(FTax);
    return QStringLiteral("Zaliczki w roku: %1 (stosunek pracy %2, zlecenia i dzieła %3); podatek zryczałtowany: %4. "
                          "PIT-4R i PIT-8AR - do %5.")
        .arg(FormatMoney(employment + contracts), FormatMoney(employment), FormatMoney(contracts),
             FormatMoney(TContractYearTaxHelper::LumpSumTotal(FTax)), FormatAppDate(PitDueDate(FTax.Year)));
}

bool TfrmPayerDeclarations::SaveDeclarationXml(const QString& fileName, const TXmlBuilder& builder)
{
    if (!FCanEdit)
        return false;
    QString xml;
    try {
        xml = builder();
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    if (!SaveXml(fileName, xml))
        return false;
    SetStatus(QStringLiteral("Zapisano plik ") + fileName + QStringLiteral(". Wysyłka do e-Deklaracji - po sprawdzeniu pliku."));
    return true;
}

bool TfrmPayerDeclarations::NoLumpSum()
{
    if (TContractYearTaxHelper::LumpSumTotal(FTax) != Currency())
        return false;
    SetStatus(QStringLiteral("W %1 r. nie pobrano podatku zryczałtowanego - PIT-8AR nie składa się.").arg(FTax.Year), true);
    return true;
}

bool TfrmPayerDeclarations::SavePit4R()
{
    const TContractYearTax tax = FTax;
    const bool correction = FTaxCorrection->isChecked();
    return SaveDeclarationXml(QStringLiteral("PIT-4R_%1.xml").arg(tax.Year), [this, tax, correction] {
        return TCivilContractDeclarations::Pit4RXml(PitPayerData ? PitPayerData() : TContractPayer(), tax, correction);
    });
}

bool TfrmPayerDeclarations::SavePit8AR()
{
    if (!FCanEdit || NoLumpSum())
        return false;
    const TContractYearTax tax = FTax;
    const bool correction = FTaxCorrection->isChecked();
    return SaveDeclarationXml(QStringLiteral("PIT-8AR_%1.xml").arg(tax.Year), [this, tax, correction] {
        return TCivilContractDeclarations::Pit8ARXml(PitPayerData ? PitPayerData() : TContractPayer(), tax, correction);
    });
}

bool TfrmPayerDeclarations::SendDocumentXml(const QString& document, int year, qint32 personId, const QString& personName,
                                            bool correction, const TXmlBuilder& builder)
{
    if (!CanSendDocuments()) {
        SetStatus(QStringLiteral("Wysyłka wymaga prawa „Wysyłka” do deklaracji płatnika."), true);
        return false;
    }
    if (SendRepository && !correction) {
        for (const TPayerSend& s : SendRepository->GetSends(FCompany.Id, year)) {
            if (s.Document.compare(document, Qt::CaseInsensitive) == 0 && s.PersonId == personId && TPayerSendHelper::IsAccepted(s)) {
                SetStatus(QStringLiteral("%1 za %2 już przyjęty (UPO z %3) - kolejna wysyłka tylko jako korekta (zaznacz „Korekta”).")
                              .arg(document)
                              .arg(year)
                              .arg(FormatAppDateTime(s.CheckedAt)),
                          true);
                return false;
            }
        }
    }
    QString xml;
    try {
        xml = builder();
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    const bool result = FSendDocument(document, year, personId, personName, correction, xml);
    LoadSends();
    if (result)
        SetStatus(QStringLiteral("Wysłano %1 za %2 - stan w zakładce e-Deklaracje (pobierz UPO).").arg(document).arg(year));
    return result;
}

bool TfrmPayerDeclarations::SendPit4R()
{
    const TContractYearTax tax = FTax;
    const bool correction = FTaxCorrection->isChecked();
    return SendDocumentXml(QStringLiteral("PIT-4R"), tax.Year, 0, QString(), correction, [this, tax, correction] {
        return TCivilContractDeclarations::Pit4RXml(PitPayerData ? PitPayerData() : TContractPayer(), tax, correction);
    });
}

bool TfrmPayerDeclarations::SendPit8AR()
{
    if (NoLumpSum())
        return false;
    const TContractYearTax tax = FTax;
    const bool correction = FTaxCorrection->isChecked();
    return SendDocumentXml(QStringLiteral("PIT-8AR"), tax.Year, 0, QString(), correction, [this, tax, correction] {
        return TCivilContractDeclarations::Pit8ARXml(PitPayerData ? PitPayerData() : TContractPayer(), tax, correction);
    });
}
