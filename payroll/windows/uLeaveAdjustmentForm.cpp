// The dialog of a new manual correction of an employee's annual leave.
#include "payroll/windows/uAbsencesForm.h"

#include "domain/uCivilContractHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

TfrmLeaveAdjustment::TfrmLeaveAdjustment(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                                         const TLeaveAdjustment& adjustment, const QString& userName)
    : TAppCodeForm(owner, QStringLiteral("Korekta urlopu"), company.ShortName)
{
    // Checked before the first repository call below, so a missing repository ends in a message
    // and not in a null access.
    if (!repository)
        throw Exception(QStringLiteral("Okno korekty urlopu wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmLeaveAdjustment"));
    FRepository = repository;
    FAdjustment = adjustment;
    // The company passed in replaces the one the record came with, so the correction belongs to
    // the company whose employees are listed.
    FAdjustment.CompanyId = company.Id;
    FUserName = userName;
    // Only employees: a person with civil-law contracts alone has no leave.
    QSet<qint32> withContract;
    // The set holds a person once however many contracts they have, and the loop below needs one
    // lookup per employee.
    for (const TEmploymentContract& c : repository->GetContracts(company.Id, 0))
        withContract.insert(c.PersonId);
    for (const TContractPerson& p : repository->GetEmployees(company.Id, true))
        if (withContract.contains(p.Id))
            FPersons << p;
    resize(620, 300);

    TAppLayoutGroup* group = AddGroup(FBody, QStringLiteral("Korekta"), TAppLayoutDirection::ldVertical);
    QStringList persons;
    // One caption per entry of FPersons, in the same order: ReadAdjustment uses the combo index as
    // the index into FPersons, so the two must not be sorted or filtered apart.
    for (const TContractPerson& p : FPersons)
        persons << TContractPersonHelper::NameLastFirst(p) + QStringLiteral(" (PESEL ") + p.Pesel + u')';
    FPerson = AddCombo(group, QStringLiteral("Pracownik:"), persons);
    QStringList years;
    const int current = QDate::currentDate().year();
    // In 2025 the list runs from 2026 down to 2020, seven entries; in 2019 it holds 2020 alone.
    if (current > 2018)
        for (int y = current + 1; y >= 2020; --y)
            years << QString::number(y);
    FYear = AddCombo(group, QStringLiteral("Rok:"), years, 90);
    FHours = AddNumber(group, QStringLiteral("Godziny (ujemne - zmniejszenie; dzień pełnego etatu - 8 godz.):"), 2, 100);
    FDescription = AddText(group, QStringLiteral("Opis:"), 200);
    AddLabel(FBody,
             QStringLiteral("Np. urlop zaległy z lat przed ewidencją w programie (+), urlop wykorzystany u poprzedniego "
                            "pracodawcy ponad wymiar proporcjonalny (-), urlop dodatkowy (np. orzeczenie o "
                            "niepełnosprawności, +)."),
             true)
        ->setWordWrap(true);

    FPerson->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(FPersons, FAdjustment.PersonId)));
    // Year 0 means not chosen yet and takes the current year. A year outside the list is not
    // found, which leaves the combo without a selection.
    FYear->setCurrentIndex(FYear->findText(QString::number(FAdjustment.Year != 0 ? FAdjustment.Year : current)));
    // A zero is not written into the field; ReadAdjustment turns an empty field back into zero.
    if (FAdjustment.Hours != Currency())
        FHours->SetValue(FAdjustment.Hours);
    FDescription->setText(FAdjustment.Description);

    AddSaveButtons(true, [this] { return Save(); });
}

bool TfrmLeaveAdjustment::Execute(TPayrollRepository* repository, const TCompany& company,
                                  TLeaveAdjustment& adjustment, const QString& userName)
{
    TfrmLeaveAdjustment form(nullptr, repository, company, adjustment, userName);
    // The caller's record is overwritten only after mrOk, so a cancelled dialog leaves it as it
    // was passed.
    if (form.exec() != mrOk)
        return false;
    adjustment = form.Adjustment();
    return true;
}

TLeaveAdjustment TfrmLeaveAdjustment::ReadAdjustment() const
{
    // Starts from the held record, so what has no control here, such as CompanyId, is carried
    // over.
    TLeaveAdjustment a = FAdjustment;
    const int person = FPerson->currentIndex();
    // No selection gives index -1 and so person 0 instead of a read outside the list.
    a.PersonId = person >= 0 && person < FPersons.size() ? FPersons[person].Id : 0;
    bool ok = false;
    const int year = FYear->currentText().toInt(&ok);
    a.Year = ok ? year : 0;
    a.Hours = FHours->CurrencyValue().value_or(Currency());
    a.Description = FDescription->text().trimmed();
    return a;
}

bool TfrmLeaveAdjustment::Save()
{
    TLeaveAdjustment adjustment = ReadAdjustment();
    try {
        // The repository does the checking: its EPayrollError becomes the status text, while other
        // exceptions pass on to the caller.
        FRepository->AddLeaveAdjustment(adjustment, FUserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // Taken over only after the repository accepted the record, so a refused attempt changes
    // nothing held here.
    FAdjustment = adjustment;
    return true;
}
