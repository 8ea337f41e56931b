// The window of one employee's figures from the program used before.
#include "payroll/windows/uPayrollOpeningForm.h"

#include "base/uDateTexts.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTextCursor>

namespace {

// Counted in UTF-16 units, as QString::size does; the handler on FNotes enforces it.
constexpr int kNotesMax = 500;
const Currency kAmountMax = Currency::fromInt(999999999);

// An amount of the window: two decimals, never negative, at most 999 999 999.
void KeepAmount(TAppNumberEdit* edit)
{
    // Accepts digits with spaces between them and up to two decimals after a comma or a dot: "1
    // 234,50" passes, "-5" and "1,234" do not. The no-break space is listed separately because \s
    // does not match it without the Unicode properties option. The pattern does not limit the size
    // of the number; AmountOf does that.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9\\s\\x{00A0}]*([.,][0-9]{0,2})?$")), edit));
}

// An empty or unreadable field counts as zero. A bounded value is clipped silently, so 1 500 000
// 000 is read as 999 999 999 and a negative one as 0. With bounded false the value is handed on as
// typed, which EditedOpening uses for the overtime hours.
Currency AmountOf(const TAppNumberEdit* edit, bool bounded = true)
{
    const Currency value = edit->CurrencyValue().value_or(Currency());
    if (!bounded)
        return value;
    return value < Currency() ? Currency() : value > kAmountMax ? kAmountMax : value;
}

QSpinBox* WholeEdit(QWidget* owner, int minimum, int maximum)
{
    auto* box = new QSpinBox(owner);
    // QSpinBox also clamps values set from code: 40 put into a box of 0 to 33 shows, and is read
    // back as, 33.
    box->setRange(minimum, maximum);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setFixedWidth(80);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

// Compares the fields the user can edit. Id and the modification stamp are left out, and so is
// Year, because YearChanged asks IsModified when FYear already shows the new year and would
// otherwise find a change each time. A new field of the window has to be added here too, or its
// edits are dropped without a question on a change of year.
bool SameContent(const TPayrollOpening& a, const TPayrollOpening& b)
{
    return a.TransitionDate == b.TransitionDate && a.Notes == b.Notes && a.Revenue == b.Revenue &&
           a.Costs == b.Costs && a.CopyrightRevenue == b.CopyrightRevenue && a.CopyrightCosts == b.CopyrightCosts &&
           a.TaxBase == b.TaxBase && a.Advance == b.Advance && a.SocialDeducted == b.SocialDeducted &&
           a.Health == b.Health && a.ExemptRevenue == b.ExemptRevenue && a.Relief == b.Relief &&
           a.SocialExempt == b.SocialExempt && a.PensionBase == b.PensionBase && a.OvertimeHours == b.OvertimeHours &&
           a.SickPayDays == b.SickPayDays && a.IncapacityFrom == b.IncapacityFrom &&
           a.BenefitDays == b.BenefitDays && a.BenefitFromZus == b.BenefitFromZus;
}

}  // namespace

TfrmPayrollOpening::TfrmPayrollOpening(QWidget* owner, TPayrollRepository* repository, qint32 companyId,
                                       qint32 personId, const QString& personName, const QString& userName,
                                       bool canEdit, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Dane z poprzedniego programu"), personName)
{
    // Checked before anything is built, since LoadYear below uses the repository without a test of
    // its own.
    if (!repository)
        throw Exception(QStringLiteral("Okno danych z poprzedniego programu wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmPayrollOpening"));
    FRepository = repository;
    FCompanyId = companyId;
    FPersonId = personId;
    FUserName = userName;
    FCanEdit = canEdit;
    // A caller can fix the current day; Execute passes none and so gets the system date. It
    // decides the year shown first and the transition day LoadYear proposes.
    FToday = today.isValid() ? today : QDate::currentDate();
    // The question is a member so that a caller can replace it. The leading :: is needed, as the
    // plain name would mean this member and not the global function.
    Confirm = [](const QString& question) {
        return ::Confirm(question, QStringLiteral("Dane z poprzedniego programu"), false, QStringLiteral("Usuń"));
    };
    DiscardConfirm = [](const QString& question) {
        return ::Confirm(question, QStringLiteral("Dane z poprzedniego programu"), false);
    };
    resize(760, 520);
    BuildLayout(personName);
    // Connected after BuildLayout, which creates FYear. LoadYear then sets the year with FLoading
    // on, so this first value does not start YearChanged.
    connect(FYear, &QSpinBox::valueChanged, this, [this] { YearChanged(); });
    LoadYear(FToday.year());
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
}

bool TfrmPayrollOpening::Execute(TPayrollRepository* repository, qint32 companyId, qint32 personId,
                                 const QString& personName, const QString& userName, bool canEdit, bool canDelete)
{
    TfrmPayrollOpening form(nullptr, repository, companyId, personId, personName, userName, canEdit);
    // Set after construction, by which time ShowOpening has already set the Delete button, so
    // SetCanDelete works out its state again.
    form.SetCanDelete(canDelete);
    // True after a save and after a deletion, as both close with mrOk; closing the window gives
    // false.
    return form.exec() == mrOk;
}

void TfrmPayrollOpening::BuildLayout(const QString&)
{
    AddLabel(FBody,
             QStringLiteral("Przejście do programu w trakcie roku: sumy od 1 stycznia do dnia przed przejściem z "
                            "dotychczasowego programu. Program dolicza je do progu podatkowego, rocznego ograniczenia "
                            "podstawy składek, limitów ulg, kosztów 50% i nadgodzin, dni wynagrodzenia chorobowego i "
                            "okresu zasiłkowego oraz do PIT-11 za ten rok."),
             true)
        ->setWordWrap(true);
    TAppLayoutGroup* tabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);

    TAppLayoutGroup* transition = AddGroup(tabs, QStringLiteral("Przejście"), TAppLayoutDirection::ldVertical);
    FYear = WholeEdit(this, 2000, 2100);
    AddItem(transition, FYear, QStringLiteral("Rok przejścia:"), TAppAlignHorz::ahLeft);
    FTransition = AddDate(transition, QStringLiteral("Pierwszy dzień rozliczeń w programie:"));
    FStateInfo = AddLabel(transition, QString(), true);
    FStateInfo->setWordWrap(true);
    FNotes = AddMemo(transition, QStringLiteral("Uwagi:"), 60);
    connect(FNotes, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = FNotes->toPlainText();
        // Setting the text fires textChanged again from inside this handler; the second pass finds
        // the text within the limit and ends there. The cut counts UTF-16 units and may fall
        // inside a surrogate pair, hence WholeCharacters. setPlainText puts the cursor at the
        // start, so it is moved back to the end, where typing can go on.
        if (text.size() > kNotesMax) {
            FNotes->setPlainText(WholeCharacters(text.left(kNotesMax)));
            FNotes->moveCursor(QTextCursor::End);
        }
    });

