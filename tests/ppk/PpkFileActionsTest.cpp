/*
 * Runs the PPK file actions from stored records to files on disk, with a fake reader in place of
 * payroll storage and a temporary folder in place of the save dialog. The fixture passes the
 * reader to the service and the service to the actions object, which hands each finished file to a
 * callback. A test changes the reader's lists before it calls the service, then checks the
 * result's flags and text and what the folder holds. The fixture's data puts March 2025 under two
 * institutions, so one action saves two files and can fail or be cancelled between them. The last
 * test calls the file writer directly.
 */
#include "PpkTestData.h"

#include "base/uDateTexts.h"
#include "ppk/uPpkFileActions.h"
#include "tests/common/FileFaults.h"
#include "tests/common/FileWriteFaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ppktest;

namespace {

// Records as payroll storage would hand them over.
class TFakeReader : public IPpkDataReader {
public:
    TCompany CompanyRecord = Company();
    TPpkSettingsList Settings;
    TPpkMembers Members;
    TContractPersons PersonList = ppktest::Persons();
    TEmploymentContracts ContractList;
    TPayrollItems Items;
    TContractBills BillList;

    bool FindCompany(qint32 companyId, TCompany& company) override
    {
        // An id that doesn't match also blanks the out parameter, so no record is left in it
        // beside the false answer.
        company = companyId == CompanyRecord.Id ? CompanyRecord : TCompany();
        return companyId == CompanyRecord.Id;
    }
    TPpkSettingsList PpkSettings(qint32) override { return Settings; }
    TPpkMembers PpkMembers(qint32) override { return Members; }
    TContractPersons Persons(qint32) override { return PersonList; }
    TEmploymentContracts Contracts(qint32) override { return ContractList; }
    // The year is ignored and all items are returned, so picking the month is left to the code
    // under test: the March items must give nothing for May.
    TPayrollItems PayrollItems(qint32, int) override { return Items; }
    TContractBills Bills(qint32, int, int) override { return BillList; }
};

// Every item carries the same amounts, 20.00 from the employee and 15.00 from the employer, so
// each one adds 35.00 to a total and the expected sums can be counted in items.
TPayrollItem Item(qint32 id, qint32 person, QString name, QDate paid, bool approved)
{
    TPayrollItem i;
    i.Id = id;
    i.PersonId = person;
    i.PersonName = name;
    i.PaymentDate = paid;
    i.PayrollStatus = approved ? prsApproved : prsDraft;
    i.PpkBase = Amt(1000);
    i.PpkEmployee = Amt(20);
    i.PpkEmployer = Amt(15);
    return i;
}

class PpkFileActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Reader = std::make_shared<TFakeReader>();
        // The institution changes on 15 March, in the middle of the month under test. Items paid
        // on 10 March belong to Alfa and the one paid on 20 March to Beta. The draft item 2 falls
        // to Alfa, which leaves one approved item of 35.00 in each group.
        Reader->Settings = {Settings(1, QDate(2024, 1, 1), QStringLiteral("Alfa TFI"), pffXml),
                            Settings(2, QDate(2025, 3, 15), QStringLiteral("Beta PTE"), pffCsv)};
        Reader->Items = {Item(1, 1, QStringLiteral("Żółć Anna"), QDate(2025, 3, 10), true),
                         Item(2, 2, QStringLiteral("O'Brien Jan"), QDate(2025, 3, 10), false),
                         Item(3, 2, QStringLiteral("O'Brien Jan"), QDate(2025, 3, 20), true)};
        // The service works on the same reader object the fixture holds, so a test can still
        // change the records after this point.
        Service = std::make_shared<TPpkService>(Reader);
    }

    // The save function of the window without its dialog: the suggested name
    // in the test folder; answers false from the given call on.
    TPpkFileActions Actions(int cancelFrom = 0)
    {
        // The callback refers to the fixture, so the returned object must not outlive the test.
        // What WritePpkFile throws passes through it to the action, which has to turn it into a
        // result text. The clock is fixed, so nothing in the output depends on when the test runs.
        return TPpkFileActions(Service, 1,
                               [this, cancelFrom](const QString& name, const QByteArray& content) {
                                   ++Calls;
                                   // The answer comes before the write, so a cancelled call leaves
                                   // no file. With cancelFrom 2 the first file is written and the
                                   // second is not; 0 never cancels.
                                   if (cancelFrom && Calls >= cancelFrom)
                                       return false;
                                   WritePpkFile(Dir.filePath(name), content);
                                   return true;
                               },
                               [] { return QDateTime(QDate(2025, 4, 10), QTime(14, 5, 9)); });
    }

    // Sorted by name, so the tests can compare the whole list in a fixed order.
    QStringList Written() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name); }

    QTemporaryDir Dir;
    std::shared_ptr<TFakeReader> Reader;
    std::shared_ptr<TPpkService> Service;
    // Counts the saves of the whole test, not of one Actions() object, so cancelFrom is reckoned
    // from the start of the test.
    int Calls = 0;
};

}  // namespace

