// Files in official formats are checked before they leave: the schema's
// field rules in the missing-data lists of PIT-11 and KEDU (each naming the
// person and the field), the built-in schema as the last gate of every
// writer, and characters XML cannot hold never reaching a file.
#include "declarations/uFormSchemaCheck.h"
#include "declarations/uKeduMonth.h"
#include "declarations/uKeduRegistration.h"
#include "declarations/uPitForms.h"
#include "formats/uXmlSchemaCheck.h"

#include "PitTestSupport.h"

#include <QRegularExpression>

using namespace PitTest;

namespace {

// Spoils valid declarations one detail at a time and compares the refusal with the exact Polish
// sentence the user would read. The helpers build a valid person, PIT-11 and KEDU month, and
// Refusal turns the expected exception into its message, so an empty string means the form was
// written. Two stages are told apart by their headers: the field rules answer "brakujące dane"
// before writing, the schema check answers "niezgodny" about finished XML. The second stage is
// reached either by editing valid XML and calling the RequireValid functions, or by giving a
// writer data that the field rules let through.
TContractPit11 MandatePit(const TContractPerson& person)
{
    TContractPit11 pit;
    pit.Year = 2025;
    pit.Person = person;
    TPit11RowHelper::Add(pit.Mandate, M("1000"), M("200"), M("58.40"));
    pit.BillCount = 1;
    return pit;
}

// Returns a new valid person each time, so a test may change its copy freely. The XML edits below
// search for this name and for the street Person supplies, so changing either breaks their
// patterns.
TContractPerson Kowalski()
{
    return Person(1, "Jan", "Kowalski", QDate(1980, 5, 10));
}

// The message of the refusal, empty when the form was written.
template <typename E, typename F>
QString Refusal(F call)
{
    // E has to be named by the caller while F is deduced. An exception of another type is not
    // caught and fails the test instead of passing for a refusal.
    try {
        call();
    } catch (const E& e) {
        return e.message();
    }
    return QString();
}

QString Pit11Refusal(const TContractPerson& person)
{
    // Goes through the whole writer, so the message may come from the field rules or from the
    // schema check; callers look at the header to know which.
    return Refusal<ECivilContractError>(
        [&] { TCivilContractDeclarations::Pit11Xml(Payer(), MandatePit(person), false); });
}

// A month with one insured person under a mandate contract.
TPayerZusMonth OnePersonMonth(const TContractPerson& person)
{
    TPayerZusMonth m;
    m.Year = 2025;
    m.Month = 4;
    TPayerZusReport r;
    r.Report.Person = person;
    r.Report.Insurance = TContractInsurance::ciObligatory;
    r.Report.InsuranceCode = QStringLiteral("041100");
    r.Report.PensionBase = M("3000");
    r.Report.SocialBase = M("3000");
    r.Report.HealthBase = M("2588.70");
    r.Report.PensionInsured = M("292.80");
    r.Report.PensionPayer = M("292.80");
    r.Report.DisabilityInsured = M("45.00");
    r.Report.DisabilityPayer = M("195.00");
    // 50.10 is 1.67% of the 3000 base, matching the 1.67 that Kedu() passes; keep the two in step.
    r.Report.Accident = M("50.10");
    // 9% of the 2588.70 health base is 232.983, rounded to 232.98.
    r.Report.Health = M("232.98");
    // Exactly one report, which a later test changes through Reports[0].
    m.Reports = {r};
    return m;
}

TPayerKeduPayer KeduPayer()
{
    TPayerKeduPayer p;
    p.Nip = QStringLiteral("5260250274");
    p.ShortName = QStringLiteral("Alfa");
    return p;
}

QString Kedu(const TPayerZusMonth& month)
{
    // Everything except the month is fixed and valid, so a refusal can be traced to the month the
    // test passed.
    return KeduMonthDocuments(KeduPayer(), month, TPayerOwnerZus(), M("1.67"), QDate(2025, 5, 12),
                              {QStringLiteral("Qir Software"), QStringLiteral("Pelvo i Płace"), QStringLiteral("1.0")});
}

}  // namespace

