// The payer's declarations window driven headless with its reads and
// commands passed in as functions, over a real send history on SQLite.

#include "tests/common/WindowPictureCheck.h"
#include "PayerDeclarationsTestSupport.h"

#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "declarations/uZusMonth.h"
#include "payroll/storage/uPayrollRepository.h"
#include "tests/declarations/ZusFixture.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// The date given to Make() stands for today, and each tab derives its starting period from it. 14
// January 2027 is chosen because the previous month falls in the previous year, so a month stepped
// back without its year would show up here.
TEST_F(PayerDeclarationsForm, TabsAndDefaultPeriods)
{
    auto form = Make(QDate(2027, 1, 14));
    ASSERT_EQ(form->Tabs()->count(), 6);
    const QStringList captions = {QStringLiteral("ZUS za miesiąc"), QStringLiteral("Zgłoszenia do ZUS"), QStringLiteral("PIT za rok"),
                                  QStringLiteral("PIT-11"), QStringLiteral("Przelewy"), QStringLiteral("e-Deklaracje")};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(form->Tabs()->tabText(i), captions[i]);
    // ZUS and payments start at the month before today: January 2027 minus one month is December
    // 2026, so the year has to move too.
    EXPECT_EQ(form->ZusYearCombo()->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(form->ZusMonthCombo()->currentText(), QStringLiteral("grudzień"));
    EXPECT_EQ(form->PaymentYearCombo()->currentText(), QStringLiteral("2026"));
    // The combo index counts from zero, so 11 is December.
    EXPECT_EQ(form->PaymentMonthCombo()->currentIndex(), 11);
    // The tax advances tab stays in the current year, while the PIT-11 and sending tabs start at
    // the year just closed.
    EXPECT_EQ(form->TaxYearCombo()->currentText(), QStringLiteral("2027"));
    EXPECT_EQ(form->Pit11YearCombo()->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(form->SendYearCombo()->currentText(), QStringLiteral("2026"));
    // Years are listed newest first, from one year after today's down to 2020.
    EXPECT_EQ(form->ZusYearCombo()->itemText(0), QStringLiteral("2028"));
    EXPECT_EQ(form->ZusYearCombo()->itemText(form->ZusYearCombo()->count() - 1), QStringLiteral("2020"));
    // A null date falls back to the system date, which is how a caller without a fixed day gets a
    // working form.
    EXPECT_EQ(Make(QDate())->Today(), QDate::currentDate());
    // Null pointers are refused in the constructor, so a half-connected form cannot come into
    // being.
    EXPECT_THROW(TfrmPayerDeclarations(nullptr, nullptr, Company, Access), EArgumentNullException);
}

// Missing rights and an outside DRA are two separate reasons for having no KEDU file: the first
// disables the button, the second hides it. SaveKedu() is also called directly, because disabling
// a button does not stop a call from code.
TEST_F(PayerDeclarationsForm, ReadOnlyUserAndZusSummary)
{
    Access.Declarations = TUserPermissions{upView, upPrint};
    auto form = Make();
    EXPECT_FALSE(form->KeduButton()->isEnabled());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko podgląd - pliki i zgłoszenia wymagają prawa zmian deklaracji płatnika."));
    EXPECT_FALSE(form->SaveKedu());

    // The reader echoes the period it was asked for, so the Zus().Month check shows that
    // SetZusPeriod() passed its arguments through and kept the result.
    form->ReadZusMonth = [](int year, int month) {
        TPayerZusMonth m;
        m.Year = year;
        m.Month = month;
        m.BillDrafts = 2;
        return m;
    };
    form->SetZusPeriod(2026, 3);
    EXPECT_EQ(form->Zus().Month, 3);
    // There are no approved reports, so the summary says so and warns about drafts. The 2 comes
    // from BillDrafts; the 0 for payroll items is the count this reader leaves at its default.
    EXPECT_EQ(form->ZusSummaryText(),
              QStringLiteral("Brak zatwierdzonych rachunków i list płac w miesiącu. Uwaga: robocze rachunki (2) i pozycje list płac (0) "
                             "za miesiąc nie są ujęte - zatwierdź je przed rozliczeniem."));
    // The text is trimmed and joined to the summary with a single space. Setting it also takes the
    // KEDU button away, as checked below.
    form->SetProgramDraInfo(QStringLiteral("  DRA składa program księgowy.  "));
    EXPECT_TRUE(form->ZusSummaryText().endsWith(QStringLiteral(" DRA składa program księgowy.")));
    // The window must be shown first: isVisible() is false for a child of a hidden window, so
    // without this the next check would pass whatever the form did.
    form->show();
    EXPECT_FALSE(form->KeduButton()->isVisible());
    EXPECT_FALSE(form->SaveKedu());
}

// Follows a month from the reader to the grid, the balance and the bytes on disk. The functions
// capture local variables by reference, so the test changes what the form reads next by editing
// month and calling SetZusPeriod() again.
TEST_F(PayerDeclarationsForm, ZusBalanceAndKeduFileWithBom)
{
    auto form = Make();
    TPayerZusMonth month;
    month.Year = 2026;
    month.Month = 3;
    TPayerZusReport line;
    line.Report.Person.Id = 4;
    line.Report.Person.FirstName = QStringLiteral("Anna");
    line.Report.Person.LastName = QStringLiteral("Nowak");
    line.Report.InsuranceCode = QStringLiteral("011000");
    line.Report.Health = M("100");
    line.Sources.Add(TPayerZusSource::pzsPayroll);
    month.Reports = {line};
    month.Totals = line.Report;
    // Benefits paid out exceed the contributions: 100 health minus 150 benefits gives -50, which
    // the summary words as 50,00 zł to be returned by ZUS.
    month.SicknessBenefits = M("150");
    form->ReadZusMonth = [&](int, int) { return month; };
    // The stub writes just the month number, so the expected file content is known to the byte.
    form->KeduMonthXml = [](const TPayerZusMonth& m, const TPayerOwnerZus&) {
        return QStringLiteral("<KEDU>%1</KEDU>").arg(m.Month);
    };
    QString path;
    // SaveXml reports success by returning the path and failure by returning an empty string. The
    // path is kept so that the file can be read back below.
    form->SaveXml = [&](const QString& name, const QString& xml) {
        path = Dir.filePath(name);
        return TfrmPayerDeclarations::WriteXmlFile(path, xml) ? path : QString();
    };
    // An empty month says which month has nothing, as a sentence.
    const TPayerZusMonth filled = month;
    // Only the report lines go; Totals and SicknessBenefits keep their amounts. The grid must
    // still come out empty, since its rows stand for reports.
    month.Reports.clear();
    month.Year = 2026;
    month.Month = 2;
    form->SetZusPeriod(2026, 2);
    EXPECT_EQ(GridRowCount(form->ZusView()), 0);
    EXPECT_EQ(form->ZusView()->EmptyText, QStringLiteral("Brak danych za luty 2026 - w tym miesiącu nie ma zatwierdzonych "
                                                         "list płac ani rachunków."));
    month = filled;
    form->SetZusPeriod(2026, 3);
    EXPECT_EQ(GridRowCount(form->ZusView()), 1);
    // Column 1 shows the family name before the first name.
    EXPECT_EQ(GetGridValue(form->ZusView(), 0, 1).toString(), QStringLiteral("Nowak Anna"));
    EXPECT_TRUE(form->ZusSummaryText().contains(QStringLiteral(") - do zwrotu z ZUS 50,00 zł.")))
        << form->ZusSummaryText().toStdString();

    ASSERT_TRUE(form->SaveKedu());
    // The month in the file name is padded to two digits.
    EXPECT_TRUE(path.endsWith(QStringLiteral("KEDU_DRA_2026-03.xml")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must start with the UTF-8 byte order mark, so it is compared as raw bytes; decoding
    // it to text could drop the mark unnoticed. The last hex escape ends at the < sign because
    // that is not a hex digit.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF<KEDU>3</KEDU>"));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Zapisano plik KEDU_DRA_2026-03.xml (DRA i 1 raport RCA - 1 osoba).")))
        << form->StatusText().toStdString();

    // The return type is spelled out because a lambda that only throws would be deduced as void.
    // The exception must not leave SaveKedu(): it becomes a false result and an error in the
    // status line.
    form->KeduMonthXml = [](const TPayerZusMonth&, const TPayerOwnerZus&) -> QString {
        throw EPayerKeduError(QStringLiteral("Plik KEDU - brakujące dane:\nNIP płatnika"));
    };
    EXPECT_FALSE(form->SaveKedu());
    EXPECT_TRUE(form->StatusIsError());
}

// Payments are matched with existing transfers by key. The five cover the possible outcomes:
// already made, to be made, blocked by a note, failing on creation, and left over after the
// failure.
TEST_F(PayerDeclarationsForm, PaymentsWithKeysAndCreation)
{
    auto form = Make();
    EXPECT_FALSE(form->PaymentButton()->isEnabled());
    // No period is set in this test, so the expected December 2026 is the form's own default for
    // the day Make() uses without an argument.
    form->ReadPayments = [&](int year, int month, const TPayerOwnerZus&) {
        EXPECT_EQ(year, 2026);
        EXPECT_EQ(month, 12);
        return TPayerPaymentArray{Payment("Pelvo/LP/1", "100"), Payment("Pelvo/LP/2", "200"),
                                  Payment("Pelvo/LP/3", "300", QStringLiteral("Brak numeru rachunku osoby (dane osoby) - wypłata przelewem niemożliwa.")),
                                  Payment("Pelvo/LP/4", "400"), Payment("Pelvo/LP/5", "500")};
    };
    // With neither PaymentKeys nor CreatePayment given, the list still loads as a plain statement,
    // but the button stays disabled and the summary says transfers are not available.
    form->LoadPayments();
    EXPECT_FALSE(form->PaymentButton()->isEnabled());
    EXPECT_TRUE(form->PaymentSummary()->text().endsWith(QStringLiteral(" Przelewy niedostępne w programie - zestawienie płatności.")));

    QStringList stored = {QStringLiteral("pelvo/lp/1")};  // another letter case still counts
    QStringList calls;
    // Returns the current content of stored on each call, so a key added by CreatePayment is seen
    // at the next reading of the list.
    form->PaymentKeys = [&] { return stored; };
    form->CreatePayment = [&](const TPayerPayment& p) {
        calls << p.Key;
        // Throws before the key is stored, so payment 4 counts as attempted but not made.
        if (p.Key == QStringLiteral("Pelvo/LP/4"))
            throw EInvalidOperation(QStringLiteral("Brak rachunku firmy."));
        stored << p.Key;
    };
    form->LoadPayments();
    // The total covers the whole list: 100 + 200 + 300 + 400 + 500 = 1500, written with a no-break
    // space between thousands. Three remain to be made: 5 less LP/1, which has a transfer, and
    // LP/3, which has no account number.
    EXPECT_EQ(form->PaymentSummary()->text(),
              QStringLiteral("Płatności: 5 na 1\u00A0500,00 zł; do utworzenia przelewów roboczych: 3. Przelewy eksportuje się do banku w oknie „Przelewy”."))
        << form->PaymentSummary()->text().toStdString();
    // Column 7 holds the state. A payment with a note shows the note itself in place of a state,
    // as row 2 does.
    EXPECT_EQ(GetGridValue(form->PaymentView(), 0, 7).toString(), QStringLiteral("przelew utworzony"));
    EXPECT_EQ(GetGridValue(form->PaymentView(), 2, 7).toString(),
              QStringLiteral("Brak numeru rachunku osoby (dane osoby) - wypłata przelewem niemożliwa."));
    EXPECT_EQ(GetGridValue(form->PaymentView(), 1, 7).toString(), QStringLiteral("do utworzenia"));
    EXPECT_TRUE(form->PaymentButton()->isEnabled());

    // LP/1 and LP/3 are skipped, LP/2 is made, LP/4 throws and ends the run, so LP/5 is not tried.
    // The result counts the transfers made, here 1, even though the run ended in an error.
    EXPECT_EQ(form->CreatePayments(), 1);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Pelvo/LP/2"), QStringLiteral("Pelvo/LP/4")}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie utworzono przelewu (Wynagrodzenie, 4): Brak rachunku firmy."));
    EXPECT_TRUE(form->StatusIsError());
    // The list is read again after a failed run too; otherwise LP/2 would still look as if it had
    // to be made.
    EXPECT_EQ(GetGridValue(form->PaymentView(), 1, 7).toString(), QStringLiteral("przelew utworzony"));
}

// A failed read of the owner's contributions must not hide the other payments: the exception is
// held back and the payments are read with an empty owner.
TEST_F(PayerDeclarationsForm, OwnerReadFailureListsPaymentsWithoutOwner)
{
    Company.FirstName = QStringLiteral("Jan");
    Company.LastName = QStringLiteral("Kowal");
    auto form = Make();
    form->OwnerZus = [](int, int) -> TPayerOwnerZus { throw EPayerKeduError(QStringLiteral("Nie można odczytać deklaracji właściciela.")); };
    // Starts as false, so the check below also proves that the payment reader was called.
    bool ownerEmpty = false;
    form->ReadPayments = [&](int, int, const TPayerOwnerZus& owner) {
        ownerEmpty = TPayerOwnerZusHelper::IsEmpty(owner);
        return TPayerPaymentArray{Payment("Pelvo/ZUS/2026-12", "10")};
    };
    form->LoadPayments();
    EXPECT_TRUE(ownerEmpty);
    EXPECT_EQ(form->Payments().size(), 1);
}

// Takes one sending from the state without an UPO to the saved UPO file, then checks a failing
// gateway and a user without the send right. The repository is real, so the form sees new states
// by reading them back from it.
TEST_F(PayerDeclarationsForm, SendingsStatusRefreshAndUpo)
{
    TPayerSend accepted;
    accepted.CompanyId = 1;
    accepted.Document = QStringLiteral("PIT-4R");
    accepted.Year = 2026;
    accepted.Environment = QStringLiteral("TEST");
    accepted.ReferenceId = QStringLiteral("abc123");
    // With this status the document does not count as accepted, so saving its UPO is refused below
    // until the status becomes 200.
    accepted.Status = 301;
    accepted.SentAt = QDateTime(QDate(2027, 1, 10), QTime(10, 0));
    accepted.SentBy = QStringLiteral("anna");
    Sends->Add(accepted);

    auto form = Make();
    // The form gets a plain pointer and the fixture keeps ownership, so Sends must outlive the
    // form's use of it.
    form->SendRepository = Sends.get();
    form->LoadSends();
    ASSERT_EQ(form->Sends().size(), 1);
    // The button needs the RequestUpo function, which has not been given yet; a stored sending
    // alone is not enough.
    EXPECT_FALSE(form->UpoButton()->isEnabled());
    ASSERT_TRUE(LocateGridValue(form->SendView(), accepted.Id, 0));

    QString saved;
    form->SaveXml = [&](const QString& name, const QString& xml) {
        // Name and content are joined in one string so that a single comparison checks both.
        saved = name + u'|' + xml;
        return name;
    };
    EXPECT_FALSE(form->SaveSelectedUpo());
    EXPECT_EQ(form->StatusText(), QStringLiteral("UPO jest dostępne dla dokumentu przyjętego - pobierz stan i UPO."));

    int calls = 0;
    // Does what a real answer would lead to: stores the new status with the UPO text. The form
    // must take both from the repository, because the function returns nothing but true.
    form->RequestUpo = [&](const TPayerSend& send) {
        ++calls;
        Sends->UpdateStatus(send.Id, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>"), QDateTime::currentDateTime());
        return true;
    };
    // RequestUpo was assigned as a plain field, and the button is checked after this reload, which
    // brings it up to date.
    form->LoadSends();
    EXPECT_TRUE(form->UpoButton()->isEnabled());
    ASSERT_TRUE(LocateGridValue(form->SendView(), accepted.Id, 0));
    EXPECT_TRUE(form->RequestSelectedUpo());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("PIT-4R za 2026 r.: "))) << form->StatusText().toStdString();
    // Nothing is reloaded or focused again by the test here, so RequestSelectedUpo() must itself
    // have refreshed the list and kept the row selected.
    EXPECT_TRUE(form->SaveSelectedUpo());
    EXPECT_EQ(saved, QStringLiteral("UPO_PIT-4R_2026_abc123.xml|<UPO/>"));

    // A gateway error reaches the user word for word in the status line, and the call returns
    // false.
    form->RequestUpo = [](const TPayerSend&) -> bool { throw EPayerSendError(QStringLiteral("Bramka nie odpowiada.")); };
    EXPECT_FALSE(form->RequestSelectedUpo());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Bramka nie odpowiada."));
    EXPECT_TRUE(form->StatusIsError());

    // The command checks the send right itself, not only through its
    // button: a stored state is rewritten by nobody without it.
    Access.Declarations = TUserPermissions{upView, upAdd, upEdit};
    auto noSend = Make();
    noSend->SendRepository = Sends.get();
    int unrighted = 0;
    noSend->RequestUpo = [&](const TPayerSend&) {
        ++unrighted;
        return true;
    };
    noSend->LoadSends();
    EXPECT_FALSE(noSend->UpoButton()->isEnabled());
    ASSERT_TRUE(LocateGridValue(noSend->SendView(), accepted.Id, 0));
    EXPECT_FALSE(noSend->RequestSelectedUpo());
    EXPECT_EQ(unrighted, 0);
    EXPECT_EQ(noSend->StatusText(), QStringLiteral("Pobranie stanu i UPO wymaga prawa „Wysyłka” do deklaracji płatnika."));
}

// Covers deadlines, filing and the KEDU file for registrations. The dates sit on both sides of the
// seven-day limit: a start on 7 January is due on 14 January, which is today and still on time,
// while one on 6 January was due yesterday.
TEST_F(PayerDeclarationsForm, RegistrationsStatesFilingAndFiles)
{
    const QDate today(2027, 1, 14);
    const TContractPerson anna = ZusTest::Person(1, "Kowalska", "Anna", "92020256781");
    const TContractPerson jan = ZusTest::Person(2, "Nowak", "Jan", "77030345676");
    TPayerRegistrations all = {
        Registration(TZusRegistrationKind::crkZua, anna, today.addDays(-7), TPayerZusSource::pzsPayroll),  // due today
        Registration(TZusRegistrationKind::crkZza, jan, today.addDays(-8), TPayerZusSource::pzsBills),     // a day late
        Registration(TZusRegistrationKind::crkRud, jan, today.addDays(-2), TPayerZusSource::pzsBills),
        Registration(TZusRegistrationKind::crkZwua, anna, today.addDays(-30), TPayerZusSource::pzsPayroll, today.addDays(-25)),
        Registration(TZusRegistrationKind::crkZua, ZusTest::Person(3, "Zieliński", "Piotr", "77030345676"), today.addDays(-1),
                     TPayerZusSource::pzsBills)};
    auto form = Make(today);
    QList<TZusRegistrationKind> filed;
    form->ReadRegistrations = [&](const QDate& asOf) {
        EXPECT_EQ(asOf, today);
        TPayerRegistrations list = all;
        // Filing is simulated by kind, not by person, so adding crkZua to the list marks both ZUA
        // registrations at once. The changes go to a copy, and the source list stays as it was.
        for (TPayerRegistration& r : list)
            if (filed.contains(r.Kind))
                r.FiledOn = asOf;
        return list;
    };
    form->RegistrationFiled = [&](const TPayerRegistration& r, const QDate& day) {
        EXPECT_EQ(day, today);
        filed << r.Kind;
    };
    // The list is filled without a separate load call, so changing this filter reads the
    // registrations by itself.
    form->SetPendingOnly(false);
    ASSERT_EQ(form->Registrations().size(), 5);
    EXPECT_EQ(GetGridValue(form->RegistrationView(), 0, 9).toString(), QStringLiteral("do złożenia"));
    EXPECT_EQ(GetGridValue(form->RegistrationView(), 1, 9).toString(), QStringLiteral("po terminie"));
    EXPECT_EQ(GetGridValue(form->RegistrationView(), 3, 9).toString(), QStringLiteral("złożono"));

    // Nothing focused: nothing happens and nothing is said.
    form->SetStatus(QString());
    EXPECT_FALSE(form->MarkFiled());
    EXPECT_TRUE(form->StatusText().isEmpty());
    // An already filed one changes nothing, and the clerk is told why.
    ASSERT_TRUE(LocateGridValue(form->RegistrationView(), 4, 0));
    EXPECT_FALSE(form->MarkFiled());
    EXPECT_TRUE(filed.isEmpty());
    // The date is the stored filing day, 14 January 2027 less 25 days, and not today's.
    EXPECT_EQ(form->StatusText(), QStringLiteral("ZUS ZWUA - Kowalska Anna jest już oznaczone jako złożone (20.12.2026). "
                                                 "Zaznacz zgłoszenie do złożenia."));
    EXPECT_TRUE(form->StatusIsError());

    form->SetPendingOnly(true);
    // Five registrations less the ZWUA already filed.
    ASSERT_EQ(form->Registrations().size(), 4);
    ASSERT_TRUE(LocateGridValue(form->RegistrationView(), 3, 0));
    // A RUD is refused because of its kind; no payer data has been given to the form at this
    // point, and the message is still about the RUD.
    EXPECT_FALSE(form->SaveRegistrationKedu());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zgłoszenie umowy o dzieło (RUD) składa się w PUE ZUS - nie ma go w pliku KEDU."));
    ASSERT_TRUE(LocateGridValue(form->RegistrationView(), 2, 0));
    ASSERT_TRUE(form->MarkFiled());
    EXPECT_EQ(filed, QList<TZusRegistrationKind>{TZusRegistrationKind::crkZza});
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano złożenie ZUS ZZA - Nowak Jan (14.01.2027)."));
    // The filed ZZA drops out at once, since the list is read again after filing: 4 becomes 3.
    EXPECT_EQ(form->Registrations().size(), 3);

    // The pending file takes only what the search leaves visible.
    QStringList names;
    int documents = 0;
    form->KeduPayer = [] { return NewKeduPayer(ZusTest::NaturalPersonCompany(), QStringLiteral("85050523457"), TZusPayerKind::zpkOther); };
    form->SaveXml = [&](const QString& name, const QString& xml) {
        names << name;
        // Counts opening tags; a closing tag has a slash after the bracket and does not match.
        documents = int(xml.count(QStringLiteral("<ZUSZUA")));
        return name;
    };
    // Two ZUA registrations are pending, Anna's and Piotr's. The search hides Piotr's, so the file
    // must hold 1 document, not 2.
    form->RegistrationSearch()->SetText(QStringLiteral("Kowalska"));
    form->RegistrationSearch()->Apply();
    ASSERT_TRUE(form->SavePendingKedu()) << form->StatusText().toStdString();
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(documents, 1);
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Zapisano plik %1 (dokumentów: 1).").arg(names[0])));

    // Files both ZUA without going through the form. The RUD is then the only pending one, and as
    // it has no place in a KEDU file there is nothing to save.
    filed << TZusRegistrationKind::crkZua;
    form->LoadRegistrations();
    EXPECT_FALSE(form->SavePendingKedu());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Na liście nie ma niezłożonych zgłoszeń ZUA / ZZA / ZWUA."));
}

// When the reader throws, the list ends up empty and the reason stands in the status line as an
// error, so the exception does not reach the caller.
TEST_F(PayerDeclarationsForm, RegistrationLoadFailureLeavesAnEmptyList)
{
    auto form = Make();
    form->ReadRegistrations = [](const QDate&) -> TPayerRegistrations {
        throw ECivilContractError(QStringLiteral("Brak stawek umów cywilnoprawnych."));
    };
    form->LoadRegistrations();
    EXPECT_TRUE(form->Registrations().isEmpty());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak stawek umów cywilnoprawnych."));
    EXPECT_TRUE(form->StatusIsError());
}

// Goes from the year's tax table to the saved forms and then to sending, where earlier sendings
// decide whether a new one may go out.
TEST_F(PayerDeclarationsForm, PitYearTableFilesAndSending)
{
    Company.Name = QStringLiteral("Firma sp. z o.o.");
    auto form = Make();
    form->PitPayerData = [this] { return NewContractPayer(Company, QStringLiteral("0202")); };
    form->ReadTaxTable = [](int year) {
        TContractYearTax tax;
        tax.Year = year;
        // Months count from zero, so index 11 is December.
        tax.EmploymentAdvances[11] = M("300");
        tax.Advances[11] = M("50");
        tax.EmploymentTaxpayers[11] = 2;
        return tax;
    };
    form->SetTaxYear(2026);
    // Column 5 adds both kinds of advance, 300 + 50 = 350. Column 7 is the payment day, the 20th
    // of the following month, which for December falls in the next year.
    EXPECT_EQ(GetGridValue(form->TaxView(), 11, 5).value<Currency>(), M("350"));
    EXPECT_EQ(GetGridValue(form->TaxView(), 11, 7).toDate(), QDate(2027, 1, 20));
    EXPECT_EQ(form->Pit11YearCombo()->currentText(), QStringLiteral("2026"));
    EXPECT_TRUE(form->TaxSummaryText().startsWith(QStringLiteral("Zaliczki w roku: 350,00 zł (stosunek pracy 300,00 zł")));

    QStringList saved;
    form->SaveXml = [&](const QString& name, const QString& xml) {
        saved << name;
        EXPECT_TRUE(xml.contains(QStringLiteral("PIT-4R")));
        return name;
    };
    ASSERT_TRUE(form->SavePit4R()) << form->StatusText().toStdString();
    EXPECT_EQ(saved, QStringList{QStringLiteral("PIT-4R_2026.xml")});
    EXPECT_FALSE(form->SavePit8AR());
    EXPECT_EQ(form->StatusText(), QStringLiteral("W 2026 r. nie pobrano podatku zryczałtowanego - PIT-8AR nie składa się."));

    // Sending: hidden until the host gives the function; an accepted form
    // goes again only as a correction, a rejected one does not block.
    form->show();
    // A button on a tab that is not in front is invisible anyway, so the tab is brought forward to
    // make the visibility check mean something.
    form->Tabs()->setCurrentIndex(2);
    EXPECT_FALSE(form->SendPit4RButton()->isVisible());
    QList<bool> sentCorrections;
    // Given through a setter, not a plain field, so the send button appears straight away. The
    // person is 0 because a PIT-4R concerns the payer, not one taxpayer.
    form->SetSendDocument([&](const QString& document, int year, qint32 person, const QString&, bool correction, const QString&) {
        EXPECT_EQ(document, QStringLiteral("PIT-4R"));
        EXPECT_EQ(year, 2026);
        EXPECT_EQ(person, 0);
        sentCorrections << correction;
        return true;
    });
    EXPECT_TRUE(form->SendPit4RButton()->isVisible());
    form->SendRepository = Sends.get();
    TPayerSend rejected;
    rejected.CompanyId = 1;
    rejected.Document = QStringLiteral("PIT-4R");
    rejected.Year = 2026;
    rejected.Environment = QStringLiteral("TEST");
    rejected.ReferenceId = QStringLiteral("r1");
    rejected.Status = 401;
    rejected.SentAt = QDateTime(QDate(2027, 1, 2), QTime(9, 0));
    Sends->Add(rejected);
    ASSERT_TRUE(form->SendPit4R()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wysłano PIT-4R za 2026 r. - stan w zakładce e-Deklaracje (pobierz UPO)."));
    TPayerSend accepted = rejected;
    accepted.ReferenceId = QStringLiteral("r2");
    accepted.Status = 200;
    accepted.CheckedAt = QDateTime(QDate(2027, 1, 3), QTime(12, 30));
    Sends->Add(accepted);
    // The accepted sending was added straight to the repository with no reload of the list, so the
    // form must look up earlier sendings at the moment of sending.
    EXPECT_FALSE(form->SendPit4R());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("PIT-4R za 2026 już przyjęty (UPO z ")));
    form->TaxCorrectionCheck()->setChecked(true);
    EXPECT_TRUE(form->SendPit4R());
    // Two entries for three attempts: the blocked one did not reach the send function, and the
    // last went out marked as a correction.
    EXPECT_EQ(sentCorrections, (QList<bool>{false, true}));

    Access.Declarations = TUserPermissions{upView, upAdd, upEdit};
    auto noSend = Make();
    noSend->SetSendDocument([](const QString&, int, qint32, const QString&, bool, const QString&) { return true; });
    EXPECT_FALSE(noSend->SendPit4R());
    EXPECT_EQ(noSend->StatusText(), QStringLiteral("Wysyłka wymaga prawa „Wysyłka” do deklaracji płatnika."));
}

