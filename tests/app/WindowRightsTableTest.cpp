// Every window command that writes, driven with the access the main window
// builds for each kind of user, on a real SQLite file with two companies: a
// command runs only with its right, and a refused one leaves the file byte for
// byte as it was.
#include "SessionTestSupport.h"

#include "contracts/uCivilContractRepository.h"
#include "contracts/windows/uCivilContractsForm.h"
#include "contracts/windows/uContractBillForm.h"
#include "contracts/windows/uContractPersonsForm.h"
#include "declarations/windows/uPayerDeclarationsForm.h"
#include "core/uCompanyRepository.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uEmploymentContract.h"
#include "payroll/storage/uPayrollBonusRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/windows/bonuses/uBonusesForm.h"
#include "payroll/windows/deductions/uDeductionsForm.h"
#include "payroll/windows/uEmploymentContractsForm.h"
#include "tests/common/ExternalTool.h"
#include "transfers/uTransferFormat.h"
#include "transfers/uTransferRepository.h"
#include "transfers/uTransferService.h"
#include "transfers/windows/uTransfersForm.h"
#include "users/uModuleAccess.h"

#include <QItemSelectionModel>
#include <QPushButton>

namespace {

// The kinds of user: the rights on the command's function, and whether he
// works in the other company.
struct TUserKind {
    // Shown through SCOPED_TRACE, so a failure names the kind of user it happened for.
    const char* Name;
    // Given on each function code of the row that is running; other codes get nothing.
    TUserPermissions Rights;
    // The seeded records belong to Alfa, while this user works in Beta, so all four rights must
    // still not be enough to reach them.
    bool OtherCompany = false;
};

// The order matters, because the table test stops trying allowed kinds once one has done the work.
// The other company's user stands before the last kind, so for a command that needs "delete" the
// record is still there when he is refused.
const TUserKind Kinds[] = {
    {"no right on the function", {}},
    {"view only", {upView}},
    {"view and add", {upView, upAdd}},
    {"view, add and edit", {upView, upAdd, upEdit}},
    {"every right, in the other company", {upView, upAdd, upEdit, upDelete}, true},
    {"view, add, edit and delete", {upView, upAdd, upEdit, upDelete}},
};

// Holds one session over one database file at a time. Prepare can be called again within a test to
// start on a new file, and ContextFor turns the same session into another user. The Add helpers
// save straight through the repositories and services, so seeding does not depend on the rights
// under test.
class WindowRightsTableTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Done once per test and not in Prepare, so all databases a test makes share this
        // registration until TearDown clears the functions.
        Modules.RegisterProgramFunctions(QString::fromUtf16(TPelvoApp::FunctionGroup));
        Prepare(QStringLiteral("prawa.db"));
    }
    // A new database of that name with the two companies, Alfa selected.
    void Prepare(const QString& fileName)
    {
        // Dump reads the file of this name, so it has to change together with the database the
        // session works on.
        FileName = fileName;
        PrepareLocalDatabase(fileName);
        for (const char* sql : {"INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', 'Alfa', "
                                "'1234563218')",
                                "INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Beta', 'Beta', "
                                "'5260250995')"})
            Session.Database->ExecSQL(QString::fromLatin1(sql));
        // In a new database the ids follow the order of the two inserts: Alfa is 1 and Beta is 2.
        ASSERT_TRUE(Session.Companies->FindById(1, Alfa));
        ASSERT_TRUE(Session.Companies->FindById(2, Beta));
        Session.Company = Alfa;
        Session.User.Id = 7;
        Session.User.Login = QStringLiteral("kadry");
    }
    void TearDown() override
    {
        ClearAppFunctions();
        SessionTest::TearDown();
    }

    // The whole database as SQL text, schema and rows, read by the sqlite3 tool in its own
    // process. It therefore sees what is committed to the file and nothing of a transaction still
    // open in the session. Two equal texts mean that no row was added, changed or removed between
    // them.
    QString Dump()
    {
        return TestTools::ToolOutput(QStringLiteral("sqlite3"),
                                     {Dir.filePath(FileName), QStringLiteral(".dump")});
    }
    // The signed-in user of the kind, and the access records the main window
    // makes for him when a command runs.
    TModuleWindowContext ContextFor(const TUserKind& kind, const QStringList& codes)
    {
        // The session is shared by all kinds and rows. Without this, rights given on the codes of
        // an earlier row could stay and let a later command through.
        Session.User.Permissions.clear();
        for (const QString& code : codes)
            SetFunctionPermissions(Session.User.Permissions, code, kind.Rights);
        // He belongs to the one company he works in, so the user in Beta has no claim to Alfa
        // through this list either.
        Session.User.CompanyIds = {kind.OtherCompany ? Beta.Id : Alfa.Id};
        Session.Company = kind.OtherCompany ? Beta : Alfa;
        TModuleWindowContext c;
        c.Session = &Session;
        // These records are computed from the session, so the rights and the company must be set
        // first; built earlier, they would describe the previous user.
        c.ContractAccess = TPelvoApp::ContractAccess(Session);
        c.PayrollAccess = TPelvoApp::PayrollAccess(Session);
        const QString transfers = QStringLiteral("TRANSFERS");
        // Either right is enough here, so "view and add" already gets CanEdit. Approving still
        // needs "edit" and deleting needs "delete", and the transfer rows check that CanEdit alone
        // does not open them.
        c.CanEdit = Session.User.HasPermission(transfers, upAdd) || Session.User.HasPermission(transfers, upEdit);
        return c;
    }

    // The returned record carries the Id by which the contract helpers and SelectPerson find the
    // person.
    TContractPerson AddPerson(const QString& first, const QString& last, const QString& pesel)
    {
        TContractPerson p = NewContractPerson(Alfa.Id);
        p.FirstName = first;
        p.LastName = last;
        p.Pesel = pesel;
        p.Street = QStringLiteral("Długa");
        p.HouseNumber = QStringLiteral("5");
        p.PostalCode = QStringLiteral("90-001");
        p.City = QStringLiteral("Łódź");
        Session.Contracts->SavePerson(p, QStringLiteral("kadry"));
        return p;
    }
    TCivilContract AddCivilContract(const TContractPerson& person)
    {
        TCivilContract c = NewCivilContract(Alfa.Id, person.Id, TContractKind::ckMandate, QDate::currentDate());
        c.Number = QStringLiteral("UZ/1/%1").arg(QDate::currentDate().year());
        c.Subject = S(u"Prowadzenie szkoleń");
        c.Amount = Currency::fromInt(3000);
        Session.Contracts->SaveContract(c, QStringLiteral("kadry"));
        return c;
    }
    // The employment begins two months back, so a deduction that starts one month back falls
    // inside it.
    TContractPerson AddEmployee()
    {
        const TContractPerson person = AddPerson(QStringLiteral("Anna"), S(u"Żak"), QStringLiteral("95051012340"));
        TEmploymentContract contract = NewEmploymentContract(Alfa.Id, person.Id, QDate::currentDate().addMonths(-2));
        contract.Number = QStringLiteral("UP/1");
        contract.Position = S(u"Księgowa");
        contract.MonthlySalary = Currency::fromInt(6000);
        Session.Payroll->SaveContract(contract, QStringLiteral("kadry"));
        return person;
    }
    TTransfer AddTransfer()
    {
        TCompanyBankAccount account = NewCompanyBankAccount(Alfa.Id);
        account.AccountNumber = QStringLiteral("61109010140000071219812874");
        account.CurrencyCode = QStringLiteral("PLN");
        account.IsDefault = true;
        // The default account is saved before NewTransfer is called for the same company, so it
        // already exists when the transfer is built.
        Session.TransferRepository->SaveAccount(account);
        TTransfer t = Session.Transfers->NewTransfer(Alfa.Id);
        t.RecipientName = QStringLiteral("Jan Nowak");
        t.RecipientAccount = SampleAccountNumber(QStringLiteral("11402004"), QStringLiteral("0000390212345678"));
        t.Amount = Currency::fromInt(1200);
        t.Title = QStringLiteral("Wynagrodzenie");
        Session.Transfers->Save(t);
        return t;
    }
    // Focuses the first record and then selects all, so a command finds the seeded record whether
    // it works on the focus or on the selection. An empty list is left alone, and the command then
    // runs with nothing selected.
    static void SelectAll(TAppGridView* view)
    {
        if (view->RecordCount() > 0) {
            view->FocusRecord(0);
            view->Tree()->selectAll();
        }
    }
    template <typename TForm>
    std::unique_ptr<TForm> Open(const QString& command, const TModuleWindowContext& context)
    {
        return OpenModuleWindow<TForm>(command, context);
    }

    // Both companies are read back from the database at each Prepare, so their ids belong to the
    // current file.
    TCompany Alfa;
    TCompany Beta;
    QString FileName;
};

