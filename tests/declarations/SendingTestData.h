#pragma once
// What the sending tests send: a PIT-4R for 2025 of company 1 with the
// owner's authorising data, into a send history on a SQLite file of the
// test's own, and a transport that posts to a test's own gateway on
// 127.0.0.1 whatever address the gateway meant.

#include "EDeclarationStub.h"
#include "core/uDataModule.h"
#include "declarations/uEDeclarationSending.h"
#include "tests/common/CompanyTestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

inline TPelvoSendRequest SendingTestRequest()
{
    TPelvoSendRequest request;
    request.CompanyId = 1;
    request.Document = QStringLiteral("PIT-4R");
    request.Year = 2025;
    request.Xml = TFormShape().Xml();
    return request;
}

inline TJpkAuthData SendingTestOwner()
{
    TJpkAuthData owner;
    owner.Nip = QStringLiteral("5260250274");
    owner.FirstName = QStringLiteral("Jan");
    owner.LastName = QStringLiteral("Kowalski");
    owner.BirthDate = QDate(1970, 5, 1);
    return owner;
}

// Plain HTTP or HTTPS to `url` with the test's own time-outs and, when
// given, the cancel token of a window.
class TPeerTransport : public IEDeclarationTransport {
public:
    TPeerTransport(QString url, int connectMs, int responseMs, THttpCancelPtr cancel = {})
        : FUrl(std::move(url)), FHttp({}, std::move(cancel))
    {
        FHttp.SetTimeouts(connectMs, responseMs);
    }
    QString Post(const QString&, const QString& soapAction, const QString& envelope, int& httpStatus) override
    {
        return FHttp.Post(FUrl, soapAction, envelope, httpStatus);
    }

private:
    QString FUrl;
    TEDeclarationHttpTransport FHttp;
};

// A send history on a SQLite file with company 1 and the form to send.
class TSendHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenCompanyTestDatabase(Db, Dir, QStringLiteral("s.db"), QStringLiteral("A"), QStringLiteral("5260250274"));
        if (HasFatalFailure())
            return;
        Sends.CreateSchema();
    }

    QTemporaryDir Dir;
    TdmDatabase Db;
    TPayerSendRepository Sends{&Db};
    TPelvoSendRequest Request = SendingTestRequest();
    TJpkAuthData Owner = SendingTestOwner();
};