// Printing, saving and sending a PIT-11 each need a right of their own, so the rights are mixed
// here: the first form may print and send but not save, the second may not print.
TEST_F(PayerDeclarationsForm, Pit11ListNotesFilesPrintAndSending)
{
    Company.Name = QStringLiteral("Firma sp. z o.o.");
    const TContractPerson anna = Pit11Taxpayer();
    TPayerPit11Row both;
    both.Person = anna;
    both.HasPayroll = both.HasCivil = true;
    both.Merged.Year = 2026;
    both.Merged.Person = anna;
    both.Merged.Employment.Revenue = M("1000");
    both.Merged.Mandate.Revenue = M("500");
    both.EmploymentRevenue = M("1000");
    both.Revenue = M("1500");
    // The copy keeps the employment amounts of the first row, so HasPayroll alone marks this
    // person as having contracts only.
    TPayerPit11Row contractOnly = both;
    contractOnly.Person.Id = 6;
    contractOnly.Person.Pesel.clear();
    contractOnly.Merged.Person = contractOnly.Person;
    contractOnly.HasPayroll = false;

    Access.Declarations = TUserPermissions{upView, upPrint, upSend};  // no edit right
    auto form = Make();
    form->PitPayerData = [this] { return NewContractPayer(Company, QStringLiteral("0202")); };
    form->ReadPit11 = [&](int year) {
        EXPECT_EQ(year, 2026);
        return TPayerPit11Rows{both, contractOnly};
    };
    form->LoadPit11();
    // The text for an empty list is prepared for the chosen year even when there are rows to show.
    EXPECT_EQ(form->Pit11View()->EmptyText, QStringLiteral("Brak danych za rok 2026 - w tym roku nikt nie miał przychodów z "
                                                           "zatwierdzonych list płac ani rachunków."));
    ASSERT_EQ(GridRowCount(form->Pit11View()), 2);
    EXPECT_TRUE(GetGridValue(form->Pit11View(), 0, 9).toString().startsWith(QStringLiteral("stosunek pracy i umowy (wiersz 1 i 5-8)")));
    // Revenue outside employment: 1500 less 1000.
    EXPECT_EQ(GetGridValue(form->Pit11View(), 1, 4).value<Currency>(), M("500"));
    EXPECT_FALSE(GetGridValue(form->Pit11View(), 1, 9).toString().isEmpty());  // the missing PESEL is the whole note
    EXPECT_FALSE(GetGridValue(form->Pit11View(), 1, 9).toString().startsWith(QStringLiteral("stosunek")));
    // The count of 1 follows HasPayroll; the second row still carries 1000 of employment revenue
    // and is not counted.
    EXPECT_TRUE(form->Pit11Summary()->text().startsWith(QStringLiteral("Osób z przychodami w 2026 r.: 2 (w tym ze stosunku pracy: 1).")));

    EXPECT_FALSE(form->PrintPit11());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznacz osobę na liście."));
    ASSERT_TRUE(LocateGridValue(form->Pit11View(), 5, 0));
    int shown = 0;
    form->ShowDocument = [&](const TPrintDocument&) { ++shown; };
    EXPECT_TRUE(form->PrintPit11());
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form->SavePit11());  // printing needs no edit right, saving does

    // Without the print right the PIT-11, with the taxpayer's PESEL and
    // address, is not printed, whatever is focused.
    Access.Declarations = TUserPermissions{upView, upSend};
    auto viewer = Make();
    viewer->ReadPit11 = [&](int) { return TPayerPit11Rows{both, contractOnly}; };
    // Shares the counter with the first form, so it must stay at 1 if this viewer shows nothing.
    viewer->ShowDocument = [&](const TPrintDocument&) { ++shown; };
    viewer->LoadPit11();
    ASSERT_TRUE(LocateGridValue(viewer->Pit11View(), 5, 0));
    EXPECT_FALSE(viewer->PrintPit11());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("PIT-11 zawiera dane osobowe i wymaga prawa wydruku w funkcji „Umowy - "
                                                   "ZUS i PIT płatnika”. Poproś administratora o to prawo."));
    EXPECT_TRUE(viewer->StatusIsError());

    QList<qint32> sentPersons;
    form->SetSendDocument([&](const QString& document, int year, qint32 person, const QString& name, bool, const QString& xml) {
        EXPECT_EQ(document, QStringLiteral("PIT-11"));
        EXPECT_EQ(year, 2026);
        EXPECT_EQ(name, QStringLiteral("Nowak Anna"));
        EXPECT_TRUE(xml.contains(QStringLiteral("PIT-11")));
        sentPersons << person;
        return true;
    });
    form->SendRepository = Sends.get();
    TPayerSend other;  // another person's accepted PIT-11 does not block
    other.CompanyId = 1;
    other.Document = QStringLiteral("pit-11");
    other.Year = 2026;
    // Sendings of a PIT-11 are told apart by person: this one belongs to 6, while the form sends
    // for 5.
    other.PersonId = 6;
    other.Environment = QStringLiteral("TEST");
    other.ReferenceId = QStringLiteral("x");
    other.Status = 200;
    other.SentAt = QDateTime(QDate(2027, 1, 2), QTime(9, 0));
    Sends->Add(other);
    ASSERT_TRUE(LocateGridValue(form->Pit11View(), 5, 0));
    ASSERT_TRUE(form->SendPit11()) << form->StatusText().toStdString();
    EXPECT_EQ(sentPersons, QList<qint32>{5});
}

