// Sending a form to the gateway and refreshing its state: against a stub of
// the gateway over HTTPS on 127.0.0.1 and a send history on a real SQLite
// file.

#include "declarations/uEDeclarationSending.h"

#include "EDeclarationStub.h"
#include "SendingTestData.h"
#include "GatewaySchemas.h"
#include "base/uCodePages.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "tests/common/CompanyTestDatabase.h"
#include "platform/uSettingsStore.h"
#include "tests/common/TestSigningCertificates.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, so the stub's recorded requests and its prepared
// answers start empty every time.
class EDeclarationSending : public TSendHistoryTest {
protected:
    void TearDown() override
    {
        // User settings outlive a test, so the signing group is removed here and a certificate
        // chosen in one test cannot reach the next.
        Platform::UserSettings()->remove(QStringLiteral("Podpis"));
        // Whatever a test sent, the gateway got the official interface.
        EXPECT_EQ(CapturedRequestErrors(Stub.RawBodies()), QString());
    }

    // As a clerk who, asked about an earlier sending of the document, sends
    // the new original all the same.
    TPayerSend Send(TEDeclarationSendMethod method, IKsefSigner* signer = nullptr, const QByteArray& signedFile = {})
    {
        TPayerSend open;
        // The returned question is ignored, which stands for a clerk who says yes. What counts is
        // open, whose Id goes into SendDeclaration as the confirmation. Without it, tests that
        // send the same form twice would be refused at the second sending.
        OpenSendQuestion(&Sends, Request, edeProduction, open);
        return SendDeclaration(&Sends, Request, edeProduction, method, Owner, signer, signedFile,
                               QStringLiteral("kasia"), Stub.Transport(), open.Id);
    }
    // Returns the refusal's text, or a fixed marker when the call went through. The marker makes a
    // refusal that never came readable in the failure report, and one test uses it to assert
    // success.
    QString Refusal(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const EPayerSendError& e) {
            return e.message();
        }
        return QStringLiteral("(bez błędu)");
    }
    // Year 0 takes in the rows whatever their year, so a stray row written under a wrong year is
    // counted too.
    int StoredRows() const { return int(Sends.GetSends(1, 0).size()); }

    TEDeclarationStub Stub;
};

TEST(PelvoSendRequest, CaptionNamesFormYearCorrectionAndPerson)
{
    struct Row {
        QString Document;
        int Year;
        bool Correction;
        QString Person;
        QString Caption;
    };
    // The correction note stands before the person's name, and an empty name leaves out the dash
    // as well.
    const Row rows[] = {
        {QStringLiteral("PIT-4R"), 2025, false, QString(), QStringLiteral("PIT-4R za 2025 r.")},
        {QStringLiteral("PIT-8AR"), 2024, true, QString(), QStringLiteral("PIT-8AR za 2024 r. (korekta)")},
        {QStringLiteral("PIT-11"), 2025, true, QStringLiteral("Anna Żak"), QStringLiteral("PIT-11 za 2025 r. (korekta) - Anna Żak")},
        {QStringLiteral("PIT-11"), 2025, false, QStringLiteral("Anna Żak"), QStringLiteral("PIT-11 za 2025 r. - Anna Żak")},
    };
    for (const Row& r : rows) {
        TPelvoSendRequest q;
        q.Document = r.Document;
        q.Year = r.Year;
        q.Correction = r.Correction;
        q.PersonName = r.Person;
        EXPECT_EQ(q.Caption(), r.Caption);
    }
}

