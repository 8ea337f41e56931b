// The dialog of one person of the register, with the person's statements.
#include "contracts/windows/uContractPersonsForm.h"

#include "domain/uCivilContractHelpers.h"
#include "domain/uCivilContractValidation.h"
#include "domain/uMoney.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppComboSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <memory>

namespace {

// The columns are built once, on the first call, and then shared by each dialog of this kind.
// BuildLayout gives them to the grid and FillStatements loads the records with the same set, so
// both calls must go on using this function.
const TAppGridColumns<TPersonStatement>& StatementColumns()
{
    static const TAppGridColumns<TPersonStatement> columns = [] {
        TAppGridColumns<TPersonStatement> c;
        // The hidden Id column carries the key of the record. Rows not stored yet have a negative
        // one.
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, &TPersonStatement::Id, {.Hidden = true})
            .Add(QStringLiteral("Obowiązuje od"), TAppValueType::Date, &TPersonStatement::ValidFrom, {.Width = 100})
            .Add(QStringLiteral("Oświadczenie"), TAppValueType::String,
                 [](const TPersonStatement& s) { return TPersonStatementHelper::Summary(s); }, {.Width = 480})
            .Add(QStringLiteral("Wpisał"), TAppValueType::String, &TPersonStatement::CreatedBy, {.Width = 100});
        return c;
    }();
    return columns;
}

// Positions of the tabs in the order BuildLayout adds them. Save uses them to open the tab of a
// refused field, so a tab inserted or moved there must be matched here. The statements tab has no
// constant: SavePendingStatements reaches it as the last one.
constexpr int kTabPersonal = 0;
constexpr int kTabAddress = 1;
constexpr int kTabRegistered = 2;

}  // namespace

// Builds the controls, fills them from the person and takes the snapshot last, because each step
// needs the one before. Nothing is written here. A person with Id 0 is a new one: the title is
// then "Nowa osoba" and the subtitle starts with "Osoba".
TfrmContractPerson::TfrmContractPerson(QWidget* owner, TCivilContractRepository* repository, const TCompany& company,
                                       const TContractPerson& person, const QString& userName, bool canEdit,
                                       const QStringList& taxOffices)
    : TAppCodeForm(owner, person.Id != 0 ? TContractPersonHelper::NameFirstLast(person) : QStringLiteral("Nowa osoba"),
                   RoleCaption(person.Id != 0, false) + QStringLiteral(" - ") + company.ShortName)
{
    // Loading the statements of a stored person and each write go through the repository, so a
    // null one is refused before any control is built.
    if (!repository)
        throw Exception(QStringLiteral("Okno wykonawcy wymaga repozytorium umów."));
    setObjectName(QStringLiteral("frmContractPerson"));
    FRepository = repository;
    FPerson = person;
    FCompanyShortName = company.ShortName;
    FUserName = userName;
    FCanEdit = canEdit;
    FTaxOffices = taxOffices;
    // The three handlers are members that can be replaced, and the methods below test them for
    // being empty before the call. This one reads the caption and the edit right at the moment of
    // the call, so a name typed just now already shows in the statement's dialog.
    StatementEditor = [this](TPersonStatement& statement) {
        return TfrmPersonStatement::Execute(FRepository, statement, PersonCaption(), FUserName, FCanEdit);
    };
    Confirm = [](const QString& question) {
        // The leading :: is needed: inside the class the plain name means the member Confirm,
        // which is being assigned here.
        return ::Confirm(question, QStringLiteral("Wykonawca"), false, QStringLiteral("Usuń"));
    };
    CloseConfirm = [](const QString& question) {
        return ::Confirm(question, QStringLiteral("Wykonawca"), false, QStringLiteral("Zamknij bez zapisu"));
    };
    resize(780, 560);
    // Must come before the assignments below, since the editor pointers are set in it.
    BuildLayout();

    FFirstName->setText(person.FirstName);
    FSecondName->setText(person.SecondName);
    FLastName->setText(person.LastName);
    FFamilyName->setText(person.FamilyName);
    FCitizenship->setText(person.Citizenship);
    FPesel->setText(person.Pesel);
    SetEditDate(FBirthDate, person.BirthDate);
    FNip->setText(person.Nip);
    FPhone->setText(person.Phone);
    FEmail->setText(person.Email);
    FBankAccount->setText(person.BankAccount);
    FActive->setChecked(person.Active);
    FNotes->setPlainText(person.Notes);
    // A blank country is shown as PL, and ReadPerson takes it back from the editor, so saving such
    // a person sets the code to PL.
    FCountry->setText(person.CountryCode.trimmed().isEmpty() ? QStringLiteral("PL") : person.CountryCode);
    // The selection is cleared first, because a change of index also rewrites the text of an
    // editable combo. The text set afterwards may then be a name that is not on the list.
    FVoivodeship->setCurrentIndex(-1);
    FVoivodeship->setEditText(person.Voivodeship);
    FCounty->setText(person.County);
    FCommune->setText(person.Commune);
    FStreet->setText(person.Street);
    FHouse->setText(person.HouseNumber);
    FFlat->setText(person.FlatNumber);
    FPostalCode->setText(person.PostalCode);
    FCity->setText(person.City);
    FPost->setText(person.Post);
    FRegStreet->setText(person.Registered.Street);
    FRegHouse->setText(person.Registered.HouseNumber);
    FRegFlat->setText(person.Registered.FlatNumber);
    FRegPostalCode->setText(person.Registered.PostalCode);
    FRegCity->setText(person.Registered.City);
    FRegCommune->setText(person.Registered.Commune);
    // A tax office code missing from the list given by the caller gives a negative index. It is
    // then shown as plain text, so the stored value stays visible.
    const int office = ComboIndexOfCode(FTaxOffice, person.TaxOfficeCode);
    FTaxOffice->setCurrentIndex(office);
    if (office < 0)
        FTaxOffice->setEditText(person.TaxOfficeCode);
    FNfz->setCurrentIndex(ComboIndexOfCode(FNfz, person.NfzBranch));
    // Only a PESEL typed by the user fills the birth date, not the stored one.
    connect(FPesel, &QLineEdit::textEdited, this, [this] { PeselChange(); });

    // One list serves two purposes: the loop below enables or disables these editors, and
    // EditorsSnapshot compares them. A new editor must be added here, or it stays editable in the
    // preview and its changes go unnoticed when a new person is closed.
    FEditors = {FFirstName, FSecondName, FLastName, FFamilyName, FCitizenship, FPesel, FBirthDate, FNip,
                FPhone,     FEmail,      FBankAccount, FActive,   FNotes,       FCountry, FVoivodeship, FCounty,
                FCommune,   FStreet,     FHouse,     FFlat,       FPostalCode,  FCity,  FPost,    FRegStreet,
                FRegHouse,  FRegFlat,    FRegPostalCode, FRegCity, FRegCommune, FTaxOffice, FNfz};
    for (QWidget* w : FEditors)
        w->setEnabled(FCanEdit);
    LoadStatements();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    // Taken after the defaults are filled in, such as the PL country, so that an untouched new
    // person closes without a question.
    FInitialEditors = EditorsSnapshot();
}

