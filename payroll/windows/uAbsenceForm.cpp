// The dialog of one absence with the preview of its days and pay.
#include "payroll/windows/uAbsencesForm.h"

#include "domain/uCivilContractHelpers.h"
#include "ui/uAppGridRecords.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>

namespace {

// Shows one absence in editable controls and, beside them, what its days cost and who pays for
// them. The constructor loads the persons, builds and fills the controls, and connects their
// signals last. From then on each connected edit runs Changed, which enables the fields that fit
// the chosen kind and prices the absence again. ReadAbsence turns the controls into a record for
// both the preview and Save, so the two work from the same reading. The preview takes priced days
// from the repository, folds them into segments and shows each as a row pointing into FSegments.
struct TSegmentRow {
    int Number;
    const TAbsenceSegment* Segment;
    bool PayerPays;

    // A benefit day (apZus) counts as the employer's when the company itself pays benefits out.
    // The rule must stay the same as the per-day one that fills the segment, or a computed amount
    // would meet an empty cell.
    bool EmployerPays() const { return Segment->Pay == apEmployer || (Segment->Pay == apZus && PayerPays); }
    // Paid leave has amounts but is no employer sick pay, so its row shows the rate and the amount
    // while the base column stays empty.
    bool ShowsAmounts() const { return (EmployerPays() || Segment->Pay == apPaidLeave) && !Segment->DayOff; }
};

// A hidden amount becomes an invalid QVariant and not a zero, which keeps "does not apply" apart
// from an amount that really is 0,00.
QVariant MoneyOrEmpty(bool shown, Currency value) { return shown ? QVariant::fromValue(value) : QVariant(); }

// The columns are built once, on the first call, and the same object serves both the grid's setup
// and each loading of rows. The getters follow the Segment pointer without a null test, so a row
// must have one.
const TAppGridColumns<TSegmentRow>& SegmentColumns()
{
    static const TAppGridColumns<TSegmentRow> columns = [] {
        const QString money = QStringLiteral(",0.00");
        TAppGridColumns<TSegmentRow> c;
        c.Add(QStringLiteral("Lp."), TAppValueType::Integer, &TSegmentRow::Number, {.Hidden = true})
            .Add(QStringLiteral("Od"), TAppValueType::Date, [](const TSegmentRow& r) { return r.Segment->DateFrom; },
                 {.Width = 90})
            .Add(QStringLiteral("Do"), TAppValueType::Date, [](const TSegmentRow& r) { return r.Segment->DateTo; },
                 {.Width = 90})
            .Add(QStringLiteral("Dni"), TAppValueType::Integer, [](const TSegmentRow& r) { return r.Segment->Days; },
                 {.Width = 50, .Summary = TAppColumnSummary::None})
            .Add(QStringLiteral("Świadczenie"), TAppValueType::String,
                 [](const TSegmentRow& r) { return TfrmAbsence::SegmentText(*r.Segment); }, {.Width = 220})
            .Add(QStringLiteral("%"), TAppValueType::Currency,
                 [](const TSegmentRow& r) { return MoneyOrEmpty(r.Segment->Rate > Currency(), r.Segment->Rate); },
                 {.Width = 50, .Summary = TAppColumnSummary::None, .Format = QStringLiteral("0.##")})
            .Add(QStringLiteral("Podstawa"), TAppValueType::Currency,
                 [](const TSegmentRow& r) { return MoneyOrEmpty(r.EmployerPays(), r.Segment->Base); },
                 {.Width = 110, .Summary = TAppColumnSummary::None, .Format = money})
            .Add(QStringLiteral("Za dzień (urlop - za godz.)"), TAppValueType::Currency,
                 [](const TSegmentRow& r) { return MoneyOrEmpty(r.ShowsAmounts(), r.Segment->DailyPay); },
                 {.Width = 110, .Summary = TAppColumnSummary::None, .Format = money})
            .Add(QStringLiteral("Kwota (pracodawca)"), TAppValueType::Currency,
                 [](const TSegmentRow& r) { return MoneyOrEmpty(r.ShowsAmounts(), r.Segment->Amount); },
                 {.Width = 110, .Summary = TAppColumnSummary::None, .Format = money});
        return c;
    }();
    return columns;
}

// The kinds for which the preview adds the state of the leave year after the day summary.
bool IsLeavePreviewKind(TAbsenceKind kind)
{
    return kind == akLeave || kind == akLeaveOnDemand || kind == akChildCare || kind == akForceMajeure ||
           kind == akCarerLeave;
}

// An edit without a value reads as zero, which for the manual base means that the base is computed
// from the payrolls.
Currency EditMoney(const TAppNumberEdit* edit)
{
    const Currency value = edit->CurrencyValue().value_or(Currency());
    return Currency::fromRaw(RoundHalfAwayFromZero(value.raw(), 1));
}

}  // namespace

