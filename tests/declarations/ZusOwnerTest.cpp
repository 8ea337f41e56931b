// The owner's contributions read from the accounting program's tables on a
// real SQLite file: which declaration is taken, the annual rows, and that a
// failed read hands back nothing.

#include "declarations/uKeduWriter.h"
#include "declarations/uZusOwner.h"

#include "core/uCompany.h"
#include "core/uDataModule.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Defined here as well because this file does not include ZusFixture.h.
Currency M(const char* text) { return Currency::fromString(QString::fromUtf8(text)); }

class ZusOwner : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp() keeps the test body from running, so no test works on a
        // database that did not open.
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + Dir.filePath(QStringLiteral("m.db"))))
            << Db.LastError().toStdString();
        // Must equal the 7 that AddDeclaration() writes as id_firma. The NIP has dashes here and
        // none in the table, so a match depends on comparing the digits alone.
        Company.Id = 7;
        Company.Nip = QStringLiteral("525-000-12-33");
    }

    // Pass false to leave out the annual table, either to test without it or to create a defective
    // one in its place.
    void CreateTables(bool annual = true)
    {
        Db.ExecSQL(QStringLiteral("CREATE TABLE wlasciciel (id INTEGER PRIMARY KEY, imie TEXT, nazwisko TEXT, pesel TEXT, nip TEXT)"));
        Db.ExecSQL(QStringLiteral(
            "CREATE TABLE zus_deklaracja (id INTEGER PRIMARY KEY, id_firma INTEGER, id_wlasciciel INTEGER, rok INTEGER, "
            "miesiac INTEGER, numer_korekty INTEGER, kod_tytulu TEXT, forma_opodatkowania INTEGER, "
            "podstawa_spoleczne DECIMAL(18,2), podstawa_emerytalna DECIMAL(18,2), emerytalna DECIMAL(18,2), "
            "rentowa DECIMAL(18,2), chorobowa DECIMAL(18,2), wypadkowa DECIMAL(18,2), fundusz_pracy DECIMAL(18,2), "
            "dochod_zdrowotna DECIMAL(18,2), podstawa_zdrowotna DECIMAL(18,2), zdrowotna DECIMAL(18,2), "
            "przekroczenie_limitu INTEGER, wakacje INTEGER, zdrowotna_rok_poprzedni INTEGER)"));
        if (annual)
            Db.ExecSQL(QStringLiteral(
                "CREATE TABLE zus_deklaracja_roczne (id INTEGER PRIMARY KEY, id_zus_deklaracja INTEGER, forma INTEGER, "
                "dochod DECIMAL(18,2), zbycie_majatku INTEGER, podatek DECIMAL(18,2), podstawa DECIMAL(18,2), "
                "nalezna DECIMAL(18,2), zaplacona DECIMAL(18,2))"));
        // Owner 1 has the company's NIP and a PESEL with a dash in it, owner 2 a different NIP,
        // and owner 3 none at all.
        Db.ExecSQL(QStringLiteral("INSERT INTO wlasciciel VALUES (1, 'Jan', 'Nowak', '850505-23457', '5250001233'), "
                                  "(2, 'Obcy', 'Właściciel', '77030345676', '7771112226'), "
                                  "(3, 'Jan', 'Bez NIP', '85050523457', NULL)"));
    }

    // Adds a declaration for April 2025. The values go in by position, so they must keep the
    // column order of CREATE TABLE. The three flags at the end are limit exceeded (1), holiday,
    // and previous year's health (0).
    void AddDeclaration(int id, int owner, int correction, const char* code, const char* pension, int holiday = 0)
    {
        Db.ExecSQL(QStringLiteral("INSERT INTO zus_deklaracja VALUES (:id, 7, :w, 2025, 4, :k, :kod, 1, 5203.80, 5203.80, "
                                  ":e, 416.30, 127.49, 86.90, 127.49, 4000, 4000, 360, 1, :h, 0)"),
                   {{QStringLiteral("id"), id},
                    {QStringLiteral("w"), owner},
                    {QStringLiteral("k"), correction},
                    {QStringLiteral("kod"), QString::fromUtf8(code)},
                    {QStringLiteral("e"), QString::fromUtf8(pension)},
                    {QStringLiteral("h"), holiday}});
    }

    // The order matters: members are destroyed in reverse, so the database goes first and the
    // directory with its file is removed afterwards.
    QTemporaryDir Dir;
    TdmDatabase Db;
    TCompany Company;
};

TEST_F(ZusOwner, DatabaseWithoutTheTablesHasNoDeclaration)
{
    // A missing table and a null database both answer false, and the read then gives an empty
    // owner instead of throwing.
    EXPECT_FALSE(OwnerTablesExist(&Db));
    EXPECT_FALSE(OwnerTablesExist(nullptr));
    EXPECT_TRUE(TPayerOwnerZusHelper::IsEmpty(ReadOwnerZus(&Db, Company, 2025, 4)));
}