TEST_F(EDeclarationSending, InProgressSendBecomesAcceptedWithItsReceipt)
{
    // An answer has to be prepared before the call that uses it, and it serves one request. The
    // refresh further down that has no answer prepared gets a fault from the stub.
    Stub.Answer(Reply(301, QStringLiteral("REF-77")));
    // Wrapped in a signature, the file differs from Request.Xml, so the check below can tell which
    // of the two was sent.
    const QByteArray signedFile = SignedOutside(Request.Xml).toUtf8();
    const TPayerSend sent = Send(TEDeclarationSendMethod::esmSignedFile, nullptr, signedFile);
    ASSERT_GT(sent.Id, 0);
    TPayerSend stored;
    // The row is read back from the database, because the record returned by the sending would not
    // prove that anything was stored.
    ASSERT_TRUE(Sends.FindSend(sent.Id, stored));
    EXPECT_EQ(stored.ReferenceId, QStringLiteral("REF-77"));
    EXPECT_EQ(stored.Status, 301);
    EXPECT_TRUE(TPayerSendHelper::IsInProgress(stored));
    EXPECT_EQ(stored.Environment, QStringLiteral("PROD"));
    EXPECT_EQ(stored.SentBy, QStringLiteral("kasia"));
    EXPECT_EQ(stored.Document, QStringLiteral("PIT-4R"));
    EXPECT_EQ(stored.Year, 2025);
    EXPECT_EQ(stored.Description, GatewayStatusText(301));
    EXPECT_TRUE(stored.Upo.isEmpty());
    // The signed file goes as the user signed it, not the form of the request.
    ASSERT_EQ(Stub.Actions(), QStringList{QStringLiteral("urn:sendDocument")});
    // Compared as bytes: a file parsed and written out again could look the same and still break
    // its signature.
    EXPECT_EQ(SentDocument(Stub.Bodies()[0]), signedFile);

    // "Brak dokumentu": the gateway has not filed it yet; still to be asked.
    Stub.Answer(Reply(300));
    // The refresh starts from the row stored at 301. The gateway's 300 replaces that code, but the
    // sending stays in progress and must not turn into a refusal.
    const TPayerSend notYet = RefreshSendStatus(&Sends, stored, Stub.Transport());
    EXPECT_EQ(notYet.Status, 300);
    EXPECT_TRUE(TPayerSendHelper::IsInProgress(notYet));
    EXPECT_EQ(TPayerSendHelper::StatusText(notYet), QStringLiteral("przyjmowany przez bramkę - dokument jeszcze nie zarejestrowany (kod 300), pobierz stan i UPO za kilka minut"));

    Stub.Answer(Reply(200, QString(), GatewayUpo(QStringLiteral("REF-77"))));
    // The transport is kept in a variable so that the addresses it was asked for can be read after
    // the call.
    auto transport = Stub.Transport();
    const TPayerSend refreshed = RefreshSendStatus(&Sends, stored, transport);
    EXPECT_EQ(refreshed.Id, sent.Id);
    EXPECT_TRUE(TPayerSendHelper::IsAccepted(refreshed));
    EXPECT_EQ(refreshed.Upo, GatewayUpo(QStringLiteral("REF-77")));
    EXPECT_EQ(refreshed.ReferenceId, QStringLiteral("REF-77"));
    // A refresh changes the row of the sending in place; a second row would look like a second
    // declaration.
    EXPECT_EQ(StoredRows(), 1);
    EXPECT_EQ(Stub.Actions().last(), QStringLiteral("urn:requestUPO"));
    EXPECT_TRUE(Stub.Bodies().last().contains(QStringLiteral("<ns:refId>REF-77</ns:refId>")));
    // The sending's own environment decides the gateway asked.
    EXPECT_EQ(transport->GatewayUrls, QStringList{TEDeclarationEnvironmentHelper::Url(edeProduction)});

    // A gateway that fails leaves the stored row as it was, and the clerk
    // is told what to do next.
    const QString failed = Refusal([&] { RefreshSendStatus(&Sends, refreshed, Stub.Transport()); });
    // No answer was prepared, so the stub replies with a fault whose text is "Brak odpowiedzi".
    // The start of the message carries that detail, the end tells the clerk what to do.
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Bramka e-Deklaracje zgłosiła błąd po swojej stronie i nie podała "
                                                 "stanu dokumentu. Szczegóły: Brak odpowiedzi")))
        << failed.toStdString();
    EXPECT_TRUE(failed.endsWith(QStringLiteral(". Stan wysyłki w historii się nie zmienił - ponów „Pobierz stan i UPO” "
                                               "za kilka minut; gdy błąd się powtarza, zapytaj administratora sieci, "
                                               "czy program ma dostęp do bramki e-Deklaracje.")))
        << failed.toStdString();
    // Read from the database again: the failed query must not take back the acceptance stored
    // before it.
    ASSERT_TRUE(Sends.FindSend(sent.Id, stored));
    EXPECT_EQ(stored.Status, 200);
    // A row gone from the history is named as such.
    Db.ExecSQL(QStringLiteral("DELETE FROM platnik_wysylka"));
    // The gateway is ready to answer, so the refusal that follows can only come from the deleted
    // row.
    Stub.Answer(Reply(200));
    EXPECT_EQ(Refusal([&] { RefreshSendStatus(&Sends, refreshed, Stub.Transport()); }),
              QStringLiteral("Nie znaleziono wysyłki w historii."));
    // A null repository is a programming error and not a refusal for the clerk. It has its own
    // exception type, which Refusal would let through.
    EXPECT_THROW(RefreshSendStatus(nullptr, refreshed), EArgumentNullException);
}