    TAppLayoutGroup* tax = AddGroup(tabs, QStringLiteral("Podatek (PIT-11)"), TAppLayoutDirection::ldVertical);
    AddLabel(tax,
             QStringLiteral("Przychody ze stosunku pracy u tego płatnika z dotychczasowego programu (narastająco do dnia "
                            "przed przejściem)."),
             true)
        ->setWordWrap(true);
    TAppLayoutGroup* columns = AddPanel(tax, TAppLayoutDirection::ldHorizontal);
    TAppLayoutGroup* left = AddPanel(columns, TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* right = AddPanel(columns, TAppLayoutDirection::ldVertical);
    FRevenue = AddNumber(left, QStringLiteral("Przychód opodatkowany:"), 2, 120);
    FCosts = AddNumber(left, QStringLiteral("Koszty uzyskania:"), 2, 120);
    FCopyrightRevenue = AddNumber(left, QStringLiteral("w tym przychód z kosztami 50%:"), 2, 120);
    FCopyrightCosts = AddNumber(left, QStringLiteral("Koszty 50%:"), 2, 120);
    FTaxBase = AddNumber(left, QStringLiteral("Podstawa opodatkowania:"), 2, 120);
    FAdvance = AddNumber(left, QStringLiteral("Pobrane zaliczki:"), 2, 120);
    FSocialDeducted = AddNumber(right, QStringLiteral("Składki społeczne odliczone:"), 2, 120);
    FHealth = AddNumber(right, QStringLiteral("Składka zdrowotna:"), 2, 120);
    FExempt = AddNumber(right, QStringLiteral("Przychód zwolniony z ulgą:"), 2, 120);
    QStringList reliefs;
    // The order here must follow the enum values from zero: ShowOpening uses int(o.Relief) as the
    // index of the combo and EditedOpening casts the index back. brYouth stands second, at index
    // 1, so its enum value has to be 1. A relief inserted in the middle of one list only would be
    // shown and saved as another.
    for (TBillRelief r : {TBillRelief::brNone, TBillRelief::brYouth, TBillRelief::brReturn, TBillRelief::brFamily,
                          TBillRelief::brSenior})
        reliefs << TBillReliefHelper::Caption(r);
    FRelief = AddCombo(right, QStringLiteral("Ulga:"), reliefs, 300);
    FSocialExempt = AddNumber(right, QStringLiteral("Składki od przychodu zwolnionego:"), 2, 120);

    TAppLayoutGroup* zus = AddGroup(tabs, QStringLiteral("ZUS i czas pracy"), TAppLayoutDirection::ldVertical);
    FPensionBase = AddNumber(zus, QStringLiteral("Podstawa składek emerytalnej i rentowych:"), 2, 120);
    AddLabel(zus,
             QStringLiteral("Suma podstaw od 1 stycznia - roczne ograniczenie (30-krotność) liczy się razem z listami w "
                            "programie."),
             true)
        ->setWordWrap(true);
    FOvertime = AddNumber(zus, QStringLiteral("Godziny nadliczbowe:"), 2, 100);

    TAppLayoutGroup* sickness = AddGroup(tabs, QStringLiteral("Choroba"), TAppLayoutDirection::ldVertical);
    FSickDays = WholeEdit(this, 0, 33);
    AddItem(sickness, FSickDays, QStringLiteral("Dni wynagrodzenia chorobowego w roku:"), TAppAlignHorz::ahLeft);
    AddLabel(sickness,
             QStringLiteral("Niezdolność do pracy trwająca w dniu przed przejściem (choroba, która przechodzi na okres w "
                            "programie) - bez niej puste."),
             true)
        ->setWordWrap(true);
    FIncapacityFrom = AddDate(sickness, QStringLiteral("Pierwszy dzień niezdolności:"));
    FBenefitDays = WholeEdit(this, 0, 270);
    AddItem(sickness, FBenefitDays, QStringLiteral("Dni okresu zasiłkowego do dnia przed przejściem:"),
            TAppAlignHorz::ahLeft);
    FBenefitZus = AddCheck(sickness,
                           QStringLiteral("W ostatnim dniu zasiłek z ZUS (limit wynagrodzenia chorobowego wyczerpany)"));

    // FOvertime is not in this list because it holds hours and not an amount; EditedOpening
    // likewise reads it without the bounds.
    for (TAppNumberEdit* edit : {FRevenue, FCosts, FCopyrightRevenue, FCopyrightCosts, FTaxBase, FAdvance,
                                 FSocialDeducted, FHealth, FExempt, FSocialExempt, FPensionBase})
        KeepAmount(edit);

    // A refused save leaves the window open, with the typed figures in place and the reason in the
    // status line.
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            done(mrOk);
    });
    FSaveButton->setDefault(true);
    // Has no result code of its own: DeleteCommand closes the window, and only after the deletion
    // has succeeded.
    FDeleteButton = AddFooterButton(QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteCommand(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
}

QWidget* TfrmPayrollOpening::InitialFocusControl() { return FTransition; }

// Replaces the record on display without asking about typed figures, so a caller that may lose
// them has to ask first, as YearChanged does. A year with no saved record gets a new one: with
// today 14 May 2025, year 2025 starts from 1 May 2025 and year 2024 from 1 January 2024.
void TfrmPayrollOpening::LoadYear(int year)
{
    // Read into a local, so if the repository raises, FOpening still matches what the fields show.
    TPayrollOpening opening;
    if (!FRepository->FindOpening(FPersonId, year, opening)) {
        // In the current year the payer usually switches at the start of this month.
        const QDate transition = year == FToday.year() ? QDate(year, FToday.month(), 1) : QDate(year, 1, 1);
        opening = NewPayrollOpening(FCompanyId, FPersonId, year, transition);
    }
    FOpening = opening;
    ShowOpening();
}

void TfrmPayrollOpening::ShowOpening()
{
    // Setting FYear below fires valueChanged; the flag makes YearChanged ignore it.
    FLoading = true;
    const TPayrollOpening& o = FOpening;
    FYear->setValue(o.Year);
    SetEditDate(FTransition, o.TransitionDate);
    FNotes->setPlainText(o.Notes);
    FRevenue->SetValue(o.Revenue);
    FCosts->SetValue(o.Costs);
    FCopyrightRevenue->SetValue(o.CopyrightRevenue);
    FCopyrightCosts->SetValue(o.CopyrightCosts);
    FTaxBase->SetValue(o.TaxBase);
    FAdvance->SetValue(o.Advance);
    FSocialDeducted->SetValue(o.SocialDeducted);
    FHealth->SetValue(o.Health);
    FExempt->SetValue(o.ExemptRevenue);
    FRelief->setCurrentIndex(int(o.Relief));
    FSocialExempt->SetValue(o.SocialExempt);
    FPensionBase->SetValue(o.PensionBase);
    FOvertime->SetValue(o.OvertimeHours);
    FSickDays->setValue(o.SickPayDays);
    SetEditDate(FIncapacityFrom, o.IncapacityFrom);
    FBenefitDays->setValue(o.BenefitDays);
    FBenefitZus->setChecked(o.BenefitFromZus);
    // Both values go into one arg call, so a user name that happens to contain %2 is not itself
    // filled in.
    FStateInfo->setText(o.Id != 0 ? QStringLiteral("Zapisano: %1, %2.").arg(o.ModifiedBy, FormatAppDateTime(o.ModifiedAt))
                                  : QStringLiteral("Dane tego roku nie są zapisane."));
    // FYear is in the list as well, so without the right to edit the window stays on the year it
    // opened with.
    for (QWidget* w : QList<QWidget*>{FYear, FTransition, FNotes, FRevenue, FCosts, FCopyrightRevenue, FCopyrightCosts,
                                      FTaxBase, FAdvance, FSocialDeducted, FHealth, FExempt, FRelief, FSocialExempt,
                                      FPensionBase, FOvertime, FSickDays, FIncapacityFrom, FBenefitDays, FBenefitZus,
                                      FSaveButton})
        w->setEnabled(FCanEdit);
    // The same three conditions stand in SetCanDelete and DeleteOpening; a change to one belongs
    // in all of them.
    FDeleteButton->setEnabled(FCanEdit && FCanDelete && o.Id != 0);
    FLoading = false;
}

TPayrollOpening TfrmPayrollOpening::EditedOpening() const
{
    // Starts from the stored record, so what has no field in the window, such as Id, reaches
    // SaveOpening unchanged. FOpening itself is not touched, which lets IsModified compare the
    // two.
    TPayrollOpening o = FOpening;
    o.Year = FYear->value();
    o.TransitionDate = GetEditDate(FTransition);
    o.IncapacityFrom = GetEditDate(FIncapacityFrom);
    // Trimmed before the comparison too, so blanks typed after a note do not count as a change.
    o.Notes = FNotes->toPlainText().trimmed();
    o.Revenue = AmountOf(FRevenue);
    o.Costs = AmountOf(FCosts);
    o.CopyrightRevenue = AmountOf(FCopyrightRevenue);
    o.CopyrightCosts = AmountOf(FCopyrightCosts);
    o.TaxBase = AmountOf(FTaxBase);
    o.Advance = AmountOf(FAdvance);
    o.SocialDeducted = AmountOf(FSocialDeducted);
    o.Health = AmountOf(FHealth);
    o.ExemptRevenue = AmountOf(FExempt);
    o.SocialExempt = AmountOf(FSocialExempt);
    o.PensionBase = AmountOf(FPensionBase);
    o.OvertimeHours = AmountOf(FOvertime, false);
    // A combo with nothing selected has index -1, which must not be cast to the enum; it is read
    // as no relief.
    o.Relief = FRelief->currentIndex() >= 1 ? TBillRelief(FRelief->currentIndex()) : TBillRelief::brNone;
    o.SickPayDays = FSickDays->value();
    o.BenefitDays = FBenefitDays->value();
    o.BenefitFromZus = FBenefitZus->isChecked();
    return o;
}

bool TfrmPayrollOpening::IsModified() const { return !SameContent(EditedOpening(), FOpening); }

void TfrmPayrollOpening::YearChanged()
{
    if (FLoading)
        return;
    const int year = FYear->value();
    // The year already on display is not loaded again, since that would overwrite the typed
    // figures.
    if (year < 2000 || year > 2100 || year == FOpening.Year)
        return;
    // Typed figures of the year shown would be lost: the user decides.
    if (FCanEdit && IsModified() && DiscardConfirm &&
        !DiscardConfirm(QStringLiteral("Zmiany danych na %1 r. nie są zapisane. Przejść do %2 r. bez zapisywania zmian?")
                     .arg(FOpening.Year)
                     .arg(year))) {
        // After a refusal the year goes back, for example from 2024 to 2025, while the other
        // fields keep what was typed because nothing is reloaded. The flag stops the setValue from
        // starting this handler again.
        FLoading = true;
        FYear->setValue(FOpening.Year);
        FLoading = false;
        return;
    }
    LoadYear(year);
}

bool TfrmPayrollOpening::Save()
{
    // Checked here as well as through the disabled button, because Save can also be called
    // directly.
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian - dane z poprzedniego programu tylko do podglądu."), true);
        return false;
    }
    TPayrollOpening opening = EditedOpening();
    try {
        // Works on a local copy: when the repository refuses with EPayrollError, FOpening keeps
        // the last stored state and the typed figures still count as unsaved. Other exceptions
        // pass to the caller.
        FRepository->SaveOpening(opening, FUserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // The saved record becomes the new base for IsModified, and ShowOpening brings the state text
    // and the Delete button in line with it.
    FOpening = opening;
    ShowOpening();
    // Sent after the write, so windows that read again get the new figures. It names the kind
    // only, with no persons, lists or months.
    NotifyDataChanged(TAppDataKind::adkPayrolls, this);
    SetStatus(QStringLiteral("Zapisano dane z poprzedniego programu na %1 r. - listy robocze przeliczone.")
                  .arg(FOpening.Year));
    return true;
}

void TfrmPayrollOpening::DeleteCommand()
{
    // An empty Confirm means no deletion, the opposite of the empty DiscardConfirm in YearChanged.
    if (!Confirm || !Confirm(QStringLiteral("Usunąć dane z poprzedniego programu na %1 r.? Progi i limity będą liczone "
                                            "tylko z list płac w programie.")
                                 .arg(FOpening.Year)))
        return;
    if (DeleteOpening())
        done(mrOk);
}

void TfrmPayrollOpening::SetCanDelete(bool canDelete)
{
    // Only the button is updated, not the fields, so calling this later does not disturb typed
    // figures.
    FCanDelete = canDelete;
    FDeleteButton->setEnabled(FCanEdit && FCanDelete && FOpening.Id != 0);
}

// Deletes without a question; DeleteCommand asks it. A missing right or a record never saved gives
// false with no status text, while a refusal by the repository is shown.
bool TfrmPayrollOpening::DeleteOpening()
{
    if (!FCanEdit || !FCanDelete || FOpening.Id == 0)
        return false;
    const int year = FOpening.Year;
    try {
        FRepository->DeleteOpening(FOpening.Id);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    // Shows the year as one without a saved record, so the old figures and unsaved typing leave
    // the fields and a second deletion has nothing to act on. The window stays usable when this is
    // called without DeleteCommand.
    LoadYear(year);
    NotifyDataChanged(TAppDataKind::adkPayrolls, this);
    SetStatus(QStringLiteral("Usunięto dane z poprzedniego programu na %1 r.").arg(year));
    return true;
}
