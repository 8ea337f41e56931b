// A declaration leaves once, whatever the network does: the sending routine
// against gateways on 127.0.0.1 that misbehave, with the send history on a
// SQLite file. Each case counts the requests that reached the gateway, reads
// the history row afterwards and the message the clerk gets. Then the
// receipt check, a program killed while it waits, and two connections
// sending one original at once.

#include "declarations/uEDeclarationSending.h"

#include "SendingTestData.h"
#include "base/uDateTexts.h"
#include "core/uDataModule.h"
#include "tests/common/CompanyTestDatabase.h"
#include "tests/common/MisbehavingHttpPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The answers are built as UTF-8 bytes because the scripts below work in bytes: a cut position
// found with indexOf on this result can go into a script unchanged.
QByteArray SendAnswer(const TGatewayReply& reply) { return reply.Body(QStringLiteral("sendUnsignDocument")).toUtf8(); }
QByteArray UpoAnswer(const TGatewayReply& reply) { return reply.Body(QStringLiteral("requestUPO")).toUtf8(); }

// Sends, Request, Owner and Dir come from the base fixture. The tests change Request in place, and
// SendThrough sends whatever it holds at that moment.
class EDeclarationNetwork : public TSendHistoryTest {
protected:
    // The refusal's message, or empty when the sending went.
    QString SendThrough(TPayerSendRepository& sends, IEDeclarationTransportPtr transport, qint32 acknowledged = 0)
    {
        // Only EPayerSendError counts as a refusal the clerk would read. Another exception leaves
        // this helper, and gtest then fails the test instead of comparing a message.
        try {
            // The last argument is the clerk's confirmation: the Id of the earlier row that
            // OpenSendQuestion reported. The default 0 stands for a sending nobody was asked
            // about, which must be refused while such a row is open.
            SendDeclaration(&sends, Request, edeProduction, TEDeclarationSendMethod::esmAuthData, Owner, nullptr, {},
                            QStringLiteral("kasia"), std::move(transport), acknowledged);
        } catch (const EPayerSendError& e) {
            return e.message();
        }
        return {};
    }
    // Tests that keep the request's own year pass 0 and still find its 2025 row, so 0 does not
    // narrow the list to a year.
    TPayerSends Rows(int year) const { return Sends.GetSends(1, year); }

};

// Added to the time limits of a case, so the elapsed check catches a sending that hangs and not a
// slow machine. With the 400 ms case the bound is 5000 + 400 + 30000 = 35400 ms.
constexpr qint64 GenerousMarginMs = 30000;
// The words that warn the clerk not to send again blindly. They are checked both ways: present
// when the document may have arrived, absent when the gateway gave a clear answer.
const QString MayHold = QStringLiteral("Bramka mogła otrzymać dokument");

