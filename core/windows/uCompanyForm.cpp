/*
 * Shows a company's data in a modal dialog, checks what was typed and stores it. Controls are
 * filled by ShowCompany and read back by EditedCompany, which lays their contents over FCompany,
 * the last loaded or saved record. Save validates that result, passes it to the repository when
 * there is one, and then stores the tax office separately through callbacks. A registry lookup
 * only refills the controls, so its data is kept only after a save. The kind of company decides
 * captions, hints and whether the BDO number is shown.
 */
#include "core/windows/uCompanyForm.h"

#include "core/uCompanyRepository.h"
#include "core/windows/uWindowCommand.h"
#include "ui/uAppProgress.h"
#include "ui/uAppTheme.h"
#include "ui/uAppComboSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString KindHint = QStringLiteral(
    "Działalność gospodarcza - firmę rozpoznaje jej NIP; ewidencja przychodów (bez rozliczeń z US) - firmę "
    "rozpoznaje adres e-mail, a NIP jest opcjonalny. Rodzaju zapisanej firmy nie można zmienić.");
const QString BusinessNipHint = QStringLiteral(
    "NIP firmy - 10 cyfr, wymagany: rozpoznaje firmę; można wpisać z prefiksem PL, spacjami lub kreskami");
const QString RevenueNipHint = QStringLiteral(
    "NIP - opcjonalny przy ewidencji przychodów; firmę rozpoznaje adres e-mail");
const QString BusinessEmailHint = QStringLiteral("Adres e-mail firmy - opcjonalny");
const QString RevenueEmailHint = QStringLiteral(
    "Adres e-mail - wymagany: rozpoznaje firmę prowadzącą ewidencję przychodów (bez rozliczeń z US)");

void SetCaption(QWidget* control, const QString& caption)
{
    // A control without a layout item is passed over, so its caption simply stays as it is.
    if (TAppLayoutItem* item = LayoutItemOf(control))
        item->SetCaption(caption);
}

}  // namespace

TCompanyTaxOfficeBinding& CompanyTaxOfficeBinding()
{
    // One binding is shared by the whole program and created on first use. The form's constructor
    // reads it, so the callbacks must be filled in before a dialog is created for its office list
    // to appear.
    static TCompanyTaxOfficeBinding binding;
    return binding;
}

