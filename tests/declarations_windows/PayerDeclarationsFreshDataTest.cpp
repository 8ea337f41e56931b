// The payer's window against data changed elsewhere while it is open: every
// command makes its file, sending, printout or transfer from what is stored
// when the clerk presses it, and makes nothing when that is no longer what
// the tab shows; the change notices reload the tabs that show the changed
// data where the clerk was; the KEDU message names the file written.

#include "base/uPrintDocument.h"
#include "PayerDeclarationsTestSupport.h"
#include "tests/common/DataChangesDelivery.h"

#include "domain/uMoney.h"
#include "tests/declarations/ZusFixture.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Every text of a printout, one a line.
QString PrintedText(const TPrintDocument& d)
{
    QStringList lines{d.Title, d.Subtitle};
    for (const TPrintSection& s : d.Sections) {
        for (const TPrintPair& p : s.Pairs)
            lines << p.Caption + u' ' + p.Value;
        for (const TPrintRow& r : s.Rows + s.Totals)
            lines << r.Cells.join(u' ');
        lines << s.Notes;
    }
    return lines.join(u'\n');
}

// One stored state of everything the window reads, numbered: a change made
// elsewhere is the next number. Every figure and every file the reads give
// carries the number, so an output tells which state it was made from.
class PayerDeclarationsFresh : public PayerDeclarationsForm {
protected:
    void SetUp() override
    {
        PayerDeclarationsForm::SetUp();
        Company.Name = QStringLiteral("Firma sp. z o.o.");
    }

    std::unique_ptr<TfrmPayerDeclarations> Wired()
    {
        auto form = Make();
        TfrmPayerDeclarations* f = form.get();
        f->ReadZusMonth = [this](int year, int month) {
            ++Reads[QStringLiteral("zus")];
            TPayerZusMonth m;
            m.Year = year;
            m.Month = month;
            TPayerZusReport line;
            line.Report.Person = ZusTest::Person(4, "Nowak", "Anna", "92020256781");
            line.Report.InsuranceCode = QStringLiteral("011000");
            line.Report.Health = Currency::fromInt(100 + State);
            line.Sources.Add(TPayerZusSource::pzsPayroll);
            m.Reports = {line};
            m.Totals = line.Report;
            return m;
        };
        f->KeduMonthXml = [](const TPayerZusMonth& m, const TPayerOwnerZus&) {
            return QStringLiteral("<KEDU>%1</KEDU>").arg(FormatMoney(m.Reports[0].Report.Health));
        };
        f->ReadTaxTable = [this](int year) {
            ++Reads[QStringLiteral("tax")];
            TContractYearTax tax;
            tax.Year = year;
            tax.EmploymentAdvances[0] = Currency::fromInt(1000 + State);
            tax.LumpSum[0] = Currency::fromInt(2000 + State);
            tax.EmploymentTaxpayers[0] = 1;
            return tax;
        };
        f->PitPayerData = [this] { return NewContractPayer(Company, QStringLiteral("0202")); };
        f->ReadPit11 = [this](int year) {
            ++Reads[QStringLiteral("pit11")];
            TPayerPit11Row row;
            row.Person = Pit11Taxpayer();
            row.HasCivil = true;
            row.Merged.Year = year;
            row.Merged.Person = row.Person;
            row.Merged.Mandate.Revenue = Currency::fromInt(3000 + State);
            row.Revenue = row.Merged.Mandate.Revenue;
            return TPayerPit11Rows{row};
        };
        f->ReadRegistrations = [this](const QDate& today) {
            ++Reads[QStringLiteral("registrations")];
            return TPayerRegistrations{Registration(TZusRegistrationKind::crkZua,
                                                    ZusTest::Person(1, "Kowalska", "Anna", "92020256781"),
                                                    today.addDays(-3 - State), TPayerZusSource::pzsPayroll)};
        };
        f->KeduPayer = [] {
            return NewKeduPayer(ZusTest::NaturalPersonCompany(), QStringLiteral("85050523457"), TZusPayerKind::zpkOther);
        };
        f->RegistrationFiled = [this](const TPayerRegistration& r, const QDate&) { Outputs << r.EventDate.toString(Qt::ISODate); };
        f->ReadPayments = [this](int, int, const TPayerOwnerZus&) {
            ++Reads[QStringLiteral("payments")];
            return TPayerPaymentArray{Payment("Pelvo/LP/1", QByteArray::number(4000 + State).constData())};
        };
        f->PaymentKeys = [this] { return Created; };
        f->CreatePayment = [this](const TPayerPayment& p) {
            Outputs << FormatMoney(p.Amount);
            Created << p.Key;
        };
        f->SaveXml = [this](const QString& name, const QString& xml) {
            Outputs << xml;
            return name;
        };
        f->ShowDocument = [this](const TPrintDocument& d) { Outputs << PrintedText(d); };
        f->SetSendDocument([this](const QString&, int, qint32, const QString&, bool, const QString& xml) {
            Outputs << xml;
            return true;
        });
        f->SetZusPeriod(2026, 12);
        f->SetTaxYear(2026);
        f->SetPendingOnly(true);
        f->LoadPayments();
        return form;
    }