TEST_F(PpkFileActionsTest, MonthSummary)
{
    const TPpkMonth month = Service->PpkMonth(1, 2025, 3);
    // Lines by person name: O'Brien before Żółć.
    ASSERT_EQ(month.Lines.size(), 3);
    EXPECT_EQ(month.Lines[0].ItemId, 2);
    EXPECT_EQ(month.Lines[2].ItemId, 1);
    // Alfa's approved 35.00 is item 1 alone; its draft item 2 is shown apart as another 35.00.
    // Beta has item 3. The payment date is the 15th of the month after the pay.
    EXPECT_EQ(TPpkFileActions::MonthSummaryText(month),
              QStringLiteral("Wpłaty z wynagrodzeń wypłaconych w marzec 2025 (listy zatwierdzone) - Alfa TFI: 35,00 zł "
                             "(pracownicy 20,00 zł, pracodawca 15,00 zł); listy robocze 35,00 zł; Beta PTE: 35,00 zł "
                             "(pracownicy 20,00 zł, pracodawca 15,00 zł). Termin wpłaty do instytucji: %1 (art. 28 ust. "
                             "4 ustawy o PPK); przelew - „ZUS i PIT płatnika”, zakładka Przelewy.")
                  .arg(FormatAppDate(QDate(2025, 4, 15))));
    Reader->Settings.clear();
    // Without settings the two approved items fall into one group with no institution: 35.00 +
    // 35.00 = 70.00. The draft is not in that sum.
    EXPECT_TRUE(TPpkFileActions::MonthSummaryText(Service->PpkMonth(1, 2025, 3))
                    .contains(QStringLiteral("- brak instytucji w ustawieniach: 70,00 zł")));
    EXPECT_EQ(TPpkFileActions::MonthSummaryText(Service->PpkMonth(1, 2025, 5)),
              QStringLiteral("Brak wpłat PPK z wynagrodzeń wypłaconych w maj 2025."));
}

