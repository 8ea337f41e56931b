// Many PIT-11 and KEDU files written from generated persons with texts at
// and around the forms' limits, Polish letters, runs of blanks and the XML
// special characters: every file the program writes validates with xmllint
// against the official schemas of the repository, and every person the
// schema would refuse is refused before writing, named in the message.
// The seed is fixed; PELVO_RANDOM_SEED replays another one.
#include "declarations/uKeduMonth.h"
#include "declarations/uPitForms.h"

#include "PitTestSupport.h"

#include <random>

using namespace PitTest;

namespace {

// Draws random people and checks that the writers' verdict matches a prediction made while
// drawing. Both tests build a TGenerator from the same seed and keep a `valid` flag beside the
// data: a valid set must be written without an exception, an invalid one must be refused under the
// expected header. Written files go to a temporary folder and are validated in one xmllint run
// after the loop. All draws of a test share the generator's state, so adding, removing or
// reordering one changes everything drawn after it for the same seed.
class TGenerator {
public:
    explicit TGenerator(unsigned seed) : FRandom(seed) {}

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }
    bool Chance(int percent) { return Between(1, 100) <= percent; }

    // A text of `length` characters: Polish letters, now and then a blank,
    // a hyphen or one of & < > " '.
    QString Text(int length)
    {
        static const QString letters = QStringLiteral("aąbcćdeęfghijklłmnńoóprsśtuwyzźżAĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹŻ");
        static const QString extras = QStringLiteral(" -&<>\"'.");
        QString s;
        for (int i = 0; i < length; ++i) {
            const bool edge = i == 0 || i == length - 1;  // no blank at either end: the length is exact
            if (!edge && Chance(12))
                s += extras.at(Between(0, int(extras.size()) - 1));
            else
                s += letters.at(Between(0, int(letters.size()) - 1));
        }
        return s;
    }

    // A length near the limit most of the time, anywhere up to it otherwise.
    int Length(int limit, int invalidPercent)
    {
        // Just past the limit: a limit of 30 gives 31 to 33 characters.
        if (Chance(invalidPercent))
            return limit + Between(1, 3);
        return Chance(50) ? limit - Between(0, 1) : Between(1, limit);
    }

private:
    std::mt19937 FRandom;
};

unsigned Seed()
{
    bool ok = false;
    // An unset variable or one that is not an unsigned number leaves `ok` false and selects the
    // fixed seed; "0" is accepted as a seed.
    const unsigned seed = qEnvironmentVariable("PELVO_RANDOM_SEED").toUInt(&ok);
    return ok ? seed : 20260418u;
}

// xmllint over every file of the folder at once; empty when all validate.
QString ValidateAll(const QString& folder, const QStringList& files, const QString& schema)
{
    // No files means no errors here, so the tests check separately that enough files were written.
    if (files.isEmpty())
        return QString();
    TestTools::TToolOptions options;
    // The catalog maps schema addresses to the repository's copies, which --nonet makes necessary
    // because xmllint may not fetch them.
    options.Environment.insert(QStringLiteral("XML_CATALOG_FILES"), SchemasDir() + QStringLiteral("/catalog.xml"));
    // The names in `files` are bare, such as PIT-11_1.xml, and resolve only from this folder.
    options.WorkingDirectory = folder;
    options.TimeoutMs = 300000;
    const TestTools::TToolRun run = TestTools::RunTool(
        QStringLiteral("xmllint"),
        QStringList{QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), schema} + files, options);
    if (run.Ok())
        return QString();
    // A tool that did not run still returns a text, so a missing xmllint cannot pass for success.
    return run.Ran ? run.ErrText() : QStringLiteral("xmllint nie zakończył pracy");
}

// Returns void because ASSERT_TRUE requires it; a failed assertion leaves this function only, not
// the calling test.
void Save(const QString& file, const QString& xml)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xEF\xBB\xBF") + xml.toUtf8());
}

}  // namespace

