/*
 * Builds the two PPK dialogs, one for the settings of a company and one for an entry of a
 * participant. Both work on a copy of the caller's record: the constructor fills the controls from
 * it, Save reads them into a new record, validates that and passes it to the store, and the copy
 * is replaced only after the store has accepted it. Execute hands the result back to the caller
 * only when the dialog ended with mrOk. Without the edit right the controls are disabled and Save
 * refuses. The participant dialog also rewrites a text on the consequences of the entry whenever a
 * field it depends on changes.
 */
#include "ppk/windows/uPpkDialogs.h"

#include "base/uDateTexts.h"
#include "domain/uCivilContractHelpers.h"
#include "domain/uMoney.h"
#include "ui/uAppProgress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Footer of both dialogs: Save and Cancel with the edit right, Close without.
template <typename TDialog>
void AddDialogFooter(TDialog* dialog, bool canEdit)
{
    if (canEdit) {
        // The dialog closes only when Save succeeds; after a refusal it stays open with the
        // entered values, so that they can be corrected.
        QPushButton* save = dialog->AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [dialog] {
            if (dialog->Save())
                dialog->done(mrOk);
        });
        save->setDefault(true);
        // No action is attached, just the result mrCancel, which makes Execute return false and
        // leave the caller's record alone.
        dialog->AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    } else {
        dialog->AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }
}

}  // namespace

// An empty field counts as zero, so validation cannot tell a rate left blank from a zero typed in.
Currency PpkEditCurrency(const TAppNumberEdit* edit) { return edit->CurrencyValue().value_or(Currency()); }

TfrmPpkSettings::TfrmPpkSettings(QWidget* owner, std::shared_ptr<IPpkStore> store, const TPpkSettings& settings,
                                 const QString& userName, bool canEdit)
    : TAppCodeForm(owner, settings.Id != 0 ? QStringLiteral("Ustawienia PPK") : QStringLiteral("Nowe ustawienia PPK"),
                   QStringLiteral("Umowa o zarządzanie PPK"))
{
    // Checked before the move below, which empties the argument.
    if (!store)
        throw EArgumentNullException(QStringLiteral("Okno ustawień PPK wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmPpkSettings"));
    FStore = std::move(store);
    // The whole record is kept, not just the fields on the form, because ReadSettings starts from
    // it.
    FSettings = settings;
    FUserName = userName;
    FCanEdit = canEdit;
    resize(760, height());

    TAppLayoutGroup* agreement = AddGroup(FBody, QStringLiteral("Umowa o zarządzanie PPK"), TAppLayoutDirection::ldVertical);
    FValidFrom = AddDate(agreement, QStringLiteral("Obowiązuje od:"));
    FValidFrom->SetRequired(true);
    FValidFrom->setToolTip(QStringLiteral(
        "Dzień umowy o zarządzanie PPK albo zmiany (zmiana wpłaty dodatkowej - od miesiąca po zmianie umowy, art. 26 "
        "ust. 4); ustawienia obowiązują dla wynagrodzeń wypłacanych od tego dnia"));
    FInstitution = AddText(agreement, QStringLiteral("Instytucja finansowa:"), 200);
    FAccount = AddText(agreement, QStringLiteral("Rachunek do wpłat (NRB):"), 34);
    FContractNumber = AddText(agreement, QStringLiteral("Numer umowy o zarządzanie:"), 50);
    FContractNumber->setToolTip(
        QStringLiteral("Numer umowy o zarządzanie PPK - w pliku wpłat (NR_UMOWY_PPK); opcjonalny"));
    // The order of the captions is binding: the constructor selects the entry by the numeric value
    // of the format, and ReadSettings takes index 1 for CSV. Reordering them here alone would
    // store the wrong format.
    FFileFormat = AddCombo(agreement, QStringLiteral("Format pliku wpłat:"),
                           {TPpkFileFormatHelper::Caption(pffXml), TPpkFileFormatHelper::Caption(pffCsv)});
    FFileFormat->setToolTip(QStringLiteral(
        "Standard Grupy Projektowej PPK (GRUPA_PPK 2.00) - format przyjmowany przez instytucję; CSV - gdy instytucja "
        "nie ustaliła innej kolejności kolumn"));

    TAppLayoutGroup* employer = AddGroup(FBody, QStringLiteral("Wpłaty pracodawcy"), TAppLayoutDirection::ldVertical);
    FEmployerExtra = AddNumber(employer, QStringLiteral("Wpłata dodatkowa pracodawcy (% wynagrodzenia, 0-2,5):"), 2, 80);
    // The same holds for this list, where index 1 is read back as the same month and anything else
    // as the next month.
    FIncomeMoment = AddCombo(employer, QStringLiteral("Przychód pracownika z wpłat pracodawcy (PIT):"),
                             {TPpkIncomeMomentHelper::Caption(pimNextMonth), TPpkIncomeMomentHelper::Caption(pimSameMonth)});
    AddLabel(employer,
             QStringLiteral("Wpłata podstawowa pracodawcy - 1,5% wynagrodzenia (art. 26 ust. 1). Wpłaty pracodawcy są "
                            "przychodem pracownika w PIT w miesiącu wpłaty do instytucji finansowej (stanowisko MF z "
                            "1.07.2019), bez składek ZUS. Wpłaty przekazuje się do 15. dnia miesiąca po miesiącu wypłaty "
                            "wynagrodzenia (art. 28 ust. 4) - wtedy przychód dolicza się do wynagrodzenia wypłacanego w "
                            "miesiącu wpłaty."),
             true);
    FNotes = AddMemo(FBody, QStringLiteral("Uwagi:"), 40);
    AddDialogFooter(this, FCanEdit);

    FValidFrom->SetDate(settings.ValidFrom);
    FInstitution->setText(settings.Institution);
    FAccount->setText(settings.Account);
    FContractNumber->setText(settings.ContractNumber);
    FFileFormat->setCurrentIndex(int(settings.FileFormat));
    FEmployerExtra->SetValue(settings.EmployerExtra);
    FIncomeMoment->setCurrentIndex(int(settings.IncomeMoment));
    FNotes->setPlainText(settings.Notes);
    for (QWidget* w : std::initializer_list<QWidget*>{FValidFrom, FInstitution, FAccount, FContractNumber, FFileFormat,
                                                      FEmployerExtra, FIncomeMoment, FNotes})
        w->setEnabled(FCanEdit);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd."));
}

