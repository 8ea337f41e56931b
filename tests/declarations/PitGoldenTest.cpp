// The PIT-11, PIT-4R and PIT-8AR files of the fixture year, from records and
// from a real SQLite database, compared byte for byte with the golden files
// under tests/data/pit and checked by xmllint against the official schemas.
// Regenerate the golden files (after a deliberate change of the forms) with
//   PELVO_REGENERATE_PIT_GOLDEN=1 build/hl/tests/declarations/tests_declarations --gtest_filter='PitGolden*'
#include "declarations/uPitForms.h"
#include "declarations/uPitPersonData.h"
#include "declarations/uPitStoredData.h"
#include "declarations/uTaxOffices.h"

#include "PitFixture.h"
#include "PitStoredRows.h"

#include "base/uLog.h"
#include "contracts/uCivilContractSchema.h"
#include "core/uCompanyRepository.h"
#include "core/uDbMigrator.h"
#include "declarations/uPayerDeclarations.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "tests/common/TestLog.h"

#include <QDirIterator>
#include <map>
#include <tuple>

using namespace PitTest;

namespace {

// The path is glued together from string literals at compile time, so PELVO_SOURCE_DIR has to be a
// string literal itself. It points into the source tree, not the build tree, which is why
// regenerating changes files under tests/data/pit directly.
QString GoldenDir()
{
    return QStringLiteral(PELVO_SOURCE_DIR "/tests/data/pit");
}

// Tests for a non-empty value, not for a true one: PELVO_REGENERATE_PIT_GOLDEN=0 also switches
// regeneration on, while an unset or empty variable leaves it off.
bool Regenerating()
{
    return !qEnvironmentVariableIsEmpty("PELVO_REGENERATE_PIT_GOLDEN");
}

// The written files of the year: file name -> text.
using TWrittenFiles = std::map<QString, QString>;

// Both tests go through here with their own source, so a difference between their files can come
// only from the data the source returns. The company id 1 passed to the yearly figures has to
// agree with the id in Company().
TWrittenFiles WriteForms(IPitYearSource& source, const TPitFixture& fixture)
{
    TWrittenFiles files;
    const TContractPayer payer = PitPayer(source, Company());
    for (const TPayerPit11& pit : TPayerDeclarations::PitYear(source, 1, FixtureYear)) {
        const TContractPit11 merged = TPayerPit11Helper::Merged(pit);
        // The refused person has a yearly form in the figures, but writing its XML must throw.
        // Nothing is put into the map for that person, so no golden file is expected either.
        if (pit.Person.Id == fixture.RefusedPersonId) {
            EXPECT_THROW(TCivilContractDeclarations::Pit11Xml(payer, merged, false), ECivilContractError);
            continue;
        }
        files[Pit11FileName(pit.Person)] = TCivilContractDeclarations::Pit11Xml(payer, merged, false);
    }
    // PIT-4R and PIT-8AR are two views of one month table, computed once for the company and the
    // year.
    const TContractYearTax tax = TPayerDeclarations::PitMonthTable(source, 1, FixtureYear);
    files[QStringLiteral("PIT-4R_%1.xml").arg(FixtureYear)] = TCivilContractDeclarations::Pit4RXml(payer, tax, false);
    files[QStringLiteral("PIT-8AR_%1.xml").arg(FixtureYear)] = TCivilContractDeclarations::Pit8ARXml(payer, tax, false);
    return files;
}

// A file that cannot be opened reads as an empty array, so a missing golden file shows up as a
// failed comparison with its name instead of stopping the test.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares the set of file names first and the contents second. The directory order of
// QDirIterator is not defined, hence the sort; the map already yields its keys in ascending order,
// so the two lists can be compared directly.
void CompareWithGolden(const TWrittenFiles& files)
{
    QStringList golden;
    QDirIterator it(GoldenDir(), {QStringLiteral("*.xml")}, QDir::Files);
    while (it.hasNext())
        golden << QFileInfo(it.next()).fileName();
    golden.sort();
    QStringList written;
    for (const auto& [name, text] : files)
        written << name;
    // Catches a difference in either direction: a form without a golden file, and a golden file
    // left behind by a form that is no longer written.
    EXPECT_EQ(written, golden);
    for (const auto& [name, text] : files)
        EXPECT_EQ(text.toUtf8(), ReadFile(GoldenDir() + QLatin1Char('/') + name)) << name.toStdString();
}

// The prefix of the file name picks the schema, so a change in how the files are named also
// changes what is validated here.
void Validate(const TWrittenFiles& files)
{
    for (const auto& [name, text] : files) {
        if (name.startsWith(QStringLiteral("PIT-11"))) {
            EXPECT_EQ(XmllintErrors(text, Pit11Schema()), QString()) << name.toStdString();
        } else if (name.startsWith(QStringLiteral("PIT-4R"))) {
            EXPECT_EQ(XmllintErrors(text, Pit4RSchema()), QString()) << name.toStdString();
        }
    }
}

}  // namespace