TfrmCompany::TfrmCompany(QWidget* owner) : TAppCodeForm(owner, QStringLiteral("Firma"))
{
    setObjectName(QStringLiteral("frmCompany"));
    TitleLabel()->setText(QStringLiteral("Nowa firma"));

    TAppLayoutGroup* columns = AddPanel(FBody, TAppLayoutDirection::ldHorizontal);
    columns->setObjectName(QStringLiteral("grpColumns"));

    TAppLayoutGroup* company = AddGroup(columns, QStringLiteral("Firma"), TAppLayoutDirection::ldVertical);
    company->setObjectName(QStringLiteral("grpCompany"));
    // The order of the captions must follow the values of TCompanyKind: ShowCompany selects the
    // entry with int(c.Kind), and SelectedKind compares the index with int(ckRevenueRecords).
    cbKind = AddCombo(company, QStringLiteral("Rodzaj:"),
                      {TCompanyKindHelper::Caption(ckBusiness), TCompanyKindHelper::Caption(ckRevenueRecords)}, 0);
    cbKind->setToolTip(KindHint);
    // No length limits on the edits: a longer text would be cut without a
    // word (and could split a character of two code units); the company
    // rules refuse it with their message instead and focus the field.
    edShortName = AddText(company, QStringLiteral("Nazwa skrócona:"), 0, 0);
    edShortName->setToolTip(QStringLiteral("Nazwa pokazywana na liście firm i w pasku stanu"));
    edName = AddText(company, QStringLiteral("Pełna nazwa:"), 0, 0);
    edNip = AddText(company, QStringLiteral("NIP:"), 0, 160);
    edRegon = AddText(company, QStringLiteral("REGON:"), 0, 160);
    edRegon->setToolTip(QStringLiteral("REGON firmy - 9 lub 14 cyfr, opcjonalny (np. deklaracje ZUS)"));
    edBdo = AddText(company, QStringLiteral("Numer BDO:"), 0, 160);
    edBdo->setToolTip(QStringLiteral(
        "Numer rejestrowy BDO - 9 cyfr, opcjonalny; firma wpisana do rejestru BDO podaje go na fakturach"));
    edEmail = AddText(company, QStringLiteral("E-mail:"), 0, 0);
    deStartDate = AddDate(company, QStringLiteral("Rozpoczęcie działalności:"));
    deStartDate->setFixedWidth(130);
    deStartDate->setToolTip(
        QStringLiteral("Data rozpoczęcia działalności (CEIDG) - np. nowa działalność w rozliczeniach PIT"));
    cbTaxOffice = AddCombo(company, QStringLiteral("Urząd skarbowy:"), {}, 0);
    cbTaxOffice->setObjectName(QStringLiteral("cbTaxOffice"));
    MakeComboSearchable(cbTaxOffice);
    cbTaxOffice->setToolTip(QStringLiteral("Urząd skarbowy płatnika - PIT-4R i PIT-8AR (wybierz z listy albo wpisz "
                                           "czterocyfrowy kod lub miejscowość)"));
    btnFetchRegistry = AddButton(company, QStringLiteral("Pobierz z rejestrów"), TAppIcon::aiDownload,
                                 [this] { RunWindowCommand([this] { FetchFromRegistry(); }); }, 190);
    btnFetchRegistry->setToolTip(QStringLiteral("Nazwa, właściciel, adres, REGON i data rozpoczęcia działalności z "
                                                "CEIDG, REGON (GUS) i Wykazu podatników VAT - po NIP firmy"));

    TAppLayoutGroup* right = AddPanel(columns, TAppLayoutDirection::ldVertical);
    right->setObjectName(QStringLiteral("grpRight"));
    TAppLayoutGroup* owner_ = AddGroup(right, QStringLiteral("Właściciel"), TAppLayoutDirection::ldVertical);
    edFirstName = AddText(owner_, QStringLiteral("Imię:"), 0, 250);
    edLastName = AddText(owner_, QStringLiteral("Nazwisko:"), 0, 250);
    deBirthDate = AddDate(owner_, QStringLiteral("Data urodzenia:"));
    deBirthDate->setFixedWidth(130);
    deBirthDate->setToolTip(QStringLiteral("Data urodzenia właściciela - dane autoryzujące przy wysyłce JPK"));
    edPhone = AddText(owner_, QStringLiteral("Telefon:"), 0, 160);

    TAppLayoutGroup* address = AddGroup(right, QStringLiteral("Adres"), TAppLayoutDirection::ldVertical);
    edAddressLine1 = AddText(address, QStringLiteral("Adres:"), 0, 0);
    edAddressLine1->setToolTip(QStringLiteral("Ulica i numer"));
    edAddressLine2 = AddText(address, QStringLiteral("Kod i miejscowość:"), 0, 0);
    edAddressLine2->setToolTip(QStringLiteral("Kod pocztowy i miejscowość"));

    TAppLayoutGroup* corr =
        AddGroup(right, QStringLiteral("Adres do korespondencji (jeśli inny)"), TAppLayoutDirection::ldVertical);
    edCorrAddressLine1 = AddText(corr, QStringLiteral("Adres:"), 0, 0);
    edCorrAddressLine1->setToolTip(QStringLiteral(
        "Adres do korespondencji, jeśli inny niż adres firmy - ulica i numer (FA(3): AdresKoresp)"));
    edCorrAddressLine2 = AddText(corr, QStringLiteral("Kod i miejscowość:"), 0, 0);
    edCorrAddressLine2->setToolTip(QStringLiteral("Adres do korespondencji - kod pocztowy i miejscowość"));

    // The wide controls grow with the window up to their design width and
    // give way on a small screen or at a large window scale.
    for (QWidget* w : std::initializer_list<QWidget*>{cbKind, edShortName, edEmail, cbTaxOffice})
        w->setMaximumWidth(300);
    for (QWidget* w : std::initializer_list<QWidget*>{edName, edAddressLine1, edAddressLine2, edCorrAddressLine1,
                                                      edCorrAddressLine2})
        w->setMaximumWidth(450);
    for (QWidget* w : std::initializer_list<QWidget*>{cbKind, edShortName, edEmail, edName, edAddressLine1,
                                                      edAddressLine2, edCorrAddressLine1, edCorrAddressLine2}) {
        w->setMinimumWidth(160);
        // Past its design width the control stays beside its caption: a
        // spacer after it takes the rest of the row, the control first.
        if (TAppLayoutItem* item = LayoutItemOf(w))
            if (auto* box = qobject_cast<QBoxLayout*>(item->layout())) {
                // At 1000 to 1 the control gets nearly all the spare width until its maximum of
                // 300 or 450 stops it; from then on the spacer absorbs the rest.
                box->setStretchFactor(w, 1000);
                box->addStretch(1);
            }
    }

    // The dialog closes only when Save returns true. After a refusal it stays open with the
    // message in the status line, and mrOk is the result Execute waits for.
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        RunWindowCommand([this] {
            if (Save())
                done(mrOk);
        });
    });
    btnSave->setDefault(true);
    btnCancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    btnSave->setFixedWidth(110);
    btnCancel->setFixedWidth(110);

    // FUpdating keeps this handler quiet while ShowCompany changes the index from code. Whoever
    // calls ShowCompany therefore has to call UpdateKindFields afterwards, as the constructor,
    // Initialize and FetchFromRegistry do.
    connect(cbKind, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!FUpdating)
            UpdateKindFields();
    });

    setMinimumSize(560, 420);
    resize(1040, 420);
    // The form starts as a new business company without a registry lookup, so its controls are
    // consistent even before Initialize. The office list has to be loaded here because Initialize
    // reads a stored company's office only when the list has entries.
    FCompany = NewCompany(ckBusiness);
    ShowCompany(FCompany);
    SetControlVisible(btnFetchRegistry, false);
    SetTaxOfficeBinding(CompanyTaxOfficeBinding());
    SetStatus(QString());
    UpdateKindFields();
}

