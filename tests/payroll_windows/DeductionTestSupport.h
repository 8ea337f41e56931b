/*
 * Stores the records a deduction test needs in the test database and reads parts of the printed
 * letters back for comparison. SetUp swaps the repository of the base fixture for its own, and the
 * helpers save titles, contracts and bills through it. Each saving helper returns the record it
 * handed to the repository, so a test can go on with its Id. A bill is built from a contract that
 * was stored before it. Letter uses the Company that SetUp read last.
 */
#pragma once
// The fixture of the deduction windows' tests: the payroll windows' fixture
// (a real SQLite file, one company, the employee Kowalska Anna) with a
// payroll repository that also calculates contract bills, and the titles,
// contracts and bills the cases need.

#include "tests/payroll_windows/PayrollWindowsTestSupport.h"

#include "domain/uCivilContractHelpers.h"
#include "payroll/windows/deductions/uDeductionLetters.h"
#include "tests/domain/ContractCalcFixtures.h"

class TDeductionWindowTest : public TPayrollWindowTest {
protected:
    // The base SetUp runs first because Db, Rates, CompanyId and Now are used below.
    void SetUp() override
    {
        TPayrollWindowTest::SetUp();
        // A fatal assertion in the base SetUp leaves that function but not this one, so without
        // the check the lines below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        Payroll = std::make_unique<TPayrollRepository>(Db.get(), Rates, std::make_shared<TExampleContractRatesProvider>());
        // The clock belongs to the repository object, so the new one has to be given it again. The
        // lambda reads Now at each call, not once here.
        Payroll->SetClock([this] { return Now; });
        Db->ExecSQL(QStringLiteral("UPDATE firma SET adres_linia1 = :a1, adres_linia2 = :a2 WHERE id = :id"),
                    {{QStringLiteral("a1"), QStringLiteral("ul. Prosta 1")},
                     {QStringLiteral("a2"), QStringLiteral("00-950 Warszawa")},
                     {QStringLiteral("id"), CompanyId}});
        // The address went into the row by plain SQL, so Company is read again to hold the two
        // lines.
        Payroll->Companies().FindById(CompanyId, Company);
    }

    // A stored title of the employee; kind, scope, debt and days as given.
    TDeductionTitle Title(TDeductionKind kind, TDeductionScope scope, const char* debt, const QDate& from,
                          qint32 personId = 0, const QString& reference = QStringLiteral("KM 12/25"))
    {
        // A personId of 0 stands for the fixture's Employee, here and in the other helpers.
        TDeductionTitle t = NewDeductionTitle(CompanyId, personId ? personId : Employee, from);
        t.Kind = kind;
        t.Scope = scope;
        if (TDeductionKindHelper::NeedsCreditor(kind)) {
            t.Creditor = QStringLiteral("Komornik Jan Nowak");
            t.Address1 = QStringLiteral("ul. Sądowa 2");
            t.Address2 = QStringLiteral("00-001 Warszawa");
        }
        if (TDeductionKindHelper::IsEnforcement(kind))
            t.Reference = reference;
        t.Debt = M(debt);
        Payroll->SaveDeduction(t, QStringLiteral("kadry"));
        return t;
    }

    // A stored title of current alimony of the monthly amount.
    TDeductionTitle Alimony(const char* monthly, qint32 personId = 0)
    {
        TDeductionTitle t = NewDeductionTitle(CompanyId, personId ? personId : Employee, QDate(2025, 1, 1));
        t.Kind = dkAlimony;
        t.Creditor = QStringLiteral("Komornik Jan Nowak");
        t.Reference = QStringLiteral("KM 12/25");
        t.MonthlyAmount = M(monthly);
        Payroll->SaveDeduction(t, QStringLiteral("kadry"));
        return t;
    }

    // Stores a mandate contract that runs from start to end; an empty QDate as the end leaves it
    // open. The counter goes up before use, so the first number is UZ/1/2025, the second
    // UZ/2/2025.
    TCivilContract Mandate(const QDate& start, const QDate& end, bool isProtected, const char* amount,
                           qint32 personId = 0)
    {
        TCivilContract c = NewCivilContract(CompanyId, personId ? personId : Employee, TContractKind::ckMandate, start);
        c.Number = QStringLiteral("UZ/%1/2025").arg(++NextMandate);
        c.Subject = QStringLiteral("Porządkowanie archiwum");
        c.EndDate = end;
        c.Amount = M(amount);
        c.EnforcementProtected = isProtected;
        Payroll->Persons().SaveContract(c, QStringLiteral("kadry"));
        return c;
    }

    // Bills the contract's whole amount. The gross is set before Calculate, and SaveBill comes
    // last so that the calculated bill is what gets stored.
    TContractBill Bill(const TCivilContract& c, const QDate& paid)
    {
        TContractBill b = NewContractBill(c, paid);
        b.Number = QStringLiteral("R/%1/2025").arg(++NextBill);
        b.Gross = c.Amount;
        Payroll->Persons().Calculate(b);
        Payroll->Persons().SaveBill(b, QStringLiteral("kadry"));
        return b;
    }

    TPrintDocument Letter(const TDeductionTitle& t, TDeductionLetterKind kind, const QDate& date = QDate(2025, 6, 2))
    {
        TDeductionLetterOptions o = TDeductionLetterOptions::New(kind, date);
        o.Place = QStringLiteral("Warszawa");
        return BuildDeductionLetter(Payroll.get(), Company, t, o);
    }

    static QStringList SectionTitles(const TPrintDocument& d)
    {
        QStringList titles;
        for (const TPrintSection& s : d.Sections)
            titles << s.Title;
        return titles;
    }

    // The section whose title begins with the text; fails the test when none.
    static TPrintSection Section(const TPrintDocument& d, const QString& start)
    {
        // Returns the first match, so the start of the title must be long enough to tell sections
        // apart.
        for (const TPrintSection& s : d.Sections)
            if (s.Title.startsWith(start))
                return s;
        // ADD_FAILURE does not stop the test: the caller goes on with an empty section and may
        // report more failures after this one.
        ADD_FAILURE() << "no section " << start.toStdString();
        return {};
    }

    // A missing caption gives "<brak>", which keeps it apart from a pair that is present with an
    // empty value.
    static QString Pair(const TPrintSection& s, const QString& caption)
    {
        for (const TPrintPair& p : s.Pairs)
            if (p.Caption == caption)
                return p.Value;
        return QStringLiteral("<brak>");
    }

    int NextMandate = 0;
    int NextBill = 0;
};