// Creates the tabs, the editors and the footer, and fills in no data of the person. The order of
// the AddGroup calls on FTabs fixes the tab numbers used by Save and SavePendingStatements.
void TfrmContractPerson::BuildLayout()
{
    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    TAppLayoutGroup* personal = AddGroup(FTabs, QStringLiteral("Dane osobowe"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* row = AddPanel(personal, TAppLayoutDirection::ldHorizontal);
    FFirstName = AddText(row, QStringLiteral("Imię:"), 100, 180);
    FSecondName = AddText(row, QStringLiteral("Drugie imię:"), 100, 160);
    FCitizenship = AddText(row, QStringLiteral("Obywatelstwo:"), 60, 140);
    FCitizenship->setToolTip(QStringLiteral("Zgłoszenie do ZUS (ZUA / ZZA); puste - obywatelstwo polskie"));
    row = AddPanel(personal, TAppLayoutDirection::ldHorizontal);
    FLastName = AddText(row, QStringLiteral("Nazwisko:"), 160, 260);
    FFamilyName = AddText(row, QStringLiteral("Nazwisko rodowe:"), 160, 220);
    row = AddPanel(personal, TAppLayoutDirection::ldHorizontal);
    FPesel = AddText(row, QStringLiteral("PESEL:"), 11, 130);
    FBirthDate = AddDate(row, QStringLiteral("Data urodzenia:"));
    FNip = AddText(row, QStringLiteral("NIP (opcjonalnie):"), 13, 130);
    row = AddPanel(personal, TAppLayoutDirection::ldHorizontal);
    FPhone = AddText(row, QStringLiteral("Telefon:"), 40, 160);
    FEmail = AddText(row, QStringLiteral("E-mail:"), 254, 0);
    FBankAccount = AddText(personal, QStringLiteral("Rachunek bankowy (wypłata):"), 34, 0);
    FActive = AddCheck(personal, QStringLiteral("Aktywny (na listach wyboru umów)"));
    FNotes = AddMemo(personal, QStringLiteral("Uwagi:"), 50);

    TAppLayoutGroup* addressTab = AddGroup(FTabs, QStringLiteral("Adres i urzędy"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* address = AddGroup(addressTab, QStringLiteral("Adres zamieszkania (PIT-11, zgłoszenie do ZUS)"),
                                        TAppLayoutDirection::ldVertical);
    row = AddPanel(address, TAppLayoutDirection::ldHorizontal);
    FCountry = AddText(row, QStringLiteral("Kraj (kod):"), 2, 60);
    FVoivodeship = AddCombo(row, QStringLiteral("Województwo:"), VoivodeshipNames(), 220);
    // Editable, so that a name outside the list can be shown and typed; NoInsert keeps such a name
    // from being added to the items.
    FVoivodeship->setEditable(true);
    FVoivodeship->setInsertPolicy(QComboBox::NoInsert);
    row = AddPanel(address, TAppLayoutDirection::ldHorizontal);
    FCounty = AddText(row, QStringLiteral("Powiat:"), 60, 200);
    FCommune = AddText(row, QStringLiteral("Gmina:"), 60, 200);
    FStreet = AddText(address, QStringLiteral("Ulica:"), 120, 0);
    row = AddPanel(address, TAppLayoutDirection::ldHorizontal);
    FHouse = AddText(row, QStringLiteral("Nr domu:"), 20, 80);
    FFlat = AddText(row, QStringLiteral("Nr lokalu:"), 20, 80);
    FPostalCode = AddText(row, QStringLiteral("Kod pocztowy:"), 12, 80);
    row = AddPanel(address, TAppLayoutDirection::ldHorizontal);
    FCity = AddText(row, QStringLiteral("Miejscowość:"), 60, 220);
    FPost = AddText(row, QStringLiteral("Poczta:"), 60, 220);
    TAppLayoutGroup* offices = AddGroup(addressTab, QStringLiteral("Urzędy"), TAppLayoutDirection::ldVertical);
    FTaxOffice = AddCombo(offices, QStringLiteral("Urząd skarbowy (PIT-11):"), FTaxOffices, 0);
    MakeComboSearchable(FTaxOffice);
    FNfz = AddCombo(offices, QStringLiteral("Oddział NFZ (ZUS ZUA / ZZA):"), NfzBranchItems(), 260);

    TAppLayoutGroup* regTab = AddGroup(FTabs, QStringLiteral("Adres zameldowania"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* reg = AddGroup(regTab, QStringLiteral("Adres zameldowania na pobyt stały (zgłoszenie do ZUS)"),
                                    TAppLayoutDirection::ldVertical);
    FRegStreet = AddText(reg, QStringLiteral("Ulica:"), 120, 0);
    row = AddPanel(reg, TAppLayoutDirection::ldHorizontal);
    FRegHouse = AddText(row, QStringLiteral("Nr domu:"), 20, 80);
    FRegFlat = AddText(row, QStringLiteral("Nr lokalu:"), 20, 80);
    FRegPostalCode = AddText(row, QStringLiteral("Kod pocztowy:"), 12, 80);
    row = AddPanel(reg, TAppLayoutDirection::ldHorizontal);
    FRegCity = AddText(row, QStringLiteral("Miejscowość:"), 60, 220);
    FRegCommune = AddText(row, QStringLiteral("Gmina / dzielnica:"), 60, 200);
    AddLabel(regTab,
             QStringLiteral("Wypełnij tylko wtedy, gdy adres zameldowania na pobyt stały jest inny niż adres zamieszkania "
                            "- pusty oznacza ten sam adres. W zgłoszeniu do ZUS (ZUA / ZZA) gmina jest wymagana."),
             true);

    TAppLayoutGroup* statements = AddGroup(FTabs, QStringLiteral("Oświadczenia"), TAppLayoutDirection::ldVertical);
    row = AddPanel(statements, TAppLayoutDirection::ldHorizontal);
    FAddStatementButton = AddButton(row, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddStatement(); });
    FEditStatementButton = AddButton(row, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditStatement(); });
    FDeleteStatementButton = AddButton(row, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteStatement(); });
    AddGrid(statements, FStatementView, 200);
    SetGridColumns(FStatementView, StatementColumns());
    FStatementView->SetShowGroupPanel(false);
    FStatementView->GroupingAllowed = false;
    FStatementView->EmptyText = QStringLiteral("Brak oświadczeń.");
    // The gesture opens the editor in the preview too. The statement's dialog gets FCanEdit and so
    // knows that it is opened for viewing.
    AttachListGestures(FStatementView, nullptr, [this] { EditStatement(); });
    AddLabel(statements,
             QStringLiteral("Bez oświadczenia rachunek wylicza się jak dla osoby bez innych tytułów do ubezpieczeń i bez "
                            "ulg (ulga dla młodych - z wieku). Wersja obowiązuje od dnia do dnia przed następną."),
             true);

    // The save button exists only with the edit right. Its handler closes the dialog only when
    // Save returns true; after a refusal, or with a statement left unsaved, the dialog stays open
    // with its message.
    if (FCanEdit) {
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            if (Save())
                done(mrOk);
        });
        FSaveButton->setDefault(true);
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }
}

// Runs the dialog modally and returns true only when it was closed by a full save. The caller's
// person can change even when the result is false, so its Id must be checked, not just the result.
bool TfrmContractPerson::Execute(TCivilContractRepository* repository, const TCompany& company, TContractPerson& person,
                                 const QString& userName, bool canEdit, const QStringList& taxOffices, bool canDelete,
                                 const QString& role)
{
    auto dialog = std::make_unique<TfrmContractPerson>(nullptr, repository, company, person, userName, canEdit, taxOffices);
    dialog->SetCanDelete(canDelete);
    // An empty role leaves the caption chosen by the constructor.
    if (!role.isEmpty())
        dialog->SetRole(role);
    const bool ok = dialog->exec() == mrOk;
    // A new person may be stored while one of the statements is refused, and the user may then
    // give up. Example: person.Id is 0, the dialog's person got 57, the result is false; the ids
    // differ, so the caller still receives the stored person.
    if (ok || dialog->Person().Id != person.Id)
        person = dialog->Person();
    return ok;
}

// Both roles together are tested first, since either of the later tests would hide the other role.
// With neither role the result is the neutral "Osoba".
QString TfrmContractPerson::RoleCaption(bool contractor, bool employee)
{
    if (contractor && employee)
        return QStringLiteral("Pracownik i wykonawca umów zlecenia i o dzieło");
    if (employee)
        return QStringLiteral("Pracownik");
    return contractor ? QStringLiteral("Wykonawca umów zlecenia i o dzieło") : QStringLiteral("Osoba");
}

void TfrmContractPerson::SetRole(const QString& role)
{
    SubtitleLabel()->setText(role + QStringLiteral(" - ") + FCompanyShortName);
}

// The right is set after the constructor has already set the buttons' state, so they are worked
// out again here.
void TfrmContractPerson::SetCanDelete(bool canDelete)
{
    FCanDelete = canDelete;
    UpdateStatementButtons();
}

// A result other than mrOk has to pass the question about unsaved data. Returning without calling
// the base method keeps the dialog open. With mrOk the question is skipped, because the save
// handler passes it only after everything is stored.
void TfrmContractPerson::done(int result)
{
    if (result != mrOk && !CanCloseWithoutSave())
        return;
    TAppCodeForm::done(result);
}

// Built from the editors, not from FPerson, so it follows what is typed before the person is
// saved.
QString TfrmContractPerson::PersonCaption() const
{
    const QString name = TContractPersonHelper::NameFirstLast(ReadPerson()).trimmed();
    return name.isEmpty() ? QStringLiteral("Nowa osoba") : name;
}

// Sets the birth date once 11 characters are there and a valid date can be read from them. An
// incomplete or wrong number leaves the date as it is, so a date typed by hand is not cleared
// while the PESEL is being typed.
void TfrmContractPerson::PeselChange()
{
    const QString pesel = FPesel->text().trimmed();
    QDate birth;
    if (pesel.size() == 11 && TryPeselBirthDate(pesel, birth) && birth.isValid())
        SetEditDate(FBirthDate, birth);
}

// Joins the raw values of all FEditors into one text, to be compared with FInitialEditors. No
// normalizing is done, so even an added space counts as a change.
QString TfrmContractPerson::EditorsSnapshot() const
{
    QString snapshot;
    for (QWidget* w : FEditors) {
        if (auto* check = qobject_cast<QCheckBox*>(w))
            snapshot += check->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            snapshot += edit->text();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            snapshot += memo->toPlainText();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            snapshot += combo->currentText();
        else if (auto* date = qobject_cast<TAppDateEdit*>(w))
            snapshot += DateText(date->Date());
        // The separator keeps neighbouring editors apart: without it "AB" followed by an empty
        // field would equal "A" followed by "B", and moving text between fields would look like no
        // change.
        snapshot += u'\t';
    }
    return snapshot;
}

QString TfrmContractPerson::TaxOfficeCode() const { return ComboCodeText(FTaxOffice); }

// Starts from a copy of FPerson, so the Id and other values without an editor survive, then
// overwrites the edited ones and returns the normalized form. FPerson itself is not changed; Save
// replaces it only after the repository has accepted the person.
TContractPerson TfrmContractPerson::ReadPerson() const
{
    TContractPerson p = FPerson;
    p.FirstName = WholeCharacters(FFirstName->text());
    p.SecondName = WholeCharacters(FSecondName->text());
    p.LastName = WholeCharacters(FLastName->text());
    p.FamilyName = WholeCharacters(FFamilyName->text());
    p.Citizenship = WholeCharacters(FCitizenship->text());
    p.Pesel = WholeCharacters(FPesel->text());
    p.BirthDate = GetEditDate(FBirthDate);
    p.Nip = WholeCharacters(FNip->text());
    p.Phone = WholeCharacters(FPhone->text());
    p.Email = WholeCharacters(FEmail->text());
    p.BankAccount = WholeCharacters(FBankAccount->text());
    p.Active = FActive->isChecked();
    p.Notes = FNotes->toPlainText();
    p.CountryCode = WholeCharacters(FCountry->text());
    p.Voivodeship = FVoivodeship->currentText();
    p.County = WholeCharacters(FCounty->text());
    p.Commune = WholeCharacters(FCommune->text());
    p.Street = WholeCharacters(FStreet->text());
    p.HouseNumber = WholeCharacters(FHouse->text());
    p.FlatNumber = WholeCharacters(FFlat->text());
    p.PostalCode = WholeCharacters(FPostalCode->text());
    p.City = WholeCharacters(FCity->text());
    p.Post = WholeCharacters(FPost->text());
    p.Registered.Street = WholeCharacters(FRegStreet->text());
    p.Registered.HouseNumber = WholeCharacters(FRegHouse->text());
    p.Registered.FlatNumber = WholeCharacters(FRegFlat->text());
    p.Registered.PostalCode = WholeCharacters(FRegPostalCode->text());
    p.Registered.City = WholeCharacters(FRegCity->text());
    p.Registered.Commune = WholeCharacters(FRegCommune->text());
    p.TaxOfficeCode = TaxOfficeCode();
    // With nothing selected the branch is read as empty, and no code is looked up.
    p.NfzBranch = FNfz->currentIndex() < 0 ? QString() : NfzBranchCodeOf(FNfz->currentText());
    return TContractPersonHelper::Normalized(p);
}

// Gives the control to focus for a field refused by the validation. The controls must lie on the
// tab that Save opens for the same field; a field not listed leads to the first name, which fits
// the default personal tab there.
QWidget* TfrmContractPerson::ControlOf(TContractField field) const
{
    switch (field) {
    case TContractField::cfFirstName: return FFirstName;
    case TContractField::cfLastName: return FLastName;
    case TContractField::cfPesel: return FPesel;
    case TContractField::cfBirthDate: return FBirthDate;
    case TContractField::cfNip: return FNip;
    case TContractField::cfCity: return FCity;
    case TContractField::cfPostalCode: return FPostalCode;
    case TContractField::cfHouseNumber: return FHouse;
    case TContractField::cfTaxOffice: return FTaxOffice;
    case TContractField::cfNfz: return FNfz;
    case TContractField::cfBankAccount: return FBankAccount;
    // The registered address has one field code for several editors. The focus goes to the commune
    // while it is blank, because it is required there, and otherwise to the street.
    case TContractField::cfRegisteredAddress: return FRegCommune->text().trimmed().isEmpty() ? FRegCommune : FRegStreet;
    default: return FFirstName;
    }
}

void TfrmContractPerson::ShowRefusal(const QString& message, QWidget* control)
{
    SetStatus(message, true);
    RevealAndFocus(control);
}

// Validates, stores the person, then stores the pending statements, in that order, because a
// statement needs the person's Id. False means the dialog must stay open, but not that nothing was
// written: the person may be stored while a statement was refused.
bool TfrmContractPerson::Save()
{
    if (!FCanEdit)
        return false;
    TContractPerson person = ReadPerson();
    const TContractValidationResult check = ValidateContractPerson(person);
    if (!check.Valid) {
        // The tab is opened before the control is focused. The fields listed are those placed on
        // the address tab; the bank account is on the personal one, so it falls under the default.
        switch (check.Field) {
        case TContractField::cfCity: case TContractField::cfPostalCode: case TContractField::cfHouseNumber:
        case TContractField::cfTaxOffice: case TContractField::cfNfz:
            FTabs->Tabs()->setCurrentIndex(kTabAddress);
            break;
        case TContractField::cfRegisteredAddress:
            FTabs->Tabs()->setCurrentIndex(kTabRegistered);
            break;
        default:
            FTabs->Tabs()->setCurrentIndex(kTabPersonal);
        }
        ShowRefusal(check.Message, ControlOf(check.Field));
        return false;
    }
    try {
        FRepository->SavePerson(person, FUserName);
    } catch (const ECivilContractError& e) {
        // Pairs the field names used in the repository's messages with their editors, to find the
        // control the message is about. Some captions are the beginning of others, such as
        // "Nazwisko" and "Nazwisko rodowe" or "Kod pocztowy" and "Kod pocztowy adresu
        // zameldowania", so take care when adding or shortening one.
        const QList<QPair<QString, QWidget*>> captions = {
            {QStringLiteral("Imię"), FFirstName}, {QStringLiteral("Drugie imię"), FSecondName},
            {QStringLiteral("Nazwisko"), FLastName}, {QStringLiteral("Nazwisko rodowe"), FFamilyName},
            {QStringLiteral("Obywatelstwo"), FCitizenship}, {QStringLiteral("NIP"), FNip},
            {QStringLiteral("Kod kraju"), FCountry}, {QStringLiteral("Województwo"), FVoivodeship},
            {QStringLiteral("Powiat"), FCounty}, {QStringLiteral("Gmina"), FCommune}, {QStringLiteral("Ulica"), FStreet},
            {QStringLiteral("Nr domu"), FHouse}, {QStringLiteral("Nr lokalu"), FFlat},
            {QStringLiteral("Miejscowość"), FCity}, {QStringLiteral("Kod pocztowy"), FPostalCode},
            {QStringLiteral("Poczta"), FPost}, {QStringLiteral("Urząd skarbowy"), FTaxOffice},
            {QStringLiteral("Rachunek bankowy"), FBankAccount}, {QStringLiteral("E-mail"), FEmail},
            {QStringLiteral("Telefon"), FPhone}, {QStringLiteral("Uwagi"), FNotes},
            {QStringLiteral("Kod pocztowy adresu zameldowania"), FRegPostalCode},
            {QStringLiteral("Miejscowość adresu zameldowania"), FRegCity},
            {QStringLiteral("Gmina adresu zameldowania"), FRegCommune},
            {QStringLiteral("Ulica adresu zameldowania"), FRegStreet},
            {QStringLiteral("Nr domu adresu zameldowania"), FRegHouse},
            {QStringLiteral("Nr lokalu adresu zameldowania"), FRegFlat}};
        // A refusal that names no field is about the PESEL (a second person with it).
        ShowRefusal(e.message(), ControlOfMessage(e.message(), captions, FPesel));
        // FPerson is still the old one here, while the editors keep what was typed, so the user
        // can correct it and save again.
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // From here on the dialog works on the stored person: statements are read for its Id, and a
    // repeated Save starts from this record.
    FPerson = person;
    // The subtitle is passed back unchanged, so a role set by SetRole stays.
    SetTitle(TContractPersonHelper::NameFirstLast(FPerson), SubtitleLabel()->text());
    bool allStored = true;
    const bool statements = SavePendingStatements(allStored);
    // A statement stored recalculates the person's draft lists and bills.
    NotifyDataChanged(statements ? StatementWritten : TAppDataKinds(TAppDataKind::adkPersons), this);
    // True only if no statement was refused. The notification above is sent in either case, since
    // the person itself has been stored.
    return allStored;
}

// Writes the entries with a negative Id and collects the refusals, so one refused statement does
// not stop the next ones. The result tells whether at least one was stored, allStored whether none
// was refused. With nothing pending the result is false and allStored is true.
bool TfrmContractPerson::SavePendingStatements(bool& allStored)
{
    allStored = true;
    bool stored = false;
    QStringList failures;
    TPersonStatements kept;
    for (const TPersonStatement& pending : FStatements) {
        if (pending.Id >= 0)
            continue;
        TPersonStatement copy = pending;
        // The temporary negative number is replaced by 0, which marks a new record, and the
        // person's Id is filled in, as it was 0 when the statement was added to a new person. The
        // work is done on a copy, so a refused entry keeps its temporary number.
        copy.Id = 0;
        copy.PersonId = FPerson.Id;
        try {
            FRepository->SaveStatement(copy, FUserName);
            stored = true;
        } catch (const Exception& e) {
            // Only refusals of the two known kinds are shown as a message; other exceptions go on
            // to the caller.
            if (!dynamic_cast<const ECivilContractError*>(&e) && !dynamic_cast<const ECompanyError*>(&e))
                throw;
            // The reason is put in brackets inside a longer sentence, so its own full stop is cut
            // off: "Błąd." becomes "(Błąd)".
            QString reason = e.message().trimmed();
            if (reason.endsWith(u'.'))
                reason.chop(1);
            failures << QStringLiteral("od %1 (%2)").arg(DateText(pending.ValidFrom), reason);
            // Kept as it was: the user corrects it and saves the person again.
            kept << pending;
            allStored = false;
        }
    }
    // Only the refused entries are left before the reload. The ones just stored come back from the
    // repository with their real ids; keeping their pending copies as well would show them twice.
    FStatements = kept;
    LoadStatements();
    if (!allStored) {
        SetStatus(QStringLiteral("Nie zapisano oświadczeń: %1. Popraw je i zapisz osobę ponownie.")
                      .arg(failures.join(QStringLiteral("; "))),
                  true);
        // The statements tab is the last one added in BuildLayout.
        FTabs->Tabs()->setCurrentIndex(FTabs->Tabs()->count() - 1);
    }
    return stored;
}

// Reads the stored statements again without losing the pending ones. For a new person there is
// nothing to read, so the list stays as it is and only the grid is refilled.
void TfrmContractPerson::LoadStatements()
{
    // The focused Id is remembered before the list is replaced, because the grid's row is looked
    // up in the current FStatements.
    qint32 focusId = 0;
    if (const TPersonStatement* s = FocusedGridItem(FStatementView, FStatements))
        focusId = s->Id;
    if (FPerson.Id != 0) {
        TPersonStatements pending;
        for (const TPersonStatement& s : FStatements)
            if (s.Id < 0)
                pending << s;
        // Pending entries are appended at the end, so the joined list has to be sorted; with none,
        // the repository's order is kept.
        FStatements = FRepository->GetStatements(FPerson.Id) + pending;
        if (!pending.isEmpty())
            SortStatements();
    }
    FillStatements(focusId);
}

// Puts the latest date first. On equal dates the larger absolute Id wins, which puts the later
// entry on top for pending numbers too: of -2 and -3 the second was added later, and 3 > 2 places
// it first.
void TfrmContractPerson::SortStatements()
{
    std::stable_sort(FStatements.begin(), FStatements.end(), [](const TPersonStatement& a, const TPersonStatement& b) {
        if (a.ValidFrom != b.ValidFrom)
            return a.ValidFrom > b.ValidFrom;
        return std::abs(a.Id) > std::abs(b.Id);
    });
}

// Loads the grid from FStatements and focuses the given Id. With 0, or an Id no longer on the
// list, the first row is focused; an empty list focuses nothing. The buttons are updated last,
// since they depend on the list.
void TfrmContractPerson::FillStatements(qint32 focusId)
{
    LoadGridRecords(FStatementView, StatementColumns(), FStatements);
    if (!FStatements.isEmpty()) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < FStatements.size() && focusId != 0; ++i)
            if (FStatements[i].Id == focusId)
                index = i;
        FStatementView->FocusRecord(int(index < 0 ? 0 : index));
    }
    UpdateStatementButtons();
}