TEST_F(PpkFileActionsTest, ContributionFilesOfEveryGroup)
{
    const TPpkActionResult r = Actions().SaveMonthFile(Service->PpkMonth(1, 2025, 3));
    // Done and Error are independent: here the files are saved and there is still something to
    // warn about.
    EXPECT_TRUE(r.Done);
    EXPECT_TRUE(r.Error);  // the left-out draft is a warning
    EXPECT_EQ(r.Text, QStringLiteral("Zapisano plik wpłat PPK (wypłaty w marzec 2025): Alfa TFI - uczestników 1, razem "
                                     "35,00 zł; Beta PTE - uczestników 1, razem 35,00 zł. Pominięto pozycje list i "
                                     "rachunki robocze: 1 - po zatwierdzeniu zapisz plik ponownie."));
    // The format in the settings decides the extension, pffXml giving .PPK and pffCsv giving .csv,
    // and the space in the institution's name becomes an underscore.
    EXPECT_EQ(Written(), (QStringList{QStringLiteral("PPK_skladka_2025-03_Alfa_TFI.PPK"),
                                      QStringLiteral("PPK_skladka_2025-03_Beta_PTE.csv")}));
    QFile csv(Dir.filePath(QStringLiteral("PPK_skladka_2025-03_Beta_PTE.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The header must be the very first bytes, so a byte order mark in front of it would fail
    // here.
    EXPECT_TRUE(csv.readAll().startsWith("\"LP\";\"NR_PESEL\""));

    const TPpkActionResult none = Actions().SaveMonthFile(Service->PpkMonth(1, 2025, 5));
    // With nothing to save the action reports the same sentence as the month summary and never
    // gets as far as a file.
    EXPECT_FALSE(none.Done);
    EXPECT_TRUE(none.Error);
    EXPECT_EQ(none.Text, QStringLiteral("Brak wpłat PPK z wynagrodzeń wypłaconych w maj 2025."));
}

TEST_F(PpkFileActionsTest, ALaterFailureNamesTheFilesAlreadySaved)
{
    // Jan also has the draft item in the first group, but drafts are left out, so Alfa's file
    // needs only Anna and is saved before Beta's fails.
    Reader->PersonList.removeLast();  // Jan, of the second group, is gone
    const TPpkActionResult r = Actions().SaveMonthFile(Service->PpkMonth(1, 2025, 3));
    EXPECT_FALSE(r.Done);
    EXPECT_TRUE(r.Error);
    EXPECT_EQ(r.Text, QStringLiteral("Beta PTE: Nie znaleziono osoby (id 2) w kartotece. Zapisane wcześniej pliki "
                                     "pozostają na dysku: PPK_skladka_2025-03_Alfa_TFI.PPK."));
    EXPECT_EQ(Written(), QStringList{QStringLiteral("PPK_skladka_2025-03_Alfa_TFI.PPK")});
}

TEST_F(PpkFileActionsTest, AFullDiskKeepsTheOldFilesAndSaysWhy)
{
    // Last month's files are in place; the disk gives out while they are
    // written again.
    ASSERT_TRUE(Actions().SaveMonthFile(Service->PpkMonth(1, 2025, 3)).Done);
    const QString alfa = Dir.filePath(QStringLiteral("PPK_skladka_2025-03_Alfa_TFI.PPK"));
    const QString beta = Dir.filePath(QStringLiteral("PPK_skladka_2025-03_Beta_PTE.csv"));
    // Taken before the faults, as the measure of what must still be in the folder after each of
    // them.
    const QByteArray oldAlfa = TestFiles::ReadBytes(alfa);
    const QByteArray oldBeta = TestFiles::ReadBytes(beta);
    const QString full = QStringLiteral("na dysku zabrakło miejsca. Zwolnij miejsce na dysku albo zapisz plik na innym "
                                        "dysku.");
    const QString tooLarge = QStringLiteral("plik jest za duży - przekracza rozmiar pliku dozwolony na tym dysku. "
                                            "Zapisz plik na innym dysku.");
    using namespace TestFiles;
    // In the first case the space covers Alfa's file and ten bytes more, so Alfa is written and
    // Beta fails, and the text names the saved file. In the second the first file already breaks
    // the limit, so no saved file is named.
    ExpectEachFault(
        {{"pełny dysk w drugim pliku", FreeBytesIn(Dir.path(), oldAlfa.size() + 10),
          QStringLiteral("Beta PTE: Nie zapisano pliku „%1”: %2 Poprzedni plik pozostał bez zmian. Zapisane wcześniej "
                         "pliki pozostają na dysku: PPK_skladka_2025-03_Alfa_TFI.PPK.")
              .arg(QDir::toNativeSeparators(beta), full)},
         {"limit rozmiaru pliku w pierwszym", SizeLimit(100),
          QStringLiteral("Alfa TFI: Nie zapisano pliku „%1”: %2 Poprzedni plik pozostał bez zmian.")
              .arg(QDir::toNativeSeparators(alfa), tooLarge)}},
        [&] {
            const TPpkActionResult r = Actions().SaveMonthFile(Service->PpkMonth(1, 2025, 3));
            EXPECT_FALSE(r.Done);
            EXPECT_TRUE(r.Error);
            return r.Text;
        },
        [&] {
            // In the first case Alfa has really been written again. Its bytes still match because
            // the same records and the fixed clock give the same content.
            EXPECT_EQ(ReadBytes(alfa), oldAlfa);
            EXPECT_EQ(ReadBytes(beta), oldBeta);
            // The exact list also shows that a failed write leaves no partial file beside the old
            // ones.
            EXPECT_EQ(FilesIn(Dir.path()), (QStringList{QStringLiteral("PPK_skladka_2025-03_Alfa_TFI.PPK"),
                                                         QStringLiteral("PPK_skladka_2025-03_Beta_PTE.csv")}));
        });
}

TEST_F(PpkFileActionsTest, AFailedWriteIsReportedWithTheSavedFiles)
{
    // The second file's name is taken by a folder: its write fails.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("PPK_skladka_2025-03_Beta_PTE.csv")));
    const TPpkActionResult r = Actions().SaveMonthFile(Service->PpkMonth(1, 2025, 3));
    EXPECT_FALSE(r.Done);
    // Only the two ends are compared; the path and the system's reason stand between them.
    EXPECT_TRUE(r.Text.startsWith(QStringLiteral("Beta PTE: Nie zapisano pliku ")));
    EXPECT_TRUE(r.Text.endsWith(QStringLiteral("Zapisane wcześniej pliki pozostają na dysku: "
                                               "PPK_skladka_2025-03_Alfa_TFI.PPK.")));
}

TEST_F(PpkFileActionsTest, CancelEndsSilentlyAndKeepsEarlierFiles)
{
    const TPpkActionResult r = Actions(2).SaveMonthFile(Service->PpkMonth(1, 2025, 3));
    EXPECT_FALSE(r.Done);
    // A cancel is the user's own choice, so unlike a failure it gives no message to show, and the
    // file saved before it stays.
    EXPECT_FALSE(r.ShowStatus);
    EXPECT_EQ(Written(), QStringList{QStringLiteral("PPK_skladka_2025-03_Alfa_TFI.PPK")});
}

TEST_F(PpkFileActionsTest, RegistrationWithItsDeclarationsFile)
{
    // A single institution for the whole month, so the two files expected below come from one
    // group.
    Reader->Settings = {Settings(1, QDate(2024, 1, 1), QStringLiteral("Alfa TFI"), pffCsv)};
    TPpkMember anna = NewPpkMember(1, 1, QDate(2025, 3, 5));
    anna.Id = 1;
    // Both rates differ from the plain case of 2 % basic and no extra, so the registration brings
    // two declarations, and these go to a second file.
    anna.EmployeeBasic = Amt(1);
    anna.EmployeeExtra = Amt(0, 50);
    Reader->Members = {anna};
    const TPpkActionResult r = Actions().SaveRegistrationFile(2025, 3);
    EXPECT_TRUE(r.Done);
    EXPECT_FALSE(r.Error);
    EXPECT_EQ(r.Text, QStringLiteral("Zapisano plik zgłoszenia PPK (umowy o prowadzenie PPK od dnia w marzec 2025): "
                                     "Alfa TFI - uczestników 1, deklaracje wpłat 2."));
    EXPECT_EQ(Written(), (QStringList{QStringLiteral("PPK_rejestracja_2025-03_Alfa_TFI.csv"),
                                      QStringLiteral("PPK_rejestracja_deklaracje_2025-03_Alfa_TFI.csv")}));

    // Her rates went out with the registration. An entry that starts a membership is not a change,
    // so the declarations of the same month are empty.
    const TPpkActionResult nothing = Actions().SaveDeclarationsFile(2025, 3);
    EXPECT_FALSE(nothing.Done);
    EXPECT_TRUE(nothing.Error);
    EXPECT_TRUE(nothing.Text.startsWith(QStringLiteral("Brak deklaracji uczestników PPK z dniem w miesiącu 2025-03")));
}

TEST_F(PpkFileActionsTest, DeclarationsFile)
{
    TPpkMember anna = NewPpkMember(1, 1, QDate(2025, 1, 1));
    anna.Id = 1;
    // 4 March is before the change of institution on the 15th, so the one declaration goes to
    // Alfa, in its XML format.
    anna.ResignDate = QDate(2025, 3, 4);
    Reader->Members = {anna};
    const TPpkActionResult r = Actions().SaveDeclarationsFile(2025, 3);
    EXPECT_TRUE(r.Done);
    EXPECT_EQ(r.Text, QStringLiteral("Zapisano plik deklaracji PPK (marzec 2025): Alfa TFI - uczestników 1, deklaracji 1."));
    EXPECT_EQ(Written(), QStringList{QStringLiteral("PPK_deklaracje_2025-03_Alfa_TFI.PPK")});
}

TEST_F(PpkFileActionsTest, MissingCompany)
{
    // The reader now knows only company 99, so each request for company 1 finds none.
    Reader->CompanyRecord.Id = 99;
    try {
        Service->PpkFile(1, 2025, 3, 0);
        FAIL() << "no error";
    } catch (const EPpkFileError&) {
        // This type is caught first so that, should it derive from EPayrollError, it can't pass
        // for the general error wanted here.
        FAIL() << "a missing company is no file error";
    } catch (const EPayrollError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nie znaleziono firmy."));
    }
    EXPECT_THROW(Service->PpkRegistrationFiles(1, 2025, 3), EPayrollError);
    EXPECT_THROW(Service->PpkDeclarationFiles(1, 2025, 3), EPayrollError);
}

TEST(PpkWriteFile, ReplacesWhollyOrNotAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("PPK_skladka_2025-03.PPK"));
    // The long content goes first: if the second write only overwrote the start, 4087 of the 4096
    // x bytes would remain after its 9 bytes.
    WritePpkFile(path, QByteArray(4096, 'x'));
    WritePpkFile(path, QByteArray("<?xml?>\r\n"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<?xml?>\r\n"));
    // Nothing but the target is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);

    const QString missing = dir.filePath(QStringLiteral("brak/plik.PPK"));
    try {
        // The writer does not create the missing folder; it throws, and the message gives the full
        // path with the platform's separators.
        WritePpkFile(missing, "abc");
        FAIL() << "no error";
    } catch (const EPpkFileWriteError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nie zapisano pliku „%1”: folder nie istnieje. Wybierz istniejący folder.")
                                   .arg(QDir::toNativeSeparators(missing)));
    }
}