TEST_F(EDeclarationNetwork, EveryMisbehaviourLeavesOneCopyAndARowThatSaysWhatIsKnown)
{
    // The state expected of the row. Each of the three helper predicates is compared with it, so a
    // row that counts as two states at once fails as well as one in the wrong state.
    enum TRow { rowNone, rowUnknown, rowRejected, rowInProgress };
    // The cut case ends this answer inside its status, yet expects REF-CUT in the row. That works
    // because the reference stands before the status in the body.
    const QByteArray withReference = SendAnswer(Reply(301, QStringLiteral("REF-CUT")));
    // A fault describes an error of the gateway and says nothing of the document, so the row must
    // stay unknown and not become rejected. Its faultstring has to reach the clerk after
    // "Szczegóły:".
    const QByteArray fault = GatewaySoap(QStringLiteral("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>"
                                                        "java.lang.NullPointerException: Cannot invoke "
                                                        "\"String.length()\"</faultstring></soapenv:Fault>"))
                                 .toUtf8();
    struct TCase {
        const char* Name;
        TPeerScript Script;
        // The limit for the answer, handed to the transport. The two timeout cases keep it short,
        // and their messages must quote the same number, 400 or 600 ms.
        int ResponseMs;
        TRow Row;
        // The reference the row must keep even when its state is unknown, since it is what a later
        // status query asks by.
        QString Reference;
        QString Message;  // the start of the refusal; empty: the sending went
        // False both for a clear refusal and for a sending that went, since the latter yields an
        // empty message.
        bool MayHoldDocument;
    };
    // The text "<ns:status>" has 11 characters, so a cut at its index + 12 leaves just the "3" of
    // 301, which must not be read as a status. The trickled answer keeps arriving and still has to
    // end in the timeout message, so the limit covers the whole answer and not the pause between
    // bytes. Status 999 is no refusal: the sending returns normally, and the row is unknown but
    // keeps its reference.
    const TCase cases[] = {
        {"closed after reading the request", {TPeerAct::paClose}, 5000, rowUnknown, {},
         QStringLiteral("Nie otrzymano pełnej odpowiedzi bramki e-Deklaracje Ministerstwa Finansów: serwer 127.0.0.1 "
                        "zamknął połączenie przed przesłaniem całej odpowiedzi."),
         true},
        {"no answer at all", {TPeerAct::paSilent}, 400, rowUnknown, {},
         QStringLiteral("Nie otrzymano pełnej odpowiedzi bramki e-Deklaracje Ministerstwa Finansów: upłynął czas "
                        "oczekiwania na odpowiedź (400 ms)."),
         true},
        {"the answer cut inside the status",
         {TPeerAct::paCut, 200, withReference, withReference.indexOf("<ns:status>") + 12}, 5000, rowUnknown,
         QStringLiteral("REF-CUT"), QStringLiteral("Nie otrzymano pełnej odpowiedzi bramki"), true},
        {"one byte at a time", {TPeerAct::paTrickle, 200, withReference, 0, 100}, 600, rowUnknown, {},
         QStringLiteral("Nie otrzymano pełnej odpowiedzi bramki e-Deklaracje Ministerstwa Finansów: upłynął czas "
                        "oczekiwania na odpowiedź (600 ms)."),
         true},
        {"an endless answer", {TPeerAct::paFlood, 200, {}, 0, 0, 50LL * 1024 * 1024}, 20000, rowUnknown, {},
         QStringLiteral("Nie otrzymano pełnej odpowiedzi bramki e-Deklaracje Ministerstwa Finansów: odpowiedź serwera "
                        "jest większa niż dopuszczalne 4 MB - przerwano jej odbiór."),
         true},
        {"a server error", {TPeerAct::paAnswer, 503, "Service Unavailable"}, 5000, rowUnknown, {},
         QStringLiteral("Bramka e-Deklaracje odpowiedziała kodem HTTP 503."), true},
        {"a proxy's page", {TPeerAct::paAnswer, 200, "<html><body>Strona zablokowana</body></html>"}, 5000, rowUnknown,
         {}, QStringLiteral("Zamiast odpowiedzi bramki e-Deklaracje przyszła strona HTML (kod HTTP 200), więc między "
                            "programem a bramką może stać serwer pośredniczący (proxy) lub strona logowania sieci"),
         true},
        {"a SOAP fault", {TPeerAct::paAnswer, 500, fault}, 5000, rowUnknown, {},
         QStringLiteral("Bramka e-Deklaracje zgłosiła błąd po swojej stronie i nie podała stanu dokumentu. Szczegóły: "
                        "java.lang.NullPointerException: Cannot invoke \"String.length()\"."),
         true},
        {"a status the program does not know", {TPeerAct::paAnswer, 200, SendAnswer(Reply(999, QStringLiteral("REF-999")))},
         5000, rowUnknown, QStringLiteral("REF-999"), {}, false},
        {"a refusal", {TPeerAct::paAnswer, 200, SendAnswer(Reply(401))}, 5000, rowRejected, {},
         QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: Weryfikacja negatywna"), false},
        {"taken in", {TPeerAct::paAnswer, 200, SendAnswer(Reply(301, QStringLiteral("REF-OK")))}, 5000, rowInProgress,
         QStringLiteral("REF-OK"), {}, false},
        // The gateway took the document but has not filed it yet.
        {"taken in, not filed yet", {TPeerAct::paAnswer, 200, SendAnswer(Reply(300, QStringLiteral("REF-300")))}, 5000,
         rowInProgress, QStringLiteral("REF-300"), {}, false},
    };
    // Each case sends for a year of its own, 2001 for the first and 2012 for the twelfth. With a
    // shared year the open row of one case would block the sending of the next.
    int year = 2000;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Request.Year = ++year;
        TMisbehavingHttpPeer peer(c.Script);
        QElapsedTimer clock;
        clock.start();
        const QString message = SendThrough(Sends, std::make_shared<TPeerTransport>(peer.Url(), 5000, c.ResponseMs));
        EXPECT_LT(clock.elapsed(), 5000 + c.ResponseMs + GenerousMarginMs);
        // Exactly one, so a silent repeat after a dropped connection or a timeout fails here. A
        // repeat could file the same declaration twice.
        EXPECT_EQ(peer.Requests(), 1);
        if (c.Message.isEmpty()) {
            EXPECT_EQ(message, QString());
        } else {
            EXPECT_TRUE(message.startsWith(c.Message)) << message.toStdString();
        }
        // Server texts are joined into sentences of the program. A detail that already ends in a
        // full stop must not get a second one.
        EXPECT_FALSE(message.contains(QStringLiteral(".."))) << message.toStdString();
        EXPECT_EQ(message.contains(MayHold), c.MayHoldDocument) << message.toStdString();
        const TPayerSends rows = Rows(year);
        // An assertion that stops the test, because rows[0] is read next and an empty list would
        // be indexed out of range.
        ASSERT_EQ(rows.size(), 1);
        const TPayerSend& row = rows[0];
        EXPECT_EQ(row.ReferenceId, c.Reference);
        EXPECT_EQ(TPayerSendHelper::IsUnknown(row), c.Row == rowUnknown) << row.Status;
        EXPECT_EQ(TPayerSendHelper::IsRejected(row), c.Row == rowRejected) << row.Status;
        EXPECT_EQ(TPayerSendHelper::IsInProgress(row), c.Row == rowInProgress) << row.Status;
        if (c.Row == rowUnknown) {
            EXPECT_TRUE(TPayerSendHelper::StatusText(row).startsWith(
                QStringLiteral("stan nieznany – sprawdź stan przed ponowną wysyłką")));
        }
        // A new original of a document the gateway may hold is asked about,
        // naming the row; the routine itself refuses it unasked.
        TPayerSend open;
        // OpenSendQuestion does two things: it returns the question for the clerk, empty when
        // there is nothing to ask, and fills open with the row in question. A rejected document
        // was not taken in, so it may be sent again without asking.
        const QString question = OpenSendQuestion(&Sends, Request, edeProduction, open);
        if (c.Row == rowRejected) {
            EXPECT_TRUE(question.isEmpty());
            continue;
        }
        EXPECT_EQ(open.Id, row.Id);
        // The clerk has to recognise the earlier sending, so the question carries its time and its
        // reference, or says outright that there is none.
        EXPECT_TRUE(question.contains(FormatAppDateTime(row.SentAt))) << question.toStdString();
        EXPECT_TRUE(question.contains(c.Reference.isEmpty() ? QStringLiteral("numer referencyjny: brak") : c.Reference));
        // This gateway would accept the document, so nothing but the program's own check can stop
        // the second sending. No row Id is passed to SendThrough, which makes it a sending nobody
        // confirmed.
        TMisbehavingHttpPeer second({TPeerAct::paAnswer, 200, SendAnswer(Reply(301, QStringLiteral("REF-2")))});
        EXPECT_TRUE(SendThrough(Sends, std::make_shared<TPeerTransport>(second.Url(), 5000, 5000))
                        .startsWith(QStringLiteral("Nie wysłano: w historii jest już PIT-4R za %1 r.").arg(year)));
        EXPECT_EQ(second.Requests(), 0);
        // The refused attempt must not leave a row of its own beside the first.
        EXPECT_EQ(Rows(year).size(), 1);
    }

    // A gateway nobody answers for: the request never left, nothing is kept.
    quint16 closedPort = 0;
    {
        // The peer lives just long enough to be given a port. When the block ends it is destroyed,
        // and a connection to that port is then refused.
        TMisbehavingHttpPeer gone({});
        closedPort = gone.Port();
    }
    Request.Year = ++year;
    const QString refused = SendThrough(
        Sends, std::make_shared<TPeerTransport>(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort), 5000, 5000));
    // The message is compared whole, so it cannot also carry the warning that the gateway may hold
    // the document. No connection was made, hence nothing can have arrived.
    EXPECT_EQ(refused, QStringLiteral("Brak połączenia z bramką e-Deklaracje Ministerstwa Finansów: serwer 127.0.0.1 "
                                      "odmówił połączenia albo jest nieosiągalny. Sprawdź połączenie z internetem; przy "
                                      "błędzie bezpiecznego połączenia (TLS) - ustawienia programu antywirusowego lub "
                                      "zapory."));
    // Unlike a connection closed after the request was read, a refused connection leaves no doubt.
    // A row kept here would make the clerk answer a needless question on the next try.
    EXPECT_TRUE(Rows(year).isEmpty());
}

