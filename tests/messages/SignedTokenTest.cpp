// ES256 tokens: the example of RFC 7515 A.3, tokens signed by the openssl
// command line and by an independent Python signer, every malformed form of a
// token (false, never an exception) and the key errors that do raise.
#include "messages/uSignedToken.h"
#include "tests/common/ExpectError.h"
#include "tests/messages/MessageTestSupport.h"

#include <QRegularExpression>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Checks token verification with a published example, the openssl command line, a fixture file of
// ready tokens and an in-process signer with a fresh key. A token is three base64url parts, and
// its payload is handed out only when form, header and signature all hold. Failures come in two
// kinds that callers must keep apart: a bad token gives false and an empty payload, while an
// unusable key raises ESignedTokenError. Output variables often start with old content so that a
// call which forgets to clear them is noticed.
QByteArray B64(const char* text)
{
    QByteArray data;
    EXPECT_TRUE(TSignedToken::TryBase64UrlDecode(QString::fromLatin1(text), data)) << text;
    return data;
}

// RFC 7515 appendix A.3: the key's coordinates and the signed token.
const char Rfc7515X[] = "f83OJ3D2xF1Bg8vub9tLe1gHMzV76e8Tus9uPHvRVEU";
const char Rfc7515Y[] = "x_FEzRu9m36HLN_tue659LNpXW6pCyStikYjKIWI5a0";
const char Rfc7515Token[] =
    "eyJhbGciOiJFUzI1NiJ9"
    ".eyJpc3MiOiJqb2UiLA0KICJleHAiOjEzMDA4MTkzODAsDQogImh0dHA6Ly9leGFtcGxlLmNvbS9pc19yb290Ijp0cnVlfQ"
    ".DtEhU3ljbEg8L38VWAfUAqOyKAM6-Xx-F4GawxaepmXFCgfTjDxw5djxLa8ISlSApmWQxfKTUJqPP3-Kg6NU1Q";

// X followed by Y, 32 bytes each, without the 04 byte that marks an uncompressed point; this is
// the 64-byte form the verifier expects. As a function it decodes while a test runs, so a decoding
// failure is reported in that test.
QByteArray Rfc7515Key() { return B64(Rfc7515X) + B64(Rfc7515Y); }

// QStringList::value gives an empty string for an index that does not exist, so a token with too
// few parts does not cause an out-of-range access here.
QString Part(const QString& token, int index) { return token.split(u'.').value(index); }

}  // namespace

TEST(SignedTokenTest, TheExampleOfRfc7515VerifiesAlsoWithBlanksAroundIt)
{
    const QByteArray expected("{\"iss\":\"joe\",\r\n \"exp\":1300819380,\r\n \"http://example.com/is_root\":true}");
    // The second form adds line ends, blanks and a tab in front, and a control character at the
    // end; all of them must be trimmed.
    for (const QString& token : {QString::fromLatin1(Rfc7515Token),
                                 QStringLiteral("\r\n \t") + QString::fromLatin1(Rfc7515Token) + QStringLiteral(" \n\x01")}) {
        QByteArray payload("stale");
        EXPECT_TRUE(TSignedToken::VerifyToken(token, Rfc7515Key(), payload));
        EXPECT_EQ(payload, expected);
    }
    // The signature is over the texts as they stand: r||s of the example.
    const QString token = QString::fromLatin1(Rfc7515Token);
    // The signature covers the encoded header and payload with the dot between them, not the
    // decoded bytes.
    const QByteArray input = (Part(token, 0) + u'.' + Part(token, 1)).toLatin1();
    QByteArray signature;
    ASSERT_TRUE(TSignedToken::TryBase64UrlDecode(Part(token, 2), signature));
    EXPECT_TRUE(TSignedToken::Verify(input, signature, Rfc7515Key()));
    // Verify takes its input byte for byte. The blank that VerifyToken would trim from the end of
    // a token breaks the signature here.
    EXPECT_FALSE(TSignedToken::Verify(input + ' ', signature, Rfc7515Key()));
}

