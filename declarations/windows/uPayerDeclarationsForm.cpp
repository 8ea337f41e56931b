#include "declarations/windows/uPayerDeclarationsForm.h"

#include "base/uDateTexts.h"
#include "base/uException.h"
#include "base/uLog.h"
#include "base/uSafeFile.h"
#include "core/uDataModule.h"
#include "core/uDatabaseErrors.h"
#include "declarations/uZusMonth.h"
#include "domain/uMoney.h"
#include "domain/uPayrollItem.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppProgress.h"
#include "ui/uPrintReport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

namespace {

QStringList MonthItems()
{
    QStringList items;
    for (int m = 1; m <= 12; ++m)
        items << MonthYearText(2000, m).section(u' ', 0, 0);
    return items;
}

using enum TAppDataKind;

// The kinds of data each tab shows: the month's contributions come from
// approved lists and bills with their absences, persons' statements,
// contracts, PPK and the payer's kind; registrations from employment,
// contracts, statements and the filings; the tax tables from lists and bills
// (PIT-11 with the persons' data); the payments from all of the month's
// figures, the payer's accounts, PPK, deductions and the transfers made.
constexpr TAppDataKinds ZusKinds{adkPayrolls, adkBills, adkAbsences, adkPersons, adkPayer,
                                 adkEmployment, adkContracts, adkPpk};
constexpr TAppDataKinds RegistrationKinds{adkEmployment, adkContracts, adkPersons, adkRegistrations,
                                          adkPayrolls, adkBills, adkPayer};
constexpr TAppDataKinds TaxKinds{adkPayrolls, adkBills};
constexpr TAppDataKinds Pit11Kinds{adkPayrolls, adkBills, adkPersons};
constexpr TAppDataKinds PaymentKinds{adkPayrolls, adkBills, adkAbsences, adkPersons, adkPayer,
                                     adkEmployment, adkContracts, adkPpk, adkDeductions, adkTransfers};

constexpr TAppDataKinds AllTabKinds()
{
    return ZusKinds | RegistrationKinds | TaxKinds | Pit11Kinds | PaymentKinds;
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
            return QString();
        // A place where no file can be made (a folder without the right to
        // write, a system folder, a full disk) is told in the window, in its
        // status and in a message the clerk has to close: nothing was saved.
        try {
            WriteXmlFile(path, xml);
        } catch (const EFileWriteError& e) {
            LogWarning(QStringLiteral("ZUS i PIT płatnika: ") + e.message());
            SetStatus(e.message(), true);
            ShowError(e.message(), QStringLiteral("Zapis pliku"));
            return QString();
        }
        return path;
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
    if (FTabs->count() != ptTabCount)
        throw EInvalidOperation(QStringLiteral("Okno ZUS i PIT płatnika ma inne zakładki niż oczekiwano."));
    connect(FTabs, &QTabWidget::currentChanged, this, [this](int tab) { ShowingTab(tab); });

    // Handlers only now, so that the default periods load once below.
    // The ZUS month and the payments' month are one choice of the clerk:
    // the tab not in front follows it and reads when shown.
    const auto follow = [this](QComboBox* year, QComboBox* month, QComboBox* toYear, QComboBox* toMonth, TTab tab) {
        if (toYear->currentIndex() == year->currentIndex() && toMonth->currentIndex() == month->currentIndex())
            return;
        const QSignalBlocker a(toYear), b(toMonth);
        toYear->setCurrentIndex(year->currentIndex());
        toMonth->setCurrentIndex(month->currentIndex());
        FStale[tab] = true;
    };
    for (QComboBox* c : {FZusYear, FZusMonth})
        connect(c, &QComboBox::currentIndexChanged, this, [this, follow] {
            follow(FZusYear, FZusMonth, FPaymentYear, FPaymentMonth, ptPayments);
            ReadTab(ptZus, false);
        });
    for (QComboBox* c : {FPaymentYear, FPaymentMonth})
        connect(c, &QComboBox::currentIndexChanged, this, [this, follow] {
            follow(FPaymentYear, FPaymentMonth, FZusYear, FZusMonth, ptZus);
            ReadTab(ptPayments, false);
        });
    // Every read of a tab goes through ReadTab: a read that fails is told
    // there, and one that goes through takes its sentence away.
    connect(FSendYear, &QComboBox::currentIndexChanged, this, [this] { ReadTab(ptSends, false); });

    KeduProgram = {QStringLiteral("Qir Software"), QStringLiteral("Pelvo i Płace"), QStringLiteral("1.0")};
    connect(FTaxYear, &QComboBox::currentIndexChanged, this, [this] { ReadTab(ptTax, false); });
    connect(FPit11Year, &QComboBox::currentIndexChanged, this, [this] { ReadTab(ptPit11, false); });
    for (QPushButton* b : {FKeduButton, FFiledButton, FRegistrationKeduButton, FPendingKeduButton, FPit4RButton, FPit8ARButton, FPit11Button})
        SetControlEnabled(b, FCanEdit);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - pliki i zgłoszenia wymagają prawa zmian deklaracji płatnika."));
    // The tabs behind read later: their buttons wait for their data.
    SetControlEnabled(FPaymentButton, false);
    UpdateSendControls();
    ReloadAll();
    // What other windows of the program write reaches the tabs showing it.
    AddDataChangeListener(this, AllTabKinds(), [this](const TAppDataChange& change) { ReloadTabsShowing(change); });
}

bool TfrmPayerDeclarations::WriteXmlFile(const QString& path, const QString& xml)
{
    // Written whole or not at all: a failure raises EFileWriteError, which
    // names the file and the cause, and the old file stays as it was.
    TSafeFile::WriteWhole(path, QByteArray("\xEF\xBB\xBF") + xml.toUtf8());
    return true;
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
    BindListKeys(FZusView, {});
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

TPayerZusMonth TfrmPayerDeclarations::ReadZus(int year, int month) const
{
    if (ReadZusMonth)
        return ReadZusMonth(year, month);
    TPayerZusMonth m;
    m.Year = year;
    m.Month = month;
    return m;
}

void TfrmPayerDeclarations::LoadZus()
{
    // Taken before the read: a write between the two moves the stamp the
    // file's save compares with.
    QString stamp = ReadZusStamp ? ReadZusStamp() : QString();
    ShowZus(ReadZus(ComboYear(FZusYear), FZusMonth->currentIndex() + 1));
    FZusStamp = std::move(stamp);
}

TPayerTabRows TfrmPayerDeclarations::ZusRows(const TPayerZusMonth& month) const
{
    TPayerTabRows rows;
    for (int i = 0; i < month.Reports.size(); ++i) {
        const TPayerZusReport& r = month.Reports[i];
        const TContractZusReport& z = r.Report;
        rows.Add(QStringLiteral("%1/%2").arg(z.Person.Id).arg(z.InsuranceCode),
                 {i + 1, (z.Person.LastName + u' ' + z.Person.FirstName).trimmed(), z.Person.Pesel, z.InsuranceCode,
                  TPayerZusReportHelper::SourceCaption(r),
                  r.WorkTimeDenominator >= 1 ? FractionText(r.WorkTimeNumerator, r.WorkTimeDenominator) : QString(),
                  AmountCell(z.PensionBase), AmountCell(z.SocialBase), AmountCell(z.HealthBase),
                  AmountCell(z.PensionInsured + z.PensionPayer + r.PensionBudget),
                  AmountCell(z.DisabilityInsured + z.DisabilityPayer + r.DisabilityBudget), AmountCell(z.Sickness), AmountCell(z.Accident),
                  AmountCell(z.Health + r.HealthBudget), AmountCell(z.LaborFund), AmountCell(z.Fgsp), AmountCell(TContractZusReportHelper::Total(z)),
                  AmountCell(r.PpkEmployer)});
    }
    rows.Summary = ZusSummaryFor(month);
    return rows;
}

void TfrmPayerDeclarations::ShowZus(const TPayerZusMonth& month)
{
    FStale[ptZus] = false;
    FZus = month;
    FZusView->EmptyText = QStringLiteral("Brak danych za %1 - w tym miesiącu nie ma zatwierdzonych list płac ani "
                                         "rachunków.")
                              .arg(MonthYearText(month.Year, month.Month));
    ShowTabRows(FZusView, FZusSummary, FZusRows, ZusRows(month));
}

QString TfrmPayerDeclarations::ZusSummaryText() const
{
    return ZusSummaryFor(FZus);
}

QString TfrmPayerDeclarations::ZusSummaryFor(const TPayerZusMonth& m) const
{
    const TContractZusReport& t = m.Totals;
    QString text;
    if (TPayerZusMonthHelper::IsEmpty(m))
        text = QStringLiteral("Brak zatwierdzonych rachunków i list płac w miesiącu.");
    else
        text = QStringLiteral("Ubezpieczonych: %1. Do ZUS razem %2: społeczne %3, zdrowotna %4, FP i FS %5, FGŚP %6. "
                              "Termin opłacenia i złożenia DRA: %7.")
                   .arg(TPayerZusMonthHelper::InsuredCount(m))
                   .arg(FormatMoney(TContractZusReportHelper::Total(t)), FormatMoney(TContractZusReportHelper::SocialTotal(t)),
                        FormatMoney(t.Health), FormatMoney(t.LaborFund), FormatMoney(t.Fgsp),
                        FormatAppDate(TPayerZusMonthHelper::DueDate(m)));
    if (m.Fep > Currency())
        text += QStringLiteral(" Fundusz Emerytur Pomostowych: %1 (pracowników: %2).").arg(FormatMoney(m.Fep)).arg(m.FepCount);
    const Currency ppk = TPayerZusMonthHelper::PpkEmployerTotal(m);
    if (ppk > Currency())
        text += QStringLiteral(" Wpłaty PPK pracodawcy przekazane w miesiącu (RCA pole 28, poza składkami): %1.").arg(FormatMoney(ppk));
    if (TPayerZusMonthHelper::HasDrafts(m))
        text += QStringLiteral(" Uwaga: robocze rachunki (%1) i pozycje list płac (%2) za miesiąc nie są ujęte - zatwierdź je "
                               "przed rozliczeniem.")
                    .arg(m.BillDrafts)
                    .arg(m.PayrollDrafts);
    if (!m.Rsa.isEmpty()) {
        Currency sum;
        for (const TPayerRsaEntry& e : m.Rsa)
            sum += e.Amount;
        text += QStringLiteral(" Raport RSA (nieobecności): %1 poz., wypłacone wynagrodzenie chorobowe i zasiłki %2.")
                    .arg(m.Rsa.size())
                    .arg(FormatMoney(sum));
    }
    const Currency benefits = TPayerZusMonthHelper::BenefitsTotal(m);
    if (benefits > Currency()) {
        const Currency balance = TContractZusReportHelper::Total(t) - benefits;
        const QString balanceText = balance >= Currency() ? QStringLiteral("do zapłaty ") + FormatMoney(balance)
                                                          : QStringLiteral("do zwrotu z ZUS ") + FormatMoney(-balance);
        text += QStringLiteral(" Zasiłki wypłacone przez płatnika do potrącenia: %1 (chorobowe i macierzyński %2, wypadkowe %3, "
                               "podwyższenie macierzyńskiego z budżetu %4) - %5.")
                    .arg(FormatMoney(benefits), FormatMoney(m.SicknessBenefits), FormatMoney(m.AccidentBenefits),
                         FormatMoney(m.ParentalTopUps), balanceText);
    }
    const Currency budget = TPayerZusMonthHelper::BudgetTotal(m);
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
    FZusRows.Summary = ZusSummaryText();
    FZusSummary->setText(FZusRows.Summary);
}

TPayerBuilt TfrmPayerDeclarations::KeduMonthFor(const TPayerZusMonth& month, const TPayerOwnerZus& owner) const
{
    return BuildOrRefusal<EPayerKeduError>([&] { return KeduMonthXml(month, owner); });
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
    const int year = FZus.Year, month = FZus.Month;
    TPayerOwnerZus owner;
    try {
        if (OwnerZus && KeduPayerIsNaturalPerson(FCompany))
            owner = OwnerZus(year, month);
    } catch (const EPayerKeduError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // The file is made of the month as stored now, and only when that is
    // what the tab shows: a filing never differs unseen from the screen.
    const QString stamp = ReadZusStamp ? ReadZusStamp() : QString();
    // Nothing written since the month was read: the shown month is the
    // stored one, and one build makes the file.
    const bool unchanged = !stamp.isEmpty() && stamp == FZusStamp;
    const TPayerZusMonth fresh = unchanged ? FZus : ReadZus(year, month);
    const TPayerBuilt file = KeduMonthFor(fresh, owner);
    if (!unchanged && (ZusRows(fresh) != FZusRows || file != KeduMonthFor(FZus, owner))) {
        ShowZus(fresh);
        FZusStamp = stamp;
        // The month's payments are made of the same figures.
        OutOfDate(ptPayments);
        SetStatus(ChangedSinceShownText(QStringLiteral("Dane ZUS za ") + MonthYearText(year, month),
                                        QStringLiteral("zapisz plik KEDU")),
                  true);
        return false;
    }
    // The shown month is the one stored when the stamp was taken.
    FZusStamp = stamp;
    if (file.Refused()) {
        SetStatus(file.Refusal, true);
        return false;
    }
    const QString name = QStringLiteral("KEDU_DRA_%1-%2.xml").arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
    const QString written = SaveXml(name, file.Text);
    if (written.isEmpty())
        return false;
    const bool withOwner = !TPayerOwnerZusHelper::IsEmpty(owner);
    QSet<qint32> rsaPersons;
    for (const TPayerRsaEntry& e : fresh.Rsa)
        rsaPersons.insert(e.Person.Id);
    // A person insured under two titles (a contract of employment and a
    // civil one) has an RCA block for each.
    int rca = withOwner ? 1 : 0;
    for (const TPayerZusReport& r : fresh.Reports)
        rca += r.PpkOnly ? 0 : 1;
    SetStatus(QStringLiteral("Zapisano plik %1 (DRA i %2 RCA - %3%4%5). Import: eZUS / Płatnik - podpis i wysyłka w ZUS.%6")
                  .arg(QFileInfo(written).fileName(),
                       QStringLiteral("%1 %2").arg(rca).arg(PolishCountWord(rca, u"raport", u"raporty", u"raportów")),
                       PersonsText(TPayerZusMonthHelper::InsuredCount(fresh) + (withOwner ? 1 : 0)),
                       withOwner ? QStringLiteral(", z właścicielem") : QString(),
                       rsaPersons.isEmpty() ? QString() : QStringLiteral("; raporty RSA: ") + PersonsText(int(rsaPersons.size())),
                       withOwner ? QStringLiteral(" Za ten miesiąc nie składaj osobnej DRA właściciela z programu księgowego.")
                                 : QString()) +
              KeduShortNameNotice(FCompany.ShortName));
    return true;
}

void TfrmPayerDeclarations::LoadTab(int tab)
{
    switch (tab) {
    case ptZus: LoadZus(); return;
    case ptRegistrations: LoadRegistrations(); return;
    case ptTax: LoadTax(); return;
    case ptPit11: LoadPit11(); return;
    case ptPayments: LoadPayments(); return;
    case ptSends: LoadSends(); return;
    default: return;
    }
}

void TfrmPayerDeclarations::ReloadAll()
{
    // A month of thousands of insured takes seconds to build: the tabs behind
    // the one in front wait until the clerk shows them.
    FStale.fill(true);
    // The send buttons follow what the host wired since.
    UpdateSendControls();
    ReadTab(FTabs->currentIndex(), false);
}

bool TfrmPayerDeclarations::ReadTab(int tab, bool afterNotice)
{
    try {
        const TAppWaitCursor wait;
        LoadTab(tab);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("ZUS i PIT płatnika: odczyt zakładki %1%2: ")
                     .arg(FTabs->tabText(tab), afterNotice ? QStringLiteral(" po zmianie danych w innym oknie") : QString()) +
                 ExceptionMessage(e));
        FReadFailure = ReadFailureText(tab, e, afterNotice);
        SetStatus(FReadFailure, true);
        return false;
    }
    if (!FReadFailure.isEmpty() && StatusText() == FReadFailure)
        SetStatus(QString());
    FReadFailure.clear();
    return true;
}

QString TfrmPayerDeclarations::ReadFailureText(int tab, const std::exception& e, bool afterNotice) const
{
    // Only some tabs have "Odśwież"; every tab reads again when shown again.
    const bool refresh = tab == ptZus || tab == ptRegistrations || tab == ptPayments;
    const QString again = refresh ? QStringLiteral("Użyj „Odśwież” za chwilę.")
                                  : QStringLiteral("Za chwilę przejdź na inną zakładkę i wróć na „%1” - dane zostaną "
                                                   "odczytane ponownie.")
                                        .arg(FTabs->tabText(tab));
    const auto* db = dynamic_cast<const EDatabaseError*>(&e);
    if (db && IsDatabaseBusy(db->NativeCode()))
        return QStringLiteral("Baza danych jest zajęta pracą innego użytkownika (zapis na innym stanowisku albo w "
                              "innym programie) - nie odczytano %1 „%2”. %3")
            .arg(afterNotice ? QStringLiteral("zmian z innego okna na zakładce") : QStringLiteral("danych zakładki"),
                 FTabs->tabText(tab), again);
    return (afterNotice ? QStringLiteral("Nie odczytano zmian z innego okna: %1 ").arg(ExceptionMessage(e))
                        : QStringLiteral("Nie odczytano danych zakładki „%1”: %2 ").arg(FTabs->tabText(tab), ExceptionMessage(e))) +
           again;
}

void TfrmPayerDeclarations::ShowingTab(int tab)
{
    if (tab < 0 || tab >= ptTabCount || !FStale[tab])
        return;
    ReadTab(tab, false);
}

void TfrmPayerDeclarations::OutOfDate(TTab tab)
{
    FStale[tab] = true;
    if (tab == FTabs->currentIndex())
        ShowingTab(tab);
}

bool TfrmPayerDeclarations::TabShowsMonths(int tab, const TAppDataMonths& months) const
{
    if (months.IsAny())
        return true;
    const auto monthAmong = [&](QComboBox* year, QComboBox* month, int around) {
        const QDate shown(ComboYear(year), month->currentIndex() + 1, 1);
        for (int d = -around; d <= around; ++d)
            if (months.Has(shown.addMonths(d)))
                return true;
        return false;
    };
    const auto yearAmong = [&](QComboBox* year) {
        const int shown = ComboYear(year);
        for (const QDate& m : months.Keys())
            if (m.year() == shown)
                return true;
        return false;
    };
    switch (tab) {
    // The month's reports hold the lists and bills of that month.
    case ptZus: return monthAmong(FZusYear, FZusMonth, 0);
    // What is due in a month follows the figures of the month before too.
    case ptPayments: return monthAmong(FPaymentYear, FPaymentMonth, 1);
    case ptTax: return yearAmong(FTaxYear);
    case ptPit11: return yearAmong(FPit11Year);
    default: return true;
    }
}

void TfrmPayerDeclarations::ReloadTabsShowing(const TAppDataChange& change)
{
    const TAppDataKinds kinds = change.Kinds();
    const std::pair<TAppDataKinds, TTab> tabs[] = {
        {ZusKinds, ptZus}, {RegistrationKinds, ptRegistrations}, {TaxKinds, ptTax},
        {Pit11Kinds, ptPit11}, {PaymentKinds, ptPayments},
    };
    for (const auto& [shown, tab] : tabs) {
        if (!shown.Meets(kinds) || !TabShowsMonths(tab, change.Months))
            continue;
        if (tab != FTabs->currentIndex()) {
            FStale[tab] = true;
            continue;
        }
        // The notice comes from another window's write, which went through:
        // a tab that cannot read its data now says so here, not there.
        ReadTab(tab, true);
    }
}

void TfrmPayerDeclarations::TellOtherWindows(TAppDataKinds kinds)
{
    NotifyDataChanged(kinds, this);
}