// A taxpayer whose street is longer than the form takes: the list notes it
// beside the person, and neither saving nor sending writes anything; the
// status line names the person and the field.
TEST_F(PayerDeclarationsForm, Pit11BreakingTheFormsRulesIsNeitherSavedNorSent)
{
    Company.Name = QStringLiteral("Firma sp. z o.o.");
    TContractPerson jan;
    jan.Id = 7;
    jan.FirstName = QStringLiteral("Jan");
    jan.LastName = QStringLiteral("Kowalski");
    jan.Pesel = QStringLiteral("92020256781");
    jan.BirthDate = QDate(1992, 2, 2);
    jan.TaxOfficeCode = QStringLiteral("0202");
    jan.CountryCode = QStringLiteral("PL");
    jan.City = QStringLiteral("Kraków");
    // The letter takes two bytes in UTF-8, so the 67 in the message shows that the limit of 65 is
    // counted in characters, not bytes.
    jan.Street = QString(67, u'ł');
    jan.HouseNumber = QStringLiteral("1");
    TPayerPit11Row row;
    row.Person = jan;
    row.HasCivil = true;
    row.Merged.Year = 2026;
    row.Merged.Person = jan;
    row.Merged.Mandate.Revenue = M("500");
    row.Revenue = M("500");

    auto form = Make();
    form->PitPayerData = [this] { return NewContractPayer(Company, QStringLiteral("0202")); };
    form->ReadPit11 = [&](int) { return TPayerPit11Rows{row}; };
    int saved = 0, sent = 0;
    form->SaveXml = [&](const QString& name, const QString&) {
        ++saved;
        return name;
    };
    // Counts the call and returns true, so a sending that slipped through would look successful
    // and be caught by the counter.
    form->SetSendDocument([&](const QString&, int, qint32, const QString&, bool, const QString&) { return ++sent > 0; });
    form->LoadPit11();
    // The same sentence is expected in the list note, after saving and after sending. It is looked
    // for inside the text, as other words may surround it.
    const QString rule = QStringLiteral("Podatnik Jan Kowalski: ulica ma 67 znaków, a formularz przyjmuje najwyżej 65 - "
                                        "skróć ją w danych osoby.");
    EXPECT_TRUE(GetGridValue(form->Pit11View(), 0, 9).toString().contains(rule));
    ASSERT_TRUE(LocateGridValue(form->Pit11View(), 7, 0));
    EXPECT_FALSE(form->SavePit11());
    EXPECT_TRUE(form->StatusText().contains(rule)) << form->StatusText().toStdString();
    EXPECT_FALSE(form->SendPit11());
    EXPECT_TRUE(form->StatusText().contains(rule)) << form->StatusText().toStdString();
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(sent, 0);
}