bool TfrmCompany::Execute(TCompany& company, TCompanyRepository* repository,
                          const TCompanyRegistryLookupFunc& registryLookup, QWidget* owner, bool readOnly)
{
    // The order of the calls matters. Initialize clears the status and sets the kind combo's
    // enabled state, so running it after SetReadOnly would wipe the read-only notice and could
    // unlock the combo. SetRegistryLookup can show the download button, which SetReadOnly then
    // hides again in a preview.
    InitializeAppUi();
    TfrmCompany form(owner ? owner : QApplication::activeWindow());
    form.Initialize(company, repository);
    form.SetRegistryLookup(registryLookup);
    form.SetReadOnly(readOnly);
    if (form.exec() != mrOk)
        return false;
    // The caller's company is overwritten only after mrOk; cancelling leaves it untouched.
    company = form.Company();
    return true;
}

void TfrmCompany::Initialize(const TCompany& company, TCompanyRepository* repository)
{
    FCompany = company;
    // The pointer is kept for Save, so the repository must outlive its use by the dialog. With
    // null, Save checks the entries and keeps them in the form without storing anything.
    FRepository = repository;
    ShowCompany(company);
    // The kind can be chosen only until the company is first stored; SetReadOnly applies the same
    // rule when it enables the controls.
    cbKind->setEnabled(!company.IsStored());
    TitleLabel()->setText(company.IsStored() ? QStringLiteral("Firma ") + company.ShortName
                                             : QStringLiteral("Nowa firma"));
    SetStatus(QString());
    QString office;
    // Only a stored company has an Id to look the office up by. If reading fails, the message
    // appears in the status line and the dialog opens with the office empty. The status is cleared
    // before this point so that the message survives.
    if (company.IsStored() && FTaxOffice.Read && cbTaxOffice->count() > 0) {
        try {
            office = FTaxOffice.Read(company.Id);
        } catch (const std::exception& e) {
            SetStatus(ExceptionMessage(e), true);
        }
    }
    SetTaxOfficeCode(office);
    UpdateKindFields();
}