// The records are the reference: regeneration happens in this test alone, and the test on stored
// data has to arrive at the same bytes. When regenerating, the files are written before the
// comparison, which then reads back what was just saved.
TEST(PitGolden, FixtureYearFromRecordsMatchesTheGoldenFiles)
{
    const TPitFixture fixture = MakePitFixture();
    TMemorySource source;
    FillSource(source, fixture);
    const TWrittenFiles files = WriteForms(source, fixture);
    // Fatal on purpose of order: with a wrong number of forms the test ends here, before
    // regeneration can overwrite the golden files with an incomplete set.
    ASSERT_EQ(files.size(), 10u);  // eight PIT-11, PIT-4R, PIT-8AR
    // Existing files are truncated and rewritten, but none is deleted. After a form is dropped or
    // renamed its old file stays, and the name comparison below fails until it is removed by hand.
    if (Regenerating()) {
        QDir().mkpath(GoldenDir());
        for (const auto& [name, text] : files) {
            QFile f(GoldenDir() + QLatin1Char('/') + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toUtf8());
        }
    }
    CompareWithGolden(files);
    Validate(files);

    // The known answer of the mandate alone, in its golden file.
    const QString zofia = files.at(Pit11FileName(fixture.Persons[2]));
    // The fragment spans four neighbouring lines, so it fixes their order, indentation and CRLF
    // line ends as well as the amounts: 1000.00 less 200.00 leaves 800.00.
    EXPECT_TRUE(zofia.contains(QStringLiteral("    <P_58>1000.00</P_58>\r\n    <P_59>200.00</P_59>\r\n"
                                              "    <P_60>800.00</P_60>\r\n    <P_61>58</P_61>\r\n")));
    // The specialised office of the refused person passes the four-digit check.
    EXPECT_GE(IndexOfTaxOffice(TaxOfficeList(), fixture.Persons[4].TaxOfficeCode), 0);
    // Together with the line above: the office exists in the general list, yet it is absent from
    // the codes accepted on a PIT-11.
    EXPECT_FALSE(Pit11TaxOfficeCodes().contains(fixture.Persons[4].TaxOfficeCode));
}