TEST(SignedTokenTest, TokensSignedByTheOpensslCommandLineVerifyAndTheirDerSignatureDoesNot)
{
    QTemporaryDir dir;
    // The name prime256v1 is OpenSSL's name for the P-256 curve.
    ASSERT_TRUE(RunTool(QStringLiteral("openssl"),
                        {QStringLiteral("ecparam"), QStringLiteral("-name"), QStringLiteral("prime256v1"),
                         QStringLiteral("-genkey"), QStringLiteral("-noout"), QStringLiteral("-out"),
                         QStringLiteral("key.pem")},
                        dir.path()));
    ASSERT_TRUE(RunTool(QStringLiteral("openssl"),
                        {QStringLiteral("ec"), QStringLiteral("-in"), QStringLiteral("key.pem"), QStringLiteral("-pubout"),
                         QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), QStringLiteral("pub.der")},
                        dir.path()));
    // The public key's DER ends with the uncompressed point 04 || X || Y.
    const QByteArray spki = ReadFileBytes(dir.filePath(QStringLiteral("pub.der")));
    ASSERT_EQ(spki.right(65).at(0), '\x04');
    // Drops the leading 04 and keeps the 64 bytes of X and Y.
    const QByteArray key = spki.right(64);

    // Letters outside ASCII show that the payload comes back as the same UTF-8 bytes.
    const QByteArray payload = QStringLiteral("{\"tytuł\":\"Składki 2024\",\"n\":1}").toUtf8();
    const QString input = Base64Url(QByteArrayLiteral("{\"alg\":\"ES256\",\"typ\":\"JWT\"}")) + u'.' + Base64Url(payload);
    QFile in(dir.filePath(QStringLiteral("input.txt")));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    // Written without a line end, because openssl signs the bytes of the file exactly and one more
    // byte would make the signature belong to a different input.
    in.write(input.toLatin1());
    in.close();
    ASSERT_TRUE(RunTool(QStringLiteral("openssl"),
                        {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), QStringLiteral("key.pem"),
                         QStringLiteral("-out"), QStringLiteral("sig.der"), QStringLiteral("input.txt")},
                        dir.path()));
    const QByteArray der = ReadFileBytes(dir.filePath(QStringLiteral("sig.der")));
    // The command line writes the signature as a DER sequence of two integers, whose length
    // varies; a token needs r and s at a fixed 32 bytes each.
    const QByteArray raw = DerSignatureToRaw(der);
    ASSERT_EQ(raw.size(), 64) << der.toHex().toStdString();

    QByteArray out;
    EXPECT_TRUE(TSignedToken::VerifyToken(input + u'.' + Base64Url(raw), key, out));
    EXPECT_EQ(out, payload);
    // OpenSSL's own DER form is not the JWS form.
    EXPECT_FALSE(TSignedToken::VerifyToken(input + u'.' + Base64Url(der), key, out));
    // The variable still held the payload of the successful call, so this shows that a failure
    // clears it.
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(TSignedToken::Verify(input.toLatin1(), der, key));
}

TEST(SignedTokenTest, TokensOfTheIndependentPythonSignerVerifyOnlyWithTheirKey)
{
    const QByteArray fixture =
        ReadFileBytes(QStringLiteral(PELVO_SOURCE_DIR "/tests/data/messages/python_tokens.json"));
    const QJsonObject root = QJsonDocument::fromJson(fixture).object();
    const QByteArray key = QByteArray::fromHex(root.value(QStringLiteral("publicKey")).toString().toLatin1());
    // Also stops the test when the fixture cannot be read: the file helper then returns no bytes,
    // the JSON object is empty and the key has length 0.
    ASSERT_EQ(key.size(), 64);
    const QJsonArray tokens = root.value(QStringLiteral("tokens")).toArray();
    // Without this check an empty or renamed array would let the loop run zero times and the test
    // pass.
    ASSERT_EQ(tokens.size(), 5);
    for (const QJsonValue& v : tokens) {
        const QJsonObject t = v.toObject();
        SCOPED_TRACE(t.value(QStringLiteral("name")).toString().toStdString());
        QByteArray payload;
        EXPECT_EQ(TSignedToken::VerifyToken(t.value(QStringLiteral("token")).toString(), key, payload),
                  t.value(QStringLiteral("valid")).toBool());
        // Checked for refused tokens too. Since a failure empties the payload, their entry has to
        // hold an empty payloadHex or none.
        EXPECT_EQ(payload, QByteArray::fromHex(t.value(QStringLiteral("payloadHex")).toString().toLatin1()));
    }
}

