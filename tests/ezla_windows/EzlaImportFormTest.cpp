/*
 * Drives the e-ZLA import window the way a user would and checks what it leaves behind: its
 * planned rows, its status line and the absences in a fake store. Files come from fixtures, while
 * the hooks of the form (file choice, password question, file reader, service transport) are
 * replaced by lambdas, so a test decides what the window meets. Loading or downloading fills the
 * rows, ticking selects among them, and ApplySelected writes them to the store. The later tests
 * turn to failures, users without edit rights and calls that are still waiting.
 */
#include "ezla/windows/uEzlaImportForm.h"

#include "tests/ezla/EzlaCraftedArchives.h"
#include "tests/ezla/EzlaFakeStore.h"
#include "tests/common/MisbehavingHttpPeer.h"
#include "tests/common/WhileWaiting.h"
#include "ezla/uEzlaService.h"
#include "ui/uAppBusyCall.h"
#include "ui/uAppEditors.h"
#include "ui/uAppGridView.h"
#include "users/uWindowsDataProtection.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// PELVO_SOURCE_DIR must be defined by the build as a string literal, because it is joined to the
// path at compile time; the fixtures are then found through that directory and the working
// directory does not matter.
QString Fixture(const QString& name) { return QStringLiteral(PELVO_SOURCE_DIR "/tests/data/ezla/") + name; }

// The NIP matters beyond display: the download test expects it in the request body, and the
// remembered service credentials are cleared by it.
TCompany Company()
{
    TCompany c;
    c.Id = 1;
    c.ShortName = QStringLiteral("Alfa");
    c.Nip = QStringLiteral("5260001246");
    return c;
}

// Holds the rights to view, add and edit, in contrast to the viewer of ViewOnlyUsersWriteNothing,
// who has upView alone.
TPayrollAccess Editor()
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("kadry");
    a.Employment = {upView, upAdd, upEdit};
    return a;
}

// The certificates of the fixtures belong to the PESEL 85010112345 (person 7).
struct TStore : TFakeStore {
    // Changes the first person the fake store already has, so TFakeStore must come with at least
    // one; without the matching PESEL the certificates would belong to nobody in the store.
    TStore() { Persons.first().Pesel = QStringLiteral("85010112345"); }
};

}  // namespace