// One command: its functions, the rights it needs, how to seed the record it
// works on and how to run it; the run tells whether the command did its work.
struct TCommandRow {
    const char* Name;
    QStringList Codes;
    // All of these are needed together. An empty set allows nobody.
    TUserPermissions Needs;
    // Runs once per row, before the first dump, so its writes are not taken for the command's.
    std::function<void()> Seed;
    std::function<bool(const TModuleWindowContext&)> Run;
};

}  // namespace

// Each row gets a new database and is tried by the kinds in turn. The expected answer comes from
// the rights and the company alone, and is compared with what the command reports and with the
// dumps around it.
TEST_F(WindowRightsTableTest, EveryWritingCommandRunsOnlyWithItsRight)
{
    // Answers every question with yes, so a command that does nothing was refused and not
    // cancelled.
    const auto yes = [](const QString&) { return true; };
    const QString civil = QStringLiteral("CIVIL_CONTRACTS");
    const QString payrolls = QStringLiteral("PAYROLLS");
    const QString transfers = QStringLiteral("TRANSFERS");
    const QList<TCommandRow> rows{
        {"Osoby: Usuń", {civil}, {upDelete},
         [this] { AddPerson(QStringLiteral("Jan"), QStringLiteral("Nowak"), QStringLiteral("85010112345")); },
         [this, yes](const TModuleWindowContext& c) {
             // The persons window takes its own access record, made from the session ContextFor
             // has just set. It goes into a copy because the context is const.
             TModuleWindowContext persons = c;
             persons.ContractAccess = TPelvoApp::PersonsAccess(Session);
             auto w = Open<TfrmContractPersons>(PelvoCommand::Persons, persons);
             w->Confirm = yes;
             // A user who is shown no persons has nothing to delete, which counts as refused;
             // first() on an empty list would be invalid.
             if (w->Items().isEmpty())
                 return false;
             w->SelectPerson(w->Items().first().Id);
             // Read before the deletion, which may change the selection and the button. The button
             // and the command must agree: neither may allow what the other refuses.
             const bool offered = w->DeleteButton()->isEnabled();
             const bool done = w->DeletePerson();
             EXPECT_EQ(offered, done);
             return done;
         }},
        {"Umowy: Usuń", {civil}, {upEdit, upDelete},
         [this] {
             AddCivilContract(AddPerson(QStringLiteral("Jan"), QStringLiteral("Nowak"), QStringLiteral("85010112345")));
         },
         [this, yes](const TModuleWindowContext& c) {
             auto w = Open<TfrmCivilContracts>(PelvoCommand::Contracts, c);
             w->Confirm = yes;
             SelectAll(w->View());
             return w->DeleteContract();
         }},
        {"Potrącenia: Usuń", {payrolls}, {upEdit, upDelete},
         [this] {
             const TContractPerson person = AddEmployee();
             TDeductionTitle title = NewDeductionTitle(Alfa.Id, person.Id, QDate::currentDate().addMonths(-1));
             title.Kind = dkAdvance;
             title.Debt = Currency::fromInt(500);
             title.MonthlyAmount = Currency::fromInt(100);
             title.Creditor = QStringLiteral("Pracodawca");
             Session.Payroll->SaveDeduction(title, QStringLiteral("kadry"));
         },
         [this, yes](const TModuleWindowContext& c) {
             auto w = Open<TfrmDeductions>(PelvoCommand::Deductions, c);
             w->Confirm = yes;
             SelectAll(w->View());
             return w->DeleteTitle();
         }},
        {"Premie: Usuń rodzaj", {payrolls}, {upEdit, upDelete},
         [this] {
             // A bonus type belongs to the company, so this row needs no employee.
             TPayrollBonusRepository bonuses(Session.Payroll.get());
             TBonusType type = NewBonusType(Alfa.Id);
             type.Name = QStringLiteral("Premia kwartalna");
             type.Value = Currency::fromInt(300);
             bonuses.SaveBonusType(type, QStringLiteral("kadry"));
         },
         [this, yes](const TModuleWindowContext& c) {
             auto w = Open<TfrmBonuses>(PelvoCommand::Bonuses, c);
             w->Confirm = yes;
             SelectAll(w->TypeView());
             return w->DeleteType();
         }},
        {"Przelewy: Usuń", {transfers}, {upDelete},
         [this] { AddTransfer(); },
         [this, yes](const TModuleWindowContext& c) {
             auto w = Open<TfrmTransfers>(PelvoCommand::Transfers, c);
             w->ConfirmFunc = yes;
             SelectAll(w->View());
             const bool offered = w->DeleteButton()->isEnabled();
             // DeleteSelected is judged by the file, not by a result. This dump is taken with the
             // window already open, so only what the deletion writes counts as done.
             const QString before = Dump();
             w->DeleteSelected();
             const bool done = Dump() != before;
             EXPECT_EQ(offered, done);
             return done;
         }},
        {"Przelewy: Zatwierdź", {transfers}, {upEdit},
         [this] { AddTransfer(); },
         [this](const TModuleWindowContext& c) {
             auto w = Open<TfrmTransfers>(PelvoCommand::Transfers, c);
             SelectAll(w->View());
             const bool offered = w->ApproveButton()->isEnabled();
             const QString before = Dump();
             w->ApproveSelected();
             const bool done = Dump() != before;
             EXPECT_EQ(offered, done);
             return done;
         }},
        // The payroll windows' right to change is "add or edit"; "add" is
        // the smaller of the two kinds that hold it.
        {"Umowy o pracę: Pracownicy... (przeliczenie list roboczych)", {QStringLiteral("EMPLOYMENT_CONTRACTS"), payrolls},
         {upAdd},
         [this] { AddEmployee(); },
         [this](const TModuleWindowContext& c) {
             auto w = Open<TfrmEmploymentContracts>(PelvoCommand::Employment, c);
             // An empty action stands in for opening the persons window, so only the command's own
             // work is tested.
             w->PersonsProc = [] {};
             // Employees must also exist in the company. AddEmployee hires in Alfa, so in Beta the
             // list is empty and the command does not count as done.
             return w->ShowPersons() && !Session.Payroll->GetEmployees(c.Session->Company.Id, true).isEmpty();
         }},
    };

    int number = 0;
    for (const TCommandRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The session lets go of the previous row's file before Prepare starts the next one,
        // prawa_1.db for the first row.
        EndSession();
        Prepare(QStringLiteral("prawa_%1.db").arg(++number));
        row.Seed();
        bool performed = false;
        for (const TUserKind& kind : Kinds) {
            SCOPED_TRACE(kind.Name);
            // Every needed right must be held. With edit and delete needed, view, add and edit
            // leave only edit after the mask, so the user is refused. An empty Needs would pass
            // the mask for everyone, hence the last condition.
            const bool allowed = !kind.OtherCompany && (kind.Rights & row.Needs) == row.Needs && !row.Needs.isEmpty();
            if (allowed && performed)
                continue;  // done once; the record is gone or changed
            // Taken anew for each kind, so an earlier success is not blamed on this one, and
            // before the window opens, so a write made by opening it is caught too.
            const QString before = Dump();
            const TModuleWindowContext context = ContextFor(kind, row.Codes);
            const bool done = row.Run(context);
            EXPECT_EQ(done, allowed);
            if (!allowed)
                EXPECT_TRUE(Dump() == before) << "a refused command changed the database";
            performed = performed || done;
        }
        // Catches a row whose needs no kind meets, which would otherwise pass on refusals alone.
        EXPECT_TRUE(performed) << "no kind of user could run the command";
    }
}

