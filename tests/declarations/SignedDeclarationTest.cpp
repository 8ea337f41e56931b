// A file signed outside the program checked against the PIT-11 forms the
// program itself writes: the file of another employee, year or payer is
// told apart from the form being sent.
#include "declarations/uSignedDeclaration.h"

#include "EDeclarationStub.h"
#include "PitTestSupport.h"
#include "declarations/uEDeclarationSending.h"
#include "declarations/uPitForms.h"

#include <gtest/gtest.h>

using namespace PitTest;

namespace {

// Fixed amounts and a single bill, so two results differ only in person and year. Any difference
// found between two files then comes from those, or from the payer and correction flag given to
// Pit11Request.
TContractPit11 Mandate(const TContractPerson& person, int year)
{
    TContractPit11 pit;
    pit.Year = year;
    pit.Person = person;
    TPit11RowHelper::Add(pit.Mandate, M("1000"), M("200"), M("58.40"));
    pit.BillCount = 1;
    return pit;
}

// The request's year, person and correction flag come from the same arguments that write its XML,
// so what the request says and what its form holds cannot disagree.
TPelvoSendRequest Pit11Request(const TContractPit11& pit, const TContractPayer& payer, bool correction = false)
{
    TPelvoSendRequest r;
    r.CompanyId = 1;
    r.Document = QStringLiteral("PIT-11");
    r.Year = pit.Year;
    r.PersonId = pit.Person.Id;
    r.PersonName = pit.Person.FirstName + u' ' + pit.Person.LastName;
    r.Correction = correction;
    r.Xml = TCivilContractDeclarations::Pit11Xml(payer, pit, correction);
    return r;
}

}  // namespace

TEST(SignedDeclaration, TheProgramsOwnPit11IsReadAndComparedWithTheSentOne)
{
    const TContractPerson anna = Person(1, "Anna", "Nowak", QDate(1980, 5, 10), true);
    const TContractPerson jan = Person(2, "Jan", "Kowalski", QDate(1975, 1, 20));
    const TContractPit11 annas = Mandate(anna, 2025);
    // The reference for every comparison below: Anna, 2025, not a correction, the payer from
    // Payer(). Each later file changes one of these.
    const TPelvoSendRequest sendingAnnas = Pit11Request(annas, Payer());

    TDeclarationIdentity identity;
    QString error;
    // An assertion that stops the test, because the identity fields checked next mean nothing if
    // the read failed.
    ASSERT_TRUE(ReadDeclarationIdentity(SignedOutside(sendingAnnas.Xml).toUtf8(), identity, error)) << error.toStdString();
    EXPECT_EQ(identity.Form, QStringLiteral("PIT-11"));
    EXPECT_EQ(identity.SystemCode, QStringLiteral("PIT-11 (29)"));
    EXPECT_EQ(identity.Year, QStringLiteral("2025"));
    EXPECT_EQ(identity.Purpose, QStringLiteral("1"));
    // The payer's name holds an ampersand, which XML can only carry escaped, so this also checks
    // that the reader gives it back as a plain character.
    EXPECT_EQ(identity.Payer.Text(), QStringLiteral("Alfa Usługi Księgowe & Kadry sp. z o.o. (NIP 5260250274)"));
    EXPECT_EQ(identity.Taxpayer.Text(), QStringLiteral("Anna Nowak (PESEL %1)").arg(anna.Pesel));

    // Her own file goes; another employee's, another year's, a correction's
    // or another payer's is refused with what it holds.
    EXPECT_EQ(SignedFileDifference(SignedOutside(sendingAnnas.Xml).toUtf8(), sendingAnnas), QString());
    // Same year and payer, another employee. The message names the file's person first and the
    // person being sent second, each with the PESEL that tells namesakes apart.
    const QByteArray jans = SignedOutside(Pit11Request(Mandate(jan, 2025), Payer()).Xml).toUtf8();
    EXPECT_EQ(SignedFileDifference(jans, sendingAnnas),
              QStringLiteral("Wybrany plik podpisany zawiera PIT-11 podatnika Jan Kowalski (PESEL %1), a wysyłany jest "
                             "PIT-11 podatnika Anna Nowak (PESEL %2) - wybierz plik podpisany dla tej osoby.")
                  .arg(jan.Pesel, anna.Pesel));
    // Same person and payer, with the year 2024 against 2025. Only the start of the message is
    // pinned, so its closing advice may be reworded freely.
    const QByteArray lastYears = SignedOutside(Pit11Request(Mandate(anna, 2024), Payer()).Xml).toUtf8();
    EXPECT_TRUE(SignedFileDifference(lastYears, sendingAnnas)
                    .startsWith(QStringLiteral("Wybrany plik podpisany zawiera PIT-11 za 2024 r., a wysyłany jest PIT-11 "
                                               "za 2025 r.")));
    // Built from the very same data as the reference; only the correction flag differs, so
    // matching person, year and payer are not enough to accept a file.
    const QByteArray correction = SignedOutside(Pit11Request(annas, Payer(), true).Xml).toUtf8();
    EXPECT_TRUE(SignedFileDifference(correction, sendingAnnas)
                    .startsWith(QStringLiteral("Wybrany plik podpisany zawiera korektę PIT-11 za 2025 r.")));
    // Name and NIP are both replaced, while the employee, year and amounts stay Anna's, so the
    // message has to name the two payers.
    TCompany beta = Company();
    beta.Name = QStringLiteral("Beta S.A.");
    beta.Nip = QStringLiteral("1234563218");
    const QByteArray betas = SignedOutside(Pit11Request(annas, NewContractPayer(beta, QStringLiteral("0202"))).Xml).toUtf8();
    EXPECT_EQ(SignedFileDifference(betas, sendingAnnas),
              QStringLiteral("Wybrany plik podpisany zawiera PIT-11 płatnika Beta S.A. (NIP 1234563218), a wysyłany jest "
                             "PIT-11 płatnika Alfa Usługi Księgowe & Kadry sp. z o.o. (NIP 5260250274) - wybierz plik "
                             "podpisany dla tego płatnika."));
}