    int State = 0;
    QHash<QString, int> Reads;
    QStringList Outputs;
    QStringList Created;
};

}  // namespace

// A command pressed after a change made elsewhere shows the change, says so
// and makes nothing; pressed again, it makes its output of what it now shows.
TEST_F(PayerDeclarationsFresh, EveryCommandWaitsForALookAtDataChangedSinceTheyWereShown)
{
    struct TCase {
        const char* Name;
        int Tab;
        std::function<bool(TfrmPayerDeclarations&)> Command;
        const char* Changed;                 // how the status begins after the change
        std::function<QString(int)> Output;  // what the output of a state holds
        std::function<bool(TfrmPayerDeclarations&, int)> Shows;  // the tab shows the state
    };
    const auto zusShown = [](TfrmPayerDeclarations& f, int state) {
        return f.Zus().Reports[0].Report.Health == Currency::fromInt(100 + state);
    };
    const auto pit11Shown = [](TfrmPayerDeclarations& f, int state) {
        return f.Pit11()[0].Revenue == Currency::fromInt(3000 + state);
    };
    const auto taxShown = [](TfrmPayerDeclarations& f, int state) {
        return f.Tax().EmploymentAdvances[0] == Currency::fromInt(1000 + state);
    };
    const auto registrationShown = [](TfrmPayerDeclarations& f, int state) {
        return f.Registrations()[0].EventDate == QDate(2027, 1, 11).addDays(-state);
    };
    const auto money = [](int base) { return [base](int state) { return FormatMoney(Currency::fromInt(base + state)); }; };
    const auto pit11 = [](int state) { return QStringLiteral("%1.00").arg(3000 + state); };
    const auto pit4r = [](int state) { return QStringLiteral(">%1<").arg(1000 + state); };
    const auto pit8ar = [](int state) { return QStringLiteral(">%1<").arg(2000 + state); };
    const auto eventDay = [](int state) { return QDate(2027, 1, 11).addDays(-state).toString(Qt::ISODate); };
    const char* zus = "Dane ZUS za grudzień 2026 zmieniono od czasu ich wyświetlenia w innym oknie lub na innym stanowisku - "
                      "zakładka pokazuje je już po zmianie; sprawdź je i zapisz plik KEDU ponownie.";
    const char* tax = "Zaliczki i podatek za 2026 r. zmieniono od czasu ich wyświetlenia";
    const char* pit11Changed = "Dane PIT-11 za 2026 r. zmieniono od czasu ich wyświetlenia";
    const char* registrations = "Lista zgłoszeń do ZUS zmieniła się od czasu jej wyświetlenia";
    const TCase cases[] = {
        {"KEDU", 0, [](TfrmPayerDeclarations& f) { return f.SaveKedu(); }, zus, money(100), zusShown},
        {"PIT-4R zapis", 2, [](TfrmPayerDeclarations& f) { return f.SavePit4R(); }, tax, pit4r, taxShown},
        {"PIT-4R wysyłka", 2, [](TfrmPayerDeclarations& f) { return f.SendPit4R(); }, tax, pit4r, taxShown},
        {"PIT-8AR zapis", 2, [](TfrmPayerDeclarations& f) { return f.SavePit8AR(); }, tax, pit8ar, taxShown},
        {"PIT-8AR wysyłka", 2, [](TfrmPayerDeclarations& f) { return f.SendPit8AR(); }, tax, pit8ar, taxShown},
        {"PIT-11 zapis", 3, [](TfrmPayerDeclarations& f) { return f.SavePit11(); }, pit11Changed, pit11, pit11Shown},
        {"PIT-11 druk", 3, [](TfrmPayerDeclarations& f) { return f.PrintPit11(); }, pit11Changed,
         [](int state) { return QStringLiteral("Umowa zlecenia 58-61 %1").arg(FormatPrintAmount(Currency::fromInt(3000 + state))); },
         pit11Shown},
        {"PIT-11 wysyłka", 3, [](TfrmPayerDeclarations& f) { return f.SendPit11(); }, pit11Changed, pit11, pit11Shown},
        {"KEDU zgłoszenia", 1, [](TfrmPayerDeclarations& f) { return f.SaveRegistrationKedu(); }, registrations, eventDay,
         registrationShown},
        {"KEDU niezłożonych", 1, [](TfrmPayerDeclarations& f) { return f.SavePendingKedu(); }, registrations, eventDay,
         registrationShown},
        {"Oznacz jako złożone", 1, [](TfrmPayerDeclarations& f) { return f.MarkFiled(); }, registrations, eventDay,
         registrationShown},
        {"przelewy robocze", 4, [](TfrmPayerDeclarations& f) { return f.CreatePayments() > 0; },
         "Płatności za grudzień 2026 zmieniono od czasu ich wyświetlenia", money(4000),
         [](TfrmPayerDeclarations& f, int state) { return f.Payments()[0].Amount == Currency::fromInt(4000 + state); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        State = 0;
        Outputs.clear();
        Created.clear();
        auto form = Wired();
        form->Tabs()->setCurrentIndex(c.Tab);
        ASSERT_TRUE(LocateGridValue(form->RegistrationView(), 1, 0));
        ASSERT_TRUE(LocateGridValue(form->Pit11View(), 5, 0));
        State = 1;  // changed in another window or on another workstation
        EXPECT_FALSE(c.Command(*form));
        EXPECT_TRUE(Outputs.isEmpty()) << Outputs.join(u'\n').toStdString();
        EXPECT_TRUE(form->StatusText().startsWith(QString::fromUtf8(c.Changed))) << form->StatusText().toStdString();
        EXPECT_TRUE(form->StatusIsError());
        EXPECT_TRUE(c.Shows(*form, 1));
        EXPECT_EQ(form->Tabs()->currentIndex(), c.Tab);
        EXPECT_EQ(FocusedGridInteger(form->RegistrationView(), 0), 1);
        EXPECT_EQ(FocusedGridInteger(form->Pit11View(), 0), 5);

        // Looked at, pressed again: made of what the tab now shows.
        EXPECT_TRUE(c.Command(*form)) << form->StatusText().toStdString();
        ASSERT_EQ(Outputs.size(), 1);
        EXPECT_TRUE(Outputs[0].contains(c.Output(1))) << Outputs[0].toStdString();
        EXPECT_FALSE(Outputs[0].contains(c.Output(0))) << Outputs[0].toStdString();
    }
}

// Unchanged data are made into the output at the first press, read again.
TEST_F(PayerDeclarationsFresh, UnchangedDataAreWrittenAtOnceAsReadAtThePress)
{
    auto form = Wired();
    Reads.clear();
    ASSERT_TRUE(form->SaveKedu()) << form->StatusText().toStdString();
    EXPECT_EQ(Reads.value(QStringLiteral("zus")), 1);
    ASSERT_TRUE(LocateGridValue(form->Pit11View(), 5, 0));
    ASSERT_TRUE(form->PrintPit11());
    EXPECT_EQ(Reads.value(QStringLiteral("pit11")), 1);
    EXPECT_EQ(form->CreatePayments(), 1);
    EXPECT_EQ(Outputs.size(), 3);
    // The month's transfers made, nothing is left to create.
    EXPECT_FALSE(form->PaymentButton()->isEnabled());
}

// A notice reads again exactly the tabs showing data of its kinds: the tab in
// front at once, the others when the clerk shows them; the clerk's tab,
// month, focused row and search text stay.
TEST_F(PayerDeclarationsFresh, NoticesReloadTheTabsShowingTheirKindsWhereTheClerkWas)
{
    using enum TAppDataKind;
    struct TRow {
        const char* Name;
        TAppDataKinds Kinds;
        QStringList Reloaded;
    };
    const QStringList all{QStringLiteral("zus"), QStringLiteral("registrations"), QStringLiteral("tax"), QStringLiteral("pit11"), QStringLiteral("payments")};
    const TRow rows[] = {
        {"approval withdrawn", adkPayrolls, all},
        {"bill approved", TAppDataKinds{adkBills, adkPayrolls}, all},
        {"contract ended", adkEmployment, {QStringLiteral("zus"), QStringLiteral("registrations"), QStringLiteral("payments")}},
        {"payer settings", adkPayer, {QStringLiteral("zus"), QStringLiteral("registrations"), QStringLiteral("payments")}},
        {"statement", adkPersons, {QStringLiteral("zus"), QStringLiteral("registrations"), QStringLiteral("pit11"), QStringLiteral("payments")}},
        {"registration filed", adkRegistrations, {QStringLiteral("registrations")}},
        {"transfers", adkTransfers, {QStringLiteral("payments")}},
        {"deductions", adkDeductions, {QStringLiteral("payments")}},
        {"work time", adkWorkTime, {}},
    };
    auto form = Wired();
    form->show();
    form->Tabs()->setCurrentIndex(3);
    form->SetZusPeriod(2026, 11);
    form->RegistrationSearch()->SetText(QStringLiteral("Kowalska"));
    form->RegistrationSearch()->Apply();
    ASSERT_TRUE(LocateGridValue(form->RegistrationView(), 1, 0));
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        Reads.clear();
        ++State;
        NotifyDataChanged(r.Kinds);
        DeliverPendingDataChanges();
        // Only the PIT-11 tab in front has read.
        EXPECT_EQ(Reads.value(QStringLiteral("pit11")), r.Reloaded.contains(QStringLiteral("pit11")) ? 1 : 0);
        EXPECT_EQ(Reads.size(), Reads.contains(QStringLiteral("pit11")) ? 1 : 0);
        for (const int tab : {0, 1, 2, 4, 3})
            form->Tabs()->setCurrentIndex(tab);
        QStringList reloaded;
        for (const QString& tab : all)
            if (Reads.value(tab) > 0)
                reloaded << tab;
        EXPECT_EQ(reloaded, r.Reloaded);
        for (const QString& tab : all)
            EXPECT_LE(Reads.value(tab), 1) << tab.toStdString();
        if (r.Reloaded.contains(QStringLiteral("zus")))
            EXPECT_EQ(form->Zus().Reports[0].Report.Health, Currency::fromInt(100 + State));
        EXPECT_EQ(form->Tabs()->currentIndex(), 3);
        EXPECT_EQ(form->ZusMonthCombo()->currentIndex(), 10);
        EXPECT_EQ(form->Zus().Month, 11);
        EXPECT_EQ(form->RegistrationSearch()->Text(), QStringLiteral("Kowalska"));
        EXPECT_EQ(FocusedGridInteger(form->RegistrationView(), 0), 1);
    }
    // Its own writes it does not hear.
    Reads.clear();
    NotifyDataChanged(TAppDataKind::adkPayrolls, form.get());
    DeliverPendingDataChanges();
    EXPECT_TRUE(Reads.isEmpty());
}

// A tab that cannot read its data on a notice says so in its own status
// line; the other window's write that sent the notice went through.
TEST_F(PayerDeclarationsFresh, AFailedReadOnANoticeIsShownInTheWindow)
{
    auto form = Wired();
    form->Tabs()->setCurrentIndex(2);
    form->ReadTaxTable = [](int) -> TContractYearTax { throw EInvalidOperation(QStringLiteral("Baza danych jest zajęta.")); };
    form->show();
    EXPECT_NO_THROW(NotifyDataChanged(TAppDataKind::adkBills));
    EXPECT_NO_THROW(DeliverPendingDataChanges());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie odczytano zmian z innego okna: Baza danych jest zajęta. Za chwilę przejdź na inną "
                                                 "zakładkę i wróć na „PIT za rok” - dane zostaną odczytane ponownie."));
    EXPECT_TRUE(form->StatusIsError());

    // A tab behind the one in front fails when the clerk shows it, and says
    // so there; shown again once the data can be read, it reads them.
    form->Tabs()->setCurrentIndex(0);
    form->ReadPit11 = [](int) -> TPayerPit11Rows { throw EInvalidOperation(QStringLiteral("Baza danych jest zajęta.")); };
    EXPECT_NO_THROW(NotifyDataChanged(TAppDataKind::adkPersons));
    form->SetStatus(QString());
    EXPECT_NO_THROW(form->Tabs()->setCurrentIndex(3));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie odczytano danych zakładki „PIT-11”: Baza danych jest zajęta. Za chwilę przejdź na "
                                                 "inną zakładkę i wróć na „PIT-11” - dane zostaną odczytane ponownie."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->IsTabStale(TfrmPayerDeclarations::ptPit11));
    form->ReadPit11 = [](int) { return TPayerPit11Rows{}; };
    form->Tabs()->setCurrentIndex(0);
    form->Tabs()->setCurrentIndex(3);
    EXPECT_FALSE(form->IsTabStale(TfrmPayerDeclarations::ptPit11));
    EXPECT_TRUE(form->Pit11().isEmpty());
}