// "Pobierz stan i UPO" on a row of unknown state: the document is called
// accepted only on a receipt of this sending that passes its check.
TEST_F(EDeclarationNetwork, OnlyACheckedReceiptOfThisSendingMakesItAccepted)
{
    // The same cut as above, one digit into the status. It leaves a row of unknown state that does
    // have a reference, which the status query below needs.
    const QByteArray cut = SendAnswer(Reply(301, QStringLiteral("REF-U")));
    {
        TMisbehavingHttpPeer peer({TPeerAct::paCut, 200, cut, cut.indexOf("<ns:status>") + 12});
        EXPECT_TRUE(SendThrough(Sends, std::make_shared<TPeerTransport>(peer.Url(), 5000, 5000)).contains(MayHold));
    }
    ASSERT_EQ(Rows(0).size(), 1);
    // All the cases refresh from this one record and not from the result of the case before, so
    // each starts from the unknown state.
    const TPayerSend unknown = Rows(0)[0];
    ASSERT_EQ(unknown.ReferenceId, QStringLiteral("REF-U"));

    // In QRegularExpression the dot does not match a line break by default, so the signature has
    // to lie on one line of the receipt. Were it spread over several, nothing would be removed and
    // the case would check a complete receipt.
    QString unsigned_ = GatewayUpo(QStringLiteral("REF-U"));
    unsigned_.replace(QRegularExpression(QStringLiteral("<ds:Signature.*</ds:Signature>")), QString());
    // Here the ds:Signature element stays and only its value goes, which shows that finding the
    // element alone is not enough.
    QString noValue = GatewayUpo(QStringLiteral("REF-U"));
    noValue.replace(QRegularExpression(QStringLiteral("<ds:SignatureValue>.*</ds:SignatureValue>")), QString());
    struct TCase {
        const char* Name;
        TGatewayReply Reply;
        // Either the gateway's 200 or one of the program's own codes for a 200 whose receipt is
        // bad or not there yet.
        int Status;
        QString Description;
    };
    // The gateway reports 200 in each case, so the code alone must not make the document accepted.
    // The malformed receipt names the right reference but never closes its root element. The good
    // receipt comes last, showing that the failed checks before it do not bar a later acceptance.
    const TCase cases[] = {
        {"a receipt of another sending", Reply(200, {}, GatewayUpo(QStringLiteral("REF-INNY"))),
         EDeclarationStatusBadReceipt,
         QStringLiteral("UPO nie zostało uznane: UPO dotyczy innego dokumentu (numer referencyjny REF-INNY zamiast REF-U)")},
        {"not well formed", Reply(200, {}, QStringLiteral("<Potwierdzenie><NumerReferencyjny>REF-U</NumerReferencyjny>")),
         EDeclarationStatusBadReceipt, QStringLiteral("UPO nie zostało uznane: UPO nie jest poprawnym dokumentem XML")},
        {"without a signature", Reply(200, {}, unsigned_), EDeclarationStatusBadReceipt,
         QStringLiteral("UPO nie zostało uznane: UPO nie ma podpisu elektronicznego bramki")},
        {"a signature without its value", Reply(200, {}, noValue), EDeclarationStatusBadReceipt,
         QStringLiteral("UPO nie zostało uznane: podpis UPO jest niepełny (brak: SignatureValue)")},
        {"no receipt yet", Reply(200), EDeclarationStatusNoReceiptYet,
         QStringLiteral("bramka podała kod 200, ale nie wydała jeszcze UPO - pobierz stan i UPO później")},
        {"the receipt", Reply(200, {}, GatewayUpo(QStringLiteral("REF-U"))), 200, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMisbehavingHttpPeer peer({TPeerAct::paAnswer, 200, UpoAnswer(c.Reply)});
        const TPayerSend after =
            RefreshSendStatus(&Sends, unknown, std::make_shared<TPeerTransport>(peer.Url(), 5000, 5000));
        EXPECT_EQ(peer.Requests(), 1);
        // The query must name the reference stored with the row. It asks about that sending and
        // does not send the document again.
        EXPECT_TRUE(peer.LastBody().contains("<ns:refId>REF-U</ns:refId>"));
        EXPECT_EQ(after.Status, c.Status);
        EXPECT_EQ(TPayerSendHelper::IsAccepted(after), c.Status == 200);
        if (c.Status == 200) {
            // The receipt is kept character for character, as a changed text would no longer match
            // its signature.
            EXPECT_EQ(after.Upo, c.Reply.Upo);
            EXPECT_EQ(TPayerSendHelper::StatusText(after), QStringLiteral("przyjęty (UPO)"));
        } else {
            EXPECT_TRUE(after.Description.startsWith(c.Description)) << after.Description.toStdString();
            // A receipt that failed its check is not kept, so nobody can take it for proof of
            // filing later.
            EXPECT_TRUE(after.Upo.isEmpty());
            EXPECT_FALSE(TPayerSendHelper::StatusText(after).startsWith(QStringLiteral("przyjęty")));
        }
    }
}

// The child's half of the test below: it sends to the gateway named in its
// environment and waits, until the parent kills it.
TEST(EDeclarationKilledChild, SendsAndWaits)
{
    // In an ordinary run of all tests the variable is not set and this test skips itself. It does
    // its work only in the process that the test below starts.
    const QString database = qEnvironmentVariable("PELVO_TEST_CHILD_DATABASE");
    if (database.isEmpty())
        GTEST_SKIP() << "run by EDeclarationNetwork.AProgramKilledWhileWaitingLeavesARowOfUnknownState";
    TdmDatabase db;
    ASSERT_TRUE(db.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + database));
    TPayerSendRepository sends(&db);
    // The request comes from the shared test data, so the parent can look up the child's row with
    // its own Request. The answer limit of 600000 ms is ten minutes, long enough that the parent's
    // kill comes first and not a timeout.
    SendDeclaration(&sends, SendingTestRequest(), edeProduction, TEDeclarationSendMethod::esmAuthData,
                    SendingTestOwner(), nullptr, {},
                    QStringLiteral("kasia"),
                    std::make_shared<TPeerTransport>(qEnvironmentVariable("PELVO_TEST_CHILD_GATEWAY"), 60000, 600000));
    ADD_FAILURE() << "the parent should have killed this process";
}