// Every tab is laid out inside the window and drawn; the pictures are kept
// for a look by eye when PELVO_SCREENSHOT_DIR names a folder.
TEST_F(PayerDeclarationsForm, EveryTabLaidOutAndDrawn)
{
    const QString folder = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    auto form = Make();
    // Three kinds of row are drawn: a plain payment, a tax payment with its own recipient and
    // title, and one with a long note that tests the width of the state column.
    form->ReadPayments = [&](int, int, const TPayerOwnerZus&) {
        TPayerPayment tax = Payment("Pelvo/PIT-4R/2026-12", "350");
        tax.Kind = TPayerPaymentKind::ppkPit4R;
        tax.RecipientName = QStringLiteral("URZĄD SKARBOWY");
        tax.TaxNip = QStringLiteral("5250001233");
        tax.Title = QStringLiteral("Zaliczki PIT 12/2026");
        return TPayerPaymentArray{Payment("Pelvo/LP/1", "3200"), tax,
                                  Payment("Pelvo/LP/3", "300", QStringLiteral("Brak numeru rachunku osoby (dane osoby) - wypłata przelewem niemożliwa."))};
    };
    form->LoadPayments();
    form->show();
    for (int i = 0; i < form->Tabs()->count(); ++i) {
        form->Tabs()->setCurrentIndex(i);
        // Lets the newly chosen tab be laid out and painted before it is captured.
        QCoreApplication::processEvents();
        const QPixmap picture = TestPictures::GrabChecked(form.get(), QStringLiteral("payer-tab-%1").arg(i));
        if (!folder.isEmpty()) {
            // The folder must already exist, because saving a picture does not create it; a
            // mistyped path fails the test instead of losing the pictures quietly.
            EXPECT_TRUE(picture.save(QStringLiteral("%1/payer-tab-%2.png").arg(folder).arg(i)));
        }
    }
}

}  // namespace

