/*
 * Drives one company's e-ZLA import from source to saved absences: documents come from a chosen
 * file or from the report service, FImport.Plan turns them into FRows, the grid shows those rows
 * for ticking, and FImport.Apply writes the ticked ones. Both sources meet in LoadDocuments, which
 * replaces the whole plan. FRows is the shared state: a grid row and its plan row have the same
 * index, and the hidden Id column holds that index plus one. Changes to the plan end in
 * UpdateButtons, directly or through FillGrid, so buttons and summary follow the rows. FCanEdit
 * gates ticking, downloading and saving, while reading a file stays possible without it.
 */
#include "ezla/windows/uEzlaImportForm.h"

#include "base/uDateTexts.h"
#include "base/uLog.h"
#include "ezla/uEzlaFiles.h"
#include "ui/uAppBusyCall.h"
#include "ui/uAppEditors.h"
#include "ui/uAppGridGestures.h"
#include "ui/uAppGridView.h"
#include "ui/uAppProgress.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The store is kept as a plain pointer and also handed to FImport, so it must stay valid as long
// as the window can plan or save. An invalid `today` (the default argument) means the current
// date; FToday then stays fixed for the life of the window, even past midnight.
TfrmEzlaImport::TfrmEzlaImport(QWidget* owner, IEzlaImportStore* store, const TCompany& company,
                               const TPayrollAccess& access, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Import zwolnień e-ZLA z ZUS"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip())),
      FStore(store), FCompany(company), FAccess(access),
      FCanEdit(TPayrollAccessHelper::CanEditEmployment(access)), FImport(store, company),
      FToday(today.isValid() ? today : QDate::currentDate())
{
    // OpenFile looks this member up at each call, so a function assigned after construction
    // replaces the dialog. An empty name returned from it counts as a cancelled choice.
    OpenFileFunc = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Plik e-ZLA z eZUS"), QString(),
                                            QStringLiteral("Pliki e-ZLA z eZUS (*.zip *.xml *.csv);;Wszystkie pliki (*)"));
    };
    // Called by the reading loops for each refused password, with the reader's message as the
    // reason shown to the user. False ends the reading.
    AskPassword = [](const QString& fileName, const QString& message, QString& password) {
        return TfrmEzlaPassword::Execute(fileName, message, password);
    };

    TAppLayoutGroup* tabs = AddGroup(Body(), QString(), TAppLayoutDirection::ldTabbed);
    TAppLayoutGroup* fileTab = AddGroup(tabs, QStringLiteral("Plik z eZUS"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* fileRow = AddPanel(fileTab, TAppLayoutDirection::ldHorizontal);
    AddButton(fileRow, QStringLiteral("Wybierz plik..."), TAppIcon::aiFolder, [this] { OpenFile(); });
    FFileLabel = AddLabel(fileRow, QStringLiteral("Nie wybrano pliku."), false);
    AddLabel(fileTab,
             QStringLiteral("eZUS (PUE ZUS) - płatnik, e-ZLA: zaznacz zaświadczenia i pobierz XML (jedno albo ZIP) albo CSV; "
                            "raport e-ZLA dla płatnika - plik ZIP zaszyfrowany hasłem ustalonym w eZUS."),
             true);
    TAppLayoutGroup* serviceTab = AddGroup(tabs, QStringLiteral("Pobierz z ZUS (raport e-ZLA)"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* credentials = AddPanel(serviceTab, TAppLayoutDirection::ldHorizontal);
    FServiceLogin = AddText(credentials, QStringLiteral("Adres e-mail z harmonogramu raportu:"), 100, 220);
    FServicePassword = AddText(credentials, QStringLiteral("Hasło do usługi:"), 100, 140);
    FServicePassword->setEchoMode(QLineEdit::Password);
    FServiceZipPassword = AddText(credentials, QStringLiteral("Hasło szyfrowania ZIP (puste - jak do usługi):"), 100, 140);
    FServiceZipPassword->setEchoMode(QLineEdit::Password);
    TAppLayoutGroup* downloadRow = AddPanel(serviceTab, TAppLayoutDirection::ldHorizontal);
    FServiceFrom = AddDate(downloadRow, QStringLiteral("Raporty od dnia (najwyżej 30 dni wstecz):"));
    FRemember = AddCheck(downloadRow, QStringLiteral("Zapamiętaj na tym komputerze"));
    FDownloadButton = AddButton(downloadRow, QStringLiteral("Pobierz z ZUS"), TAppIcon::aiDownload, [this] { DownloadFromZus(); });
    AddLabel(serviceTab,
             QStringLiteral("W eZUS: płatnik, e-ZLA, raporty - ustaw harmonogram raportu (adres e-mail, hasło do usługi i "
                            "hasło szyfrowania pliku ZIP). ZUS generuje raporty w nocy; program pobiera je bez logowania do "
                            "eZUS. Hasła zapamiętane są tylko na tym komputerze dla tego konta (zaszyfrowane)."),
             true);

    TEzlaServiceSettings stored;
    // The tick must come back together with the stored values: a successful download with the box
    // unticked clears the stored settings.
    if (LoadEzlaServiceSettings(FCompany.Nip, stored)) {
        FServiceLogin->setText(stored.Login);
        FServicePassword->setText(stored.Password);
        FServiceZipPassword->setText(stored.ZipPassword);
        FRemember->setChecked(true);
    }
    // The later of two days is proposed: the earliest one the service accepts and the day of the
    // last download. With an earliest day of 1 May, a last download on 20 May gives 20 May, while
    // one on 10 April leaves 1 May.
    QDate from = TEzlaService::EarliestFrom(FToday.startOfDay());
    if (stored.LastDownload.isValid() && stored.LastDownload > from)
        from = stored.LastDownload;
    FServiceFrom->SetDate(from);

    AddLabel(Body(),
             QStringLiteral("Pracownik - po numerze PESEL. Zaświadczenie wczytane wcześniej nie wczytuje się drugi raz (seria "
                            "i numer); ZLA/K (kontrola ZUS) skraca zwolnienie; zaświadczenie anulowane - usunięcie do "
                            "zaznaczenia."),
             true);
    TAppLayoutGroup* selection = AddPanel(Body(), TAppLayoutDirection::ldHorizontal);
    FToggleButton = AddButton(selection, QStringLiteral("Zaznacz / odznacz"), TAppIcon::aiOk, [this] { ToggleFocused(); });
    FSelectAllButton = AddButton(selection, QStringLiteral("Zaznacz wszystkie"), TAppIcon::aiOkAll, [this] { SelectAll(true); });
    FSelectNoneButton = AddButton(selection, QStringLiteral("Odznacz wszystkie"), TAppIcon::aiNo, [this] { SelectAll(false); });
    BuildGrid(Body());
    FSummary = AddLabel(Body(), QString(), true);
    // The tick boxes only prepare the plan; nothing is written to the store before this button
    // runs ApplySelected.
    FApplyButton = AddFooterButton(QStringLiteral("Wczytaj zaznaczone"), TAppIcon::aiSave, [this] { ApplySelected(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { done(FSavedCount >= 1 ? mrOk : mrCancel); });
    // Moving to another row must refresh the buttons, because the toggle button depends on whether
    // the focused row can be applied.
    AttachGridGestures(FView, {.FocusChanged = [this] { UpdateButtons(); },
                               .DoubleClick = [this] { ToggleFocused(); },
                               .Space = [this] { ToggleFocused(); }});
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zapis nieobecności wymaga prawa zmian w kadrach (pracownicy i umowy o "
                                 "pracę)."));
    // Runs even with no rows yet: it ends in UpdateButtons, which sets the first state of the
    // buttons and the hint in the summary. It must follow the creation of the grid, the buttons
    // and FSummary, all of which it uses.
    FillGrid();
    resize(1200, 620);
}

// The answer comes from the saved count and not from the dialog result, since closing the window
// by other means than its button need not give mrOk.
bool TfrmEzlaImport::Execute(IEzlaImportStore* store, const TCompany& company, const TPayrollAccess& access)
{
    TfrmEzlaImport form(nullptr, store, company, access);
    form.exec();
    return form.SavedCount() > 0;
}

// Accepts any index, including the -1 that callers get when they subtract one from a focused Id of
// 0, so they need no range check of their own.
bool TfrmEzlaImport::CanApplyRow(int index) const
{
    return index >= 0 && index < FRows.size() && TEzlaImportRowHelper::CanApply(FRows.at(index));
}

void TfrmEzlaImport::UpdateButtons()
{
    // Column 0 is the hidden Id, counted from 1; the subtraction gives the index in FRows.
    const int focused = FocusedGridInteger(FView, 0) - 1;
    bool anyApplicable = false, anySelected = false;
    for (int i = 0; i < FRows.size(); ++i)
        if (CanApplyRow(i)) {
            anyApplicable = true;
            anySelected = anySelected || FRows.at(i).Selected;
        }
    // Toggling needs an applicable focused row, the two bulk buttons need one anywhere in the
    // plan, and saving needs one that is also ticked. Downloading depends on the access right
    // alone, as it works with an empty plan too.
    SetControlEnabled(FToggleButton, FCanEdit && CanApplyRow(focused));
    SetControlEnabled(FSelectAllButton, FCanEdit && anyApplicable);
    SetControlEnabled(FSelectNoneButton, FCanEdit && anyApplicable);
    SetControlEnabled(FApplyButton, FCanEdit && anySelected);
    SetControlEnabled(FDownloadButton, FCanEdit);
    FSummary->setText(FRows.isEmpty() ? QStringLiteral("Wybierz plik pobrany z eZUS - zaświadczenia pojawią się tutaj przed "
                                                       "zapisem.")
                                      : SummaryText());
}

QString TfrmEzlaImport::SummaryText() const
{
    // Indexed by the action's own value; the range test below keeps a value outside eaAdd to
    // eaError from writing past the array. Saved rows still count under their action, so the
    // action counts describe the plan and not the work left.
    int counts[6] = {};
    int selected = 0, done = 0;
    for (const TEzlaImportRow& r : FRows) {
        if (r.Action >= eaAdd && r.Action <= eaError)
            ++counts[r.Action];
        // A tick on a row that cannot be applied is not counted, the same rule by which
        // UpdateButtons enables saving.
        if (r.Selected && TEzlaImportRowHelper::CanApply(r))
            ++selected;
        if (r.Done)
            ++done;
    }
    return QStringLiteral("Zaświadczenia: %1 - do dodania %2, z przerwaniem urlopu %3, do zmiany %4, do usunięcia %5, "
                          "pominięte %6, do wpisania ręcznie %7; zaznaczone do zapisu: %8; zapisane: %9.")
        .arg(FRows.size())
        .arg(counts[eaAdd])
        .arg(counts[eaInterruptLeave])
        .arg(counts[eaUpdate])
        .arg(counts[eaDelete])
        .arg(counts[eaSkip])
        .arg(counts[eaError])
        .arg(selected)
        .arg(done);
}

// The tick lives in two places, the plan row that Apply reads and cell 1 of the grid that the user
// sees, and both must change together. Rows that cannot be applied are ignored silently.
void TfrmEzlaImport::SetSelected(int index, bool selected)
{
    if (!FCanEdit || !CanApplyRow(index))
        return;
    FRows[index].Selected = selected;
    FView->SetValue(index, 1, selected);
    UpdateButtons();
}

// Repeats the checks of SetSelected because that method reports nothing, and the result here must
// tell whether a tick really changed.
bool TfrmEzlaImport::ToggleFocused()
{
    const int index = FocusedGridInteger(FView, 0) - 1;
    if (!FCanEdit || !CanApplyRow(index))
        return false;
    SetSelected(index, !FRows.at(index).Selected);
    return true;
}

void TfrmEzlaImport::SelectAll(bool selected)
{
    if (!FCanEdit)
        return;
    // Writes the rows directly and not through SetSelected, which would rescan the whole plan in
    // UpdateButtons for every row; one call after the loop is enough.
    for (int i = 0; i < FRows.size(); ++i)
        if (CanApplyRow(i)) {
            FRows[i].Selected = selected;
            FView->SetValue(i, 1, selected);
        }
    UpdateButtons();
}

// A cancelled choice returns false and leaves the current plan and status as they were.
bool TfrmEzlaImport::OpenFile()
{
    const QString name = OpenFileFunc ? OpenFileFunc() : QString();
    return !name.isEmpty() && LoadFile(name);
}

// The first attempt goes with an empty password, so plain files never prompt. Each password error
// asks again and repeats the whole reading; the loop ends with success, a refused prompt or
// another error. FRows is not touched until a reading succeeds, so a failed file leaves the
// earlier plan on screen.
bool TfrmEzlaImport::LoadFile(const QString& fileName)
{
    QString password;
    for (;;) {
        try {
            const TEzlaDocuments documents =
                ReadFileFunc ? ReadFileFunc(fileName, password) : ReadEzlaFile(fileName, password);
            FFileName = QFileInfo(fileName).absoluteFilePath();
            LoadDocuments(documents, QFileInfo(fileName).fileName());
            // Stands before the broader handlers, since handlers are tried in order and only this
            // one leads to another attempt.
            return true;
        } catch (const EEzlaPasswordError& e) {
            if (!AskPassword || !AskPassword(fileName, e.message(), password)) {
                SetStatus(QStringLiteral("Nie wczytano pliku - archiwum jest zaszyfrowane, nie podano hasła."), true);
                return false;
            }
        } catch (const EEzlaError& e) {
            SetStatus(e.message(), true);
            return false;
        } catch (const std::exception& e) {
            // Whatever else the reading meets (memory included), the file
            // stays as it was, nothing is imported and the user learns why.
            SetStatus(ReadFailureText(QStringLiteral("pliku ") + QFileInfo(fileName).fileName(), e), true);
            return false;
        }
    }
}

QString TfrmEzlaImport::ReadFailureText(const QString& source, const std::exception& e)
{
    // Running out of memory gets its own advice, as the exception's text would tell the user
    // nothing useful.
    if (dynamic_cast<const std::bad_alloc*>(&e)) {
        LogError(QStringLiteral("Import e-ZLA: zabrakło pamięci przy odczycie %1.").arg(source));
        return QStringLiteral("Nie wczytano %1 - zabrakło pamięci na odczyt. Sprawdź, czy to właściwy plik e-ZLA z "
                              "eZUS, i zamknij inne programy, a następnie spróbuj ponownie.")
            .arg(source);
    }
    LogError(QStringLiteral("Import e-ZLA: błąd odczytu %1: %2").arg(source, ExceptionMessage(e)));
    return QStringLiteral("Nie wczytano %1 - nieoczekiwany błąd odczytu: %2. Sprawdź, czy to właściwy plik e-ZLA z eZUS.")
        .arg(source, ExceptionMessage(e));
}

// The former plan is dropped with its ticks and results, but FSavedCount stays, so rows saved from
// an earlier source still count when the window closes.
void TfrmEzlaImport::LoadDocuments(const TEzlaDocuments& documents, const QString& source)
{
    FRows = FImport.Plan(documents);
    // A plan may arrive with rows already ticked. Without the right to save they are cleared
    // before the grid and the summary are filled, so neither shows a selection that cannot be
    // written.
    if (!FCanEdit)
        for (TEzlaImportRow& r : FRows)
            r.Selected = false;
    FFileLabel->setText(source);
    FillGrid();
    SetStatus(FRows.isEmpty() ? QStringLiteral("Brak zaświadczeń e-ZLA (%1).").arg(source) : SummaryText());
}

TEzlaServiceSettings TfrmEzlaImport::ServiceSettings() const
{
    TEzlaServiceSettings s;
    // Only the login is trimmed; spaces in a password may belong to it.
    s.Login = FServiceLogin->text().trimmed();
    s.Password = FServicePassword->text();
    s.ZipPassword = FServiceZipPassword->text();
    return s;
}

// Runs in stages: check the date, download under the busy call, unpack with the ZIP password,
// store or clear the settings, then plan the documents. Failures up to the unpacking return false
// and leave the plan and the stored settings unchanged.
bool TfrmEzlaImport::DownloadFromZus()
{
    if (!FCanEdit)
        return false;
    TEzlaServiceSettings settings = ServiceSettings();
    const QDate from = FServiceFrom->Date();
    const QDate earliest = TEzlaService::EarliestFrom(FToday.startOfDay());
    // The earliest day itself is accepted. It is computed again from FToday, the same base the
    // constructor used for the proposed date.
    if (!from.isValid() || earliest > from) {
        SetStatus(QStringLiteral("Raporty od dnia - najwyżej %1 dni wstecz (od %2).")
                      .arg(TEzlaService::DaysBack)
                      .arg(FormatAppDate(earliest)),
                  true);
        return false;
    }
    TEzlaServiceResult result;
    // Exceptions are turned into text inside the call and shown only after it ends, so the lambda
    // touches no control. ReadFailureText is static and needs no window either.
    QString failure;
    // What the call needs is copied: the window may be freed while it waits.
    const TEzlaSoapTransport transport = ServiceTransport;
    const QString nip = FCompany.Nip;
    const TAppCallEnd end = TAppBusyCall::Run(this, QStringLiteral("Pobieranie raportów e-ZLA z ZUS…"), [&] {
        try {
            TEzlaService service(transport);
            result = service.Download(settings, nip, from);
        } catch (const EEzlaError& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = ReadFailureText(QStringLiteral("raportów e-ZLA z ZUS"), e);
        }
    });
    // Must come before any use of a member: on another end the window may no longer exist.
    if (end != TAppCallEnd::aceDone)
        return false;
    if (!failure.isEmpty()) {
        SetStatus(failure, true);
        return false;
    }
    if (result.Code != 0) {
        SetStatus(TEzlaService::CodeMessage(result), true);
        return false;
    }
    QString zipPassword = TEzlaServiceSettingsHelper::EffectiveZipPassword(settings);
    TEzlaDocuments documents;
    // Only the unpacking is repeated after a wrong password; the downloaded result is kept and the
    // service is not asked again.
    for (;;) {
        try {
            documents = TEzlaService::Documents(result, zipPassword);
            break;
        } catch (const EEzlaPasswordError& e) {
            QString entered;
            if (!AskPassword || !AskPassword(QStringLiteral("raport e-ZLA.zip"), e.message(), entered)) {
                SetStatus(QStringLiteral("Nie odczytano raportów e-ZLA - nie podano hasła szyfrowania pliku ZIP z eZUS."), true);
                return false;
            }
            // The entered password also goes into the settings, so that the one that finally
            // opened the archive is the one shown and remembered.
            settings.ZipPassword = entered;
            zipPassword = entered;
        } catch (const EEzlaError& e) {
            SetStatus(e.message(), true);
            return false;
        } catch (const std::exception& e) {
            SetStatus(ReadFailureText(QStringLiteral("raportów e-ZLA z ZUS"), e), true);
            return false;
        }
    }
    // An empty ZIP field means "same as the service password", so an equal one is shown and stored
    // as empty. With both "abc" the field becomes blank; with "abc" and "xyz" it shows "xyz".
    FServiceZipPassword->setText(settings.ZipPassword != settings.Password ? settings.ZipPassword : QString());
    settings.ZipPassword = FServiceZipPassword->text();
    // Becomes the proposed start date of the next window. That day is included again, so reports
    // may overlap.
    settings.LastDownload = FToday;
    QString settingsError;
    // A failure to store the settings is only noted, so that the reports already downloaded are
    // still planned.
    try {
        if (FRemember->isChecked())
            SaveEzlaServiceSettings(FCompany.Nip, settings);
        else
            ClearEzlaServiceSettings(FCompany.Nip);
    } catch (const Exception& e) {
        settingsError = QStringLiteral("Nie zapamiętano ustawień usługi ZUS: ") + e.message();
    }
    // LoadDocuments sets a status of its own, so the more specific messages follow it. The
    // settings error comes last and wins over both.
    LoadDocuments(documents, QStringLiteral("Raporty e-ZLA z ZUS od %1: %2").arg(FormatAppDate(from)).arg(result.Reports.size()));
    if (result.Reports.isEmpty())
        SetStatus(QStringLiteral("Brak raportów e-ZLA wygenerowanych od %1 - ZUS tworzy raporty w nocy według harmonogramu w "
                                 "eZUS.")
                      .arg(FormatAppDate(from)));
    if (!settingsError.isEmpty())
        SetStatus(settingsError, true);
    return true;
}

// Apply records the outcome in the rows themselves, hence the refill of the grid right after it.
// Saved counts add up over calls: 3 and then 2 give an FSavedCount of 5, while each status names
// only its own number.
int TfrmEzlaImport::ApplySelected()
{
    if (!FCanEdit)
        return 0;
    const int n = FImport.Apply(FRows, FAccess.UserName);
    FSavedCount += n;
    FillGrid();
    int errors = 0;
    // A failed row is one still ticked, not done and carrying a result text. With 5 rows ticked, 3
    // saved and 2 refused with a reason, the status reports 3 and 2.
    for (const TEzlaImportRow& r : std::as_const(FRows))
        if (r.Selected && !r.Done && !r.Result.isEmpty())
            ++errors;
    if (errors == 0)
        SetStatus(QStringLiteral("Zapisano: %1. Listy płac robocze pracowników przeliczone.").arg(n));
    else
        SetStatus(QStringLiteral("Zapisano: %1; błędy zapisu: %2 - opis w kolumnie „Uwagi i wynik”.").arg(n).arg(errors), true);
    return n;
}

bool TfrmEzlaPassword::Execute(const QString& fileName, const QString& message, QString& password)
{
    // Cleared first, so a cancelled prompt does not hand back the password that was just refused.
    password.clear();
    TAppCodeForm form(nullptr, QStringLiteral("Hasło do archiwum ZIP"), QFileInfo(fileName).fileName());
    form.resize(520, form.height());
    form.AddLabel(form.Body(), message, true);
    QLineEdit* edit = form.AddText(form.Body(), QStringLiteral("Hasło:"), 100, 260);
    edit->setEchoMode(QLineEdit::Password);
    form.AddLabel(form.Body(),
                  QStringLiteral("Raport e-ZLA dla płatnika: hasło szyfrowania pliku ZIP ustalone w eZUS przy konfiguracji "
                                 "raportu (nie hasło logowania do eZUS)."),
                  true);
    QPushButton* ok = form.AddFooterButton(QStringLiteral("OK"), TAppIcon::aiOk, {}, mrOk);
    ok->setDefault(true);
    form.AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, {}, mrCancel);
    // OK with an empty field counts as a cancel; otherwise the calling loop would retry with the
    // empty password and ask again.
    if (form.exec() != mrOk || edit->text().isEmpty())
        return false;
    password = edit->text();
    return true;
}