bool TfrmPpkSettings::Execute(std::shared_ptr<IPpkStore> store, TPpkSettings& settings, const QString& userName,
                              bool canEdit)
{
    TfrmPpkSettings dialog(nullptr, std::move(store), settings, userName, canEdit);
    if (dialog.exec() != mrOk)
        return false;
    settings = dialog.Settings();
    return true;
}

TPpkSettings TfrmPpkSettings::ReadSettings() const
{
    // Starting from the kept record carries over what has no control on the form, such as Id.
    // Without it an edited record would look like a new one.
    TPpkSettings s = FSettings;
    s.ValidFrom = FValidFrom->Date();
    s.Institution = FInstitution->text().trimmed();
    s.Account = FAccount->text().trimmed();
    s.ContractNumber = FContractNumber->text().trimmed();
    // Anything but index 1 gives XML, including -1 when nothing is selected.
    s.FileFormat = FFileFormat->currentIndex() == 1 ? pffCsv : pffXml;
    s.EmployerExtra = PpkEditCurrency(FEmployerExtra);
    s.IncomeMoment = FIncomeMoment->currentIndex() == 1 ? pimSameMonth : pimNextMonth;
    s.Notes = FNotes->toPlainText().trimmed();
    return s;
}

bool TfrmPpkSettings::Save()
{
    if (!FCanEdit)
        return false;
    TPpkSettings s = ReadSettings();
    // Checked on the local copy before storage is involved, so a mistake in the form shows its
    // message without starting the recalculation.
    const TPayrollValidationResult v = ValidatePpkSettings(s);
    if (!v.Valid) {
        SetStatus(v.Message, true);
        return false;
    }
    // A stop by the user has to be told apart from a refusal by the store. The inner catch takes
    // EAppStopped before it can leave the lambda, and this flag carries the fact to the code
    // below, which shows its own message.
    bool stopped = false;
    if (!StoredOrRefused<EPayrollError, ECompanyError>([&] {
            try {
                RunWithAppProgress(
                    this, QStringLiteral("Zapis ustawień PPK i przeliczanie list płac roboczych"), true,
                    [this](TAppProgressFunc told) { FStore->SetProgress(std::move(told)); },
                    [&] { FStore->SavePpkSettings(s, FUserName); });
            } catch (const EAppStopped&) {
                stopped = true;
            }
        }))
        return false;
    if (stopped) {
        SetStatus(QStringLiteral("Przerwano zapis ustawień PPK - ustawienia i listy płac pozostały bez zmian."), true);
        return false;
    }
    // Reached only after a completed save. The record was passed by reference, so this keeps it as
    // the store returned it, normalised.
    FSettings = s;
    return true;
}

