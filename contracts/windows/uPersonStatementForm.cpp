// The dialog of one statement of a person.
#include "contracts/windows/uContractPersonsForm.h"

#include "core/uCompany.h"
#include "domain/uCivilContractValidation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

namespace {

// Lists the captions of the enum values 0 to count - 1 in numeric order, so the index of a combo
// item is also the enum's value: item 2 stands for value 2. The constructor and ReadStatement cast
// between the two without a lookup, so the enum must run from 0 without gaps, and a value added to
// it needs a larger count at its AddCombo call.
template <typename TEnum, typename THelper>
QStringList CaptionsOf(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << THelper::Caption(static_cast<TEnum>(i));
    return items;
}

}  // namespace

// Builds the controls first, then loads the statement into them, and disables them last when the
// clerk may only look. An Id above 0 marks a stored statement and picks the window's caption.
TfrmPersonStatement::TfrmPersonStatement(QWidget* owner, TCivilContractRepository* repository,
                                         const TPersonStatement& statement, const QString& personName,
                                         const QString& userName, bool canEdit)
    : TAppCodeForm(owner, statement.Id > 0 ? QStringLiteral("Oświadczenie wykonawcy")
                                           : QStringLiteral("Nowe oświadczenie wykonawcy"),
                   personName)
{
    // Save writes through this pointer, so a missing repository is refused at opening, not after
    // the clerk has filled the dialog in. Only the bare pointer is kept: the repository must
    // outlive the dialog.
    if (!repository)
        throw Exception(QStringLiteral("Okno oświadczenia wymaga repozytorium umów."));
    setObjectName(QStringLiteral("frmPersonStatement"));
    FRepository = repository;
    FStatement = statement;
    FUserName = userName;
    FCanEdit = canEdit;
    resize(720, 480);

    TAppLayoutGroup* top = AddGroup(FBody, QStringLiteral("Oświadczenie"), TAppLayoutDirection::ldVertical);
    FValidFrom = AddDate(top, QStringLiteral("Obowiązuje od:"));
    FValidFrom->SetRequired(true);
    TAppLayoutGroup* tabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    TAppLayoutGroup* titles =
        AddGroup(tabs, QStringLiteral("Inne tytuły do ubezpieczeń (umowy zlecenia)"), TAppLayoutDirection::ldVertical);
    FStudent = AddCheck(titles, QStringLiteral("Uczeń szkoły ponadpodstawowej / student (do 26 lat - bez składek ZUS)"));
    FEmployed = AddCheck(titles, QStringLiteral("Umowa o pracę u innego pracodawcy z wynagrodzeniem co najmniej minimalnym"));
    FOtherMandate = AddCheck(
        titles, QStringLiteral("Wcześniejsza umowa zlecenia (inny zleceniodawca) z podstawą co najmniej minimalną"));
    FBusiness = AddCombo(titles, QStringLiteral("Własna działalność:"),
                         CaptionsOf<TPersonBusiness, TPersonBusinessHelper>(3));
    TAppLayoutGroup* insurance = AddGroup(tabs, QStringLiteral("Ubezpieczenia"), TAppLayoutDirection::ldVertical);
    FPensionRight = AddCombo(insurance, QStringLiteral("Emerytura / renta:"),
                             CaptionsOf<TPensionRight, TPensionRightHelper>(3), 300);
    FDisability = AddCombo(insurance, QStringLiteral("Stopień niepełnosprawności:"),
                           CaptionsOf<TDisabilityDegree, TDisabilityDegreeHelper>(4), 200);
    FSickness = AddCheck(insurance, QStringLiteral("Dobrowolne ubezpieczenie chorobowe"));
    FVoluntary = AddCheck(
        insurance, QStringLiteral("Dobrowolne ubezpieczenia emerytalne i rentowe (gdy z umowy jest tylko zdrowotna)"));
    TAppLayoutGroup* tax = AddGroup(tabs, QStringLiteral("Podatek i uwagi"), TAppLayoutDirection::ldVertical);
    FPit2 = AddCombo(tax, QStringLiteral("PIT-2:"), CaptionsOf<TPit2Fraction, TPit2FractionHelper>(4), 300);
    FYouthWaived =
        AddCheck(tax, QStringLiteral("Wniosek o niestosowanie ulgi dla młodych (płatnik pobiera zaliczki)"));
    FRelief = AddCombo(tax, QStringLiteral("Ulga w PIT (wniosek):"), CaptionsOf<TTaxRelief, TTaxReliefHelper>(4));
    FNotes = AddMemo(tax, QStringLiteral("Uwagi:"), 50);
    AddLabel(FBody,
             QStringLiteral("Oświadczenie obowiązuje od wskazanego dnia do dnia przed następną wersją. Zmiana przelicza "
                            "rachunki robocze wykonawcy od miesiąca, od którego obowiązuje."),
             true);

    AddSaveButtons(FCanEdit, [this] { return Save(); });

    // Loading waits until the combos have their items, since setCurrentIndex on an empty combo
    // selects nothing.
    SetEditDate(FValidFrom, statement.ValidFrom);
    FStudent->setChecked(statement.Student);
    FEmployed->setChecked(statement.EmployedMinWage);
    FOtherMandate->setChecked(statement.OtherMandateMinWage);
    FBusiness->setCurrentIndex(int(statement.Business));
    FPensionRight->setCurrentIndex(int(statement.PensionRight));
    FDisability->setCurrentIndex(int(statement.Disability));
    FSickness->setChecked(statement.VoluntarySickness);
    FVoluntary->setChecked(statement.VoluntarySocial);
    FPit2->setCurrentIndex(int(statement.Pit2));
    FYouthWaived->setChecked(statement.YouthReliefWaived);
    FRelief->setCurrentIndex(int(statement.Relief));
    FNotes->setPlainText(statement.Notes);
    // A control added to the dialog belongs in this list too, or it stays editable when the
    // statement is only shown.
    for (QWidget* w : QList<QWidget*>{FValidFrom, FStudent, FEmployed, FOtherMandate, FBusiness, FPensionRight,
                                      FDisability, FSickness, FVoluntary, FPit2, FYouthWaived, FRelief, FNotes})
        w->setEnabled(FCanEdit);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd."));
}