TEST_F(EDeclarationNetwork, AProgramKilledWhileWaitingLeavesARowOfUnknownState)
{
    TMisbehavingHttpPeer peer({TPeerAct::paSilent});
    QProcess child;
    // Starting from the system environment keeps what the child needs to load and run. The two
    // variables are added to it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELVO_TEST_CHILD_DATABASE"), Dir.filePath(QStringLiteral("s.db")));
    environment.insert(QStringLiteral("PELVO_TEST_CHILD_GATEWAY"), peer.Url());
    child.setProcessEnvironment(environment);
    // The child's output goes to the parent's, so a failed assertion in the child can be read in
    // the same log.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The test program starts itself again, filtered down to the child's test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EDeclarationKilledChild.*")});
    ASSERT_TRUE(child.waitForStarted(60000));
    // Until the request is at the gateway; a child that ended first failed.
    while (peer.Requests() == 0 && child.state() == QProcess::Running)
        QTest::qWait(20);
    ASSERT_EQ(peer.Requests(), 1);
    // While it waits, its row says it is being sent, and by whom.
    ASSERT_EQ(Rows(0).size(), 1);
    // Read while the child is alive and waiting. The same row must read differently once the child
    // is gone.
    EXPECT_TRUE(TPayerSendHelper::IsSending(Rows(0)[0]));
    EXPECT_TRUE(TPayerSendHelper::StatusText(Rows(0)[0]).startsWith(QStringLiteral("wysyłanie - rozpoczęte")));
    TPayerSend sending;
    EXPECT_TRUE(OpenSendQuestion(&Sends, Request, edeProduction, sending).contains(QStringLiteral("wysyłanie")));
    // A kill gives the child no chance to run a handler or a destructor, so it cannot mark its row
    // as interrupted.
    child.kill();
    // Waiting for the end matters: until then the child may still hold the database file and count
    // as the one sending.
    ASSERT_TRUE(child.waitForFinished(60000));

    // A second start reads the history on a connection of its own.
    TdmDatabase second;
    ASSERT_TRUE(second.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + Dir.filePath(QStringLiteral("s.db"))));
    TPayerSendRepository history(&second);
    const TPayerSends rows = history.GetSends(1, 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(TPayerSendHelper::IsSending(rows[0]));
    EXPECT_TRUE(TPayerSendHelper::IsUnknown(rows[0]));
    EXPECT_EQ(TPayerSendHelper::StatusText(rows[0]),
              QStringLiteral("stan nieznany – sprawdź stan przed ponowną wysyłką (wysyłka przerwana przed odpowiedzią "
                             "bramki)"));
    // The next original asks first, and goes unasked nowhere.
    TPayerSend open;
    EXPECT_FALSE(OpenSendQuestion(&history, Request, edeProduction, open).isEmpty());
    // This Id is both the check that the question is about the interrupted row and the
    // confirmation passed to the last sending.
    EXPECT_EQ(open.Id, rows[0].Id);
    TMisbehavingHttpPeer next({TPeerAct::paAnswer, 200, SendAnswer(Reply(301, QStringLiteral("REF-N")))});
    EXPECT_TRUE(SendThrough(history, std::make_shared<TPeerTransport>(next.Url(), 5000, 5000)).startsWith(
        QStringLiteral("Nie wysłano: w historii jest już")));
    EXPECT_EQ(next.Requests(), 0);
    // Asked and confirmed, it goes.
    EXPECT_EQ(SendThrough(history, std::make_shared<TPeerTransport>(next.Url(), 5000, 5000), open.Id), QString());
    // The same peer served both attempts, so its count going from 0 to 1 shows that the confirmed
    // sending made exactly one request.
    EXPECT_EQ(next.Requests(), 1);
}