TEST(SignedTokenTest, MalformedOrWronglySignedTokensGiveFalseWithoutAnException)
{
    TTestSigner signer;
    const QByteArray key = signer.PublicKey();
    const QString good = signer.Token(QByteArrayLiteral("{\"a\":1}"));
    const QString h = Part(good, 0), p = Part(good, 1), s = Part(good, 2);
    // The 15 bytes of the header encode to 20 characters, so appending one letter gives 21, a
    // length that no base64 text can have.
    ASSERT_EQ(h.size() % 4, 0);  // {"alg":"ES256"} is 20 characters: one more gives a remainder of 1
    QString tamperedPayload = p;
    // Swaps one letter for another of the same alphabet, so the part still decodes and the
    // signature is what fails.
    tamperedPayload[2] = tamperedPayload[2] == u'A' ? u'B' : u'A';
    QString plusInSignature = s, slashInSignature = s;
    // Plus and slash belong to the standard base64 alphabet; the URL form uses minus and
    // underscore in their place.
    plusInSignature[5] = u'+';
    slashInSignature[5] = u'/';
    const QString derSignature = Base64Url(signer.SignDer((h + u'.' + p).toLatin1()));
    // One byte short of r and s together, to show that a signature is not padded to its length.
    const QByteArray rawShort = DerSignatureToRaw(signer.SignDer((h + u'.' + p).toLatin1())).left(63);

    // The cases with a wrong header are properly signed with the right key, so the header alone
    // can make them fail. The padding case adds the two signs that padded base64 would really have
    // here, as the payload part has 10 characters.
    const struct {
        const char* name;
        QString token;
    } cases[] = {
        {"empty", QString()},
        {"one part", h},
        {"two parts", h + u'.' + p},
        {"four parts", good + QStringLiteral(".eA")},
        {"ends in a dot", good + u'.'},
        {"space inside a part", h + u'.' + p.left(3) + u' ' + p.mid(3) + u'.' + s},
        {"line break inside", h + QStringLiteral(".\n") + p + u'.' + s},
        {"padding", h + u'.' + p + QStringLiteral("==.") + s},
        {"plus", h + u'.' + p + u'.' + plusInSignature},
        {"slash", h + u'.' + p + u'.' + slashInSignature},
        {"length 1 modulo 4", h + QStringLiteral("A.") + p + u'.' + s},
        {"non-ASCII letter", h + u'.' + p + QStringLiteral("ą.") + s},
        {"changed payload", h + u'.' + tamperedPayload + u'.' + s},
        {"DER signature", h + u'.' + p + u'.' + derSignature},
        {"63-byte signature", h + u'.' + p + u'.' + Base64Url(rawShort)},
        {"empty signature", h + u'.' + p + u'.'},
        {"alg in lower case", signer.Token("{}", "{\"alg\":\"es256\"}")},
        {"alg missing", signer.Token("{}", "{\"typ\":\"JWT\"}")},
        {"alg a number", signer.Token("{}", "{\"alg\":256}")},
        {"alg of another algorithm", signer.Token("{}", "{\"alg\":\"none\"}")},
        {"header an array", signer.Token("{}", "[{\"alg\":\"ES256\"}]")},
        {"header invalid JSON", signer.Token("{}", "{\"alg\":\"ES256\"")},
        {"header not UTF-8", signer.Token("{}", "{\"alg\":\"ES256\",\"x\":\"\xff\"}")},
        {"signed with another key", TTestSigner().Token("{\"a\":1}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray payload("stale");
        // Starts as true, and the payload as old text, so a call that throws or leaves either one
        // untouched fails the checks below.
        bool result = true;
        EXPECT_NO_THROW(result = TSignedToken::VerifyToken(c.token, key, payload));
        EXPECT_FALSE(result);
        EXPECT_TRUE(payload.isEmpty());
    }

    // Further header members are allowed, and an empty payload is a payload.
    QByteArray payload("stale");
    EXPECT_TRUE(TSignedToken::VerifyToken(signer.Token("{\"x\":1}", "{\"typ\":\"JWT\",\"alg\":\"ES256\",\"kid\":\"k1\"}"),
                                          key, payload));
    EXPECT_EQ(payload, QByteArray("{\"x\":1}"));
    // An empty payload leaves nothing between the two dots, which is valid, unlike the empty
    // signature in the table above.
    EXPECT_TRUE(TSignedToken::VerifyToken(signer.Token(QByteArray()), key, payload));
    EXPECT_TRUE(payload.isEmpty());
}

TEST(SignedTokenTest, AKeyOfTheWrongLengthOrOffTheCurveRaises)
{
    TTestSigner signer;
    const QString token = signer.Token("{}");
    QByteArray payload;
    const QByteArray key = signer.PublicKey();

    // The length is checked before the token is looked at.
    ExpectErrorMessage<ESignedTokenError>(
        [&] { TSignedToken::VerifyToken(QStringLiteral("abc"), '\x04' + key, payload); },
        QStringLiteral("Nieprawidłowa długość klucza publicznego: 65 (oczekiwano 64 bajtów)."));
    ExpectErrorMessage<ESignedTokenError>([&] { TSignedToken::VerifyToken(token, QByteArray(), payload); },
                                          QStringLiteral("Nieprawidłowa długość klucza publicznego: 0 (oczekiwano 64 bajtów)."));
    // The signature has the right length of 64 bytes, so the key, cut down to its X half, is the
    // only thing left to object to.
    ExpectErrorMessage<ESignedTokenError>([&] { TSignedToken::Verify("x", QByteArray(64, 1), key.left(32)); },
                                          QStringLiteral("Nieprawidłowa długość klucza publicznego: 32 (oczekiwano 64 bajtów)."));

    QByteArray offCurve = key;
    // Flips the lowest bit of Y. At most two Y values belong to one X on the curve, so the changed
    // point lies off it, apart from a negligible chance.
    offCurve[63] = char(offCurve[63] ^ 1);
    // Fixes the wording and the eight hex digits but leaves the value of the code open.
    const QRegularExpression curveMessage(
        QStringLiteral("^Nieprawidłowy klucz podpisu \\(punkt spoza krzywej P-256\\), kod 0x[0-9A-F]{8}\\.$"));
    // Coordinates made of 0xFF bytes are larger than the prime of the P-256 field, so they are out
    // of range even before the curve equation matters.
    for (const QByteArray& bad : {offCurve, QByteArray(64, '\0'), QByteArray(64, '\xff')}) {
        SCOPED_TRACE(bad.toHex().toStdString());
        try {
            TSignedToken::VerifyToken(token, bad, payload);
            ADD_FAILURE() << "no error";
        } catch (const ESignedTokenError& e) {
            EXPECT_TRUE(curveMessage.match(e.message()).hasMatch()) << e.message().toStdString();
        }
        // A malformed token is refused before the key is imported.
        EXPECT_FALSE(TSignedToken::VerifyToken(QStringLiteral("a.b"), bad, payload));
        // A signature of 70 bytes is refused for its length before the key is used, so the bad key
        // raises nothing here.
        EXPECT_FALSE(TSignedToken::Verify("x", QByteArray(70, 1), bad));
    }
}

TEST(SignedTokenTest, Base64UrlDecodingIsStrict)
{
    // Two characters carry 12 bits, enough for one byte, and three carry 18, enough for two. A
    // single character left over has only 6 bits and cannot form a byte, so lengths 1 and 5 fail.
    // Padding, the standard alphabet and blanks or line ends are refused, not skipped.
    const struct {
        QString text;
        bool ok;
        QByteArray data;
    } cases[] = {
        {QString(), true, QByteArray()},
        {QStringLiteral("QQ"), true, QByteArray("A")},
        {QStringLiteral("QUI"), true, QByteArray("AB")},
        {QStringLiteral("QUJD"), true, QByteArray("ABC")},
        {QStringLiteral("-_-_"), true, QByteArray::fromHex("fbffbf")},  // "+/+/" in standard Base64
        {QStringLiteral("Q"), false, {}},
        {QStringLiteral("QUJDR"), false, {}},
        {QStringLiteral("QQ=="), false, {}},
        {QStringLiteral("QUI="), false, {}},
        {QStringLiteral("+/+/"), false, {}},
        {QStringLiteral("QU I"), false, {}},
        {QStringLiteral("QUI\n"), false, {}},
        {QStringLiteral("QUJ\x01"), false, {}},
        {QStringLiteral("QUJł"), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QByteArray data("stale");
        EXPECT_EQ(TSignedToken::TryBase64UrlDecode(c.text, data), c.ok);
        // For a refused text the expected data is empty, so old content must not survive a
        // failure.
        EXPECT_EQ(data, c.data);
    }
}

TEST(SignedTokenTest, VerificationsOnSeveralThreadsAtOnceKeepTheirOwnResults)
{
    TTestSigner signer;
    const QByteArray key = signer.PublicKey();
    const QString good = signer.Token("{\"ok\":true}");
    // Joins the header and payload of one token to the signature of another. Every part is well
    // formed, so the refusal has to come from the signature check itself and not from an early
    // test of the form.
    const QString bad = signer.Token("{\"ok\":true}", "{\"alg\":\"ES256\",\"k\":1}").section(u'.', 0, 1) + u'.'
                        + Part(good, 2);
    // Raised by several threads at once, so it has to be atomic. It counts rounds with a wrong
    // result, and the main thread makes the one assertion at the end.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Four threads with 25 rounds each give 100 rounds, each checking one good and one bad token
    // against the same key.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                QByteArray payload;
                if (!TSignedToken::VerifyToken(good, key, payload) || TSignedToken::VerifyToken(bad, key, payload))
                    ++wrong;
            }
        });
    // The threads use the key, the tokens and the counter by reference, so all must finish before
    // the counter is read and these locals go away.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}