// Runs the dialog modally and copies the result out only after mrOk; on any other ending the
// caller's statement stays as it was.
bool TfrmPersonStatement::Execute(TCivilContractRepository* repository, TPersonStatement& statement,
                                  const QString& personName, const QString& userName, bool canEdit)
{
    auto dialog = std::make_unique<TfrmPersonStatement>(nullptr, repository, statement, personName, userName, canEdit);
    if (dialog->exec() != mrOk)
        return false;
    statement = dialog->Statement();
    return true;
}

// Lays the values of the controls over a copy of the kept statement, so what has no control here,
// such as PersonId, comes through unchanged.
TPersonStatement TfrmPersonStatement::ReadStatement() const
{
    TPersonStatement s = FStatement;
    s.ValidFrom = GetEditDate(FValidFrom);
    s.Student = FStudent->isChecked();
    s.EmployedMinWage = FEmployed->isChecked();
    s.OtherMandateMinWage = FOtherMandate->isChecked();
    // A combo with nothing selected gives index -1; max turns it into 0, the first value, instead
    // of casting a number outside the enum.
    s.Business = static_cast<TPersonBusiness>(std::max(0, FBusiness->currentIndex()));
    s.PensionRight = static_cast<TPensionRight>(std::max(0, FPensionRight->currentIndex()));
    s.Disability = static_cast<TDisabilityDegree>(std::max(0, FDisability->currentIndex()));
    s.VoluntarySickness = FSickness->isChecked();
    s.VoluntarySocial = FVoluntary->isChecked();
    s.Pit2 = static_cast<TPit2Fraction>(std::max(0, FPit2->currentIndex()));
    s.YouthReliefWaived = FYouthWaived->isChecked();
    s.Relief = static_cast<TTaxRelief>(std::max(0, FRelief->currentIndex()));
    s.Notes = FNotes->toPlainText().trimmed();
    return s;
}

QWidget* TfrmPersonStatement::ControlOf(TContractField field) const
{
    switch (field) {
    case TContractField::cfValidFrom:
        return FValidFrom;
    case TContractField::cfStatement:
        return FStudent;
    default:
        return nullptr;
    }
}

// Checks, stores, announces and only then keeps the new values. Until the last step FStatement
// holds the old ones, so after a refusal the clerk can correct the input and save again.
bool TfrmPersonStatement::Save()
{
    if (!FCanEdit)
        return false;
    TPersonStatement statement = ReadStatement();
    const TContractValidationResult check = ValidatePersonStatement(statement);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        RevealAndFocus(ControlOf(check.Field));
        return false;
    }
    // A statement without a person id has no person to be stored under: it is checked and kept in
    // the dialog, and the caller gets it back from Execute. Nothing is written or announced for
    // it.
    if (statement.PersonId != 0) {
        try {
            FRepository->SaveStatement(statement, FUserName);
        } catch (const ECivilContractError& e) {
            SetStatus(e.message(), true);
            // The storage names a field only inside its message text. A message that quotes the
            // caption of the notes leads there, any other one to the start date.
            RevealAndFocus(ControlOfMessage(e.message(), {{QStringLiteral("Uwagi"), FNotes}}, FValidFrom));
            return false;
        } catch (const ECompanyError& e) {
            // An error about the company belongs to no control of this dialog, so only the message
            // is shown and the focus stays.
            SetStatus(e.message(), true);
            return false;
        }
        // Sent only after the write succeeded, so windows that read their data again find the new
        // statement.
        NotifyDataChanged(StatementWritten, this);
    }
    FStatement = statement;
    return true;
}