// Editing stays enabled without the edit right, as it also serves for viewing. Deleting is enabled
// without the delete right when some entry is pending; DeleteStatement then checks the selected
// row itself.
void TfrmContractPerson::UpdateStatementButtons()
{
    FAddStatementButton->setEnabled(FCanEdit);
    FEditStatementButton->setEnabled(!FStatements.isEmpty());
    const bool pending = std::any_of(FStatements.cbegin(), FStatements.cend(),
                                     [](const TPersonStatement& st) { return st.Id < 0; });
    FDeleteStatementButton->setEnabled(FCanEdit && (FCanDelete || pending) && !FStatements.isEmpty());
}

// Returns the position in FStatements, or -1 when no row is focused or the focused number lies
// outside the list, as with an empty one. Callers must check for -1 before indexing.
int TfrmContractPerson::SelectedStatementIndex() const
{
    const int record = FStatementView->FocusedRecord();
    if (record < 0 || record >= FStatements.size())
        return -1;
    const qint32 id = FStatements[record].Id;
    for (int i = 0; i < FStatements.size(); ++i)
        if (FStatements[i].Id == id)
            return i;
    return -1;
}

// Opens the editor with a new statement. For a stored person the list is read again from the
// repository afterwards; for a new one the entry waits in FStatements until Save stores it after
// the person.
bool TfrmContractPerson::AddStatement()
{
    if (!FCanEdit || !StatementEditor)
        return false;
    // The first statement on the list serves as the template, so only the differences have to be
    // entered. The identity, date, notes and author are reset below, as they belong to the old
    // version.
    TPersonStatement statement = FStatements.isEmpty() ? TPersonStatement() : FStatements.first();
    statement.Id = 0;
    statement.PersonId = FPerson.Id;
    statement.ValidFrom = QDate::currentDate();
    statement.Notes.clear();
    statement.CreatedBy.clear();
    statement.CreatedAt = QDateTime();
    if (FPerson.Id != 0) {
        // An accepted editor alone is not enough: the statement must also have received an Id, the
        // sign that it was stored.
        const bool result = StatementEditor(statement) && statement.Id != 0;
        LoadStatements();
        if (result)
            SetStatus(QStringLiteral("Zapisano oświadczenie od ") + DateText(statement.ValidFrom) + u'.');
        return result;
    }
    // Each new entry gets a lower number than the one before: counting from 0 gives -1, then -2.
    // The sign marks it as not stored, and the distinct values let FillStatements find the row. A
    // number is used up even if the editor is cancelled.
    statement.Id = --FNextPendingId;
    // Filled in here so that the author's column is not blank while the entry waits.
    statement.CreatedBy = FUserName;
    const bool result = StatementEditor(statement);
    if (result) {
        FStatements << statement;
        SortStatements();
        FillStatements(statement.Id);
        SetStatus(QStringLiteral("Dodano oświadczenie od ") + DateText(statement.ValidFrom) +
                  QStringLiteral(" - zapisze się razem z wykonawcą."));
    }
    return result;
}