// The order matters: FPersons must be ready before BuildLayout makes the person list from it, and
// the controls are filled before any signal is connected. An absence with Id 0 is titled as a new
// one, and without a person's name the company's short name stands in its place.
TfrmAbsence::TfrmAbsence(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                         const TAbsence& absence, const TPayrollAccess& access)
    : TAppCodeForm(owner, absence.Id == 0 ? QStringLiteral("Nowa nieobecność") : QStringLiteral("Nieobecność"),
                   absence.PersonName.isEmpty() ? company.ShortName : absence.PersonName)
{
    // FRepository is used without a null test from here on, so the check comes before its first
    // use.
    if (!repository)
        throw Exception(QStringLiteral("Okno nieobecności wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmAbsence"));
    FRepository = repository;
    FCompany = company;
    FAbsence = absence;
    FAccess = access;
    // Editing needs both the user's right to employment data and the repository's consent for this
    // company; either one missing makes the window read-only.
    FCanEdit = TPayrollAccessHelper::CanEditEmployment(access) && repository->CanUsePayroll(company.Id);
    FLoading = true;

    // Persons are offered when the repository returns a contract for them. The absence's own
    // person is kept even without one, so that an existing record still opens with its person in
    // the list.
    QSet<qint32> withContract;
    for (const TEmploymentContract& c : FRepository->GetContracts(company.Id, 0))
        withContract.insert(c.PersonId);
    for (const TContractPerson& p : FRepository->GetEmployees(company.Id, true))
        if (withContract.contains(p.Id) || p.Id == absence.PersonId)
            FPersons << p;

    resize(900, 620);
    BuildLayout();
    FillControls();
    // Only the fields that depend on nothing but the right to edit are set here. The hospital
    // dates and the maternity fields also depend on the kind, so UpdateControls sets them.
    for (QWidget* w : QList<QWidget*>{FPerson, FKind, FFrom, FTo, FCertificate, FBase, FNotes})
        w->setEnabled(FCanEdit);
    UpdateControls();

    // The certificate and the notes are connected to nothing: they are saved with the absence, but
    // a change in them does not price it again.
    for (QComboBox* combo : {FPerson, FKind, FMaternity, FOtherTitles})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    for (TAppDateEdit* edit : {FFrom, FTo, FCompensation, FHospitalFrom, FHospitalTo})
        connect(edit, &TAppDateEdit::dateChanged, this, [this] { Changed(); });
    // The signal is the text one inherited from QLineEdit, so the preview follows each typed
    // character.
    for (TAppNumberEdit* edit : {FBase, FOtherBenefit})
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    // Changed does nothing while this flag is set; the first preview is therefore called directly,
    // once all controls hold their values.
    FLoading = false;
    UpdatePreview();
    // Set after the first preview, which may write a status of its own.
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian w kadrach (pracownicy i umowy o pracę)."));
}

// The caller's absence is overwritten only when the dialog ends with mrOk, and then with the
// record Save left in the form; after a cancel it stays untouched. An exception for a missing
// repository passes through to the caller.
bool TfrmAbsence::Execute(TPayrollRepository* repository, const TCompany& company, TAbsence& absence,
                          const TPayrollAccess& access)
{
    TfrmAbsence form(nullptr, repository, company, absence, access);
    if (form.exec() != mrOk)
        return false;
    absence = form.Absence();
    return true;
}