TEST(EzlaImportForm, AFileIsPlannedTickedAndWritten)
{
    TStore store;
    TfrmEzlaImport form(nullptr, &store, Company(), Editor(), D(2024, 3, 25));
    form.OpenFileFunc = [] { return Fixture(QStringLiteral("lista_utf8.csv")); };
    ASSERT_TRUE(form.OpenFile());
    // ASSERT and not EXPECT, since rows 0 and 1 are indexed below and a shorter list would be read
    // out of range.
    ASSERT_EQ(form.Rows().size(), 2);
    EXPECT_EQ(form.FileLabel()->text(), QStringLiteral("lista_utf8.csv"));
    // The issued certificate is added; the cancelled one was never imported.
    EXPECT_EQ(form.Rows()[0].Action, eaAdd);
    EXPECT_EQ(form.Rows()[1].Action, eaSkip);
    EXPECT_TRUE(form.ApplyButton()->isEnabled());

    // Unticked by a double gesture, ticked again, then written.
    form.View()->FocusRecord(0);
    // The toggle acts on the focused record, so FocusRecord must come first. Row 0 is the only one
    // to import, and unticking it leaves nothing to write, which is why the button goes off.
    EXPECT_TRUE(form.ToggleFocused());
    EXPECT_FALSE(form.ApplyButton()->isEnabled());
    form.SelectAll(true);
    // One of two rows is written: SelectAll ticks the row to add again, and the skipped one does
    // not count.
    EXPECT_EQ(form.ApplySelected(), 1);
    EXPECT_EQ(form.SavedCount(), 1);
    EXPECT_EQ(store.Absences.size(), 1);
    EXPECT_EQ(store.Absences[0].Certificate, QStringLiteral("ZY 0001234"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano: 1. Listy płac robocze pracowników przeliczone."));
    EXPECT_FALSE(form.ApplyButton()->isEnabled());

    // Runs only when PELVO_SCREENSHOTS names a directory; the short wait lets the shown window
    // paint before it is grabbed.
    if (qEnvironmentVariableIsSet("PELVO_SCREENSHOTS")) {
        form.show();
        QTest::qWait(300);
        form.grab().save(qEnvironmentVariable("PELVO_SCREENSHOTS") + QStringLiteral("/ezla-import.png"));
    }
    // The same file again: nothing new.
    ASSERT_TRUE(form.LoadFile(Fixture(QStringLiteral("lista_utf8.csv"))));
    // The same store now holds the certificate, so the row that was eaAdd on the first load is
    // planned as eaSkip.
    EXPECT_EQ(form.Rows()[0].Action, eaSkip);
    EXPECT_EQ(form.Rows()[0].Message, QStringLiteral("wczytane wcześniej"));
}

TEST(EzlaImportForm, AnEncryptedArchiveAsksForItsPassword)
{
    TStore store;
    TfrmEzlaImport form(nullptr, &store, Company(), Editor(), D(2024, 5, 20));
    QStringList asked;
    // The number of messages collected doubles as the attempt counter: attempt 1 answers with a
    // wrong password, attempt 2 with the right one.
    form.AskPassword = [&asked](const QString&, const QString& message, QString& password) {
        asked << message;
        password = asked.size() == 1 ? QStringLiteral("złe") : QStringLiteral("hasło");
        // Attempts 1 and 2 give true; a third would give false, which means cancelled, so a form
        // that went on rejecting the password would not ask forever.
        return asked.size() <= 2;
    };
    ASSERT_TRUE(form.LoadFile(Fixture(QStringLiteral("secret.zip"))));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(form.Rows().size(), 3);

    // A fresh window, so the empty row list below shows that the refused archive gave nothing,
    // with no rows of the first window in the way.
    TfrmEzlaImport refused(nullptr, &store, Company(), Editor(), D(2024, 5, 20));
    refused.AskPassword = [](const QString&, const QString&, QString&) { return false; };
    EXPECT_FALSE(refused.LoadFile(Fixture(QStringLiteral("secret.zip"))));
    EXPECT_EQ(refused.StatusText(), QStringLiteral("Nie wczytano pliku - archiwum jest zaszyfrowane, nie podano hasła."));
    EXPECT_TRUE(refused.Rows().isEmpty());
}

TEST(EzlaImportForm, ReportsDownloadedFromZusAndTheRememberedCredentials)
{
    QTemporaryDir keys;
    // Points the data protection at a key file in the temporary directory before any window stores
    // a password; the last line of the test takes this back.
    SetDataProtectionKeyFileForTests(keys.filePath(QStringLiteral("klucz")));
    TStore store;
    QFile mixed(Fixture(QStringLiteral("mixed.zip")));
    ASSERT_TRUE(mixed.open(QIODevice::ReadOnly));
    // The service carries the archive as text inside XML, hence Base64 of the whole zip.
    const QString report = QString::fromLatin1(mixed.readAll().toBase64());
    int calls = 0;
    {
        // The inner block destroys this window before the next is made, so what the second one
        // shows can only come from the stored settings.
        TfrmEzlaImport form(nullptr, &store, Company(), Editor(), D(2024, 5, 20));
        // The default start is the earliest day allowed: 20 May less 30 days is 20 April.
        EXPECT_EQ(form.ServiceFromEdit()->Date(), D(2024, 4, 20));
        form.ServiceTransport = [&](const QString&, const QString&, const QString& body, int& status) {
            ++calls;
            status = 200;
            EXPECT_TRUE(body.contains(QStringLiteral("<nip>5260001246</nip>")));
            return QStringLiteral("<Envelope><Body><PobierzRaportyResponse><kod>0</kod><raporty><raport>"
                                  "<dataWygenerowania>2024-05-19</dataWygenerowania><zawartosc>%1</zawartosc>"
                                  "</raport></raporty></PobierzRaportyResponse></Body></Envelope>")
                .arg(report);
        };
        // 1 April is 49 days before 20 May, beyond the 30 allowed. The refusal comes before the
        // transport is used: the count checked after the second attempt is still 1.
        form.ServiceFromEdit()->SetDate(D(2024, 4, 1));
        EXPECT_FALSE(form.DownloadFromZus());
        EXPECT_EQ(form.StatusText(), QStringLiteral("Raporty od dnia - najwyżej 30 dni wstecz (od 20.04.2024)."));
        form.ServiceFromEdit()->SetDate(D(2024, 5, 1));
        // The surrounding spaces are deliberate: the next window must offer the login without
        // them.
        form.ServiceLoginEdit()->setText(QStringLiteral(" kadry@alfa.pl "));
        form.ServicePasswordEdit()->setText(QStringLiteral("tajne"));
        form.RememberCheck()->setChecked(true);
        ASSERT_TRUE(form.DownloadFromZus()) << form.StatusText().toStdString();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(form.Rows().size(), 1);
        EXPECT_EQ(form.FileLabel()->text(), QStringLiteral("Raporty e-ZLA z ZUS od 01.05.2024: 1"));
    }
    // The next window of the company offers the remembered credentials and
    // starts from the last download.
    TfrmEzlaImport again(nullptr, &store, Company(), Editor(), D(2024, 5, 25));
    EXPECT_EQ(again.ServiceLoginEdit()->text(), QStringLiteral("kadry@alfa.pl"));
    EXPECT_EQ(again.ServicePasswordEdit()->text(), QStringLiteral("tajne"));
    EXPECT_TRUE(again.RememberCheck()->isChecked());
    // The date of the previous window's download, not the 30-day default, which for 25 May would
    // be 25 April.
    EXPECT_EQ(again.ServiceFromEdit()->Date(), D(2024, 5, 20));
    // Removes what was stored under the company's NIP, so that later windows of the same company
    // do not start with these credentials.
    ClearEzlaServiceSettings(Company().Nip);
    SetDataProtectionKeyFileForTests(QString());
}

// Whatever the reading of a file or of the service's reports meets, the
// window says so in its status line, keeps the rows it had and writes
// nothing; a crafted archive of millions of rows is one row to fix by hand.
TEST(EzlaImportForm, AnyFailureOfReadingIsAMessageAndNothingIsImported)
{
    TStore store;
    TfrmEzlaImport form(nullptr, &store, Company(), Editor(), D(2024, 3, 25));
    ASSERT_TRUE(form.LoadFile(Fixture(QStringLiteral("lista_utf8.csv"))));
    ASSERT_EQ(form.Rows().size(), 2);

    // Pairs an exception with the exact status it must produce: lack of memory has its own advice,
    // while another standard exception has its what() text quoted.
    const struct {
        std::function<void()> Raise;
        QString Status;
    } failures[] = {
        {[] { throw std::bad_alloc(); },
         QStringLiteral("Nie wczytano pliku lista.zip - zabrakło pamięci na odczyt. Sprawdź, czy to właściwy plik e-ZLA z "
                        "eZUS, i zamknij inne programy, a następnie spróbuj ponownie.")},
        {[] { throw std::runtime_error("vector::_M_realloc_insert"); },
         QStringLiteral("Nie wczytano pliku lista.zip - nieoczekiwany błąd odczytu: vector::_M_realloc_insert. Sprawdź, "
                        "czy to właściwy plik e-ZLA z eZUS.")},
    };
    for (const auto& f : failures) {
        // Takes the place of the reader, so the path given below is never opened and only its file
        // name reaches the message. The empty return merely satisfies the return type, as Raise
        // throws first.
        form.ReadFileFunc = [&](const QString&, const QString&) -> TEzlaDocuments {
            f.Raise();
            return {};
        };
        // Starts as true so that the check for false cannot pass merely because LoadFile threw
        // before assigning; the flag of the download below works the same way.
        bool loaded = true;
        EXPECT_NO_THROW(loaded = form.LoadFile(QStringLiteral("/tmp/lista.zip")));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(form.StatusText(), f.Status);
        EXPECT_TRUE(form.StatusIsError());
        EXPECT_EQ(form.Rows().size(), 2);
        EXPECT_EQ(form.FileLabel()->text(), QStringLiteral("lista_utf8.csv"));
    }

    // The real reader: 2 million rows in a few kilobytes are one problem row.
    form.ReadFileFunc = {};
    QTemporaryDir dir;
    QFile crafted(dir.filePath(QStringLiteral("wiersze.zip")));
    ASSERT_TRUE(crafted.open(QIODevice::WriteOnly));
    crafted.write(EzlaCrafted::MillionsOfRows());
    // Closing flushes the archive to disk before the form reads it, and lets the same QFile be
    // reopened later for comparison.
    crafted.close();
    // Built by a second call, so the comparison below relies on MillionsOfRows giving the same
    // bytes each time.
    const QByteArray before = EzlaCrafted::MillionsOfRows();
    // The load itself succeeds: an oversized archive is reported as an error row that replaces the
    // two earlier rows, unlike the exceptions above, which leave them in place.
    ASSERT_TRUE(form.LoadFile(crafted.fileName()));
    ASSERT_EQ(form.Rows().size(), 1);
    EXPECT_EQ(form.Rows()[0].Action, eaError);
    EXPECT_TRUE(form.Rows()[0].Message.contains(QStringLiteral("jest za duży jak na plik e-ZLA z eZUS (ponad 10")))
        << form.Rows()[0].Message.toStdString();
    EXPECT_FALSE(form.ApplyButton()->isEnabled());
    ASSERT_TRUE(crafted.open(QIODevice::ReadOnly));
    EXPECT_EQ(crafted.readAll(), before);  // the file untouched

    // The service's answer: the same for the reports.
    form.ServiceTransport = [](const QString&, const QString&, const QString&, int&) -> QString {
        throw std::bad_alloc();
    };
    form.ServiceLoginEdit()->setText(QStringLiteral("kadry@alfa.pl"));
    form.ServicePasswordEdit()->setText(QStringLiteral("tajne"));
    bool downloaded = true;
    EXPECT_NO_THROW(downloaded = form.DownloadFromZus());
    EXPECT_FALSE(downloaded);
    EXPECT_EQ(form.StatusText(),
              QStringLiteral("Nie wczytano raportów e-ZLA z ZUS - zabrakło pamięci na odczyt. Sprawdź, czy to właściwy "
                             "plik e-ZLA z eZUS, i zamknij inne programy, a następnie spróbuj ponownie."));
    // Still the error row of the crafted archive, kept through the failed download.
    EXPECT_EQ(form.Rows().size(), 1);
    EXPECT_TRUE(store.Absences.isEmpty());
    EXPECT_EQ(form.SavedCount(), 0);
}

TEST(EzlaImportForm, ViewOnlyUsersWriteNothing)
{
    TStore store;
    TPayrollAccess viewer;
    viewer.Employment = {upView};
    TfrmEzlaImport form(nullptr, &store, Company(), viewer, D(2024, 3, 25));
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Tylko podgląd")));
    // Reading a file is allowed without edit rights; the row that an editor gets ticked for adding
    // stays unticked here, and SelectAll cannot tick it.
    ASSERT_TRUE(form.LoadFile(Fixture(QStringLiteral("lista_utf8.csv"))));
    EXPECT_FALSE(form.Rows()[0].Selected);
    form.SelectAll(true);
    EXPECT_FALSE(form.Rows()[0].Selected);
    EXPECT_EQ(form.ApplySelected(), 0);
    EXPECT_FALSE(form.DownloadButton()->isEnabled());
    EXPECT_TRUE(store.Absences.isEmpty());
}

// "Pobierz z ZUS" against a report service on 127.0.0.1 that takes the
// request and never answers: a second click asks nothing more, the window
// does not close, "Przerwij" ends the wait with a message that says the
// service may have had the question, and the window works again. A window
// deleted while its call waits stops the call, and the answer touches
// nothing of it.
TEST(EzlaImportForm, ADownloadThatWaitsAloneKeepsItsWindowUntilStopped)
{
    TMisbehavingHttpPeer peer({TPeerAct::paSilent});
    TStore store;
    // The program's own HTTPS transport, sent to the silent peer.
    const TEzlaSoapTransport https = EzlaHttpsTransport(QStringLiteral("konto_techniczne"));
    const QString url = peer.Url(QStringLiteral("/ws/raporty"));
    // Ignores the address the form passes and substitutes the peer's. Both captures are copies, so
    // the form can keep the function on its own.
    const TEzlaSoapTransport toPeer = [https, url](const QString&, const QString& action, const QString& body,
                                                   int& status) { return https(url, action, body, status); };
    // The start date is 19 days before the window's date, within the limit, so the call really
    // goes out. The window is shown because the tests click its buttons and check its visibility.
    const auto prepared = [&](TfrmEzlaImport& form) {
        form.ServiceTransport = toPeer;
        form.ServiceFromEdit()->SetDate(D(2024, 5, 1));
        form.ServiceLoginEdit()->setText(QStringLiteral("kadry@alfa.pl"));
        form.ServicePasswordEdit()->setText(QStringLiteral("tajne"));
        form.show();
    };
    {
        TfrmEzlaImport form(nullptr, &store, Company(), Editor(), D(2024, 5, 20));
        prepared(form);
        // Set up before the click that starts the download, because that click returns only when
        // the wait is over. The first function tells when the request has reached the peer, the
        // second then acts in the middle of the wait.
        TWhileWaiting during([&] { return peer.Requests() > 0; }, [&] {
            EXPECT_TRUE(TAppBusyCall::IsBusy(&form));
            EXPECT_EQ(form.StatusText(), QStringLiteral("Pobieranie raportów e-ZLA z ZUS…"));
            EXPECT_FALSE(form.DownloadButton()->isEnabled());
            // Tries both ways in, the disabled button and a direct call; the request count of 1
            // checked afterwards shows that neither sent anything.
            QTest::mouseClick(form.DownloadButton(), Qt::LeftButton);
            EXPECT_FALSE(form.DownloadFromZus());
            form.reject();
            form.close();
            EXPECT_TRUE(form.isVisible());
            // Must be the last step, since the checks above need the call still running and the
            // peer would never end it by answering.
            QTest::mouseClick(TAppBusyCall::StopButton(&form), Qt::LeftButton);
        });
        QTest::mouseClick(form.DownloadButton(), Qt::LeftButton);
        // Without this, a wait that ended early would skip the checks inside the function
        // unnoticed.
        ASSERT_TRUE(during.Done());
        EXPECT_EQ(peer.Requests(), 1);
        EXPECT_EQ(form.StatusText(), QStringLiteral("Pobieranie raportów e-ZLA przerwano po wysłaniu zapytania - "
                                                    "usługa ZUS mogła je otrzymać, ale niczego w niej ani w programie "
                                                    "to nie zmienia; pobierz raporty ponownie."));
        EXPECT_TRUE(form.DownloadButton()->isEnabled());
        EXPECT_TRUE(form.isVisible());
        form.reject();
        EXPECT_FALSE(form.isVisible());
    }
    // Deleted while it waits.
    auto* doomed = new TfrmEzlaImport(nullptr, &store, Company(), Editor(), D(2024, 5, 20));
    prepared(*doomed);
    // Becomes null when the window is destroyed, which makes it the way to ask about the window
    // once it may be gone.
    QPointer<TfrmEzlaImport> guard(doomed);
    // The peer's count carries on from the first window, so this window's request is number 2.
    // deleteLater leaves the deletion to the event loop that runs during the wait.
    TWhileWaiting deleting([&] { return peer.Requests() >= 2 && guard; }, [&] { guard->deleteLater(); });
    // The window is deleted before this call returns, so from here on only guard may be used, not
    // doomed.
    EXPECT_FALSE(doomed->DownloadFromZus());
    EXPECT_TRUE(deleting.Done());
    EXPECT_FALSE(guard);
    EXPECT_FALSE(TAppBusyCall::IsRunning());
    EXPECT_EQ(peer.Requests(), 2);
}