// "Odśwież" and the opening read the tab in front; every other tab reads
// once, when it is shown, what is stored then.
TEST_F(PayerDeclarationsFresh, ATabBehindReadsWhenShown)
{
    auto form = Wired();
    form->show();
    form->Tabs()->setCurrentIndex(1);
    Reads.clear();
    ++State;
    form->ReloadAll();
    EXPECT_EQ(Reads, (QHash<QString, int>{{QStringLiteral("registrations"), 1}}));
    ++State;  // changed once more before the clerk looks at the other tabs
    const QString shown[] = {QStringLiteral("zus"), QString(), QStringLiteral("tax"), QStringLiteral("pit11"),
                             QStringLiteral("payments"), QString()};
    for (int tab = 0; tab < form->Tabs()->count(); ++tab) {
        SCOPED_TRACE(tab);
        Reads.clear();
        form->Tabs()->setCurrentIndex(tab);
        if (!shown[tab].isEmpty())
            EXPECT_EQ(Reads, (QHash<QString, int>{{shown[tab], 1}}));
        Reads.clear();
        form->Tabs()->setCurrentIndex(tab == 0 ? 1 : 0);
        form->Tabs()->setCurrentIndex(tab);
        EXPECT_TRUE(Reads.isEmpty()) << "read again without a change";
    }
    EXPECT_EQ(form->Zus().Reports[0].Report.Health, Currency::fromInt(100 + State));
    EXPECT_EQ(form->Tax().EmploymentAdvances[0], Currency::fromInt(1000 + State));
    EXPECT_EQ(form->Pit11()[0].Revenue, Currency::fromInt(3000 + State));
    EXPECT_EQ(form->Payments()[0].Amount, Currency::fromInt(4000 + State));
    EXPECT_EQ(form->Registrations()[0].EventDate, QDate(2027, 1, 11).addDays(-(State - 1)));
}

