// The program's commands that wait for the e-Declarations gateway, in the
// main window as the clerk has it, against a gateway on 127.0.0.1 (HTTPS,
// reached at the address of the installation setting) that takes the
// request and never answers. While a call waits: a second click starts
// nothing, the window refuses to close, the company and the user cannot be
// changed, and "Przerwij" ends the call with a message that says whether
// the gateway may have the request; a window the program frees meanwhile
// is freed once the call has returned, and nothing of the call touches it.
#include "MainWindowTestSupport.h"

#include "app/uModuleRegistry.h"
#include "declarations/uEDeclarationGateway.h"
#include "declarations/uEDeclarationSending.h"
#include "declarations/uPayerSends.h"
#include "declarations/windows/uEDeclarationSendControls.h"
#include "declarations/windows/uPayerDeclarationsForm.h"
#include "declarations/windows/uPelvoEDeclarationSendForm.h"
#include "platform/uHttpClient.h"
#include "platform/uSettingsStore.h"
#include "tests/common/LocalHttpServer.h"
#include "tests/common/ModalScript.h"
#include "tests/common/WhileWaiting.h"
#include "tests/declarations/EDeclarationStub.h"
#include "ui/uAppBusyCall.h"
#include "ui/uAppGridView.h"

#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

namespace {

class BusyCallsInProgram : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetHttpSharedCaCertificates({LoopbackCertificate().Certificate});
        Platform::UserSettings()->setValue(QString::fromUtf16(EDeclarationProductionHostSetting),
                                           QStringLiteral("127.0.0.1:%1").arg(Gateway.Port()));
    }
    void TearDown() override
    {
        Platform::UserSettings()->remove(QString::fromUtf16(EDeclarationProductionHostSetting));
        SetHttpSharedCaCertificates({});
        MainWindowTest::TearDown();
    }

    // The payer's window opened from the ribbon, on its sendings of 2025
    // with the one sending waiting for its status focused.
    TfrmPayerDeclarations* OpenSendings()
    {
        TPayerSend row;
        row.CompanyId = Company.Id;
        row.Document = QStringLiteral("PIT-4R");
        row.Year = 2025;
        row.Environment = QStringLiteral("PROD");
        row.ReferenceId = QStringLiteral("REF-2025");
        row.Status = 301;
        row.Description = QStringLiteral("Dokument zapisany, czeka na weryfikację formalną (kod 301)");
        row.SentAt = row.CheckedAt = QDateTime::currentDateTime().addSecs(-3600);
        row.SentBy = QStringLiteral("Admin");
        Main->Session().PayerSends->Add(row);
        Sent = row;
        QTest::mouseClick(Main->Button(PelvoCommand::Declarations), Qt::LeftButton);
        auto* form = qobject_cast<TfrmPayerDeclarations*>(TAppMdi::ActiveForm());
        if (!form)
            return nullptr;
        form->Tabs()->setCurrentIndex(form->Tabs()->count() - 1);
        form->SendYearCombo()->setCurrentText(QStringLiteral("2025"));
        form->LoadSends();
        LocateGridValue(form->SendView(), row.Id, 0);
        return form;
    }

    QString StoredDescription()
    {
        TPayerSend stored;
        EXPECT_TRUE(Main->Session().PayerSends->FindSend(Sent.Id, stored));
        return QString::number(stored.Status) + u' ' + stored.Description;
    }

    // Runs `during` once the gateway holds the request, inside the call's
    // wait.
    void WhileWaiting(const std::function<void()>& during)
    {
        Waiting = std::make_unique<TWhileWaiting>([this] { return !Gateway.Requests().isEmpty(); }, during);
    }
    bool Done() const { return Waiting && Waiting->Done(); }

    TLocalHttpServer Gateway{[](const TRecordedRequest&) {
                                 THttpAnswer silent;
                                 silent.Silent = true;
                                 return silent;
                             },
                             LoopbackCertificate().Certificate, LoopbackCertificate().Key};
    TPayerSend Sent;
    std::unique_ptr<TWhileWaiting> Waiting;
};