void TfrmCompany::ShowCompany(const TCompany& c)
{
    // Only the controls change here, not FCompany. The tax office is not part of TCompany, so its
    // combo is set separately by SetTaxOfficeCode.
    FUpdating = true;
    cbKind->setCurrentIndex(int(c.Kind));
    edShortName->setText(c.ShortName);
    edName->setText(c.Name);
    edNip->setText(c.FormattedNip());
    edRegon->setText(c.Regon);
    edBdo->setText(c.Bdo);
    edEmail->setText(c.Email);
    deStartDate->SetDate(c.StartDate);
    edFirstName->setText(c.FirstName);
    edLastName->setText(c.LastName);
    deBirthDate->SetDate(c.BirthDate);
    edPhone->setText(c.Phone);
    edAddressLine1->setText(c.AddressLine1);
    edAddressLine2->setText(c.AddressLine2);
    edCorrAddressLine1->setText(c.CorrAddressLine1);
    edCorrAddressLine2->setText(c.CorrAddressLine2);
    FUpdating = false;
}

TCompanyKind TfrmCompany::SelectedKind() const
{
    // Any index other than that of revenue records, including -1 for no selection, counts as a
    // business.
    return cbKind->currentIndex() == int(ckRevenueRecords) ? ckRevenueRecords : ckBusiness;
}

void TfrmCompany::UpdateKindFields()
{
    const bool revenue = SelectedKind() == ckRevenueRecords;
    SetCaption(edNip, revenue ? QStringLiteral("NIP (opcjonalnie):") : QStringLiteral("NIP:"));
    SetCaption(edEmail, revenue ? QStringLiteral("E-mail (wymagany):") : QStringLiteral("E-mail:"));
    edNip->setToolTip(revenue ? RevenueNipHint : BusinessNipHint);
    edEmail->setToolTip(revenue ? RevenueEmailHint : BusinessEmailHint);
    // Hiding the field keeps its text, so a BDO number typed earlier is back when the user returns
    // to the business kind.
    SetControlVisible(edBdo, !revenue);
    // The captions have just changed length, for example from "NIP:" to "NIP (opcjonalnie):", so
    // the caption column of the group has to be measured again.
    if (TAppLayoutItem* item = LayoutItemOf(edNip))
        if (TAppLayoutGroup* group = item->Group())
            group->AlignCaptions();
}

TCompany TfrmCompany::EditedCompany() const
{
    // Starting from FCompany carries over what has no control in the dialog, above all the Id.
    // Building an empty TCompany instead would make a stored company look like a new one.
    TCompany c = FCompany;
    c.Kind = SelectedKind();
    c.ShortName = edShortName->text();
    c.Name = edName->text();
    c.Nip = edNip->text();
    c.Regon = edRegon->text();
    // A revenue-records company has no BDO number, whatever the hidden
    // field still holds.
    c.Bdo = c.Kind == ckRevenueRecords ? QString() : edBdo->text();
    c.Email = edEmail->text();
    c.FirstName = edFirstName->text();
    c.LastName = edLastName->text();
    c.BirthDate = deBirthDate->Date();
    c.Phone = edPhone->text();
    c.AddressLine1 = edAddressLine1->text();
    c.AddressLine2 = edAddressLine2->text();
    c.CorrAddressLine1 = edCorrAddressLine1->text();
    c.CorrAddressLine2 = edCorrAddressLine2->text();
    c.StartDate = deStartDate->Date();
    return c.Normalized();
}