// The person, the PESEL and the insurance code of a ZUS month line are shown
// whole at the common screen widths, however many money columns follow.
TEST_F(PayerDeclarationsForm, ZusMonthShowsWholeNamesPeselsAndCodes)
{
    // A long double surname and a six-figure base are used so that names and money columns compete
    // for width.
    auto form = Make();
    TPayerZusMonth month;
    month.Year = 2026;
    month.Month = 3;
    TPayerZusReport line;
    line.Report.Person.FirstName = QStringLiteral("Małgorzata");
    line.Report.Person.LastName = QStringLiteral("Wiśniewska-Kowalczyk");
    line.Report.Person.Pesel = QStringLiteral("90051512340");
    line.Report.InsuranceCode = QStringLiteral("011000");
    line.Report.PensionBase = M("125000.00");
    line.Sources.Add(TPayerZusSource::pzsPayroll);
    month.Reports = {line};
    month.Totals = line.Report;
    form->ReadZusMonth = [&](int, int) { return month; };
    form->SetZusPeriod(2026, 3);
    // The wide size comes first, so the second pass also checks that the columns stay wide enough
    // when the window shrinks.
    for (const QSize size : {QSize(1920, 1000), QSize(1366, 700)}) {
        form->resize(size);
        form->show();
        QCoreApplication::processEvents();
        // Keeps the event loop running for a moment so that column sizing done with a delay has
        // finished before the widths are measured.
        QTest::qWait(30);
        QTreeView* tree = form->ZusView()->Tree();
        ASSERT_TRUE(tree);
        for (const int column : {1, 2, 3}) {
            const QString text = GetGridValue(form->ZusView(), 0, column).toString();
            const QRect cell = tree->visualRect(tree->model()->index(0, column));
            // The cell must hold the text as measured in the grid's own font, plus 8 pixels for
            // the margins around it; a narrower cell would cut the text short.
            EXPECT_GE(cell.width(), tree->fontMetrics().horizontalAdvance(text) + 8)
                << size.width() << " " << text.toStdString();
        }
    }
}