TEST_F(WindowRightsTableTest, EmploymentRightsOpenNoContractorsRecord)
{
    const TContractPerson contractor =
        AddPerson(QStringLiteral("Jan"), QStringLiteral("Nowak"), QStringLiteral("85010112345"));
    AddCivilContract(contractor);
    const TContractPerson employee = AddEmployee();
    // Has "delete", but only on the employment function, so what he may do depends on whose record
    // is selected.
    const TUserKind employment{"employment only", {upView, upEdit, upDelete}};
    const TModuleWindowContext context = ContextFor(employment, {QStringLiteral("EMPLOYMENT_CONTRACTS")});
    TModuleWindowContext persons = context;
    persons.ContractAccess = TPelvoApp::PersonsAccess(Session);
    auto w = OpenModuleWindow<TfrmContractPersons>(PelvoCommand::Persons, persons);
    ASSERT_TRUE(w);
    // Both persons are listed: the contractor is visible, and only his deletion is withheld.
    ASSERT_EQ(w->Items().size(), 2);
    // "Usuń" is offered on the employee, whose record is the function's, and
    // not on the contractor, whose record belongs to the civil contracts.
    ASSERT_TRUE(w->SelectPerson(employee.Id));
    EXPECT_TRUE(w->DeleteButton()->isEnabled());
    ASSERT_TRUE(w->SelectPerson(contractor.Id));
    EXPECT_FALSE(w->DeleteButton()->isEnabled());
    // The contractor is still selected, so DeletePerson is called on him directly, past the
    // disabled button.
    const QString before = Dump();
    w->Confirm = [](const QString&) { return true; };
    EXPECT_FALSE(w->DeletePerson());
    EXPECT_EQ(w->StatusText(), QString::fromUtf16(u"Brak uprawnienia „Kasowanie” do tej funkcji - nadaje je "
                                                  u"administrator w oknie użytkownika (zakładka „Uprawnienia”) albo w "
                                                  u"roli."));
    EXPECT_TRUE(Dump() == before);
}

// Draft transfers of the payer's window, top-ups included, are new transfers:
// the right to change existing transfers does not make them.
TEST_F(WindowRightsTableTest, DraftTransfersOfThePayersWindowNeedTheAddRight)
{
    // "View and edit" also sets CanEdit in ContextFor, so the window must tell "add" from "edit"
    // by itself.
    const struct {
        TUserKind Kind;
        bool Offered;
    } rows[] = {{{"view and edit", {upView, upEdit}}, false}, {{"view and add", {upView, upAdd}}, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Kind.Name);
        const TModuleWindowContext context =
            ContextFor(row.Kind, {QStringLiteral("TRANSFERS"), CivilContractDeclarationsFunctionCode});
        auto w = Open<TfrmPayerDeclarations>(PelvoCommand::Declarations, context);
        ASSERT_TRUE(w);
        // CreatePayment is a callback; an empty one means the window cannot make drafts. It is
        // only tested for being set, so no transfer is created.
        EXPECT_EQ(bool(w->CreatePayment), row.Offered);
    }
}