QWidget* TfrmCompany::FieldControl(TCompanyField field) const
{
    // Every field that validation can report needs a case here, or FocusField has no control to go
    // to. The return after the switch covers values outside the enumeration. The tax office is not
    // a TCompanyField, so Save focuses its combo directly.
    switch (field) {
    case cpfNone: return nullptr;
    case cpfKind: return cbKind;
    case cpfShortName: return edShortName;
    case cpfName: return edName;
    case cpfNip: return edNip;
    case cpfEmail: return edEmail;
    case cpfFirstName: return edFirstName;
    case cpfLastName: return edLastName;
    case cpfBirthDate: return deBirthDate;
    case cpfPhone: return edPhone;
    case cpfAddressLine1: return edAddressLine1;
    case cpfAddressLine2: return edAddressLine2;
    case cpfRegon: return edRegon;
    case cpfStartDate: return deStartDate;
    case cpfBdo: return edBdo;
    case cpfCorrAddressLine1: return edCorrAddressLine1;
    case cpfCorrAddressLine2: return edCorrAddressLine2;
    }
    return nullptr;
}

void TfrmCompany::FocusField(TCompanyField field) { FocusControl(FieldControl(field)); }

// For a stored company the kind combo is disabled and cannot take the focus, so the short name
// gets it. The cast gives both branches a common pointer type.
QWidget* TfrmCompany::InitialFocusControl() { return cbKind->isEnabled() ? static_cast<QWidget*>(cbKind) : edShortName; }

void TfrmCompany::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    // The search is recursive, so line edits nested inside other controls are covered as well.
    // Read-only edits, unlike disabled ones, still let the user select and copy text.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setReadOnly(readOnly);
    // Combos and dates are disabled as a whole, since a read-only edit alone would leave their
    // lists and calendars usable. With readOnly false and a stored company, the other three are
    // enabled but cbKind stays disabled.
    for (QWidget* w : QList<QWidget*>{cbKind, cbTaxOffice, deStartDate, deBirthDate})
        if (w)
            w->setEnabled(!readOnly && (w != cbKind || !FCompany.IsStored()));
    btnSave->setVisible(!readOnly);
    // Needs FRegistryLookup to be set already: without a lookup the button stays hidden in edit
    // mode too.
    if (btnFetchRegistry)
        btnFetchRegistry->setVisible(!readOnly && bool(FRegistryLookup));
    btnCancel->setText(readOnly ? QStringLiteral("Zamknij") : QStringLiteral("Anuluj"));
    if (readOnly)
        SetStatus(QStringLiteral("Tylko podgląd - zmiana danych firmy wymaga uprawnienia do funkcji „%1”.")
                      .arg(QString::fromUtf16(CompanyDataFunctionCaption)));
}

bool TfrmCompany::Save()
{
    // Guards the data itself, independently of the hidden button, so a call by another route is
    // refused as well.
    if (FReadOnly) {
        SetStatus(QStringLiteral("Tylko podgląd - zmiana danych firmy wymaga uprawnienia do funkcji „%1”.")
                      .arg(QString::fromUtf16(CompanyDataFunctionCaption)),
                  true);
        return false;
    }
    // Work is done on a local copy; FCompany is replaced only once the entries are accepted, so a
    // refused attempt leaves the last good record in place.
    TCompany company = EditedCompany();
    const TCompanyValidationResult check = ValidateCompany(company);
    if (check.HasError()) {
        SetStatus(check.Message, true);
        FocusField(check.Field);
        return false;
    }
    // An empty list means the office combo is hidden, and then its code is neither checked nor
    // saved.
    const bool withOffice = cbTaxOffice->count() > 0;
    const QString office = TaxOfficeCode();
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // The code is checked before anything is stored, so a bad one cannot leave the company saved
    // and its office not. "1234" passes, "123" and a town name are refused, and an empty code is
    // allowed and reaches the Save callback as an empty text.
    if (withOffice && !office.isEmpty() && !fourDigits.match(office).hasMatch()) {
        SetStatus(QStringLiteral("Kod urzędu skarbowego płatnika ma 4 cyfry - wybierz urząd z listy."), true);
        FocusControl(cbTaxOffice);
        return false;
    }
    if (!FRepository) {
        FCompany = company;
        return true;
    }
    // Only ECompanyError is turned into a status message. Any other exception leaves Save, so the
    // button's handler never gets to done(mrOk).
    try {
        FRepository->Save(company);
    } catch (const ECompanyError& e) {
        // Duplicates, a company removed meanwhile and a change made by
        // another user since the dialog read the company (the register's
        // conflict message) all end here, entries kept as typed.
        SetStatus(e.message(), true);
        return false;
    }
    // Must come before the office is saved: if that fails, the next attempt builds on this record
    // through EditedCompany and not on the one from before the save.
    FCompany = company;
    if (withOffice && FTaxOffice.Save) {
        try {
            FTaxOffice.Save(company.Id, office);
        } catch (const std::exception& e) {
            // The company is stored; the dialog stays open with the office
            // to correct, and saving again updates the stored company.
            SetStatus(ExceptionMessage(e), true);
            FocusControl(cbTaxOffice);
            return false;
        }
    }
    SetStatus(QStringLiteral("Zapisano firmę."), false);
    return true;
}