TEST_F(EDeclarationSending, DuplicateRefusalHintsAtCorrectionOnlyForAnOriginal)
{
    // The gateway's text comes from the same function the program uses, so the test fixes how the
    // message is put together and not the wording of code 411.
    const QString refusal = QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: ") + GatewayStatusText(411);
    Stub.Answer(Reply(411));
    EXPECT_EQ(Refusal([&] { Send(TEDeclarationSendMethod::esmAuthData); }),
              refusal + QStringLiteral(" - PIT-4R już złożono, wyślij korektę"));
    // A correction already is what the hint advises, so for the same code 411 the message must end
    // after the gateway's text.
    Request.Correction = true;
    Stub.Answer(Reply(411));
    EXPECT_EQ(Refusal([&] { Send(TEDeclarationSendMethod::esmAuthData); }), refusal);
    // Both attempts left the office: the history keeps them as refused.
    const TPayerSends rows = Sends.GetSends(1, 0);
    // The second refusal gets a row of its own and does not overwrite the first, since two
    // documents were sent.
    ASSERT_EQ(rows.size(), 2);
    for (const TPayerSend& row : rows) {
        EXPECT_EQ(row.Status, 411);
        EXPECT_TRUE(TPayerSendHelper::IsRejected(row));
    }
    // Authorising data goes by the operation for unsigned documents, whereas the signed file in
    // the test above went by urn:sendDocument.
    EXPECT_EQ(Stub.Actions(), (QStringList{QStringLiteral("urn:sendUnsignDocument"), QStringLiteral("urn:sendUnsignDocument")}));
}