TEST(FormRandom, Pit11FilesWrittenValidateAndTheRestAreRefused)
{
    const unsigned seed = Seed();
    TGenerator g(seed);
    QTemporaryDir dir;
    QStringList written;
    int refused = 0;
    for (int i = 1; i <= 250; ++i) {
        TContractPerson p = Person(i, "Jan", "Nowak", QDate(1950 + g.Between(0, 55), g.Between(1, 12), g.Between(1, 28)));
        // The prediction: it starts true and is only ever lowered, by `text` through its reference
        // capture or by the deliberate faults below.
        bool valid = true;
        // `word`: a first name, of which the form takes the first word only.
        const auto text = [&](int limit, bool optional, bool word = false) {
            // An empty optional field leaves `valid` alone: the form has to accept its absence.
            if (optional && g.Chance(15))
                return QString();
            QString t = g.Text(g.Length(limit, 4));
            // Blanks go before the text is measured, so 31 characters with one blank inside become
            // a 30-character word that fits.
            if (word)
                t.remove(u' ');
            // The schema counts after collapsing runs of blanks.
            valid = valid && t.simplified().size() <= limit;
            return t;
        };
        // The limits are spelled out here independently of the writer; if the form changes them,
        // these numbers must follow or the prediction is wrong.
        p.FirstName = text(30, false, true);
        if (g.Chance(10))
            p.FirstName += QStringLiteral(" ") + g.Text(g.Between(1, 40));  // only the first name is written
        p.LastName = text(81, false);
        p.Voivodeship = text(36, true);
        p.County = text(36, true);
        p.Commune = text(36, true);
        p.Street = text(65, true);
        p.HouseNumber = text(9, true);
        p.FlatNumber = text(10, true);
        p.City = text(56, false);
        p.PostalCode = text(8, true);
        // Of twenty equally likely values one gives an invalid country, two give foreign codes and
        // seventeen give PL.
        switch (g.Between(0, 19)) {
        case 0: p.CountryCode = QStringLiteral("Polska"); valid = false; break;
        case 1: p.CountryCode = QStringLiteral("DE"); break;
        case 2: p.CountryCode = QStringLiteral("UA"); break;
        default: p.CountryCode = QStringLiteral("PL");
        }
        if (g.Chance(3)) {
            p.LastName.insert(g.Between(1, int(p.LastName.size()) - 1), QChar(0x0B));
            // XML 1.0 cannot hold U+000B, so the person must be refused even when every length
            // fits.
            valid = false;
        }
        if (g.Chance(3)) {
            // Comes after the name was built and replaces it whole, leaving no first word to
            // write.
            p.FirstName = QStringLiteral("  ");
            valid = false;
        }
        const TContractPit11 pit = [&] {
            TContractPit11 r;
            r.Year = 2025;
            r.Person = p;
            // No amount is negative: the schema could refuse one without `valid` knowing.
            TPit11RowHelper::Add(r.Mandate, Currency::fromInt(g.Between(100, 90000)), Currency::fromInt(g.Between(0, 90)),
                                 Currency::fromInt(g.Between(0, 900)));
            return r;
        }();
        QString xml;
        QString refusal;
        try {
            xml = TCivilContractDeclarations::Pit11Xml(Payer(), pit, false);
        } catch (const ECivilContractError& e) {
            refusal = e.message();
        }
        if (valid) {
            // The seed and the person's number are printed so that a failure can be replayed.
            ASSERT_EQ(refusal, QString()) << "seed " << seed << ", osoba " << i;
            const QString name = QStringLiteral("PIT-11_%1.xml").arg(i);
            Save(dir.filePath(name), xml);
            written << name;
        } else {
            ASSERT_TRUE(refusal.startsWith(QStringLiteral("PIT-11 - brakujące dane:\r\n- Podatnik ")))
                << "seed " << seed << ", osoba " << i << ": " << qPrintable(refusal);
            ++refused;
        }
    }
    // Both minimums lie far below what the percentages above give; they catch a run in which
    // nearly everybody lands on one side.
    EXPECT_GT(written.size(), 100);
    EXPECT_GT(refused, 10);
    EXPECT_EQ(ValidateAll(dir.path(), written, Pit11Schema()), QString()) << "seed " << seed;
}

