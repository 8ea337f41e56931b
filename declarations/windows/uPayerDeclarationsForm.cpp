#include "declarations/windows/uPayerDeclarationsForm.h"

#include "base/uDateTexts.h"
#include "base/uException.h"
#include "declarations/uZusMonth.h"
#include "domain/uMoney.h"
#include "domain/uPayrollItem.h"
#include "ui/uAppGridSearch.h"
#include "ui/uPrintReport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>

namespace {

QStringList MonthItems()
{
    QStringList items;
    for (int m = 1; m <= 12; ++m)
        items << MonthYearText(2000, m).section(u' ', 0, 0);
    return items;
}

}  // namespace

TfrmPayerDeclarations::TfrmPayerDeclarations(QWidget* owner, TPayrollRepository* repository,
                                             const TCompany& company, const TCivilContractAccess& access,
                                             const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("ZUS i PIT płatnika"))
{
    if (!repository)
        throw EArgumentNullException(QStringLiteral("Okno ZUS i PIT płatnika wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmPayerDeclarations"));
    SetTitle(QStringLiteral("ZUS i PIT płatnika"),
             QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()));
    FRepository = repository;
    FCompany = company;
    FAccess = access;
    FToday = today.isValid() ? today : QDate::currentDate();
    FCanEdit = TCivilContractAccessHelper::CanEditDeclarations(access);

    SaveXml = [this](const QString& fileName, const QString& xml) {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz plik"), fileName,
                                                          QStringLiteral("Pliki XML (*.xml)"));
        if (path.isEmpty())
            return false;
        if (!WriteXmlFile(path, xml))
            throw EInvalidOperation(QStringLiteral("Nie można zapisać pliku %1.").arg(path));
        return true;
    };
    ShowDocument = [](const TPrintDocument& document) { TPrintReport::ShowDocument(document); };

    resize(1200, 620);
    TAppLayoutGroup* tabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    tabs->SetAlignVert(TAppAlignVert::avClient);
    FTabs = tabs->Tabs();
    BuildZusTab(tabs);
    BuildRegistrationsTab(tabs);
    BuildPitTabs(tabs);
    BuildPaymentsTab(tabs);
    BuildSendsTab(tabs);

    // Handlers only now, so that the default periods load once below.
    for (QComboBox* c : {FZusYear, FZusMonth})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { LoadZus(); });
    for (QComboBox* c : {FPaymentYear, FPaymentMonth})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { LoadPayments(); });
    connect(FSendYear, &QComboBox::currentIndexChanged, this, [this] { LoadSends(); });

    KeduProgram = {QStringLiteral("Qir Software"), QStringLiteral("Pelvo i Płace"), QStringLiteral("1.0")};
    connect(FTaxYear, &QComboBox::currentIndexChanged, this, [this] { LoadTax(); });
    connect(FPit11Year, &QComboBox::currentIndexChanged, this, [this] { LoadPit11(); });
    for (QPushButton* b : {FKeduButton, FFiledButton, FRegistrationKeduButton, FPendingKeduButton, FPit4RButton, FPit8ARButton, FPit11Button})
        SetControlEnabled(b, FCanEdit);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - pliki i zgłoszenia wymagają prawa zmian deklaracji płatnika."));
    ReloadAll();
}

bool TfrmPayerDeclarations::WriteXmlFile(const QString& path, const QString& xml)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("\xEF\xBB\xBF");
    file.write(xml.toUtf8());
    return file.commit();
}

QStringList TfrmPayerDeclarations::YearItems(int currentYear)
{
    QStringList items;
    for (int y = currentYear + 1; y >= 2020; --y)
        items << QString::number(y);
    return items;
}

QComboBox* TfrmPayerDeclarations::AddYearCombo(TAppLayoutGroup* toolbar, const QString& caption, int year)
{
    QComboBox* combo = AddCombo(toolbar, caption, YearItems(FToday.year()), 90);
    SelectYear(combo, year);
    return combo;
}

QComboBox* TfrmPayerDeclarations::AddMonthCombo(TAppLayoutGroup* toolbar, int month)
{
    QComboBox* combo = AddCombo(toolbar, QStringLiteral("Miesiąc:"), MonthItems(), 140);
    combo->setCurrentIndex(month - 1);
    return combo;
}

void TfrmPayerDeclarations::SelectYear(QComboBox* combo, int year)
{
    combo->setCurrentIndex(combo->findText(QString::number(year)));
}

int TfrmPayerDeclarations::ComboYear(QComboBox* combo) const
{
    bool ok = false;
    const int year = combo->currentText().toInt(&ok);
    return ok ? year : FToday.year();
}

// "ZUS za miesiąc" ---------------------------------------------------------

