#pragma once
// Signing certificates for the tests, made by the openssl command line in a
// temporary folder: a self-signed RSA-2048 or ECDSA P-256 certificate with
// its key, and the PKCS#12 file of both protected by a password.

#include "tests/common/ExternalTool.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct TTestSigningCertificate {
    QString Folder;
    QString CertPem;   // the certificate, PEM
    QString KeyPem;    // the private key, PEM
    QString P12;       // both, PKCS#12 with Password
    QString Password;
    QString Error;     // what failed, empty on success
};

inline bool RunOpenssl(const QString& folder, const QStringList& arguments, QString& error)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    TestTools::RequireTool(QStringLiteral("openssl"));
    p.start(QStringLiteral("openssl"), arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QStringLiteral("openssl %1: %2").arg(arguments.join(u' '), QString::fromUtf8(p.readAll()));
        return false;
    }
    return true;
}

// `ecdsa` chooses P-256, else RSA-2048. The serial number is 256.
inline TTestSigningCertificate MakeSigningCertificate(const QString& folder, const QString& name, bool ecdsa,
                                                      const QString& commonName = QStringLiteral("Jan Kowalski"),
                                                      const QString& password = QStringLiteral("Hasło-1 ąę"))
{
    TTestSigningCertificate c;
    c.Folder = folder;
    c.CertPem = QDir(folder).filePath(name + QStringLiteral(".crt"));
    c.KeyPem = QDir(folder).filePath(name + QStringLiteral(".key"));
    c.P12 = QDir(folder).filePath(name + QStringLiteral(".p12"));
    c.Password = password;
    QStringList req{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-nodes"), QStringLiteral("-newkey")};
    if (ecdsa)
        req << QStringLiteral("ec") << QStringLiteral("-pkeyopt") << QStringLiteral("ec_paramgen_curve:prime256v1");
    else
        req << QStringLiteral("rsa:2048");
    req << QStringLiteral("-keyout") << c.KeyPem << QStringLiteral("-out") << c.CertPem << QStringLiteral("-subj")
        << QStringLiteral("/C=PL/O=Firma & Syn Sp. z o.o./CN=%1").arg(commonName) << QStringLiteral("-utf8")
        << QStringLiteral("-set_serial") << QStringLiteral("256");
    req << QStringLiteral("-days") << QStringLiteral("30");
    if (!RunOpenssl(folder, req, c.Error))
        return c;
    RunOpenssl(folder,
               {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), c.KeyPem,
                QStringLiteral("-in"), c.CertPem, QStringLiteral("-out"), c.P12, QStringLiteral("-passout"),
                QStringLiteral("pass:") + password},
               c.Error);
    return c;
}