TEST_F(BusyCallsInProgram, AStatusRequestWaitsAloneKeepsItsWindowAndCompanyAndStops)
{
    TDialogRecorder dialogs;
    OpenMainWindow();
    TfrmPayerDeclarations* form = OpenSendings();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->UpoButton()->isEnabled());
    const QString key = TAppMdi::Keys().value(0);
    ASSERT_EQ(TAppMdi::Find(key), form);

    WhileWaiting([&] {
        EXPECT_TRUE(TAppBusyCall::IsBusy(form));
        EXPECT_EQ(form->StatusText(), S(u"Pobieranie stanu i UPO z bramki e-Deklaracje…"));
        // A second click: the button is disabled, and the command itself
        // refuses while the call waits.
        EXPECT_FALSE(form->UpoButton()->isEnabled());
        QTest::mouseClick(form->UpoButton(), Qt::LeftButton);
        EXPECT_FALSE(form->RequestSelectedUpo());
        EXPECT_EQ(Gateway.Requests().size(), 1);
        // Closing the tab is refused and says why.
        TAppMdi::CloseTab(TAppMdi::Host()->indexOf(form));
        EXPECT_EQ(TAppMdi::Find(key), form);
        EXPECT_EQ(form->StatusText(), S(u"Trwa pobieranie stanu i UPO z bramki e-Deklaracje - poczekaj na koniec albo "
                                        u"naciśnij „Przerwij”."));
        EXPECT_FALSE(TAppMdi::CloseAll());
        // The company and the user stay.
        EXPECT_FALSE(Main->Button(QStringLiteral("ChangeCompany"))->isEnabled());
        EXPECT_FALSE(Main->Button(QStringLiteral("SwitchUser"))->isEnabled());
        EXPECT_FALSE(Main->ChangeCompany());
        ASSERT_FALSE(dialogs.Seen.isEmpty());
        EXPECT_EQ(dialogs.Seen.last().Message, TAppBusyCall::WaitText());
        // The window as the clerk sees it meanwhile, saved when
        // PELVO_SCREENSHOT_DIR names a folder (under xvfb-run for real fonts).
        if (const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            Main->grab().save(dir + QStringLiteral("/busy_status_request.png"));
        }
        // "Przerwij" ends the wait.
        QPushButton* stop = TAppBusyCall::StopButton(form);
        ASSERT_TRUE(stop);
        EXPECT_TRUE(stop->isVisible());
        EXPECT_TRUE(stop->isEnabled());
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    QTest::mouseClick(form->UpoButton(), Qt::LeftButton);
    ASSERT_TRUE(Done());

    EXPECT_FALSE(TAppBusyCall::IsRunning());
    EXPECT_EQ(Gateway.Requests().size(), 1);
    EXPECT_EQ(form->StatusText(),
              S(u"Pobieranie stanu przerwano po wysłaniu zapytania - bramka e-Deklaracje mogła je otrzymać, ale "
                u"zapytanie o stan niczego w niej nie zmienia. ") +
                  StatusRequestAgainText());
    EXPECT_TRUE(form->StatusIsError());
    // The history keeps the sending as it was.
    EXPECT_EQ(StoredDescription(), S(u"301 Dokument zapisany, czeka na weryfikację formalną (kod 301)"));
    // Everything works again: the commands, the company, the tab's close.
    EXPECT_TRUE(form->UpoButton()->isEnabled());
    EXPECT_FALSE(TAppBusyCall::StopButton(form)->isVisible());
    EXPECT_TRUE(Main->Button(QStringLiteral("ChangeCompany"))->isEnabled());
    TAppMdi::CloseTab(TAppMdi::Host()->indexOf(form));
    FreeDeferred();
    EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
}

// The program frees every window (a logout requested elsewhere, the end of
// the program) while the call waits: the call stops, its window goes once
// the call has returned, and the answer touches nothing of it. The session
// watch itself waits for the end of the call before it frees anything.
TEST_F(BusyCallsInProgram, AWindowFreedWhileItsCallWaitsGoesOnceTheCallReturns)
{
    OpenMainWindow();
    QPointer<TfrmPayerDeclarations> form = OpenSendings();
    ASSERT_TRUE(form);
    const qsizetype logBefore = LogText().size();
    bool result = true;
    WhileWaiting([&] {
        TAppMdi::FreeAll();
        // Deferred deletions are let through: the window stays while its
        // call has not returned.
        FreeDeferred();
        EXPECT_TRUE(form);
        EXPECT_EQ(TAppMdi::RegisteredCount(), 0);
    });
    result = form->RequestSelectedUpo();
    ASSERT_TRUE(Done());
    EXPECT_FALSE(result);
    FreeDeferred();
    EXPECT_FALSE(form);
    EXPECT_FALSE(TAppBusyCall::IsRunning());
    EXPECT_TRUE(LogText().mid(logBefore).contains(S(u"Pobieranie stanu i UPO z bramki e-Deklaracje - okno zamknięto w "
                                                    u"trakcie, odpowiedź pominięta")))
        << LogText().mid(logBefore).toStdString();
    EXPECT_EQ(StoredDescription(), S(u"301 Dokument zapisany, czeka na weryfikację formalną (kod 301)"));
}

// The sending window over the payer's window: a second "Wyślij" sends
// nothing, the window does not close, the company stays, and "Przerwij"
// says that the gateway may hold the document, which the history keeps as
// unknown.
TEST_F(BusyCallsInProgram, ASendingWaitsAloneKeepsItsWindowAndCompanyAndStops)
{
    TDialogRecorder dialogs;
    OpenMainWindow();
    TfrmPayerDeclarations* form = OpenSendings();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->SendDocument());
    TModalScript script;
    QString after;
    bool stillOpen = false;
    script.Then<TfrmPelvoEDeclarationSend>([&](TfrmPelvoEDeclarationSend* w) {
        w->ConfirmFunc = [](const QString&) { return true; };
        w->SendControls()->SetMethod(TEDeclarationSendMethod::esmSignedFile);
        w->SendControls()->SignedFileFunc = [] { return SignedOutside(TFormShape().Xml()).toUtf8(); };
        WhileWaiting([&] {
            EXPECT_TRUE(TAppBusyCall::IsBusy(w));
            EXPECT_FALSE(w->SendButton()->isEnabled());
            EXPECT_FALSE(w->SendControls()->MethodCombo()->isEnabled());
            QTest::mouseClick(w->SendButton(), Qt::LeftButton);
            EXPECT_FALSE(w->Send());
            w->reject();
            w->close();
            stillOpen = w->isVisible();
            EXPECT_FALSE(Main->ChangeCompany());
            EXPECT_EQ(Main->Session().Company.Id, Company.Id);
            QTest::mouseClick(TAppBusyCall::StopButton(w), Qt::LeftButton);
        });
        QTest::mouseClick(w->SendButton(), Qt::LeftButton);
        after = w->StatusText();
        w->reject();
    });
    EXPECT_FALSE(form->SendDocument()(QStringLiteral("PIT-4R"), 2025, 0, QString(), false, TFormShape().Xml()));
    ASSERT_TRUE(Done());
    EXPECT_EQ(script.FailureText(), QString());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Gateway.Requests().size(), 1);
    EXPECT_TRUE(after.startsWith(S(u"Nie otrzymano pełnej odpowiedzi bramki e-Deklaracje Ministerstwa Finansów: "
                                   u"połączenie przerwano na życzenie użytkownika. Bramka mogła otrzymać dokument")))
        << after.toStdString();
    const TPayerSends rows = Main->Session().PayerSends->GetSends(Company.Id, 2025);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(TPayerSendHelper::IsUnknown(rows[0]));
    EXPECT_TRUE(Main->Button(QStringLiteral("ChangeCompany"))->isEnabled());
}

}  // namespace