// "Zapisz plik KEDU" refused for data changed elsewhere: the payments of the
// month are made of the same figures, so their tab shows them changed too.
TEST_F(PayerDeclarationsFresh, AKeduRefusedForChangedDataLeavesNoOldPaymentsShown)
{
    auto form = Wired();
    form->show();
    ASSERT_EQ(form->Tabs()->currentIndex(), 0);
    State = 1;
    EXPECT_FALSE(form->SaveKedu());
    EXPECT_EQ(form->Zus().Reports[0].Report.Health, Currency::fromInt(101));
    Reads.clear();
    form->Tabs()->setCurrentIndex(4);
    EXPECT_EQ(Reads.value(QStringLiteral("payments")), 1);
    EXPECT_EQ(form->Payments()[0].Amount, Currency::fromInt(4001));
    EXPECT_EQ(GetGridValue(form->PaymentView(), 0, 4).value<Currency>(), Currency::fromInt(4001));
}

// The window's own writes tell the other windows what they changed.
TEST_F(PayerDeclarationsFresh, OwnWritesSendTheirKinds)
{
    auto form = Wired();
    QObject listener;
    QList<TAppDataKinds> heard;
    AddDataChangeListener(&listener, TAppDataKinds{TAppDataKind::adkRegistrations, TAppDataKind::adkTransfers,
                                                   TAppDataKind::adkContracts},
                          [&](const TAppDataChange& c) { heard << c.Kinds(); });
    ASSERT_TRUE(LocateGridValue(form->RegistrationView(), 1, 0));
    // Two commands, each told after it has returned.
    ASSERT_TRUE(form->MarkFiled());
    DeliverPendingDataChanges();
    EXPECT_EQ(form->CreatePayments(), 1);
    DeliverPendingDataChanges();
    EXPECT_EQ(heard, (QList<TAppDataKinds>{TAppDataKind::adkRegistrations, TAppDataKind::adkTransfers}));
}

