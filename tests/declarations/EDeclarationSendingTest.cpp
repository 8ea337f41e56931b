// Sending a form to the gateway and refreshing its state: against a stub of
// the gateway over HTTPS on 127.0.0.1 and a send history on a real SQLite
// file.

#include "declarations/uEDeclarationSending.h"

#include "EDeclarationStub.h"
#include "core/uCompanyRepository.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "platform/uSettingsStore.h"
#include "tests/common/TestSigningCertificates.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class EDeclarationSending : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + Dir.filePath(QStringLiteral("s.db"))));
        TDbMigrator migrator;
        RegisterCompanySchemaSteps(migrator);
        QString error;
        ASSERT_TRUE(migrator.Migrate(&Db, error)) << error.toStdString();
        Db.ExecSQL(QStringLiteral("INSERT INTO firma (rodzaj, nazwa_skrocona, nazwa, nip) VALUES (1, 'A', 'A', '5260250274')"));
        Sends.CreateSchema();
        Request.CompanyId = 1;
        Request.Document = QStringLiteral("PIT-4R");
        Request.Year = 2025;
        Request.Xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Deklaracja xmlns=\"http://crd.gov.pl/"
                                     "wzor/2025/\"><KodFormularza>PIT-4R</KodFormularza></Deklaracja>\r\n");
        Owner.Nip = QStringLiteral("5260250274");
        Owner.FirstName = QStringLiteral("Jan");
        Owner.LastName = QStringLiteral("Kowalski");
        Owner.BirthDate = QDate(1970, 5, 1);
    }
    void TearDown() override { Platform::UserSettings()->remove(QStringLiteral("Podpis")); }

    TPayerSend Send(TEDeclarationSendMethod method, IKsefSigner* signer = nullptr, const QString& signedText = {})
    {
        return SendDeclaration(&Sends, Request, edeProduction, method, Owner, signer, signedText,
                               QStringLiteral("kasia"), Stub.Transport());
    }
    QString Refusal(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const EPayerSendError& e) {
            return e.message();
        }
        return QStringLiteral("(bez błędu)");
    }
    int StoredRows() const { return int(Sends.GetSends(1, 0).size()); }

    QTemporaryDir Dir;
    TdmDatabase Db;
    TPayerSendRepository Sends{&Db};
    TEDeclarationStub Stub;
    TPelvoSendRequest Request;
    TJpkAuthData Owner;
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
    Stub.Answer(QStringLiteral("<status>301</status><refId>REF-77</refId>"));
    const TPayerSend sent = Send(TEDeclarationSendMethod::esmSignedFile, nullptr, SignedOutside(QStringLiteral("PIT-4R")));
    ASSERT_GT(sent.Id, 0);
    TPayerSend stored;
    ASSERT_TRUE(Sends.FindSend(sent.Id, stored));
    EXPECT_EQ(stored.ReferenceId, QStringLiteral("REF-77"));
    EXPECT_EQ(stored.Status, 301);
    EXPECT_TRUE(TPayerSendHelper::IsInProgress(stored));
    EXPECT_EQ(stored.Environment, QStringLiteral("PROD"));
    EXPECT_EQ(stored.SentBy, QStringLiteral("kasia"));
    EXPECT_EQ(stored.Document, QStringLiteral("PIT-4R"));
    EXPECT_EQ(stored.Year, 2025);
    EXPECT_EQ(stored.Description, QStringLiteral("Dokument zapisany, czeka na weryfikację formalną (kod 301)"));
    EXPECT_TRUE(stored.Upo.isEmpty());
    // The signed file goes as the user signed it, not the form of the request.
    ASSERT_EQ(Stub.Actions(), QStringList{QStringLiteral("urn:sendDocument")});
    EXPECT_TRUE(Stub.Bodies()[0].contains(QString::fromLatin1(SignedOutside(QStringLiteral("PIT-4R")).toUtf8().toBase64())));

    Stub.Answer(QStringLiteral("<status>200</status><upo>&lt;Potwierdzenie&gt;REF-77&lt;/Potwierdzenie&gt;</upo>"));
    auto transport = Stub.Transport();
    const TPayerSend refreshed = RefreshSendStatus(&Sends, stored, transport);
    EXPECT_EQ(refreshed.Id, sent.Id);
    EXPECT_TRUE(TPayerSendHelper::IsAccepted(refreshed));
    EXPECT_EQ(refreshed.Upo, QStringLiteral("<Potwierdzenie>REF-77</Potwierdzenie>"));
    EXPECT_EQ(refreshed.ReferenceId, QStringLiteral("REF-77"));
    EXPECT_EQ(StoredRows(), 1);
    EXPECT_EQ(Stub.Actions().last(), QStringLiteral("urn:requestUPO"));
    EXPECT_TRUE(Stub.Bodies().last().contains(QStringLiteral("<ns:refId>REF-77</ns:refId>")));
    // The sending's own environment decides the gateway asked.
    EXPECT_EQ(transport->GatewayUrls, QStringList{TEDeclarationEnvironmentHelper::Url(edeProduction)});

    // A gateway that fails leaves the stored row as it was.
    EXPECT_TRUE(Refusal([&] { RefreshSendStatus(&Sends, refreshed, Stub.Transport()); })
                    .startsWith(QStringLiteral("Bramka e-Deklaracje zwróciła błąd SOAP: Brak odpowiedzi")));
    ASSERT_TRUE(Sends.FindSend(sent.Id, stored));
    EXPECT_EQ(stored.Status, 200);
    // A row gone from the history is named as such.
    Db.ExecSQL(QStringLiteral("DELETE FROM platnik_wysylka"));
    Stub.Answer(QStringLiteral("<status>200</status>"));
    EXPECT_EQ(Refusal([&] { RefreshSendStatus(&Sends, refreshed, Stub.Transport()); }),
              QStringLiteral("Nie znaleziono wysyłki w historii."));
    EXPECT_THROW(RefreshSendStatus(nullptr, refreshed), EArgumentNullException);
}