// The editor works on a copy, so cancelling leaves the list untouched. A pending entry is replaced
// in the list and sorted again, as its date may have changed; for a stored one the list is read
// again whatever the result.
bool TfrmContractPerson::EditStatement()
{
    const int index = SelectedStatementIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz oświadczenie na liście."), true);
        return false;
    }
    if (!StatementEditor)
        return false;
    TPersonStatement statement = FStatements[index];
    const bool result = StatementEditor(statement);
    if (FStatements[index].Id < 0) {
        if (result) {
            FStatements[index] = statement;
            SortStatements();
            // After the sorting the row may be elsewhere, so it is focused by its Id and not by
            // the old index.
            FillStatements(statement.Id);
        }
    } else {
        LoadStatements();
    }
    return result;
}

// Removes the selected statement and returns true only if it is gone. A stored one needs the
// delete right, a question and the repository; a pending one needs only the edit right and the
// question.
bool TfrmContractPerson::DeleteStatement()
{
    const int index = SelectedStatementIndex();
    if (!FCanEdit || index < 0 || !Confirm)
        return false;
    const TPersonStatement statement = FStatements[index];
    // A statement not stored yet is only an entry of this dialog.
    if (statement.Id >= 0 && !FCanDelete) {
        SetStatus(QString::fromUtf16(MissingDeleteRightText), true);
        return false;
    }
    if (statement.Id < 0) {
        if (!Confirm(QStringLiteral("Usunąć oświadczenie od %1?").arg(DateText(statement.ValidFrom))))
            return false;
        // Nothing was stored, so the repository is not called and other windows are not notified.
        TPersonStatementArrayHelper::Delete(FStatements, index);
        FillStatements(0);
        return true;
    }
    if (!Confirm(QStringLiteral("Usunąć oświadczenie od %1? Rachunki robocze zostaną przeliczone.")
                     .arg(DateText(statement.ValidFrom))))
        return false;
    try {
        FRepository->DeleteStatement(statement.Id);
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // The list is read again before the others are told, so this dialog already shows the new
    // state when they react.
    LoadStatements();
    NotifyDataChanged(StatementWritten, this);
    return true;
}

// Decides whether the dialog may close without saving. Without the edit right nothing can be lost.
// A stored person is asked about only when statements are pending; a new one when a statement was
// added or an editor differs from the first snapshot. Without a CloseConfirm handler closing is
// allowed.
bool TfrmContractPerson::CanCloseWithoutSave()
{
    if (!FCanEdit)
        return true;
    bool pending = false;
    for (const TPersonStatement& s : FStatements)
        pending = pending || s.Id < 0;
    if (FPerson.Id != 0) {
        // A stored person whose statements the storage refused: they would be lost.
        if (!pending || !CloseConfirm)
            return true;
        return CloseConfirm(QStringLiteral("Nie wszystkie oświadczenia są zapisane. Zamknąć bez zapisu? Niezapisane "
                                           "oświadczenia zostaną odrzucone."));
    }
    // Text typed and then removed again gives the same snapshot, so it raises no question.
    if (FStatements.isEmpty() && EditorsSnapshot() == FInitialEditors)
        return true;
    if (!CloseConfirm)
        return true;
    QString question = QStringLiteral("Wykonawca nie jest zapisany. Zamknąć bez zapisu?");
    if (!FStatements.isEmpty())
        question += QStringLiteral(" Dodane oświadczenia też zostaną odrzucone.");
    return CloseConfirm(question);
}

// The base method runs first, so the statements grid is handled after the form's own work on
// showing.
void TfrmContractPerson::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    KeepUngrouped(FStatementView);
}