// Two workstations on one database: the second meets the first's row,
// reserved under the database's write lock, while the first waits for the
// gateway; its refusal names who is sending and changes nothing.
TEST_F(EDeclarationNetwork, TwoConnectionsSendingOneOriginalAtOnceSendOneCopy)
{
    TdmDatabase other;
    ASSERT_TRUE(other.ConnectByString(QStringLiteral("Provider Name=SQLite;Database=") + Dir.filePath(QStringLiteral("s.db"))));
    TPayerSendRepository otherSends(&other);
    // The silent gateway holds the first sending for its 1500 ms limit, which is the time the
    // second attempt has to meet a row still being sent.
    TMisbehavingHttpPeer peer({TPeerAct::paSilent});
    const QString file = Dir.filePath(QStringLiteral("s.db"));
    QString secondRefusal;
    QByteArray before, after;
    bool secondTried = false;
    // The first sending waits on this thread's event loop; the second
    // workstation's attempt runs there once the request is at the gateway.
    QTimer poll;
    // The timer fires only while an event loop runs on this thread, here the one in which the
    // first sending waits. The second attempt therefore runs nested inside the first, and the
    // locals captured by reference are still alive.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (peer.Requests() == 0 || secondTried)
            return;
        // Set before the second sending starts, because that sending can run the event loop too
        // and the timer would then enter this handler again.
        secondTried = true;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            before = f.readAll();
        TMisbehavingHttpPeer secondGateway({TPeerAct::paAnswer, 200, SendAnswer(Reply(301, QStringLiteral("REF-2")))});
        TPayerSend open;
        // The question is not looked at; open is needed for its Id. Even a sending passed as
        // confirmed must be refused while the first is still under way.
        OpenSendQuestion(&otherSends, Request, edeProduction, open);
        secondRefusal = SendThrough(otherSends, std::make_shared<TPeerTransport>(secondGateway.Url(), 5000, 5000), open.Id);
        EXPECT_EQ(secondGateway.Requests(), 0);
        // Whole file contents are compared instead of rows, so a change to any table in it would
        // show.
        QFile g(file);
        if (g.open(QIODevice::ReadOnly))
            after = g.readAll();
    });
    poll.start(20);
    const QString first = SendThrough(Sends, std::make_shared<TPeerTransport>(peer.Url(), 5000, 1500));
    poll.stop();
    // Had the timer never caught the request at the gateway, the checks below would compare empty
    // values and say nothing.
    ASSERT_TRUE(secondTried);
    EXPECT_TRUE(secondRefusal.startsWith(QStringLiteral("PIT-4R za 2025 r. jest właśnie wysyłany przez użytkownika kasia")))
        << secondRefusal.toStdString();
    // Without this, two failed reads would both give empty arrays and pass the comparison that
    // follows.
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(after, before);
    EXPECT_TRUE(first.contains(MayHold));
    EXPECT_EQ(peer.Requests(), 1);
    ASSERT_EQ(Rows(0).size(), 1);
    // The first sending ends by its own timeout, and its row moves from being sent to unknown,
    // untouched by the refused attempt.
    EXPECT_TRUE(TPayerSendHelper::IsUnknown(Rows(0)[0]));
}

}  // namespace