TEST(FormRandom, KeduMonthFilesWrittenValidate)
{
    const unsigned seed = Seed();
    TGenerator g(seed);
    QTemporaryDir dir;
    QStringList written;
    int refused = 0;
    TPayerKeduPayer payer;
    payer.Nip = QStringLiteral("5260250274");
    for (int file = 1; file <= 40; ++file) {
        payer.ShortName = g.Text(g.Between(1, 40));
        TPayerZusMonth m;
        m.Year = 2025;
        m.Month = g.Between(1, 12);
        bool valid = true;
        // One bad person among the one to five spoils the whole file, so `valid` belongs to the
        // file and not to the report.
        const int persons = g.Between(1, 5);
        for (int i = 1; i <= persons; ++i) {
            TPayerZusReport r;
            // With at most five persons per file the numbers never collide: file 3, person 2 gives
            // 32.
            r.Report.Person = Person(file * 10 + i, "Jan", "Nowak", QDate(1960 + g.Between(0, 40), g.Between(1, 12), 15));
            // Unlike in the PIT-11 test, length does not lower `valid`: up to 40 characters are
            // expected to pass, as the KEDU writer shortens texts.
            r.Report.Person.LastName = g.Text(g.Between(1, 40));
            r.Report.Person.FirstName = g.Text(g.Between(1, 30));
            if (g.Chance(4)) {
                r.Report.Person.FirstName = QStringLiteral(" ");
                valid = false;
            }
            if (g.Chance(3)) {
                // After a 40-character surname the control character stands 41st, yet refusal is
                // still expected, so the check has to look at the uncut text.
                r.Report.Person.LastName.append(QChar(0x01)).append(QStringLiteral("x"));
                valid = false;
            }
            r.Report.Insurance = TContractInsurance::ciObligatory;
            r.Report.InsuranceCode = g.Chance(50) ? QStringLiteral("041100") : QStringLiteral("011000");
            const Currency base = Currency::fromInt(g.Between(100, 30000));
            r.Report.PensionBase = base;
            r.Report.SocialBase = base;
            r.Report.HealthBase = base;
            r.Report.PensionInsured = Currency::fromInt(g.Between(0, 3000));
            r.Report.Health = Currency::fromInt(g.Between(0, 2700));
            m.Reports << r;
        }
        QString xml;
        QString refusal;
        try {
            // Braces evaluate from left to right, so the three producer texts are drawn in a fixed
            // order.
            xml = KeduMonthDocuments(payer, m, TPayerOwnerZus(), Currency::fromString(QStringLiteral("1.67")),
                                     QDate(2025, 12, 31), {g.Text(70), g.Text(70), g.Text(40)});
        } catch (const EPayerKeduError& e) {
            refusal = e.message();
        }
        if (valid) {
            ASSERT_EQ(refusal, QString()) << "seed " << seed << ", plik " << file;
            const QString name = QStringLiteral("KEDU_%1.xml").arg(file);
            Save(dir.filePath(name), xml);
            written << name;
        } else {
            ASSERT_TRUE(refusal.startsWith(QStringLiteral("Plik KEDU - brakujące dane:\r\n")))
                << "seed " << seed << ", plik " << file << ": " << qPrintable(refusal);
            ++refused;
        }
    }
    EXPECT_GT(written.size(), 20);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(ValidateAll(dir.path(), written, SchemasDir() + QStringLiteral("/www.zus.pl/KEDU_5_7/kedu_5_7.xsd")),
              QString())
        << "seed " << seed;
}