TEST_F(EDeclarationSending, RefusalsBeforeAnythingIsSent)
{
    struct Row {
        const char* Name;
        std::function<void()> Call;
        QString Message;
    };
    // The calls run later, in row order, and their changes to Owner and Request stay. The last row
    // is therefore sent with the birth date already cleared, yet it expects the message about the
    // empty form: the document is checked before the authorising data. Moving rows can change
    // which refusal comes first.
    const Row rows[] = {
        {"signed file without a declaration",
         [&] {
             // The file contains the text PIT-4R and a signature element, but no form. A plain
             // search for the name would let it pass.
             Send(TEDeclarationSendMethod::esmSignedFile, nullptr,
                  QByteArrayLiteral("<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:Object>PIT-4R"
                                    "</ds:Object></ds:Signature>"));
         },
         QStringLiteral("Wybrany plik podpisany nie zawiera dokumentu PIT-4R.")},
        {"owner without birth date",
         [&] {
             Owner.BirthDate = QDate();
             Send(TEDeclarationSendMethod::esmAuthData);
         },
         QStringLiteral("Dane autoryzujące: podaj datę urodzenia. Dane autoryzujące - imię, nazwisko i data urodzenia "
                        "właściciela w danych firmy (tylko płatnik będący osobą fizyczną).")},
        {"signature without a signer", [&] { Send(TEDeclarationSendMethod::esmSignature); },
         QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego.")},
        {"empty form",
         [&] {
             // White space alone counts as no document.
             Request.Xml = QStringLiteral(" \r\n");
             Send(TEDeclarationSendMethod::esmAuthData);
         },
         QStringLiteral("Brak dokumentu do wysłania.")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(Refusal(r.Call), r.Message);
    }
    // A file that holds the form but carries no signature is refused by the
    // gateway client, still before the gateway is asked.
    EXPECT_EQ(Refusal([&] {
                  // The form is set anew because the last row above left only white space in it,
                  // and that would be refused first.
                  Request.Xml = TFormShape().Xml();
                  Send(TEDeclarationSendMethod::esmSignedFile, nullptr, Request.Xml.toUtf8());
              }),
              QStringLiteral("Dokument nie zawiera podpisu elektronicznego."));
    // Refusals that come before the gateway is asked must leave no row either, otherwise the
    // history would show a sending that never happened.
    EXPECT_TRUE(Stub.Actions().isEmpty());
    EXPECT_EQ(StoredRows(), 0);
    EXPECT_THROW(SendDeclaration(nullptr, Request, edeProduction, TEDeclarationSendMethod::esmAuthData, Owner, nullptr,
                                 QByteArray(), QString()),
                 EArgumentNullException);
}

TEST_F(EDeclarationSending, SignedInTheProgramWithAStoreCertificate)
{
    const TTestSigningCertificate c = MakeSigningCertificate(Dir.path(), QStringLiteral("podpis"), true);
    ASSERT_TRUE(c.Error.isEmpty()) << c.Error.toStdString();
    // Registering the file puts the certificate where the signer can find it, and from here on it
    // is named by its thumbprint alone.
    const TKsefCertificateInfo info = RegisterCertificateFile(c.P12, c.Password);
    // The signer asks for the key's password through this callback. Returning true means the
    // password was filled in, false that the user cancelled.
    TKsefStoreSigner signer(info.Thumbprint, [&](const TKsefCertificateInfo&, QString& password) {
        password = c.Password;
        return true;
    });
    Stub.Answer(Reply(303, QStringLiteral("SIG-1")));
    const TPayerSend sent = Send(TEDeclarationSendMethod::esmSignature, &signer);
    EXPECT_EQ(sent.ReferenceId, QStringLiteral("SIG-1"));
    const QByteArray document = SentDocument(Stub.Bodies()[0]);
    EXPECT_TRUE(document.contains("<ds:Signature")) << document.left(200).toStdString();
    // The form must still be readable inside the signed document with its system code, so signing
    // has neither replaced nor encoded it.
    EXPECT_TRUE(document.contains("<KodFormularza kodSystemowy=\"PIT-4R (13)\">PIT-4R</KodFormularza>"));
    EXPECT_EQ(GateServiceErrors(Stub.RawBodies()[0]), QString());

    // A cancelled password question is a refusal the window shows.
    TKsefStoreSigner cancelled(info.Thumbprint, [](const TKsefCertificateInfo&, QString&) { return false; });
    // Only the presence of a message is checked, as its wording belongs to the signer. A cancelled
    // signature has to arrive as EPayerSendError, or Refusal would not catch it.
    EXPECT_FALSE(Refusal([&] { Send(TEDeclarationSendMethod::esmSignature, &cancelled); }).isEmpty());
    // Both counts are still 1 from the first sending, so the cancelled one neither asked the
    // gateway nor left a row.
    EXPECT_EQ(Stub.Actions().size(), 1);
    EXPECT_EQ(StoredRows(), 1);
}

// A file signed elsewhere reaches the gateway byte for byte as it lies on
// disk: a windows-1250 file keeps its single-byte letters, a UTF-8 file its
// byte-order mark and line ends; a re-encoded file would no longer match its
// signature.
TEST_F(EDeclarationSending, ASignedFileReachesTheGatewayByteForByte)
{
    TFormShape shape;
    shape.PayerName = QStringLiteral("Zakład Usług Ślusarskich „Żuraw”");
    QString windowsForm = SignedOutside(shape.Xml());
    // The declared encoding is changed before the text is encoded, so the declaration and the
    // bytes agree. A file that claims UTF-8 but holds windows-1250 letters could not be parsed.
    windowsForm.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"windows-1250\""));
    const QByteArray windows1250 = EncodeSingleByte(windowsForm, TSingleByteCodePage::Windows1250);
    // Proves that the conversion took place. In the payer's name the four Polish letters take two
    // bytes each in UTF-8 and the two quotation marks three, against one each in windows-1250, so
    // the name alone is 8 bytes shorter.
    ASSERT_LT(windows1250.size(), windowsForm.toUtf8().size());  // the letters are single bytes
    // The three bytes in front are the UTF-8 byte-order mark. It has to survive the trip and must
    // not keep the program from finding the form.
    const QByteArray withBom = QByteArrayLiteral("\xEF\xBB\xBF") + SignedOutside(shape.Xml()).toUtf8();
    const QByteArray files[] = {windows1250, withBom};
    int n = 0;
    for (const QByteArray& file : files) {
        SCOPED_TRACE(n);
        // Through the disk, as the window reads it.
        const QString path = Dir.filePath(QStringLiteral("podpisany%1.xml").arg(n++));
        // Opened without the text flag for writing and for reading, because with it Qt would
        // translate line ends on Windows and the bytes would already differ before the sending.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
        // Closing flushes the data, so the second QFile reads the complete file.
        out.close();
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray read = in.readAll();

        Stub.Answer(Reply(301, QStringLiteral("REF-%1").arg(n)));
        const TPayerSend sent = Send(TEDeclarationSendMethod::esmSignedFile, nullptr, read);
        EXPECT_EQ(sent.ReferenceId, QStringLiteral("REF-%1").arg(n));
        // Compared with the original array and not with what was read, so the check covers the way
        // through the disk as well.
        EXPECT_EQ(SentDocument(Stub.Bodies().last()), file);
        EXPECT_EQ(GateServiceErrors(Stub.RawBodies().last()), QString());
    }
    // Both files hold a form of the same kind and year. The second still goes, because Send
    // confirms the open row left by the first.
    EXPECT_EQ(StoredRows(), 2);
}