// Creates the controls without values. The order of entries in each combo is a contract with
// FillControls and ReadAbsence, which convert between index and record directly.
void TfrmAbsence::BuildLayout()
{
    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    TAppLayoutGroup* main = AddGroup(FTabs, QStringLiteral("Nieobecność"), TAppLayoutDirection::ldVertical);
    QStringList persons;
    // One entry for each element of FPersons, in the same order, since the combo's index is used
    // as an index into that list. The PESEL tells apart persons of the same name.
    for (const TContractPerson& p : FPersons)
        persons << TContractPersonHelper::NameLastFirst(p) + QStringLiteral(" (PESEL ") + p.Pesel + u')';
    // Typed to narrow the list, as in the contract card; Enter picks the
    // person and stays in the card.
    FPerson = AddSearchCombo(main, QStringLiteral("Pracownik:"), persons);
    QStringList kinds;
    // The entry's index is the enum's value: entry 0 is TAbsenceKind(0), and so on without gaps,
    // so the index can be cast back.
    for (int k = 0; k < AbsenceKindCount; ++k)
        kinds << TAbsenceKindHelper::Caption(TAbsenceKind(k));
    FKind = AddCombo(main, QStringLiteral("Rodzaj:"), kinds);
    TAppLayoutGroup* row = AddPanel(main, TAppLayoutDirection::ldHorizontal);
    FFrom = AddDate(row, QStringLiteral("Od:"));
    FFrom->SetRequired(true);
    FTo = AddDate(row, QStringLiteral("Do:"));
    FTo->SetRequired(true);
    FCertificate = AddText(row, QStringLiteral("Zaświadczenie (seria i numer):"), 30, 140);
    row = AddPanel(main, TAppLayoutDirection::ldHorizontal);
    FHospitalFrom = AddDate(row, QStringLiteral("Pobyt w szpitalu od:"));
    FHospitalTo = AddDate(row, QStringLiteral("do:"));
    FBase = AddNumber(main,
                      QStringLiteral("Podstawa wymiaru wpisana ręcznie (0 - wyliczana z list płac; np. dane z "
                                     "poprzedniego programu):"),
                      2, 120);
    QStringList variants;
    // Written out by hand, yet read back by casting the index, so the order here must follow the
    // values of TMaternityLeave. Swapping two entries would store a different leave than the one
    // shown.
    for (TMaternityLeave m : {mlMaternity, mlMaternityAll, mlParental, mlParentalAll, mlPaternity})
        variants << TMaternityLeaveHelper::Caption(m);
    FMaternity = AddCombo(main, QStringLiteral("Urlop z zasiłkiem macierzyńskim (stawka zasiłku):"), variants, 420);
    FCompensation = AddDate(main, QStringLiteral("Wniosek o wyrównanie do 100% z dnia:"));
    FCompensation->setToolTip(QStringLiteral(
        "Art. 31 ust. 4 ustawy zasiłkowej: gdy w pierwszym roku życia dziecka nie wykorzystano ani jednego dnia "
        "zasiłku za urlop rodzicielski - jednorazowe wyrównanie zasiłku za urlop macierzyński 81,5% do 100%, na "
        "wniosek; płatnik zasiłków wypłaca je na liście płac za miesiąc wniosku."));
    QStringList titles;
    // The same rule as for the maternity variants: position and enum value must agree.
    for (TMaternityOtherTitles t : {motNone, motThisPayer, motOtherPayer})
        titles << TMaternityOtherTitlesHelper::Caption(t);
    FOtherTitles = AddCombo(main, QStringLiteral("Zasiłek macierzyński z kilku tytułów:"), titles, 420);
    FOtherTitles->setToolTip(QStringLiteral(
        "Podwyższenie do kwoty świadczenia rodzicielskiego liczy się od łącznej kwoty zasiłków po zaliczce i wypłaca "
        "je jeden płatnik - wskazany przez ubezpieczonego (oświadczenie), a gdy jednym z płatników jest ZUS - ZUS."));
    FOtherBenefit = AddNumber(main, QStringLiteral("Zasiłek z innych tytułów po zaliczce (miesięcznie):"), 2, 110);
    FOtherBenefit->setToolTip(
        QStringLiteral("Kwota z zaświadczeń pozostałych płatników zasiłku (za miesiąc, po zaliczce na podatek)."));
    FNotes = AddMemo(main, QStringLiteral("Uwagi:"), 30);

    TAppLayoutGroup* preview = AddGroup(FTabs, QStringLiteral("Wyliczenie"), TAppLayoutDirection::ldVertical);
    AddGrid(preview, FView, 160);
    SetGridColumns(FView, SegmentColumns());
    FView->SetShowGroupPanel(false);
    FView->GroupingAllowed = false;
    FSummary = AddLabel(preview, QString(), true);
    FSummary->setWordWrap(true);

    // Save's result tells the buttons whether the record was stored; on false the reason is
    // already in the status line, unless the window is read-only.
    AddSaveButtons(FCanEdit, [this] { return Save(); });
}