// Every input that used to give an invalid PIT-11 is refused before writing
// with a sentence naming the taxpayer and the field.
TEST(FormFieldRules, Pit11RefusesWhatTheSchemaRefusesNamingPersonAndField)
{
    // Change spoils one field of an otherwise valid person; Line is the sentence expected for it,
    // without the bullet in front.
    struct Case {
        const char* Title;
        std::function<void(TContractPerson&)> Change;
        QString Line;
    };
    // Serves cases that leave the name intact. Where the name itself changes, the sentence quotes
    // it as it stands, so a blank first name gives "Podatnik Kowalski" and the case spells out its
    // own beginning.
    const QString who = QStringLiteral("Podatnik Jan Kowalski: ");
    // The sentences also pin down Polish grammar: 67 takes "znaków" but 82 takes "znaki", and the
    // pronoun follows the field's gender (ulica - ją, numer - go, nazwisko - je). Most lengths are
    // one above the limit, such as "12A bud. 3" with 10 characters against 9.
    const QList<Case> cases{
        {"ulica 67 znaków", [](TContractPerson& p) { p.Street = QString(67, u'ś'); },
         QStringLiteral("Podatnik Jan Kowalski: ulica ma 67 znaków, a formularz przyjmuje najwyżej 65 - skróć ją w "
                        "danych osoby.")},
        {"numer domu 10 znaków", [](TContractPerson& p) { p.HouseNumber = QStringLiteral("12A bud. 3"); },
         who + QStringLiteral("numer domu ma 10 znaków, a formularz przyjmuje najwyżej 9 - skróć go w danych osoby.")},
        {"pierwsze imię z samych spacji", [](TContractPerson& p) { p.FirstName = QStringLiteral("   "); },
         QStringLiteral("Podatnik Kowalski: brak imienia - uzupełnij je w danych osoby.")},
        {"puste nazwisko", [](TContractPerson& p) { p.LastName.clear(); },
         QStringLiteral("Podatnik Jan: brak nazwiska - uzupełnij je w danych osoby.")},
        {"kraj słownie", [](TContractPerson& p) { p.CountryCode = QStringLiteral("Polska"); },
         who + QStringLiteral("kraj „Polska” nie jest kodem kraju - wpisz dwuliterowy kod (np. PL) w danych osoby.")},
        {"kraj małymi literami", [](TContractPerson& p) { p.CountryCode = QStringLiteral("pl"); },
         who + QStringLiteral("kraj „pl” nie jest kodem kraju - wpisz dwuliterowy kod (np. PL) w danych osoby.")},
        {"numer lokalu 11", [](TContractPerson& p) { p.FlatNumber = QStringLiteral("12345678901"); },
         who + QStringLiteral("numer lokalu ma 11 znaków, a formularz przyjmuje najwyżej 10 - skróć go w danych osoby.")},
        {"miejscowość 57", [](TContractPerson& p) { p.City = QString(57, u'Ł'); },
         who + QStringLiteral("miejscowość ma 57 znaków, a formularz przyjmuje najwyżej 56 - skróć ją w danych osoby.")},
        {"kod pocztowy 9", [](TContractPerson& p) { p.PostalCode = QStringLiteral("59-700 PL"); },
         who + QStringLiteral("kod pocztowy ma 9 znaków, a formularz przyjmuje najwyżej 8 - skróć go w danych osoby.")},
        {"gmina 37", [](TContractPerson& p) { p.Commune = QString(37, u'a'); },
         who + QStringLiteral("gmina ma 37 znaków, a formularz przyjmuje najwyżej 36 - skróć ją w danych osoby.")},
        {"pierwsze imię 31", [](TContractPerson& p) { p.FirstName = QString(31, u'ż'); },
         QStringLiteral("Podatnik %1 Kowalski: pierwsze imię ma 31 znaków, a formularz przyjmuje najwyżej 30 - skróć je "
                        "w danych osoby.")
             .arg(QString(31, u'ż'))},
        {"nazwisko 82", [](TContractPerson& p) { p.LastName = QString(82, u'ą'); },
         QStringLiteral("Podatnik Jan %1: nazwisko ma 82 znaki, a formularz przyjmuje najwyżej 81 - skróć je w danych "
                        "osoby.")
             .arg(QString(82, u'ą'))},
        {"pionowy tabulator w nazwisku", [](TContractPerson& p) { p.LastName = QStringLiteral("Kowal\u000Bski"); },
         QStringLiteral("Podatnik Jan Kowal\u000Bski: nazwisko zawiera znak, którego nie można zapisać w pliku XML (kod "
                        "U+000B) - popraw je w danych osoby.")},
        {"data urodzenia sprzed 1900", [](TContractPerson& p) { p.BirthDate = QDate(1899, 12, 31); },
         who + QStringLiteral("data urodzenia 1899-12-31 jest spoza zakresu formularza (1900-2050) - popraw ją w "
                              "danych osoby.")},
    };
    for (const Case& c : cases) {
        TContractPerson p = Kowalski();
        c.Change(p);
        const QString message = Pit11Refusal(p);
        // This header proves that the field rules refused the person before the schema check had
        // its turn.
        EXPECT_TRUE(message.startsWith(QStringLiteral("PIT-11 - brakujące dane:"))) << c.Title << ": " << qPrintable(message);
        // Searching with the line break and bullet ties the sentence to the start of a list item
        // while allowing other items beside it.
        EXPECT_TRUE(message.contains(QStringLiteral("\r\n- ") + c.Line)) << c.Title << ": " << qPrintable(message);
    }
    // The limits themselves pass: 65 characters of street, 9 of house number,
    // blanks collapsed as the schema collapses them, a country code with blanks.
    TContractPerson p = Kowalski();
    p.Street = QString(65, u'ś');
    // Nine characters as typed, eight once the double blank is collapsed.
    p.HouseNumber = QStringLiteral("12A  b. 3");
    // Surrounding blanks are forgiven, although lower-case "pl" is refused above.
    p.CountryCode = QStringLiteral(" PL ");
    // A flat number of blanks counts as absent, so its element must be missing from the XML
    // checked below.
    p.FlatNumber = QStringLiteral("   ");
    EXPECT_EQ(Pit11Refusal(p), QString());
    // Written a second time because Refusal discards the result of the call.
    const QString xml = TCivilContractDeclarations::Pit11Xml(Payer(), MandatePit(p), false);
    // xmllint gives a second opinion, independent of the program's built-in check.
    EXPECT_EQ(XmllintErrors(xml, Pit11Schema()), QString());
    EXPECT_FALSE(xml.contains(QStringLiteral("NrLokalu")));
}