// Only a signed file that holds the very form of the sending goes out: the
// same form and variant, year, purpose, payer and, on a PIT-11, taxpayer.
// Each refusal names what the file holds and what is being sent.
TEST_F(EDeclarationSending, ASignedFileOfAnotherPersonYearOrPayerIsRefused)
{
    // The PIT-11 that counts as right. Its variant, namespace and taxpayer differ from the
    // defaults of TFormShape, which describe the PIT-4R.
    TFormShape pit11;
    pit11.Document = QStringLiteral("PIT-11");
    pit11.Variant = QStringLiteral("29");
    pit11.Namespace = QStringLiteral("http://crd.gov.pl/wzor/2024/10/15/13535/");
    pit11.Pesel = QStringLiteral("80010112344");
    pit11.TaxpayerFirstName = QStringLiteral("Jan");
    pit11.TaxpayerLastName = QStringLiteral("Kowalski");
    // The shape is copied before the change, so one row's alteration does not leak into the next
    // or into the form being sent.
    const auto signedPit11 = [&](const std::function<void(TFormShape&)>& change) {
        TFormShape f = pit11;
        change(f);
        return SignedOutside(f.Xml()).toUtf8();
    };
    const auto signedPit4R = [&](const std::function<void(TFormShape&)>& change) {
        TFormShape f;
        change(f);
        return SignedOutside(f.Xml()).toUtf8();
    };
    struct Row {
        const char* Name;
        // Chooses the form being sent, not the one in the file. In the row with another form the
        // two differ on purpose.
        bool Pit11;
        QByteArray File;
        // Left empty when the message ends in the XML parser's own words; then just its beginning
        // is compared.
        QString Message;
    };
    // A row departs from the right form in one respect, so its message shows which check refused
    // it. The file with a document type holds both the form's name and the signature namespace and
    // is still refused, for the DTD itself.
    const Row rows[] = {
        {"another form", false, signedPit11([](TFormShape&) {}),
         QStringLiteral("Wybrany plik podpisany zawiera PIT-11, a wysyłany jest PIT-4R - wybierz plik z podpisanym "
                        "dokumentem PIT-4R.")},
        {"another variant", false,
         signedPit4R([](TFormShape& f) {
             // The namespace changes together with the variant, since each variant of the form has
             // its own.
             f.Variant = QStringLiteral("12");
             f.Namespace = QStringLiteral("http://crd.gov.pl/wzor/2021/12/08/11116/");
         }),
         QStringLiteral("Wybrany plik podpisany zawiera PIT-4R (12), a wysyłany jest PIT-4R (13) - podpisz plik "
                        "zapisany teraz w programie.")},
        {"another year", false, signedPit4R([](TFormShape& f) { f.Year = 2024; }),
         QStringLiteral("Wybrany plik podpisany zawiera PIT-4R za 2024 r., a wysyłany jest PIT-4R za 2025 r. - wybierz "
                        "plik podpisany za 2025 r.")},
        {"a correction for a filing", false, signedPit4R([](TFormShape& f) { f.Correction = true; }),
         QStringLiteral("Wybrany plik podpisany zawiera korektę PIT-4R za 2025 r., a wysyłane jest złożenie PIT-4R za "
                        "2025 r. (nie korekta) - wybierz plik zgodny z wysyłką.")},
        {"another payer", false,
         signedPit4R([](TFormShape& f) {
             // Number and name are both changed because the message quotes both, for the payer in
             // the file and for the one being sent.
             f.PayerNip = QStringLiteral("1234563218");
             f.PayerName = QStringLiteral("Beta S.A.");
         }),
         QStringLiteral("Wybrany plik podpisany zawiera PIT-4R płatnika Beta S.A. (NIP 1234563218), a wysyłany jest "
                        "PIT-4R płatnika Alfa sp. z o.o. (NIP 5260250274) - wybierz plik podpisany dla tego płatnika.")},
        {"another taxpayer", true,
         signedPit11([](TFormShape& f) {
             f.Pesel = QStringLiteral("85020212345");
             f.TaxpayerFirstName = QStringLiteral("Anna");
             f.TaxpayerLastName = QStringLiteral("Nowak");
         }),
         QStringLiteral("Wybrany plik podpisany zawiera PIT-11 podatnika Anna Nowak (PESEL 85020212345), a wysyłany "
                        "jest PIT-11 podatnika Jan Kowalski (PESEL 80010112344) - wybierz plik podpisany dla tej osoby.")},
        {"not XML", false, QByteArrayLiteral("PIT-4R <ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">"),
         QString()},
        {"a document type", false,
         QByteArrayLiteral("<!DOCTYPE d [<!ENTITY e \"PIT-4R\">]><d>&e;http://www.w3.org/2000/09/xmldsig#</d>"),
         QStringLiteral("Wybrany plik podpisany nie jest poprawnym dokumentem XML (plik z deklaracją typu dokumentu "
                        "(DTD) nie jest przyjmowany) - wybierz plik z podpisanym dokumentem PIT-4R.")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // Both fields are set again for each row, since the row before may have left the other
        // form in Request.
        Request.Document = r.Pit11 ? QStringLiteral("PIT-11") : QStringLiteral("PIT-4R");
        Request.Xml = r.Pit11 ? pit11.Xml() : TFormShape().Xml();
        const QString refusal = Refusal([&] { Send(TEDeclarationSendMethod::esmSignedFile, nullptr, r.File); });
        if (r.Message.isEmpty())
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("Wybrany plik podpisany nie jest poprawnym dokumentem XML ("))) << refusal.toStdString();
        else
            EXPECT_EQ(refusal, r.Message);
    }
    // None of the mismatches reached the gateway or the history, so the clerk can pick another
    // file without being asked about an earlier sending.
    EXPECT_TRUE(Stub.Actions().isEmpty());
    EXPECT_EQ(StoredRows(), 0);

    // The same form goes, whichever way it was signed: enveloping, enveloped
    // (the signature inside the form) or with the form as Base64.
    Request.Document = QStringLiteral("PIT-11");
    Request.Xml = pit11.Xml();
    QString enveloped = pit11.Xml();
    // The signature goes in as the last child of the form, so the root element is still the
    // declaration. An empty one will do, as this part is about finding the form in the file.
    enveloped.replace(QStringLiteral("</Deklaracja>"),
                      QStringLiteral("<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"/></Deklaracja>"));
    // The form is carried as Base64 text with line breaks around it, so it has to be decoded
    // before it can be compared with the one being sent.
    const QByteArray base64 =
        QByteArrayLiteral("<?xml version=\"1.0\"?><ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">"
                          "<ds:Object Encoding=\"http://www.w3.org/2000/09/xmldsig#base64\">\n") +
        pit11.Xml().toUtf8().toBase64() + QByteArrayLiteral("\n</ds:Object></ds:Signature>");
    for (const QByteArray& file : {SignedOutside(pit11.Xml()).toUtf8(), enveloped.toUtf8(), base64}) {
        Stub.Answer(Reply(301, QStringLiteral("REF")));
        // The marker text means that no refusal was thrown, which is the success expected here.
        EXPECT_EQ(Refusal([&] { Send(TEDeclarationSendMethod::esmSignedFile, nullptr, file); }), QStringLiteral("(bez błędu)"));
    }
    // The three accepted files make the first rows of this test, one each, as the refusals above
    // left none.
    EXPECT_EQ(StoredRows(), 3);
}

}  // namespace