void TfrmPayerDeclarations::BuildZusTab(TAppLayoutGroup* tabs)
{
    TAppLayoutGroup* tab = AddGroup(tabs, QStringLiteral("ZUS za miesiąc"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    const QDate previous = QDate(FToday.year(), FToday.month(), 1).addMonths(-1);
    FZusYear = AddYearCombo(bar, QStringLiteral("Rok:"), previous.year());
    FZusMonth = AddMonthCombo(bar, previous.month());
    FKeduButton = AddButton(bar, QStringLiteral("Zapisz plik KEDU (DRA i RCA)..."), TAppIcon::aiSave, [this] { SaveKedu(); });
    AddButton(bar, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { ReloadAll(); });
    AddGrid(tab, FZusView, 320);
    FGridSearch = new TAppGridSearch(this, bar, {FZusView}, 200);
    AddGridColumn(FZusView, QStringLiteral("Lp."), TAppValueType::Integer, 0, true);
    // A double-barrelled surname with a first name, an 11-digit PESEL and a
    // 6-digit title code are shown whole, however many sums follow.
    AddGridColumn(FZusView, QStringLiteral("Osoba"), TAppValueType::String, 220)->WidthSample =
        QStringLiteral("Wiśniewska-Kowalczyk Małgorzata");
    AddGridColumn(FZusView, QStringLiteral("PESEL"), TAppValueType::String, 100)->WidthSample =
        QStringLiteral("00000000000");
    AddGridColumn(FZusView, QStringLiteral("Kod tytułu"), TAppValueType::String, 80)->WidthSample =
        QStringLiteral("000000");
    AddGridColumn(FZusView, QStringLiteral("Źródło"), TAppValueType::String, 130);
    AddGridColumn(FZusView, QStringLiteral("Etat"), TAppValueType::String, 50);
    for (const char16_t* caption : {u"Podstawa emer. i rent.", u"Podstawa chor. i wyp.", u"Podstawa zdrowotna",
                                    u"Emerytalna", u"Rentowe", u"Chorobowa", u"Wypadkowa", u"Zdrowotna", u"FP i FS",
                                    u"FGŚP", u"Razem", u"Wpłata PPK pracodawcy"})
        SetCurrencyColumn(AddGridColumn(FZusView, QString::fromUtf16(caption), TAppValueType::Currency, 100),
                          QStringLiteral(",0.00"));
    FZusSummary = AddLabel(tab, QString(), true);
    FZusSummary->setWordWrap(true);
}

void TfrmPayerDeclarations::SetZusPeriod(int year, int month)
{
    const QSignalBlocker a(FZusYear), b(FZusMonth);
    SelectYear(FZusYear, year);
    FZusMonth->setCurrentIndex(month - 1);
    LoadZus();
}

void TfrmPayerDeclarations::LoadZus()
{
    const int year = ComboYear(FZusYear);
    const int month = FZusMonth->currentIndex() + 1;
    if (ReadZusMonth) {
        FZus = ReadZusMonth(year, month);
    } else {
        FZus = TPayerZusMonth();
        FZus.Year = year;
        FZus.Month = month;
    }
    FZusView->BeginUpdate();
    SetGridRowCount(FZusView, int(FZus.Reports.size()));
    for (int i = 0; i < FZus.Reports.size(); ++i) {
        const TPayerZusReport& r = FZus.Reports[i];
        const TContractZusReport& z = r.Report;
        SetGridValue(FZusView, i, 0, i + 1);
        SetGridValue(FZusView, i, 1, (z.Person.LastName + u' ' + z.Person.FirstName).trimmed());
        SetGridValue(FZusView, i, 2, z.Person.Pesel);
        SetGridValue(FZusView, i, 3, z.InsuranceCode);
        SetGridValue(FZusView, i, 4, TPayerZusReportHelper::SourceCaption(r));
        SetGridValue(FZusView, i, 5, r.WorkTimeDenominator >= 1 ? FractionText(r.WorkTimeNumerator, r.WorkTimeDenominator) : QString());
        SetGridValue(FZusView, i, 6, z.PensionBase);
        SetGridValue(FZusView, i, 7, z.SocialBase);
        SetGridValue(FZusView, i, 8, z.HealthBase);
        SetGridValue(FZusView, i, 9, z.PensionInsured + z.PensionPayer + r.PensionBudget);
        SetGridValue(FZusView, i, 10, z.DisabilityInsured + z.DisabilityPayer + r.DisabilityBudget);
        SetGridValue(FZusView, i, 11, z.Sickness);
        SetGridValue(FZusView, i, 12, z.Accident);
        SetGridValue(FZusView, i, 13, z.Health + r.HealthBudget);
        SetGridValue(FZusView, i, 14, z.LaborFund);
        SetGridValue(FZusView, i, 15, z.Fgsp);
        SetGridValue(FZusView, i, 16, TContractZusReportHelper::Total(z));
        SetGridValue(FZusView, i, 17, r.PpkEmployer);
    }
    FZusView->EndUpdate();
    FZusSummary->setText(ZusSummaryText());
}

QString TfrmPayerDeclarations::ZusSummaryText() const
{
    const TContractZusReport& t = FZus.Totals;
    QString text;
    if (TPayerZusMonthHelper::IsEmpty(FZus))
        text = QStringLiteral("Brak zatwierdzonych rachunków i list płac w miesiącu.");
    else
        text = QStringLiteral("Ubezpieczonych: %1. Do ZUS razem %2: społeczne %3, zdrowotna %4, FP i FS %5, FGŚP %6. "
                              "Termin opłacenia i złożenia DRA: %7.")
                   .arg(TPayerZusMonthHelper::InsuredCount(FZus))
                   .arg(FormatMoney(TContractZusReportHelper::Total(t)), FormatMoney(TContractZusReportHelper::SocialTotal(t)),
                        FormatMoney(t.Health), FormatMoney(t.LaborFund), FormatMoney(t.Fgsp),
                        FormatAppDate(TPayerZusMonthHelper::DueDate(FZus)));
    if (FZus.Fep > Currency())
        text += QStringLiteral(" Fundusz Emerytur Pomostowych: %1 (pracowników: %2).").arg(FormatMoney(FZus.Fep)).arg(FZus.FepCount);
    const Currency ppk = TPayerZusMonthHelper::PpkEmployerTotal(FZus);
    if (ppk > Currency())
        text += QStringLiteral(" Wpłaty PPK pracodawcy przekazane w miesiącu (RCA pole 28, poza składkami): %1.").arg(FormatMoney(ppk));
    if (TPayerZusMonthHelper::HasDrafts(FZus))
        text += QStringLiteral(" Uwaga: robocze rachunki (%1) i pozycje list płac (%2) za miesiąc nie są ujęte - zatwierdź je "
                               "przed rozliczeniem.")
                    .arg(FZus.BillDrafts)
                    .arg(FZus.PayrollDrafts);
    if (!FZus.Rsa.isEmpty()) {
        Currency sum;
        for (const TPayerRsaEntry& e : FZus.Rsa)
            sum += e.Amount;
        text += QStringLiteral(" Raport RSA (nieobecności): %1 poz., wypłacone wynagrodzenie chorobowe i zasiłki %2.")
                    .arg(FZus.Rsa.size())
                    .arg(FormatMoney(sum));
    }
    const Currency benefits = TPayerZusMonthHelper::BenefitsTotal(FZus);
    if (benefits > Currency()) {
        const Currency balance = TContractZusReportHelper::Total(t) - benefits;
        const QString balanceText = balance >= Currency() ? QStringLiteral("do zapłaty ") + FormatMoney(balance)
                                                          : QStringLiteral("do zwrotu z ZUS ") + FormatMoney(-balance);
        text += QStringLiteral(" Zasiłki wypłacone przez płatnika do potrącenia: %1 (chorobowe i macierzyński %2, wypadkowe %3, "
                               "podwyższenie macierzyńskiego z budżetu %4) - %5.")
                    .arg(FormatMoney(benefits), FormatMoney(FZus.SicknessBenefits), FormatMoney(FZus.AccidentBenefits),
                         FormatMoney(FZus.ParentalTopUps), balanceText);
    }
    const Currency budget = TPayerZusMonthHelper::BudgetTotal(FZus);
    if (budget > Currency())
        text += QStringLiteral(" Składki finansowane z budżetu państwa (zasiłek macierzyński - RCA 12 40, urlop wychowawczy - "
                               "RCA 12 11; bez zapłaty): %1.")
                    .arg(FormatMoney(budget));
    if (!FProgramDraInfo.isEmpty())
        text += u' ' + FProgramDraInfo;
    return text;
}

void TfrmPayerDeclarations::SetProgramDraInfo(const QString& text)
{
    FProgramDraInfo = text.trimmed();
    SetControlVisible(FKeduButton, FProgramDraInfo.isEmpty());
    FZusSummary->setText(ZusSummaryText());
}

bool TfrmPayerDeclarations::SaveKedu()
{
    if (!FCanEdit)
        return false;
    if (!FProgramDraInfo.isEmpty()) {
        SetStatus(FProgramDraInfo, true);
        return false;
    }
    if (!KeduMonthXml)
        return false;
    TPayerOwnerZus owner;
    QString xml;
    try {
        if (OwnerZus && KeduPayerIsNaturalPerson(FCompany))
            owner = OwnerZus(FZus.Year, FZus.Month);
        xml = KeduMonthXml(FZus, owner);
    } catch (const EPayerKeduError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    const QString name = QStringLiteral("KEDU_DRA_%1-%2.xml").arg(FZus.Year, 4, 10, QChar(u'0')).arg(FZus.Month, 2, 10, QChar(u'0'));
    if (!SaveXml(name, xml))
        return false;
    const bool withOwner = !TPayerOwnerZusHelper::IsEmpty(owner);
    SetStatus(QStringLiteral("Zapisano plik %1 (DRA i raporty RCA: %2 osób%3). Import: eZUS / Płatnik - podpis i wysyłka w ZUS. "
                             "Za ten miesiąc nie składaj osobnej DRA właściciela z programu księgowego.")
                  .arg(name)
                  .arg(TPayerZusMonthHelper::InsuredCount(FZus) + (withOwner ? 1 : 0))
                  .arg(withOwner ? QStringLiteral(", z właścicielem") : QString()));
    return true;
}

void TfrmPayerDeclarations::ReloadAll()
{
    LoadZus();
    LoadRegistrations();
    LoadTax();
    LoadPit11();
    LoadPayments();
    LoadSends();
}