// The payer's texts follow the same rules, named as the payer's.
TEST(FormFieldRules, PayerTextsAreCheckedToo)
{
    TCompany company = Company();
    company.FirstName = QString(31, u'Ę');
    company.LastName = QStringLiteral("Nowak");
    company.BirthDate = QDate(1970, 1, 1);
    const TContractPayer payer = NewContractPayer(company, QStringLiteral("0202"));
    // Looks for one entry only, so other remarks about this payer would not fail the test.
    EXPECT_TRUE(ValidateContractPayer(payer).contains(
        QStringLiteral("Płatnik: pierwsze imię ma 31 znaków, a formularz przyjmuje najwyżej 30 - skróć je w danych firmy.")));
    // Starts again from a valid company; otherwise the overlong first name would add its own entry
    // and break the exact comparison below.
    company = Company();
    company.Name = QStringLiteral("Alfa\u0001 sp. z o.o.");
    EXPECT_EQ(ValidateContractPayer(NewContractPayer(company, QStringLiteral("0202"))),
              QStringList{QStringLiteral("Płatnik: pełna nazwa zawiera znak, którego nie można zapisać w pliku XML (kod "
                                         "U+0001) - popraw ją w danych firmy.")});
    // A full name above 240 characters is cut by the writer, also between the
    // halves of a character beyond the BMP, and the form stays valid.
    company = Company();
    // In UTF-16 the emoji takes units 240 and 241, after 239 letters. A plain cut at 240 would
    // keep a lone surrogate, which XML cannot hold.
    company.Name = QString(239, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("b");
    const QString xml =
        TCivilContractDeclarations::Pit4RXml(NewContractPayer(company, QStringLiteral("0202")), TContractYearTax{2025}, false);
    EXPECT_EQ(XmllintErrors(xml, Pit4RSchema()), QString());
}

// The last gate: whatever passes the field rules, the built-in schema still
// decides, and its findings name the person and the field.
TEST(FormSchemaCheck, BuiltInSchemaRefusesWithPersonAndField)
{
    const QString valid = TCivilContractDeclarations::Pit11Xml(Payer(), MandatePit(Kowalski()), false);
    // Shows that the unedited file passes, so the refusals below come from the edits alone.
    EXPECT_NO_THROW(RequireValidPit11(valid, MandatePit(Kowalski())));
    QString broken = valid;
    // Editing finished XML gets 70 characters past the field rules, which would have stopped them
    // at 65.
    broken.replace(QStringLiteral("<Ulica poz=\"P_23\">Kościuszki</Ulica>"),
                   QStringLiteral("<Ulica poz=\"P_23\">") + QString(70, u'ó') + QStringLiteral("</Ulica>"));
    // QString::replace changes nothing when the pattern is not found; this reports a stale pattern
    // before the refusal is judged.
    ASSERT_NE(broken, valid);
    EXPECT_EQ(Refusal<ECivilContractError>([&] { RequireValidPit11(broken, MandatePit(Kowalski())); }),
              QStringLiteral("PIT-11 - plik niezgodny ze wzorem PIT-11 (29):\r\n- Podatnik Jan Kowalski: ulica ma 70 "
                             "znaków, a formularz przyjmuje najwyżej 65 - skróć ją w danych osoby."));
    broken = valid;
    // Nine digits instead of ten. The number belongs to the payer, so the sentence must send the
    // user to the company's data and not the person's.
    broken.replace(QStringLiteral("<NIP>5260250274</NIP>"), QStringLiteral("<NIP>526025027</NIP>"));
    ASSERT_NE(broken, valid);
    const QString payer = Refusal<ECivilContractError>([&] { RequireValidPit11(broken, MandatePit(Kowalski())); });
    EXPECT_TRUE(payer.contains(QStringLiteral("\r\n- Płatnik: NIP „526025027” nie spełnia wzoru formularza - popraw go w "
                                              "danych firmy."))) << qPrintable(payer);

    const QString pit4r = TCivilContractDeclarations::Pit4RXml(Payer(), TContractYearTax{2025}, false);
    EXPECT_NO_THROW(RequireValidPit4R(pit4r));
    QString badOffice = pit4r;
    // Four digits as required, yet not an accepted office code. It belongs to neither payer nor
    // person, so the finding is filed under "Formularz".
    badOffice.replace(QStringLiteral("<KodUrzedu>0202</KodUrzedu>"), QStringLiteral("<KodUrzedu>0000</KodUrzedu>"));
    EXPECT_TRUE(Refusal<ECivilContractError>([&] { RequireValidPit4R(badOffice); })
                    .startsWith(QStringLiteral("PIT-4R - plik niezgodny ze wzorem PIT-4R (13):\r\n- Formularz: kod "
                                               "urzędu skarbowego „0000” nie spełnia wzoru formularza - popraw go w "
                                               "danych formularza.")));

    const QString kedu = Kedu(OnePersonMonth(Kowalski()));
    EXPECT_NO_THROW(RequireValidKedu(kedu));
    QString longName = kedu;
    // The pattern is in capitals because the KEDU writer puts names in upper case.
    longName.replace(QStringLiteral("<A><p1>KOWALSKI</p1>"), QStringLiteral("<A><p1>") + QString(40, u'Ż') + QStringLiteral("</p1>"));
    ASSERT_NE(longName, kedu);
    // RequireValidKedu receives only the XML, so the name in the message is the one in the
    // document, here the 40-letter replacement. KEDU takes 31 characters of a surname where PIT-11
    // takes 81.
    EXPECT_EQ(Refusal<EPayerKeduError>([&] { RequireValidKedu(longName); }),
              QStringLiteral("Plik KEDU niezgodny ze schematem KEDU 5.7:\r\nUbezpieczony JAN %1 (ZUSRCA): nazwisko ma 40 "
                             "znaków, a formularz przyjmuje najwyżej 31 - skróć je w danych osoby.")
                  .arg(QString(40, u'Ż')));
    // Cutting the last three characters damages the end of the document, so it fails as XML before
    // any schema rule applies.
    EXPECT_TRUE(Refusal<EPayerKeduError>([&] { RequireValidKedu(kedu.left(kedu.size() - 3)); })
                    .startsWith(QStringLiteral("Plik KEDU niezgodny ze schematem KEDU 5.7:\r\nDokument KEDU: plik nie "
                                               "jest poprawnym XML (wiersz 1) - popraw dane i zapisz go ponownie.")));
    // This check is given only a form name for the header and no schema, so it reports broken XML
    // without naming a field.
    EXPECT_EQ(Refusal<ECivilContractError>(
                  [] { RequireWellFormedDeclaration(QStringLiteral("<a>\u000B</a>"), QStringLiteral("PIT-8AR")); }),
              QStringLiteral("PIT-8AR - plik nie jest poprawnym XML - popraw dane i zapisz go ponownie."));
}

// Each writer runs its output through the gate itself: data that every field
// rule lets through but the form's schema does not is refused by the writer,
// with the gate's header, instead of reaching a file.
TEST(FormSchemaCheck, EveryWriterRefusesWhatOnlyTheSchemaRefuses)
{
    struct Case {
        const char* Writer;
        // A deferred call, so each writer runs inside the loop below, and only the beginning of
        // its message is compared.
        std::function<QString()> Refused;
        QString Start;
    };
    const QList<Case> cases{
        // A returned payment leaves the year's mandate revenue below zero.
        {"PIT-11",
         [] {
             TContractPit11 pit = MandatePit(Kowalski());
             // Drops the 1000 that MandatePit entered, so P_58 is exactly -150.00.
             pit.Mandate = {};
             TPit11RowHelper::Add(pit.Mandate, M("-150"), M("0"), M("0"));
             return Refusal<ECivilContractError>([&] { TCivilContractDeclarations::Pit11Xml(Payer(), pit, false); });
         },
         QStringLiteral("PIT-11 - plik niezgodny ze wzorem PIT-11 (29):\r\n- Formularz: pozycja P_58 „-150.00” nie "
                        "spełnia wzoru formularza - popraw ją w danych formularza.")},
        // A refund of advances larger than the month's advances.
        {"PIT-4R",
         [] {
             TContractYearTax tax{2025};
             tax.Advances[0] = M("-12");
             return Refusal<ECivilContractError>([&] { TCivilContractDeclarations::Pit4RXml(Payer(), tax, false); });
         },
         QStringLiteral("PIT-4R - plik niezgodny ze wzorem PIT-4R (13):\r\n- Formularz: pozycja P_46 „-12” nie "
                        "spełnia wzoru formularza - popraw ją w danych formularza.")},
        // A working-time fraction whose denominator has four digits.
        {"KEDU miesiąca",
         [] {
             TPayerZusMonth month = OnePersonMonth(Kowalski());
             // Only the denominator is at fault: the finding quotes 1000, not the numerator.
             month.Reports[0].WorkTimeNumerator = 1;
             month.Reports[0].WorkTimeDenominator = 1000;
             return Refusal<EPayerKeduError>([&] { Kedu(month); });
         },
         QStringLiteral("Plik KEDU niezgodny ze schematem KEDU 5.7:\r\nUbezpieczony JAN KOWALSKI (ZUSRCA): pole "
                        "III/B/p3/p2 „1000” nie spełnia wzoru formularza - popraw je w danych osoby.")},
        // A producing program without a version, which the header requires.
        {"KEDU zgłoszeń",
         [] {
             TPayerRegistration r;
             // Kind, person, code, date and reason are all filled in so that the field rules pass
             // and the empty version below is the only gap.
             r.Kind = TZusRegistrationKind::crkZwua;
             r.Person = Kowalski();
             r.InsuranceCode = QStringLiteral("041100");
             r.EventDate = QDate(2025, 5, 1);
             r.ReasonCode = QStringLiteral("100");
             return Refusal<EPayerKeduError>([&] {
                 BuildRegistrationKedu(KeduPayer(), {r}, {QStringLiteral("Qir Software"), QStringLiteral("Pelvo i Płace"), {}},
                                       QDate(2025, 5, 12));
             });
         },
         QStringLiteral("Plik KEDU niezgodny ze schematem KEDU 5.7:\r\nDokument naglowek.KEDU: pole program")},
    };
    for (const Case& c : cases) {
        const QString message = c.Refused();
        EXPECT_TRUE(message.startsWith(c.Start)) << c.Writer << ": " << qPrintable(message);
    }
}

// A vertical tab in a name: the KEDU check names the person and the field, and
// the writers, handed one anyway, drop it instead of breaking the XML.
TEST(FormFieldRules, ControlCharactersNeverReachAFile)
{
    TContractPerson p = Kowalski();
    p.LastName = QStringLiteral("Kowal\u000Bski");
    // The full text is compared, which also shows that the control character is the only complaint
    // about this month.
    EXPECT_EQ(Refusal<EPayerKeduError>([&] { Kedu(OnePersonMonth(p)); }),
              QStringLiteral("Plik KEDU - brakujące dane:\r\nJan Kowal\u000Bski: nazwisko zawiera znak, którego nie "
                             "można zapisać w pliku XML (kod U+000B) - popraw je w danych osoby."));
    TPayerKeduPayer payer = KeduPayer();
    payer.ShortName = QStringLiteral("Alfa\u001F");
    EXPECT_TRUE(ValidateKeduPayer(payer).contains(
        QStringLiteral("Płatnik: nazwa skrócona zawiera znak, którego nie można zapisać w pliku XML (kod U+001F) - "
                       "popraw ją w danych firmy.")));

    // U+FFFE is dropped along with U+000B because XML 1.0 allows neither, while & is kept in
    // escaped form.
    EXPECT_EQ(TContractXml::Escape(QStringLiteral("Kowal\u000Bski & s-ka\uFFFE")), QStringLiteral("Kowalski &amp; s-ka"));
    EXPECT_EQ(TPayerKeduWriter::Text(QStringLiteral("kowal\u000Bski"), 31, true), QStringLiteral("KOWALSKI"));
    // A cut never leaves half of a character beyond the BMP.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The text is five UTF-16 units long, three letters and a surrogate pair. A limit of 4 would
    // split the pair, so the result stops at three.
    EXPECT_EQ(TPayerKeduWriter::Text(QStringLiteral("abc") + smile, 4, false), QStringLiteral("abc"));
    TContractXml xml;
    xml.Open(QStringLiteral("a"));
    xml.Element(QStringLiteral("b"), QStringLiteral("x\u000By") + QChar(0xD800) + QStringLiteral("z"));
    xml.Close();
    // An empty result means that the output parses, although both forbidden characters were handed
    // to Element.
    EXPECT_EQ(XmlWellFormedError(xml.Text().toUtf8()), QString());
}
