#pragma once
// What the messages tests share: base64url text, OpenSSL's DER signatures
// turned into the raw r||s form of JWS, a P-256 signer with a fresh key, the
// openssl command line, and a messages store in a temporary SQLite file.

#include "tests/common/ExternalTool.h"
#include "core/uDataModule.h"
#include "core/uDbMigrator.h"
#include "messages/uAppMessage.h"
#include "messages/uAppMessageRepository.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << b.toHex().toStdString(); }

inline QString Base64Url(const QByteArray& data)
{
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// SEQUENCE { INTEGER r, INTEGER s } as r then s, 32 big-endian bytes each.
// P-256 signatures are short enough for one-byte lengths. Empty when the
// bytes are not such a sequence.
inline QByteArray DerSignatureToRaw(const QByteArray& der)
{
    if (der.size() < 8 || uchar(der[0]) != 0x30 || uchar(der[1]) != der.size() - 2)
        return {};
    QByteArray raw;
    qsizetype at = 2;
    for (int part = 0; part < 2; ++part) {
        if (at + 2 > der.size() || uchar(der[at]) != 0x02)
            return {};
        const int length = uchar(der[at + 1]);
        QByteArray value = der.mid(at + 2, length);
        at += 2 + length;
        while (value.size() > 32 && value.startsWith('\0'))
            value.remove(0, 1);
        if (value.size() > 32)
            return {};
        raw += QByteArray(32 - value.size(), '\0') + value;
    }
    return at == der.size() ? raw : QByteArray();
}

// A fresh P-256 key that signs in-process through OpenSSL.
class TTestSigner {
public:
    TTestSigner() : FKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")) {}
    ~TTestSigner() { EVP_PKEY_free(FKey); }
    TTestSigner(const TTestSigner&) = delete;
    TTestSigner& operator=(const TTestSigner&) = delete;

    // X then Y.
    QByteArray PublicKey() const
    {
        unsigned char point[65];
        size_t length = 0;
        if (EVP_PKEY_get_octet_string_param(FKey, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &length) != 1
            || length != 65)
            return {};
        return QByteArray(reinterpret_cast<const char*>(point) + 1, 64);
    }
    QByteArray SignDer(const QByteArray& data) const
    {
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        size_t length = 0;
        QByteArray der;
        if (EVP_DigestSignInit_ex(md, nullptr, "SHA256", nullptr, nullptr, FKey, nullptr) == 1
            && EVP_DigestSign(md, nullptr, &length, reinterpret_cast<const unsigned char*>(data.constData()),
                              size_t(data.size())) == 1) {
            der.resize(qsizetype(length));
            if (EVP_DigestSign(md, reinterpret_cast<unsigned char*>(der.data()), &length,
                               reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) == 1)
                der.resize(qsizetype(length));
            else
                der.clear();
        }
        EVP_MD_CTX_free(md);
        return der;
    }
    QString Token(const QByteArray& payload, const QByteArray& header = QByteArrayLiteral("{\"alg\":\"ES256\"}")) const
    {
        const QString input = Base64Url(header) + u'.' + Base64Url(payload);
        return input + u'.' + Base64Url(DerSignatureToRaw(SignDer(input.toLatin1())));
    }
    // A signed page of the messages service.
    QString Page(const QJsonObject& payload) const { return Token(QJsonDocument(payload).toJson(QJsonDocument::Compact)); }

private:
    EVP_PKEY* FKey;
};

// The payload of one page: product, since, revision, more and messages.
inline QJsonObject PagePayload(const QString& product, qint64 since, qint64 revision, bool more,
                               const QJsonArray& messages)
{
    return QJsonObject{{QStringLiteral("product"), product},
                       {QStringLiteral("since"), since},
                       {QStringLiteral("revision"), revision},
                       {QStringLiteral("more"), more},
                       {QStringLiteral("messages"), messages}};
}

inline QJsonObject MessageJson(int id, qint64 revision, const QString& title,
                               const QString& publishedAt = QStringLiteral("2024-03-01T09:00:00Z"))
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("revision"), revision},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("category"), QStringLiteral("Poradnik")},
                       {QStringLiteral("publishedAt"), publishedAt},
                       {QStringLiteral("content"), QStringLiteral("Treść ") + title}};
}

// Runs a command-line tool in a folder; false (with a test failure naming
// its output) when it cannot start or ends with an error.
inline bool RunTool(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    TestTools::RequireTool(program);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ' ' << arguments.join(u' ').toStdString() << ": "
                      << process.readAll().toStdString() << process.errorString().toStdString();
        return false;
    }
    return true;
}

inline QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A messages store in a SQLite file of a temporary folder that the fixture
// removes. The schema step sits in the program's registry, as the module
// registry puts it there at start.
class TMessagesDatabase {
public:
    TMessagesDatabase()
    {
        if (!TDbMigrator::Global().HasModule(QStringLiteral("Wiadomosci")))
            RegisterMessageSchemaSteps(TDbMigrator::Global());
        Db = std::make_unique<TdmDatabase>();
        if (!Db->ConnectByString(QStringLiteral("Provider Name=SQLite;Database=")
                                 + Dir.filePath(QStringLiteral("Pelvo.db"))))
            ADD_FAILURE() << Db->LastError().toStdString();
    }
    std::unique_ptr<TAppMessageRepository> NewRepository(const QString& product = QStringLiteral("QIR_PELVO"))
    {
        auto repository = std::make_unique<TAppMessageRepository>(Db.get(), product);
        repository->CreateSchema();
        return repository;
    }

    QTemporaryDir Dir;
    std::unique_ptr<TdmDatabase> Db;
};
