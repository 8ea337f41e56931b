/*
 * Builds a working PKCS#11 token and hands the test what was put on it. Create runs the steps in a
 * fixed order: configuration file, environment variable, certificates, token, keys, and last the
 * certificate objects. The tool runs as a child process and the module is loaded into this one,
 * but both find the same token through the environment variable. Each step returns false at the
 * first failure and leaves the reason in Error, so a test checks the result of Create and prints
 * Error.
 */
#pragma once
// A SoftHSM2 token for the tests, in a temporary folder of the test's own
// (SOFTHSM2_CONF points there): initialised with softhsm2-util, an RSA-2048
// and a P-256 key made by openssl imported with softhsm2-util --import, and
// their certificates put on the token through the module (C_CreateObject).
// A third certificate goes on the token without any key.

#include "tests/common/ExternalTool.h"
#include "platform/uKsefPkcs11.h"
#include "tests/common/TestSigningCertificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>

#include <openssl/x509.h>
#include <p11-kit/pkcs11.h>

#include <tuple>

// Shared by the existence check, the path given to the program and the direct load in
// putCertificates, so all three mean the same library.
inline const QString SoftHsmModule = QStringLiteral("/usr/lib/softhsm/libsofthsm2.so");

// The certificates hold file paths, which are read only when needed: KeyPem goes to the tool and
// CertPem is opened by DerOf. The folder given to Create must therefore exist as long as they are
// used.
struct TSoftHsmToken {
    // The imports find the token by this label, so it has to be the one given to --init-token.
    QString Label = QStringLiteral("Karta testowa");
    QString Pin = QStringLiteral("1234");
    TTestSigningCertificate Rsa;    // CKA_ID 01
    TTestSigningCertificate Ec;     // CKA_ID 02
    TTestSigningCertificate Alone;  // CKA_ID 03, no key on the token
    QString Error;

    // True when SoftHSM2 (its tool and its module) is there; otherwise a test
    // failure names what is missing.
    static bool Available()
    {
        // Both checks run before the result is formed, so one run reports a missing tool and a
        // missing module together.
        const bool tool = !TestTools::RequireTool(QStringLiteral("softhsm2-util")).isEmpty();
        const bool module = QFile::exists(SoftHsmModule);
        if (!module)
            ADD_FAILURE() << "Brak modułu SoftHSM2 " << QString(SoftHsmModule).toStdString()
                          << " (pakiet softhsm2; ./test.sh instaluje go sam).";
        return tool && module;
    }