TEST_F(ZusOwner, LatestCorrectionOfAnOwnerWithTheCompanysNipOrNoneIsTaken)
{
    CreateTables();
    // Rows 1 and 2 are corrections 0 and 1 of the same month, and the higher one must win. Row 3
    // has the highest number, 5, so it would be taken if the owner's NIP were not checked.
    AddDeclaration(1, 1, 0, "05 10 00", "1000.00");
    AddDeclaration(2, 1, 1, "05 10 00", "1015.78", 1);
    AddDeclaration(3, 2, 5, "05 70 00", "9999.00");  // another owner's NIP: skipped
    // Both rows belong to declaration 2, the one that is taken; the last two values are the amount
    // due and the amount paid.
    Db.ExecSQL(QStringLiteral("INSERT INTO zus_deklaracja_roczne VALUES (1, 2, 1, 50000, 1, 6000, 50000, 100, 40), "
                              "(2, 2, 2, 1000, 0, 0, 1000, 20, 90)"));
    const TPayerOwnerZus o = ReadOwnerZus(&Db, Company, 2025, 4);
    // The stored "05 10 00" comes back without spaces, and the PESEL without its dash.
    EXPECT_EQ(o.InsuranceCode, QStringLiteral("051000"));
    EXPECT_EQ(o.Pesel, QStringLiteral("85050523457"));
    EXPECT_EQ(o.LastName, QStringLiteral("Nowak"));
    EXPECT_EQ(o.Pension, M("1015.78"));
    EXPECT_EQ(o.SocialBase, M("5203.80"));
    EXPECT_TRUE(o.Holiday);
    EXPECT_TRUE(o.LimitExceeded);
    EXPECT_FALSE(o.HealthPreviousYear);
    EXPECT_EQ(o.TaxForm, 1);
    ASSERT_EQ(o.Annual.size(), 2);
    EXPECT_TRUE(o.Annual[0].AssetSaleIncluded);
    EXPECT_EQ(o.Annual[1].Paid, M("90"));
    // 100 - 40 and 20 - 90 net to 10 overpaid.
    EXPECT_TRUE(TPayerOwnerZusHelper::AnnualToPay(o).isZero());
    EXPECT_EQ(TPayerOwnerZusHelper::AnnualOverpaid(o), M("10"));
    // Declaration 2 is marked as a holiday month, which brings the social contributions down to
    // zero although their amounts are stored.
    EXPECT_EQ(TPayerOwnerZusHelper::SocialDue(o), Currency());
    // What remains is 127.49 for the labour fund and 360 for health, 487.49 together. The 10
    // overpaid for the year is not deducted.
    EXPECT_EQ(TPayerOwnerZusHelper::TotalDue(o), M("127.49") + M("360"));
    // No declaration was added for May, so April's must not be used for it.
    EXPECT_TRUE(ReadOwnerZus(&Db, Company, 2025, 5).InsuranceCode.isEmpty());
}

TEST_F(ZusOwner, OwnerWithoutNipIsTakenAndAnnualTableIsOptional)
{
    CreateTables(false);
    // Owner 3 has a NULL NIP, which does not contradict the company's and so is accepted.
    AddDeclaration(1, 3, 0, "051000", "1015.78");
    const TPayerOwnerZus o = ReadOwnerZus(&Db, Company, 2025, 4);
    EXPECT_EQ(o.LastName, QStringLiteral("Bez NIP"));
    EXPECT_TRUE(o.Annual.isEmpty());
}

TEST_F(ZusOwner, FailedReadHandsBackNothing)
{
    // The month's row is read, then the annual rows fail (a column is
    // missing): nothing of the row read before may reach the caller, or it
    // would flow into the month's payment.
    CreateTables(false);
    // The table exists, so the reader does not treat it as absent, but the columns with the
    // amounts are not there and the query fails.
    Db.ExecSQL(QStringLiteral("CREATE TABLE zus_deklaracja_roczne (id INTEGER PRIMARY KEY, id_zus_deklaracja INTEGER)"));
    AddDeclaration(1, 1, 0, "051000", "1015.78");
    TPayerOwnerZus o;
    try {
        o = ReadOwnerZus(&Db, Company, 2025, 4);
        // Reached only if no exception came; FAIL() also ends the test here.
        FAIL() << "odczyt bez kolumn się powiódł";
    } catch (const EPayerKeduError& e) {
        // Only the start is compared, because the text after the colon depends on the cause of the
        // failure.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie odczytano składek właściciela z bazy Merolt: ")));
    }
    // The assignment never took place, so o still has its default state and adds nothing to the
    // amount due.
    EXPECT_TRUE(TPayerOwnerZusHelper::IsEmpty(o));
    EXPECT_TRUE(TPayerOwnerZusHelper::TotalDue(o).isZero());
}

}  // namespace