void TfrmAbsence::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    // Repeated at each show and after the base handler, so that nothing the base does to the grid
    // comes later.
    KeepUngrouped(FView);
}

// Enum values go in as combo indexes. Called before the signals are connected, so filling does not
// start a preview for each field.
void TfrmAbsence::FillControls()
{
    const TAbsence& a = FAbsence;
    FPerson->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(FPersons, a.PersonId)));
    FKind->setCurrentIndex(int(a.Kind));
    SetEditDate(FFrom, a.DateFrom);
    SetEditDate(FTo, a.DateTo);
    FCertificate->setText(a.Certificate);
    SetEditDate(FHospitalFrom, a.HospitalFrom);
    SetEditDate(FHospitalTo, a.HospitalTo);
    FBase->SetValue(a.ManualBase);
    FMaternity->setCurrentIndex(int(a.MaternityLeave));
    SetEditDate(FCompensation, a.CompensationRequest);
    FOtherTitles->setCurrentIndex(int(a.OtherTitles));
    FOtherBenefit->SetValue(a.OtherBenefit);
    FNotes->setPlainText(a.Notes);
}

// The one handler of all connected edits, whichever control changed: everything is read and priced
// anew.
void TfrmAbsence::Changed()
{
    if (FLoading)
        return;
    UpdateControls();
    UpdatePreview();
}

// Sets only what is enabled and clears no values. ReadAbsence reads disabled fields too and leaves
// the tidying of the record to TAbsenceHelper::Normalized.
void TfrmAbsence::UpdateControls()
{
    const bool maternity = FKind->currentIndex() == int(akMaternity);
    const TMaternityLeave variant = FMaternity->currentIndex() >= 0 ? TMaternityLeave(FMaternity->currentIndex())
                                                                    : mlMaternity;
    const bool titles = FCanEdit && maternity && MaternityLeaveAllowsOtherTitles(variant);
    FMaternity->setEnabled(FCanEdit && maternity);
    // The compensation to 100% concerns the variant paid at 81,5%, so the request's date opens for
    // mlMaternityAll alone.
    FCompensation->setEnabled(FCanEdit && maternity && variant == mlMaternityAll);
    FOtherTitles->setEnabled(titles);
    // The amount from other titles matters when this payer pays the increase; with motOtherPayer
    // or motNone the field stays closed.
    FOtherBenefit->setEnabled(titles && FOtherTitles->currentIndex() == int(motThisPayer));
    const bool hospital = FCanEdit && FKind->currentIndex() >= 0 && IsSicknessKind(TAbsenceKind(FKind->currentIndex()));
    FHospitalFrom->setEnabled(hospital);
    FHospitalTo->setEnabled(hospital);
}