TEST_F(EDeclarationSending, DuplicateRefusalHintsAtCorrectionOnlyForAnOriginal)
{
    const QString refusal = QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: W systemie jest już złożony "
                                           "dokument z takim identyfikatorem podatkowym (kod 411)");
    Stub.Answer(QStringLiteral("<status>411</status>"));
    EXPECT_EQ(Refusal([&] { Send(TEDeclarationSendMethod::esmAuthData); }),
              refusal + QStringLiteral(" - PIT-4R już złożono, wyślij korektę"));
    Request.Correction = true;
    Stub.Answer(QStringLiteral("<status>411</status>"));
    EXPECT_EQ(Refusal([&] { Send(TEDeclarationSendMethod::esmAuthData); }), refusal);
    EXPECT_EQ(StoredRows(), 0);
    EXPECT_EQ(Stub.Actions(), (QStringList{QStringLiteral("urn:sendUnsignDocument"), QStringLiteral("urn:sendUnsignDocument")}));
}

TEST_F(EDeclarationSending, RefusalsBeforeAnythingIsSent)
{
    struct Row {
        const char* Name;
        std::function<void()> Call;
        QString Message;
    };
    const Row rows[] = {
        {"signed file of another form",
         [&] { Send(TEDeclarationSendMethod::esmSignedFile, nullptr, SignedOutside(QStringLiteral("PIT-11"))); },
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
             Request.Xml = QStringLiteral(" \r\n");
             Send(TEDeclarationSendMethod::esmAuthData);
         },
         QStringLiteral("Brak dokumentu do wysłania.")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(Refusal(r.Call), r.Message);
    }
    // A file that names the form but carries no signature is refused by the
    // gateway client, still before the gateway is asked.
    EXPECT_EQ(Refusal([&] {
                  Request.Xml = QStringLiteral("<a/>");
                  Send(TEDeclarationSendMethod::esmSignedFile, nullptr, QStringLiteral("<KodFormularza>PIT-4R</KodFormularza>"));
              }),
              QStringLiteral("Dokument nie zawiera podpisu elektronicznego."));
    EXPECT_TRUE(Stub.Actions().isEmpty());
    EXPECT_EQ(StoredRows(), 0);
    EXPECT_THROW(SendDeclaration(nullptr, Request, edeProduction, TEDeclarationSendMethod::esmAuthData, Owner, nullptr,
                                 QString(), QString()),
                 EArgumentNullException);
}

TEST_F(EDeclarationSending, SignedInTheProgramWithAStoreCertificate)
{
    const TTestSigningCertificate c = MakeSigningCertificate(Dir.path(), QStringLiteral("podpis"), true);
    ASSERT_TRUE(c.Error.isEmpty()) << c.Error.toStdString();
    const TKsefCertificateInfo info = RegisterCertificateFile(c.P12, c.Password);
    TKsefStoreSigner signer(info.Thumbprint, [&](const TKsefCertificateInfo&, QString& password) {
        password = c.Password;
        return true;
    });
    Stub.Answer(QStringLiteral("<status>303</status><refId>SIG-1</refId>"));
    const TPayerSend sent = Send(TEDeclarationSendMethod::esmSignature, &signer);
    EXPECT_EQ(sent.ReferenceId, QStringLiteral("SIG-1"));
    const QByteArray document =
        QByteArray::fromBase64(Stub.Bodies()[0].section(QStringLiteral("<ns:document>"), 1).section(u'<', 0, 0).toLatin1());
    EXPECT_TRUE(document.contains("<ds:Signature")) << document.left(200).toStdString();
    EXPECT_TRUE(document.contains("<KodFormularza>PIT-4R</KodFormularza>"));

    // A cancelled password question is a refusal the window shows.
    TKsefStoreSigner cancelled(info.Thumbprint, [](const TKsefCertificateInfo&, QString&) { return false; });
    EXPECT_FALSE(Refusal([&] { Send(TEDeclarationSendMethod::esmSignature, &cancelled); }).isEmpty());
    EXPECT_EQ(Stub.Actions().size(), 1);
    EXPECT_EQ(StoredRows(), 1);
}

}  // namespace