// The registrations and payments tabs have "Odśwież" like the ZUS tab.
TEST_F(PayerDeclarationsFresh, RegistrationsAndPaymentsTabsRefresh)
{
    auto form = Wired();
    form->show();
    for (const int tab : {1, 4}) {
        SCOPED_TRACE(tab);
        form->Tabs()->setCurrentIndex(tab);
        QPushButton* refresh = nullptr;
        for (QPushButton* b : form->Tabs()->widget(tab)->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Odśwież"))
                refresh = b;
        ASSERT_NE(refresh, nullptr);
        Reads.clear();
        ++State;
        QTest::mouseClick(refresh, Qt::LeftButton);
        EXPECT_EQ(Reads.value(tab == 1 ? QStringLiteral("registrations") : QStringLiteral("payments")), 1);
    }
    EXPECT_EQ(form->Payments()[0].Amount, Currency::fromInt(4000 + State));
}

// The message after the KEDU file names the file written, counts its RCA
// blocks and the persons of RCA and RSA in Polish (a person under two titles
// has two blocks), and tells the owner not to file his own DRA only when the
// file holds his blocks.
TEST_F(PayerDeclarationsFresh, KeduMessageNamesTheWrittenFileAndItsReports)
{
    struct TRow {
        const char* Name;
        int Insured;
        int RsaPersons;
        bool Owner;
        const char* Message;
        bool SecondTitle = false;  // the first person is insured under a second title too
    };
    const TRow rows[] = {
        {"one person", 1, 0, false,
         "Zapisano plik KEDU_2026-12.xml (DRA i 1 raport RCA - 1 osoba). Import: eZUS / Płatnik - podpis i wysyłka w ZUS."},
        {"one person, two titles", 1, 0, false,
         "Zapisano plik KEDU_2026-12.xml (DRA i 2 raporty RCA - 1 osoba). Import: eZUS / Płatnik - podpis i wysyłka w ZUS.",
         true},
        {"two with RSA", 2, 1, false,
         "Zapisano plik KEDU_2026-12.xml (DRA i 2 raporty RCA - 2 osoby; raporty RSA: 1 osoba). Import: eZUS / Płatnik - "
         "podpis i wysyłka w ZUS."},
        {"owner", 4, 2, true,
         "Zapisano plik KEDU_2026-12.xml (DRA i 5 raportów RCA - 5 osób, z właścicielem; raporty RSA: 2 osoby). Import: "
         "eZUS / Płatnik - podpis i wysyłka w ZUS. Za ten miesiąc nie składaj osobnej DRA właściciela z programu "
         "księgowego."},
        {"twenty-two", 22, 12, false,
         "Zapisano plik KEDU_2026-12.xml (DRA i 22 raporty RCA - 22 osoby; raporty RSA: 12 osób). Import: eZUS / Płatnik - "
         "podpis i wysyłka w ZUS."},
    };
    const TCompany company = Company;
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        Company = r.Owner ? ZusTest::NaturalPersonCompany() : company;
        auto form = Make();
        form->ReadZusMonth = [&r](int year, int month) {
            TPayerZusMonth m;
            m.Year = year;
            m.Month = month;
            for (int i = 0; i < r.Insured; ++i) {
                TPayerZusReport line;
                line.Report.Person.Id = i + 1;
                line.Report.InsuranceCode = QStringLiteral("011000");
                m.Reports << line;
                if (i == 0 && r.SecondTitle) {
                    line.Report.InsuranceCode = QStringLiteral("041100");
                    m.Reports << line;
                }
                if (i < r.RsaPersons)
                    for (int day = 1; day <= 2; ++day) {  // two entries of one person are one report
                        TPayerRsaEntry e;
                        e.Person.Id = i + 1;
                        e.DateFrom = e.DateTo = QDate(year, month, day * 10);
                        m.Rsa << e;
                    }
            }
            return m;
        };
        form->OwnerZus = [](int, int) {
            TPayerOwnerZus o;
            o.InsuranceCode = QStringLiteral("051000");
            return o;
        };
        form->KeduMonthXml = [](const TPayerZusMonth&, const TPayerOwnerZus&) { return QStringLiteral("<KEDU/>"); };
        QString proposed;
        form->SaveXml = [&](const QString& name, const QString&) {
            proposed = name;
            return Dir.filePath(QStringLiteral("KEDU_2026-12.xml"));  // the clerk chose another name
        };
        form->SetZusPeriod(2026, 12);
        ASSERT_TRUE(form->SaveKedu()) << form->StatusText().toStdString();
        EXPECT_EQ(proposed, QStringLiteral("KEDU_DRA_2026-12.xml"));
        EXPECT_EQ(form->StatusText().toStdString(), std::string(r.Message));
    }
}