    // Builds the token in `folder`; false with Error on failure. The
    // program's module is reset first (SoftHSM reads its token folder when
    // initialised) and pointed at SoftHSM.
    bool Create(const QString& folder)
    {
        ResetPkcs11Module();
        SetPkcs11ModulePath(SoftHsmModule);
        const QString tokens = folder + QStringLiteral("/tokens");
        QDir().mkpath(tokens);
        const QString conf = folder + QStringLiteral("/softhsm2.conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("softhsm2.conf"));
        f.write(QStringLiteral("directories.tokendir = %1\nobjectstore.backend = file\nlog.level = ERROR\n")
                    .arg(tokens)
                    .toUtf8());
        // Closing flushes the text to disk before the tool or the module reads it.
        f.close();
        // Must come before the first softhsm call and before C_Initialize: child processes inherit
        // the variable and the module reads it in this process. It stays set after Create returns.
        qputenv("SOFTHSM2_CONF", QFile::encodeName(conf));

        Rsa = MakeSigningCertificate(folder, QStringLiteral("rsa"), false, QStringLiteral("Jan Kowalski"));
        Ec = MakeSigningCertificate(folder, QStringLiteral("ec"), true, QStringLiteral("Ewa Nowak"));
        Alone = MakeSigningCertificate(folder, QStringLiteral("sam"), true, QStringLiteral("Bez Klucza"));
        for (const auto* c : {&Rsa, &Ec, &Alone})
            if (!c->Error.isEmpty())
                return fail(c->Error);
        if (!softhsm({QStringLiteral("--init-token"), QStringLiteral("--free"), QStringLiteral("--label"), Label,
                      QStringLiteral("--pin"), Pin, QStringLiteral("--so-pin"), QStringLiteral("87654321")}))
            return false;
        // Alone is left out here on purpose. It gets only a certificate object, so a test can meet
        // a certificate that has no matching key.
        for (const auto& [c, id, name] : {std::tuple{&Rsa, "01", "Podpis RSA"}, std::tuple{&Ec, "02", "Podpis EC"}})
            if (!softhsm({QStringLiteral("--import"), c->KeyPem, QStringLiteral("--token"), Label,
                          QStringLiteral("--label"), QString::fromUtf8(name), QStringLiteral("--id"),
                          QString::fromLatin1(id), QStringLiteral("--pin"), Pin}))
                return false;
        // These one-byte ids are the binary form of the hex text given to --import: "01" there is
        // the byte 0x01 here. The equal CKA_ID is what ties a certificate to its key.
        return putCertificates({{&Rsa, "\x01"}, {&Ec, "\x02"}, {&Alone, "\x03"}});
    }

    // Cuts the Base64 text out of the PEM file and decodes it. An unreadable file gives an empty
    // array, which putCertificates then rejects because no certificate can be parsed from it.
    static QByteArray DerOf(const TTestSigningCertificate& c)
    {
        QFile pem(c.CertPem);
        if (!pem.open(QIODevice::ReadOnly))
            return {};
        const QByteArray text = pem.readAll();
        // The first "-----\n" ends the BEGIN line. With "-----BEGIN CERTIFICATE-----" it is found
        // at 22, and adding its 6 characters gives 28, the first Base64 character. The decoder
        // skips the line breaks inside.
        const int begin = text.indexOf("-----\n") + 6;
        const int end = text.indexOf("-----END");
        return QByteArray::fromBase64(text.mid(begin, end - begin));
    }

private:
    bool fail(const QString& what)
    {
        Error = what;
        return false;
    }

    // Waits without a time limit. A tool that cannot start, crashes or returns a non-zero code is
    // a failure, and Error then holds the first argument and the tool's merged output, but not the
    // PINs among the other arguments.
    bool softhsm(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        TestTools::RequireTool(QStringLiteral("softhsm2-util"));
        p.start(QStringLiteral("softhsm2-util"), arguments);
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fail(QStringLiteral("softhsm2-util %1: %2").arg(arguments.first(), QString::fromUtf8(p.readAll())));
        return true;
    }

    // Talks to the module directly, through its function list. C_Initialize also refuses a module
    // already initialised in this process, which is why Create resets the program's module first.
    bool putCertificates(const QList<QPair<const TTestSigningCertificate*, const char*>>& certificates)
    {
        QLibrary library(SoftHsmModule);
        auto getList = reinterpret_cast<CK_C_GetFunctionList>(library.resolve("C_GetFunctionList"));
        CK_FUNCTION_LIST_PTR f = nullptr;
        if (!getList || getList(&f) != CKR_OK || f->C_Initialize(nullptr) != CKR_OK)
            return fail(QStringLiteral("C_Initialize"));
        bool ok = false;
        CK_SLOT_ID slotIds[8];
        // Goes in as the room in slotIds and comes back as the number of slots. More than eight
        // would make C_GetSlotList return an error, which ends in the common message below.
        CK_ULONG count = 8;
        CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
        if (f->C_GetSlotList(CK_TRUE, slotIds, &count) == CKR_OK && count > 0 &&
            f->C_OpenSession(slotIds[0], CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session) == CKR_OK) {
            QByteArray pin = Pin.toUtf8();
            // From here on ok is only ever lowered, so a failed login cannot be hidden by later
            // steps.
            ok = f->C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(pin.data()), CK_ULONG(pin.size())) == CKR_OK;
            for (const auto& [c, id] : certificates) {
                QByteArray der = DerOf(*c);
                // d2i_X509 moves the pointer it is given, so it gets this separate one and der
                // still serves whole as CKA_VALUE.
                const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
                X509* x509 = d2i_X509(nullptr, &p, long(der.size()));
                unsigned char* subjectDer = nullptr;
                // With a null target OpenSSL allocates the buffer, which OPENSSL_free releases
                // below. The name belongs to x509, so it is encoded before X509_free.
                const int subjectLength = x509 ? i2d_X509_NAME(X509_get_subject_name(x509), &subjectDer) : -1;
                X509_free(x509);
                if (subjectLength <= 0) {
                    ok = false;
                    break;
                }
                CK_OBJECT_CLASS cls = CKO_CERTIFICATE;
                CK_CERTIFICATE_TYPE type = CKC_X_509;
                CK_BBOOL yes = CK_TRUE;
                QByteArray label = QFileInfo(c->CertPem).baseName().toUtf8();
                // The entries only point at the locals above, which must live until C_CreateObject
                // returns. CKA_TOKEN keeps the object after the session closes and needs the
                // read-write session opened above.
                CK_ATTRIBUTE attributes[] = {
                    {CKA_CLASS, &cls, sizeof cls},
                    {CKA_CERTIFICATE_TYPE, &type, sizeof type},
                    {CKA_TOKEN, &yes, sizeof yes},
                    {CKA_ID, const_cast<char*>(id), 1},
                    {CKA_LABEL, label.data(), CK_ULONG(label.size())},
                    {CKA_SUBJECT, subjectDer, CK_ULONG(subjectLength)},
                    {CKA_VALUE, der.data(), CK_ULONG(der.size())},
                };
                CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
                const CK_RV rv = f->C_CreateObject(session, attributes, sizeof attributes / sizeof *attributes, &object);
                OPENSSL_free(subjectDer);
                if (rv != CKR_OK) {
                    ok = false;
                    // Return codes are printed in hex, as the PKCS#11 headers list them: 19
                    // appears as 0x13.
                    Error = QStringLiteral("C_CreateObject: 0x%1").arg(qulonglong(rv), 0, 16);
                    break;
                }
            }
            f->C_Logout(session);
            f->C_CloseSession(session);
        }
        // Leaves the module uninitialised, so that the program can initialise it itself
        // afterwards.
        f->C_Finalize(nullptr);
        // Keeps the more exact C_CreateObject message when there is one.
        if (!ok && Error.isEmpty())
            Error = QStringLiteral("SoftHSM: no slot or login");
        return ok;
    }
};