TfrmPpkMember::TfrmPpkMember(QWidget* owner, std::shared_ptr<IPpkStore> store, const TCompany& company,
                             const TPpkMember& member, const QString& userName, bool canEdit, const QDate& today)
    : TAppCodeForm(owner, member.Id != 0 ? QStringLiteral("Uczestnik PPK") : QStringLiteral("Nowy wpis PPK"),
                   member.PersonName.isEmpty() ? company.ShortName : member.PersonName)
{
    if (!store)
        throw EArgumentNullException(QStringLiteral("Okno uczestnika PPK wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmPpkMember"));
    FStore = std::move(store);
    FMember = member;
    FUserName = userName;
    FCanEdit = canEdit;
    // Stands in for the start date when the age is judged in UpdateState; a caller may pass a
    // fixed day, and an invalid one means the current date.
    FToday = today.isValid() ? today : QDate::currentDate();
    // Stays set until the controls are filled and connected, so that no change runs UpdateState on
    // a half-filled form. The call at the end of the constructor does it once for all.
    FLoading = true;
    resize(760, height());

    // Employees and contractors of mandates that are not cancelled; contracts
    // for specific work never make a participant. The person of an existing
    // entry stays selectable.
    QList<qint32> ids;
    // A person with several contracts is taken once. The check in the next loop covers both kinds,
    // so an employee who also has two mandates still gives one id.
    for (const TEmploymentContract& c : FStore->GetContracts(company.Id))
        if (!ids.contains(c.PersonId))
            ids << c.PersonId;
    for (const TCivilContract& c : FStore->GetCivilContracts(company.Id))
        if (c.Kind == TContractKind::ckMandate && c.Status != TContractStatus::cstCancelled && !ids.contains(c.PersonId))
            ids << c.PersonId;
    QStringList items;
    // The ids serve as a filter, while the order of the list is that of the register. FPersons and
    // items grow together, so an index in the combo box is also the index in FPersons; ReadMember
    // depends on that.
    for (const TContractPerson& p : FStore->GetEmployees(company.Id)) {
        if (!ids.contains(p.Id) && p.Id != member.PersonId)
            continue;
        FPersons << p;
        items << TContractPersonHelper::NameLastFirst(p) + QStringLiteral(" (PESEL ") + p.Pesel + u')';
    }

    TAppLayoutGroup* who = AddGroup(FBody, QStringLiteral("Uczestnik"), TAppLayoutDirection::ldVertical);
    FPerson = AddCombo(who, QStringLiteral("Pracownik:"), items);
    TAppLayoutGroup* dates = AddPanel(who, TAppLayoutDirection::ldHorizontal);
    FDateFrom = AddDate(dates, QStringLiteral("Od dnia:"));
    FDateFrom->SetRequired(true);
    FDateFrom->setToolTip(QStringLiteral(
        "Umowa o prowadzenie PPK, wznowienie wpłat na wniosek (od miesiąca po wniosku) albo zmiana wysokości wpłat - "
        "wpłaty od wynagrodzeń wypłacanych od tego dnia (art. 28 ust. 1)"));
    FResignDate = AddDate(dates, QStringLiteral("Deklaracja rezygnacji z dnia:"));
    FResignDate->setToolTip(QStringLiteral(
        "Bez wpłat od miesiąca złożenia deklaracji (art. 23 ust. 4); deklaracja przed zapisem albo ponowna - wpis z "
        "dniem od równym dniu deklaracji"));

    TAppLayoutGroup* rates = AddGroup(FBody, QStringLiteral("Wpłaty (% wynagrodzenia)"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* employee = AddPanel(rates, TAppLayoutDirection::ldHorizontal);
    FEmployeeBasic = AddNumber(employee, QStringLiteral("Podstawowa pracownika (2 albo obniżona 0,5-2):"), 2, 70);
    FEmployeeExtra = AddNumber(employee, QStringLiteral("Dodatkowa pracownika (0-2):"), 2, 70);
    TAppLayoutGroup* employer = AddPanel(rates, TAppLayoutDirection::ldHorizontal);
    FEmployerOwn = AddCheck(employer, QStringLiteral("Indywidualna wpłata dodatkowa pracodawcy:"));
    // Has no caption of its own because the check box beside it, in the same panel, names the
    // value.
    FEmployerExtra = AddNumber(employer, QString(), 2, 70);
    AddLabel(rates,
             QStringLiteral("Wpłata podstawowa pracodawcy 1,5%; dodatkowa - z ustawień PPK firmy, chyba że wpisano "
                            "indywidualną (art. 26 ust. 3). Obniżona wpłata podstawowa pracownika tylko przy wynagrodzeniu "
                            "z różnych źródeł w miesiącu do 1,2 minimalnego - w miesiącu z wyższym wynagrodzeniem program "
                            "nalicza 2% (art. 27 ust. 2 i 5)."),
             true);
    FNotes = AddMemo(FBody, QStringLiteral("Uwagi:"), 30);
    FState = AddLabel(FBody, QString(), true);
    FState->setObjectName(QStringLiteral("lblPpkState"));
    FState->setWordWrap(true);
    AddDialogFooter(this, FCanEdit);

    // A new entry starts with nobody selected, so that the first person on the list is not taken
    // by oversight.
    FPerson->setCurrentIndex(member.PersonId == 0 ? -1 : int(TContractPersonArrayHelper::IndexOfId(FPersons, member.PersonId)));
    FDateFrom->SetDate(member.DateFrom);
    FResignDate->SetDate(member.ResignDate);
    FEmployeeBasic->SetValue(member.EmployeeBasic);
    FEmployeeExtra->SetValue(member.EmployeeExtra);
    FEmployerOwn->setChecked(member.EmployerExtraOwn);
    FEmployerExtra->SetValue(member.EmployerExtra);
    FNotes->setPlainText(member.Notes);
    // FEmployerExtra is left out on purpose: its state depends on the check box too, and
    // UpdateState sets it.
    for (QWidget* w : std::initializer_list<QWidget*>{FPerson, FDateFrom, FResignDate, FEmployeeBasic, FEmployeeExtra,
                                                      FEmployerOwn, FNotes})
        w->setEnabled(FCanEdit);

    const auto changed = [this] {
        if (!FLoading)
            UpdateState();
    };
    // These four fields are the ones that affect the text or the enabled state. Changes of the
    // other rates and the notes need no refresh.
    connect(FPerson, &QComboBox::currentIndexChanged, this, changed);
    connect(FDateFrom, &TAppDateEdit::DateEdited, this, changed);
    connect(FResignDate, &TAppDateEdit::DateEdited, this, changed);
    connect(FEmployerOwn, &QCheckBox::toggled, this, changed);
    FLoading = false;
    UpdateState();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd."));
}

bool TfrmPpkMember::Execute(std::shared_ptr<IPpkStore> store, const TCompany& company, TPpkMember& member,
                            const QString& userName, bool canEdit)
{
    TfrmPpkMember dialog(nullptr, std::move(store), company, member, userName, canEdit);
    if (dialog.exec() != mrOk)
        return false;
    member = dialog.Member();
    return true;
}

TPpkMember TfrmPpkMember::ReadMember() const
{
    TPpkMember m = FMember;
    const int i = FPerson->currentIndex();
    // No selection gives person id 0, which UpdateState takes as nobody chosen.
    m.PersonId = i >= 0 && i < FPersons.size() ? FPersons[i].Id : 0;
    m.DateFrom = FDateFrom->Date();
    m.ResignDate = FResignDate->Date();
    m.EmployeeBasic = PpkEditCurrency(FEmployeeBasic);
    m.EmployeeExtra = PpkEditCurrency(FEmployeeExtra);
    m.EmployerExtraOwn = FEmployerOwn->isChecked();
    // A rate left in the disabled field is not saved. With 1.50 typed and the box then cleared,
    // the entry gets zero and no own rate, and the company's settings apply.
    m.EmployerExtra = m.EmployerExtraOwn ? PpkEditCurrency(FEmployerExtra) : Currency();
    m.Notes = FNotes->toPlainText().trimmed();
    return m;
}

void TfrmPpkMember::UpdateState()
{
    // Done before the early returns below, so the field follows the check box even while no person
    // is chosen.
    FEmployerExtra->setEnabled(FCanEdit && FEmployerOwn->isChecked());
    const TPpkMember m = ReadMember();
    if (m.PersonId == 0) {
        FState->clear();
        return;
    }
    TContractPerson person;
    if (!FStore->FindPerson(m.PersonId, person))
        return;
    QStringList sentences;
    // An entry that begins with a resignation has no contributions and gets its own sentence.
    // Otherwise both days are named: a start on 10 January and a declaration on 15 May mean
    // contributions up to the end of April.
    const bool withoutContributions = TPpkMemberHelper::ResignedBeforeStart(m);
    if (withoutContributions)
        sentences << QStringLiteral("Wpis bez wpłat (deklaracja rezygnacji).");
    else if (m.ResignDate.isValid())
        sentences << QStringLiteral("Wpłaty od %1 do końca miesiąca przed deklaracją (%2).")
                         .arg(FormatAppDate(m.DateFrom), FormatAppDate(m.ResignDate));
    if (m.ResignDate.isValid()) {
        const QDate reenrolment = PpkReenrolmentDate(m.ResignDate);
        // The age is judged on the day contributions would resume, not on the day of the
        // declaration. Someone aged 54 when resigning can be 55 by then, and is told that a
        // request is needed instead of a return by law.
        if (PpkAgeReached(person.BirthDate, reenrolment, 55))
            sentences << QStringLiteral("Ponowne wpłaty od %1 tylko na wniosek (ukończone 55 lat - art. 23 ust. 9).")
                             .arg(FormatAppDate(reenrolment));
        else
            sentences << QStringLiteral("Ponowne wpłaty z mocy ustawy od %1 (informacja do %2 - art. 23 ust. 5-6).")
                             .arg(FormatAppDate(reenrolment), FormatAppDate(PpkReenrolmentNoticeDate(reenrolment)));
    }
    // While the start date is empty the age is judged as of today, so the hint about people of 55
    // and over appears as soon as a person is chosen.
    const QDate ageDay = m.DateFrom.isValid() ? m.DateFrom : FToday;
    // Left out for an entry without contributions, since it enrols nobody and needs no request.
    if (!withoutContributions && PpkAgeReached(person.BirthDate, ageDay, 55))
        sentences << QStringLiteral("Pracownik ma ukończone 55 lat - zapis tylko na jego wniosek (art. 15 ust. 2).");
    FState->setText(sentences.join(u' '));
}

bool TfrmPpkMember::Save()
{
    if (!FCanEdit)
        return false;
    // Follows the steps of the settings dialog without a progress window: read, validate, store,
    // then keep the record as the store returned it. A refusal at either step leaves FMember
    // unchanged and the dialog open.
    TPpkMember m = ReadMember();
    const TPayrollValidationResult v = ValidatePpkMember(m);
    if (!v.Valid) {
        SetStatus(v.Message, true);
        return false;
    }
    if (!StoredOrRefused<EPayrollError, ECompanyError>([&] { FStore->SavePpkMember(m, FUserName); }))
        return false;
    FMember = m;
    return true;
}