void TfrmCompany::SetTaxOfficeBinding(const TCompanyTaxOfficeBinding& binding)
{
    FTaxOffice = binding;
    QStringList offices;
    if (binding.Offices) {
        try {
            offices = binding.Offices();
        } catch (const std::exception&) {
            // No dictionary: the dialog goes without the choice.
            offices.clear();
        }
    }
    cbTaxOffice->clear();
    cbTaxOffice->addItems(offices);
    // Adding items to an empty combo selects the first one. Without this reset an office nobody
    // chose would be shown and stored with the company.
    cbTaxOffice->setCurrentIndex(-1);
    SetControlVisible(cbTaxOffice, !offices.isEmpty());
}

QString TfrmCompany::TaxOfficeCode() const
{
    // List entries are expected to start with the code and a space: "1234 Town" gives "1234". A
    // code typed alone is returned whole, while "New Town" gives "New", which Save refuses.
    const QString text = cbTaxOffice->currentText().trimmed();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    return space < 0 ? text : text.left(space);
}

void TfrmCompany::SetTaxOfficeCode(const QString& code)
{
    const QString c = code.trimmed();
    for (int i = 0; i < cbTaxOffice->count(); ++i)
        if (!c.isEmpty() && cbTaxOffice->itemText(i).startsWith(c + QLatin1Char(' '))) {
            cbTaxOffice->setCurrentIndex(i);
            return;
        }
    // A code missing from the list is shown as plain text, so TaxOfficeCode returns it and the
    // next save keeps it. The index is reset first because that clears the edit text.
    cbTaxOffice->setCurrentIndex(-1);
    cbTaxOffice->setEditText(c);
}

bool TfrmCompany::FetchFromRegistry()
{
    if (!FRegistryLookup) {
        SetStatus(QStringLiteral("Pobieranie danych z rejestrów nie jest dostępne w tym programie."), true);
        return false;
    }
    // The lookup works on a copy made from the current entries, so unsaved typing takes part and a
    // failed lookup changes nothing on screen.
    TCompany company = EditedCompany();
    if (company.Nip.isEmpty()) {
        SetStatus(QStringLiteral("Wpisz NIP firmy - dane z rejestrów są pobierane po NIP."), true);
        FocusControl(edNip);
        return false;
    }
    bool found = false;
    QString message;
    {
        // The inner block ends the wait cursor's life before the results and the status are shown,
        // also when the lookup throws.
        const TAppWaitCursor wait;
        try {
            found = FRegistryLookup(company, message);
        } catch (const std::exception& e) {
            found = false;
            message = ExceptionMessage(e);
        }
    }
    if (found) {
        ShowCompany(company);
        UpdateKindFields();
    }
    // The message is shown after success too, then as ordinary information and not as an error.
    SetStatus(message, !found);
    return found;
}

void TfrmCompany::SetRegistryLookup(const TCompanyRegistryLookupFunc& lookup)
{
    // An empty function is allowed: it hides the button, and FetchFromRegistry then answers with a
    // message if it is called anyway.
    FRegistryLookup = lookup;
    SetControlVisible(btnFetchRegistry, bool(lookup));
}