TEST(PitGolden, FixtureYearFromStoredDataMatchesTheGoldenFiles)
{
    QTemporaryDir dir;
    // The log moves into the temporary directory for the length of the test and is set back at the
    // very end. The database lives in an inner block, so it is gone before the log is switched and
    // the directory removed.
    SetLogFileName(dir.filePath(QStringLiteral("test.log")));
    {
        TdmDatabase db;
        ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") +
                                       dir.filePath(QStringLiteral("Pelvo.db"))));
        TDbMigrator migrator;
        // The steps of the three modules are registered before the single Migrate call, which has
        // to create the tables that the rows below go into.
        RegisterCompanySchemaSteps(migrator);
        RegisterCivilContractSchemaSteps(migrator);
        RegisterPayrollModuleSchemaSteps(migrator);
        QString error;
        ASSERT_TRUE(migrator.Migrate(&db, error)) << error.toStdString();
        // The first company of a fresh database. The rest of the test addresses it as company 1.
        db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'Alfa', 'Alfa', "
                                  "'5260250274')"));

        const TPitFixture fixture = MakePitFixture();
        // An ASSERT inside the lambda returns from the lambda, not from the test, so the code
        // after the transaction still runs when one fails.
        db.RunInTransaction([&] {
            TPitStoredRows rows(db, 1);
            rows.SetPayerOffice(QStringLiteral("0202"));
            // The database hands out the ids, and the contracts, bills, items and openings of the
            // fixture refer to persons by theirs. The persons must therefore be inserted in an
            // order that reproduces the fixture's ids; the same holds for the contracts below.
            for (const TContractPerson& p : fixture.Persons)
                ASSERT_EQ(rows.AddPerson(p), p.Id);
            for (const TEmploymentContract& c : fixture.Contracts)
                ASSERT_EQ(rows.AddContract(c), c.Id);
            for (const TContractBill& b : fixture.Bills)
                rows.AddBill(b.PersonId, b);
            std::map<QString, qint32> lists;
            // Items alike in year, month, payment date and status share one list. December 2024
            // paid on 2025-01-05 and January 2025 paid on that same day would give two keys and so
            // two lists.
            for (const TPayrollItem& i : fixture.Items) {
                const QString key = QStringLiteral("%1-%2-%3-%4")
                                        .arg(i.Year).arg(i.Month).arg(i.PaymentDate.toString(Qt::ISODate))
                                        .arg(int(i.PayrollStatus));
                if (!lists.count(key))
                    lists[key] = rows.AddList(i.Year, i.Month, i.PaymentDate, i.PayrollStatus == prsApproved);
                rows.AddItem(lists[key], i);
            }
            for (const TPayrollOpening& o : fixture.Openings)
                rows.AddOpening(o);
        });

        TPayrollRepository repository(&db, nullptr, nullptr);
        TPitStoredData source(repository);
        // The stored items read back with their list's copies.
        const TPayrollItems items = source.Items(1, FixtureYear);
        // 36 items in total. The year is that of the payment: the first item belongs to December
        // 2024 but was paid on 5 January 2025, so it counts.
        EXPECT_EQ(items.size(), 13 + 12 + 1 + 6 + 4);  // Anna's 2026 payment is not read
        EXPECT_EQ(items.first().PaymentDate, QDate(2025, 1, 5));
        EXPECT_EQ(items.first().Year, 2024);
        EXPECT_EQ(items.first().Month, 12);
        EXPECT_EQ(items.first().PayrollStatus, prsApproved);
        EXPECT_EQ(items.first().PpkIncome, M("120.50"));
        // In the order of payment, then of the list and of the item.
        const auto order = [](const TPayrollItem& i) { return std::make_tuple(i.PaymentDate, i.PayrollId, i.Id); };
        // The strict comparison also fails when the same item is returned twice.
        for (qsizetype n = 1; n < items.size(); ++n)
            EXPECT_LT(order(items[n - 1]), order(items[n])) << "item " << items[n].Id;
        const TWrittenFiles files = WriteForms(source, fixture);
        CompareWithGolden(files);
        Validate(files);
        // A month's table, read from that month's lists, holds the year's
        // figures of the month and nothing of the others.
        const TContractYearTax year = TPayerDeclarations::PitMonthTable(repository, 1, FixtureYear);
        // Months count from 1 and the arrays from 0, so month 3 is compared at index 2. Outside
        // the chosen month the employment figures must be zero, whereas the remaining advances and
        // the lump sum must equal the year's in each of the twelve positions.
        for (int month = 1; month <= 12; ++month) {
            const TContractYearTax one = TPayerDeclarations::PitTableOfMonth(repository, 1, FixtureYear, month);
            for (size_t m = 0; m < 12; ++m) {
                const bool same = int(m) == month - 1;
                EXPECT_EQ(one.EmploymentAdvances[m], same ? year.EmploymentAdvances[m] : Currency()) << month;
                EXPECT_EQ(one.EmploymentTaxpayers[m], same ? year.EmploymentTaxpayers[m] : 0) << month;
                EXPECT_EQ(TContractYearTaxHelper::MonthAdvances(one, int(m) + 1) - one.EmploymentAdvances[m],
                          TContractYearTaxHelper::MonthAdvances(year, int(m) + 1) - year.EmploymentAdvances[m]);
                EXPECT_EQ(one.LumpSum[m], year.LumpSum[m]);
            }
        }
        // One person's form read alone is the company's form of that person,
        // from the same items with the same copies of their lists.
        const TContractPayer payer = PitPayer(source, Company());
        int forms = 0;
        for (const TContractPerson& person : fixture.Persons) {
            TPitPersonData alone(repository, person.Id);
            TPayrollItems own;
            // Filtering keeps the order of the company's items, so the two lists can be compared
            // index by index below.
            for (const TPayrollItem& i : items)
                if (i.PersonId == person.Id)
                    own.append(i);
            const TPayrollItems read = alone.Items(1, FixtureYear);
            // Fatal, because the loop below indexes both lists by the length of one.
            ASSERT_EQ(read.size(), own.size()) << person.Id;
            for (qsizetype n = 0; n < own.size(); ++n) {
                EXPECT_EQ(read[n].Id, own[n].Id);
                EXPECT_EQ(read[n].PayrollNumber, own[n].PayrollNumber);
                EXPECT_EQ(std::make_tuple(read[n].Year, read[n].Month, read[n].PaymentDate, read[n].PayrollStatus),
                          std::make_tuple(own[n].Year, own[n].Month, own[n].PaymentDate, own[n].PayrollStatus));
                EXPECT_EQ(std::make_tuple(read[n].TaxRevenue, read[n].ExemptRevenue, read[n].Tax, read[n].PpkIncome, read[n].Relief),
                          std::make_tuple(own[n].TaxRevenue, own[n].ExemptRevenue, own[n].Tax, own[n].PpkIncome, own[n].Relief));
            }
            // The refused person's items are still compared above; only the form is skipped, since
            // writing it throws.
            if (person.Id == fixture.RefusedPersonId)
                continue;
            for (const TPayerPit11& pit : TPayerDeclarations::PitYear(alone, 1, FixtureYear)) {
                EXPECT_EQ(pit.Person.Id, person.Id);
                EXPECT_EQ(TCivilContractDeclarations::Pit11Xml(payer, TPayerPit11Helper::Merged(pit), false),
                          files.at(Pit11FileName(pit.Person)));
                ++forms;
            }
        }
        // Guards against an empty pass: had PitYear returned nothing for a person, the loop above
        // would have compared nothing for that person without failing.
        EXPECT_EQ(forms, 8);
        db.Disconnect();
    }
    SetLogFileName(TestMainLogFile());
}
