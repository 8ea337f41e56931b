// Employees' ZUS registrations recorded as filed and withdrawn.
#include "tests/payroll_storage/PayrollItemsFixture.h"

using PayrollZusFilings = TPayrollItemsTest;

// Four saves leave three rows: a save that matches a stored filing in person, kind, event date and
// title code replaces its filing day and user, while another code, or another kind and day, adds a
// row.
TEST_F(PayrollZusFilings, RecordedReplacedAndWithdrawnByTheirKey)
{
    TPayrollZusFiling zua;
    zua.PersonId = Employee;
    zua.Kind = TContractRegistrationKind::crkZua;
    zua.EventDate = QDate(2025, 3, 1);
    // zua keeps this padded code through all its saves, so the second save and the withdrawal find
    // the row only if the code is trimmed before the lookup as well as before storing.
    zua.InsuranceCode = QStringLiteral(" 0110 ");
    zua.FiledOn = QDate(2025, 3, 5);
    Payroll->SaveZusFiling(CompanyId, zua, QStringLiteral(" kadry "));
    zua.FiledOn = QDate(2025, 3, 7);
    Payroll->SaveZusFiling(CompanyId, zua, QStringLiteral("ewa"));
    // Another title code on the same day is another registration.
    TPayrollZusFiling other = zua;
    other.InsuranceCode = QStringLiteral("0411");
    Payroll->SaveZusFiling(CompanyId, other, QStringLiteral("ewa"));
    TPayrollZusFiling zwua = zua;
    zwua.Kind = TContractRegistrationKind::crkZwua;
    zwua.EventDate = QDate(2025, 2, 28);
    Payroll->SaveZusFiling(CompanyId, zwua, QStringLiteral("ewa"));

    // The ZWUA was saved last but comes first: its event day, 28 February, precedes 1 March. On
    // equal days 0110 comes before 0411.
    TPayrollZusFilings stored = Payroll->GetZusFilings(CompanyId);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].Kind, TContractRegistrationKind::crkZwua);
    EXPECT_EQ(stored[1].InsuranceCode, QStringLiteral("0110"));
    EXPECT_EQ(stored[1].FiledOn, QDate(2025, 3, 7));
    EXPECT_EQ(stored[1].FiledBy, QStringLiteral("ewa"));
    EXPECT_EQ(Sqlite3(QStringLiteral("SELECT rodzaj, kod_tytulu, data_utworzenia FROM pelvo_zgloszenie_zus WHERE rodzaj = 3")),
              QStringLiteral("3|0110|2025-03-10 09:00:00.000"));

    // An empty filing day withdraws; withdrawing what is not filed changes nothing.
    zua.FiledOn = QDate();
    // The first call removes the 0110 row; the second finds none and must return without an error.
    Payroll->SaveZusFiling(CompanyId, zua, QStringLiteral("ewa"));
    Payroll->SaveZusFiling(CompanyId, zua, QStringLiteral("ewa"));
    stored = Payroll->GetZusFilings(CompanyId);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].InsuranceCode, QStringLiteral("0411"));
    // A stored code the program does not write reads as a registration.
    Db->ExecSQL(QStringLiteral("UPDATE pelvo_zgloszenie_zus SET rodzaj = 2 WHERE kod_tytulu = '0411'"));
    EXPECT_EQ(Payroll->GetZusFilings(CompanyId)[1].Kind, TContractRegistrationKind::crkZza);
}

TEST_F(PayrollZusFilings, RefusedBeforeAnyWrite)
{
    TPayrollZusFiling f;
    f.PersonId = Employee;
    f.EventDate = QDate(2025, 3, 1);
    f.InsuranceCode = QStringLiteral("0110");
    f.FiledOn = QDate(2025, 3, 5);
    const QString missing = Q("Zgłoszenie do ZUS: brak osoby, daty albo kodu tytułu ubezpieczenia.");
    // Each copy breaks one field of the same filing, so the expected message points to a single
    // rule.
    TPayrollZusFiling rud = f, noPerson = f, noDay = f, noCode = f;
    rud.Kind = TContractRegistrationKind::crkRud;
    noPerson.PersonId = 0;
    noDay.EventDate = QDate();
    // Three spaces are not an empty string: the code is refused as missing because blanks do not
    // count as a code.
    noCode.InsuranceCode = QStringLiteral("   ");
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveZusFiling(CompanyId, rud, QStringLiteral("ewa")); },
                                      Q("Zgłoszenie pracownika do ZUS: ZUA, ZZA albo ZWUA."));
    for (const TPayrollZusFiling& bad : {noPerson, noDay, noCode})
        ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveZusFiling(CompanyId, bad, QStringLiteral("ewa")); }, missing);
    ExpectErrorMessage<EPayrollError>([&] { Payroll->SaveZusFiling(CompanyId + 9, f, QStringLiteral("ewa")); },
                                      Q("Nie znaleziono firmy (id %1).").arg(CompanyId + 9));
    // Five saves were refused above, and none of them may have left a row for the company.
    EXPECT_TRUE(Payroll->GetZusFilings(CompanyId).isEmpty());
    EXPECT_EQ(TContractRegistrationKindHelper::Caption(TContractRegistrationKind::crkZwua), QStringLiteral("ZWUA"));
}