// Starts from a copy of FAbsence, so what has no control here, such as the Id, is carried over
// unchanged.
TAbsence TfrmAbsence::ReadAbsence() const
{
    TAbsence a = FAbsence;
    a.CompanyId = FCompany.Id;
    const int person = FPerson->currentIndex();
    // Only the entry the box shows: a text typed after it names nobody.
    if (person >= 0 && person < FPersons.size() && FPerson->currentText() == FPerson->itemText(person)) {
        a.PersonId = FPersons[person].Id;
        a.PersonName = TContractPersonHelper::NameLastFirst(FPersons[person]);
    } else {
        // The copy still holds the earlier person, who must be removed or the absence would go on
        // being priced and saved for them.
        a.PersonId = 0;
        a.PersonName.clear();
    }
    // A combo without a choice has index -1, which must not be cast. The kind then falls back to
    // akSickness, the variant to mlMaternity and the other titles to motNone.
    a.Kind = FKind->currentIndex() >= 0 ? TAbsenceKind(FKind->currentIndex()) : akSickness;
    a.DateFrom = GetEditDate(FFrom);
    a.DateTo = GetEditDate(FTo);
    a.HospitalFrom = GetEditDate(FHospitalFrom);
    a.HospitalTo = GetEditDate(FHospitalTo);
    a.CompensationRequest = GetEditDate(FCompensation);
    a.Certificate = FCertificate->text();
    a.Notes = FNotes->toPlainText();
    a.ManualBase = EditMoney(FBase);
    a.OtherBenefit = EditMoney(FOtherBenefit);
    a.MaternityLeave = FMaternity->currentIndex() >= 0 ? TMaternityLeave(FMaternity->currentIndex()) : mlMaternity;
    a.OtherTitles = FOtherTitles->currentIndex() >= 0 ? TMaternityOtherTitles(FOtherTitles->currentIndex()) : motNone;
    return TAbsenceHelper::Normalized(a);
}

// Asks the repository up to three times, each in its own try block, so one failure does not hold
// back the rest. The first message is the one kept for the status line.
void TfrmAbsence::UpdatePreview()
{
    // Emptied first, because a throwing PreviewAbsence assigns nothing and the days of the
    // previous preview would stay on screen.
    FDays.clear();
    FPayerPays = false;
    const TAbsence absence = ReadAbsence();
    QString failure;
    try {
        FDays = FRepository->PreviewAbsence(absence);
    } catch (const EPayrollError& e) {
        failure = e.message();
    }
    // The payer is looked up for the year of the first day and applied to the whole absence: one
    // from 30 December to 5 January uses the earlier year. Without a start date there is no year
    // to ask for.
    if (absence.DateFrom.isValid()) {
        try {
            FPayerPays = FRepository->BenefitsPayer(FCompany.Id, absence.DateFrom.year()).PayerPays;
        } catch (const EPayrollError& e) {
            if (failure.isEmpty())
                failure = e.message();
        }
    }
    FSegments = Segments(FDays, FPayerPays);
    QList<TSegmentRow> rows;
    rows.reserve(FSegments.size());
    // The rows point into FSegments, so the list must be complete before this loop and unchanged
    // while the rows are in use. It is a member, so the pointers outlive this call, until the next
    // preview replaces it.
    for (int i = 0; i < FSegments.size(); ++i)
        rows.append({i + 1, &FSegments[i], FPayerPays});
    LoadGridRecords(FView, SegmentColumns(), rows);

    QString summary = FDays.isEmpty()
                          ? QStringLiteral("Wybierz pracownika i dni nieobecności - wyliczenie pojawi się tutaj.")
                          : SummaryText(FDays, FPayerPays);
    // The unsaved absence is passed along, so the leave year can be worked out with it. Nothing is
    // added when no days were priced.
    if (!FDays.isEmpty() && IsLeavePreviewKind(absence.Kind)) {
        try {
            summary += u' ' + LeaveText(FRepository->PreviewLeaveYear(absence, absence.DateFrom.year()));
        } catch (const EPayrollError& e) {
            if (failure.isEmpty())
                failure = e.message();
        }
    }
    FSummary->setText(summary);
    // Without a failure only an earlier error is cleared; an ordinary notice, such as the
    // read-only one, stays.
    if (!failure.isEmpty())
        SetStatus(failure, true);
    else if (StatusIsError())
        SetStatus(QString());
}

// Returns true only after the repository has taken the record. A failed validation or an
// EPayrollError goes to the status line and leaves FAbsence as it was; exceptions of other types
// pass on.
bool TfrmAbsence::Save()
{
    if (!FCanEdit)
        return false;
    TAbsence absence = ReadAbsence();
    const TAbsenceValidationResult check = ValidateAbsence(absence);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    try {
        FRepository->SaveAbsence(absence, FAccess.UserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // From here on FAbsence is the saved record, which Execute hands to the caller.
    FAbsence = absence;
    return true;
}
