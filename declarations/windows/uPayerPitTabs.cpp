// The "PIT za rok" tab of the payer's window: the year's tax by month of
// payment, the PIT-4R and PIT-8AR files and their sending.

#include "declarations/windows/uPayerDeclarationsForm.h"

#include "base/uDateTexts.h"
#include "base/uException.h"
#include "declarations/uPitForms.h"
#include "declarations/windows/uPit11Print.h"
#include "domain/uCivilContractHelpers.h"
#include "ui/uAppGridSearch.h"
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

    TAppLayoutGroup* pit11 = AddGroup(tabs, QStringLiteral("PIT-11"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar11 = AddPanel(pit11, TAppLayoutDirection::ldHorizontal);
    FPit11Year = AddYearCombo(bar11, QStringLiteral("Rok:"), FToday.year() - 1);
    FPit11Correction = AddCheck(bar11, QStringLiteral("Korekta"));
    FPit11Button = AddButton(bar11, QStringLiteral("Zapisz PIT-11..."), TAppIcon::aiSave, [this] { SavePit11(); });
    FPrintPit11Button = AddButton(bar11, QStringLiteral("Drukuj PIT-11..."), TAppIcon::aiPrint, [this] { PrintPit11(); });
    FSendPit11Button = AddButton(bar11, QStringLiteral("Wyślij PIT-11..."), TAppIcon::aiMail, [this] { SendPit11(); });
    AddGrid(pit11, FPit11View, 320);
    FPit11Search = new TAppGridSearch(this, bar11, {FPit11View}, 200);
    AddGridColumn(FPit11View, QStringLiteral("Id"), TAppValueType::Integer, 0, true);
    AddGridColumn(FPit11View, QStringLiteral("Osoba"), TAppValueType::String, 180);
    AddGridColumn(FPit11View, QStringLiteral("PESEL"), TAppValueType::String, 100);
    for (const char16_t* caption : {u"Przychód - stosunek pracy", u"Przychód - zlecenia i dzieła", u"Koszty", u"Składki społeczne",
                                    u"Zdrowotna", u"Zaliczki"})
        SetCurrencyColumn(AddGridColumn(FPit11View, QString::fromUtf16(caption), TAppValueType::Currency, 120), QStringLiteral(",0.00"));
    AddGridColumn(FPit11View, QStringLiteral("Uwagi"), TAppValueType::String, 260);
    FPit11Summary = AddLabel(pit11, QString(), true);
    FPit11Summary->setWordWrap(true);
}

void TfrmPayerDeclarations::LoadPit11()
{
    const int year = ComboYear(FPit11Year);
    FPit11 = ReadPit11 ? ReadPit11(year) : TPayerPit11Rows();
    int employed = 0;
    FPit11View->BeginUpdate();
    SetGridRowCount(FPit11View, int(FPit11.size()));
    for (int i = 0; i < FPit11.size(); ++i) {
        const TPayerPit11Row& r = FPit11[i];
        if (r.HasPayroll)
            ++employed;
        QString notes = r.HasPayroll && r.HasCivil ? QStringLiteral("stosunek pracy i umowy (wiersz 1 i 5-8)")
                        : r.HasPayroll          ? QStringLiteral("stosunek pracy (wiersz 1-3)")
                                                : QString();
        const QStringList warnings = ValidatePit11Taxpayer(r.Merged);
        if (!warnings.isEmpty())
            notes = (notes + u' ' + warnings.join(u' ')).trimmed();
        SetGridValue(FPit11View, i, 0, r.Person.Id);
        SetGridValue(FPit11View, i, 1, TContractPersonHelper::NameLastFirst(r.Person));
        SetGridValue(FPit11View, i, 2, r.Person.Pesel);
        SetGridValue(FPit11View, i, 3, r.EmploymentRevenue);
        SetGridValue(FPit11View, i, 4, r.Revenue - r.EmploymentRevenue);
        SetGridValue(FPit11View, i, 5, r.Costs);
        SetGridValue(FPit11View, i, 6, r.Social);
        SetGridValue(FPit11View, i, 7, r.Health);
        SetGridValue(FPit11View, i, 8, r.Advance);
        SetGridValue(FPit11View, i, 9, notes);
    }
    FPit11View->EndUpdate();
    FPit11Summary->setText(QStringLiteral("Osób z przychodami w %1 r.: %2 (w tym ze stosunku pracy: %3). PIT-11 - urząd skarbowy do %4, "
                                          "podatnik do %5.")
                               .arg(year)
                               .arg(FPit11.size())
                               .arg(employed)
                               .arg(FormatAppDate(PitDueDate(year)), FormatAppDate(Pit11TaxpayerDueDate(year))));
}

int TfrmPayerDeclarations::SelectedPit11Index()
{
    const int id = FocusedGridInteger(FPit11View, 0);
    for (int i = int(FPit11.size()) - 1; id != 0 && i >= 0; --i)
        if (FPit11[i].Person.Id == id)
            return i;
    SetStatus(QStringLiteral("Zaznacz osobę na liście."), true);
    return -1;
}

bool TfrmPayerDeclarations::SavePit11()
{
    const int index = SelectedPit11Index();
    if (index < 0)
        return false;
    const TContractPit11 pit = FPit11[index].Merged;
    const bool correction = FPit11Correction->isChecked();
    return SaveDeclarationXml(QStringLiteral("PIT-11_%1_%2.xml").arg(pit.Year).arg(FPit11[index].Person.Pesel),
                              [this, pit, correction] {
                                  return TCivilContractDeclarations::Pit11Xml(PitPayerData ? PitPayerData() : TContractPayer(),
                                                                              pit, correction);
                              });
}

bool TfrmPayerDeclarations::PrintPit11()
{
    const int index = SelectedPit11Index();
    if (index < 0)
        return false;
    ShowDocument(TContractPit11Print::Document(PitPayerData ? PitPayerData() : TContractPayer(), FPit11[index].Merged,
                                               FPit11Correction->isChecked()));
    return true;
}

bool TfrmPayerDeclarations::SendPit11()
{
    const int index = SelectedPit11Index();
    if (index < 0)
        return false;
    const TPayerPit11Row row = FPit11[index];
    const bool correction = FPit11Correction->isChecked();
    return SendDocumentXml(QStringLiteral("PIT-11"), row.Merged.Year, row.Person.Id,
                           TContractPersonHelper::NameLastFirst(row.Person), correction, [this, row, correction] {
                               return TCivilContractDeclarations::Pit11Xml(PitPayerData ? PitPayerData() : TContractPayer(),
                                                                           row.Merged, correction);
                           });
}

void TfrmPayerDeclarations::SetTaxYear(int year)
{
    const QSignalBlocker a(FTaxYear), b(FPit11Year);
    SelectYear(FTaxYear, year);
    SelectYear(FPit11Year, year);
    LoadTax();
    LoadPit11();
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