// A write naming the months it changed reaches only the tabs showing one of
// them (the ZUS month itself, the payments of it and of the months beside
// it, the tax tables of its year); a write naming none reaches every tab of
// its kinds.
TEST_F(PayerDeclarationsFresh, AChangeOfOtherMonthsLeavesTheTabsOfTheirOwnMonthAsTheyWere)
{
    auto form = Wired();
    form->show();
    form->SetZusPeriod(2026, 11);
    const auto notice = [](std::initializer_list<QDate> months) {
        TAppDataChange c(TAppDataKind::adkPayrolls);
        c.Persons = TAppDataIds::Of({4});
        c.Months = TAppDataMonths::Of(months);
        return c;
    };
    struct TRow {
        const char* Name;
        TAppDataChange Change;
        int ZusReads;
    };
    const TRow rows[] = {
        {"a draft of December paid in January", notice({QDate(2026, 12, 1), QDate(2027, 1, 1)}), 0},
        {"a list of November", notice({QDate(2026, 11, 1)}), 1},
        {"a list of October paid in November", notice({QDate(2026, 10, 1), QDate(2026, 11, 1)}), 1},
        {"no months named", TAppDataChange(TAppDataKind::adkPayrolls), 1},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        Reads.clear();
        ++State;
        NotifyDataChanged(r.Change);
        DeliverPendingDataChanges();
        EXPECT_EQ(Reads.value(QStringLiteral("zus")), r.ZusReads);
        if (r.ZusReads > 0)
            EXPECT_EQ(form->Zus().Reports[0].Report.Health, Currency::fromInt(100 + State));
    }

    // A tab behind: marked out of date only by a month it shows.
    form->Tabs()->setCurrentIndex(3);
    form->SetTaxYear(2026);
    DeliverPendingDataChanges();
    form->Tabs()->setCurrentIndex(0);
    Reads.clear();
    NotifyDataChanged(notice({QDate(2025, 12, 1)}));
    DeliverPendingDataChanges();
    form->Tabs()->setCurrentIndex(3);
    EXPECT_EQ(Reads.value(QStringLiteral("pit11")), 0) << "a change of another year reached the PIT-11 tab";
    form->Tabs()->setCurrentIndex(0);
    NotifyDataChanged(notice({QDate(2026, 2, 1)}));
    DeliverPendingDataChanges();
    form->Tabs()->setCurrentIndex(3);
    EXPECT_EQ(Reads.value(QStringLiteral("pit11")), 1);
}
