// The editor of one employment contract on six tabs, with its changes of terms.
#include "payroll/windows/uEmploymentContractsForm.h"

#include "domain/uCivilContractHelpers.h"
#include "ui/uAppDataChanges.h"
#include "ui/uAppDialog.h"
#include "ui/uAppGridRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <memory>

namespace {

QString OneLine(QString text)
{
    // The pair has to go first: "a\r\nb" becomes "a b", while replacing the single characters
    // first would leave two blanks between the words. The text is taken by value, so the stored
    // notes keep their line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

// One grid row, which borrows its change from FChanges and is valid only while that list stays
// unchanged. The pay kind belongs to the contract, so LoadChanges passes it along as Hourly for
// the amount columns.
struct TChangeRow {
    const TEmploymentChange* Change;
    bool Hourly;
};

const TAppGridColumns<TChangeRow>& ChangeColumns()
{
    // Built once, on the first call, and then shared: BuildLayout sets up the grid with this list
    // and LoadChanges fills the grid through the same one, so headings and values cannot get out
    // of step.
    static const TAppGridColumns<TChangeRow> columns = [] {
        const QString money = QStringLiteral(",0.00");
        TAppGridColumns<TChangeRow> c;
        c.Add(QStringLiteral("Id"), TAppValueType::Integer, [](const TChangeRow& r) { return r.Change->Id; },
              {.Hidden = true})
            .Add(QStringLiteral("Od"), TAppValueType::Date, [](const TChangeRow& r) { return r.Change->ValidFrom; },
                 {.Width = 90})
            .Add(QStringLiteral("Stanowisko"), TAppValueType::String,
                 [](const TChangeRow& r) { return r.Change->Position; }, {.Width = 180})
            .Add(QStringLiteral("Etat"), TAppValueType::String,
                 [](const TChangeRow& r) {
                     return QStringLiteral("%1/%2").arg(r.Change->WorkTimeNumerator).arg(r.Change->WorkTimeDenominator);
                 },
                 {.Width = 60})
            .Add(QStringLiteral("Wynagrodzenie"), TAppValueType::Currency,
                 [](const TChangeRow& r) {
                     // An empty variant leaves the cell blank for an hourly contract, where 0.00
                     // would look like an agreed salary. The rate column does the same the other
                     // way round.
                     return r.Hourly ? QVariant() : QVariant::fromValue(r.Change->MonthlySalary);
                 },
                 {.Width = 110, .Summary = TAppColumnSummary::None, .Format = money})
            .Add(QStringLiteral("Stawka/godz."), TAppValueType::Currency,
                 [](const TChangeRow& r) {
                     return r.Hourly ? QVariant::fromValue(r.Change->HourlyRate) : QVariant();
                 },
                 {.Width = 90, .Summary = TAppColumnSummary::None, .Format = money})
            .Add(QStringLiteral("Uwagi"), TAppValueType::String,
                 [](const TChangeRow& r) { return OneLine(r.Change->Notes); }, {.Width = 200});
        return c;
    }();
    return columns;
}

// Puts the "no data" item at position 0 and so moves each dictionary item one place down.
// DictionaryIndex and DictionaryCode both count on that shift.
QStringList WithNone(const QStringList& items) { return QStringList{QStringLiteral("brak danych")} + items; }

// The item of a code in a dictionary combo: its place among the codes plus
// one, "brak danych" for an empty or unknown code.
int DictionaryIndex(const QStringList& codes, const QString& code)
{
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return 0;
    // The place is found in the codes but used in the combo, so the code list and the item list
    // must have the same order. A match at i = 0 gives item 1, and letter case is ignored, so
    // "28r" finds "28R".
    for (int i = 0; i < codes.size(); ++i)
        if (codes[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// Gives the code of the selected item, taken from its text and not from its position. No selection
// (-1) and the "no data" item (0) both give an empty code.
QString DictionaryCode(const QComboBox* combo)
{
    return combo->currentIndex() <= 0 ? QString() : TerminationCodeOf(combo->currentText());
}

// Rounds to the nearest whole number, so a tiny fraction in the edit's value cannot lower the
// result by one.
qint32 WholeNumber(const TAppNumberEdit* edit) { return qint32(std::llround(edit->Value())); }

// An empty edit counts as zero, so the contract holds a plain amount and the validation decides
// whether zero is acceptable.
Currency MoneyOf(const TAppNumberEdit* edit) { return edit->CurrencyValue().value_or(Currency()); }

}  // namespace

// Builds and fills the controls before connecting their signals, so filling them does not set off
// the handlers. FLoading is cleared only after that, and the first LoadChanges and ShowWarnings
// come last because ShowWarnings does nothing while loading. ReadContract later turns the controls
// back into a contract for the warnings, the expiry suggestion and Save.
TfrmEmploymentContract::TfrmEmploymentContract(QWidget* owner, TPayrollRepository* repository,
                                               const TCompany& company, const TEmploymentContract& contract,
                                               const TPayrollAccess& access)
    : TAppCodeForm(owner,
                   contract.Id != 0 ? QStringLiteral("Umowa o pracę ") + contract.Number
                                    : QStringLiteral("Nowa umowa o pracę"),
                   QStringLiteral("%1 (NIP %2)").arg(company.ShortName, company.FormattedNip()))
{
    if (!repository)
        throw Exception(QStringLiteral("Okno umowy o pracę wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmEmploymentContract"));
    FRepository = repository;
    FCompany = company;
    FContract = contract;
    FAccess = access;
    // Editing needs both the user's right and the repository's consent for this company. Without
    // either one the window opens for viewing, and Save refuses on its own account too.
    FCanEdit = TPayrollAccessHelper::CanEditEmployment(access) && repository->CanUsePayroll(company.Id);
    // FContract is read when the editor is called, not now. AddChange depends on this: it saves a
    // new contract first, and the change dialog must then see the stored one.
    ChangeEditor = [this](TEmploymentChange& change) {
        return TfrmEmploymentChange::Execute(FRepository, FContract, change, FAccess.UserName, FCanEdit);
    };
    Confirm = [](const QString& question) {
        // The leading colons pick the global function; without them the name would mean the member
        // being assigned here.
        return ::Confirm(question, QStringLiteral("Umowa o pracę"), false, QStringLiteral("Usuń"));
    };
    // Inactive employees are left out, except the one this contract belongs to, so an old contract
    // still shows its person. The order of FPersons matters from here on, because the person combo
    // is read by position.
    for (const TContractPerson& p : FRepository->GetEmployees(company.Id, true))
        if (p.Active || p.Id == contract.PersonId)
            FPersons << p;
    resize(860, 640);
    BuildLayout();
    FillControls();
    // This enables both amounts and the legal text as well, whatever the pay kind and legal code
    // say. It is corrected at the end of the constructor, where LoadChanges calls UpdateControls;
    // keep that call after this loop.
    for (QWidget* w : QList<QWidget*>{FNumber, FKind, FOccupation, FPerson, FConclusion, FStart, FEnd, FPosition,
                                      FWorkPlace, FNumerator, FDenominator, FPayKind, FSalary, FRate, FCosts,
                                      FCopyright, FNotes, FPriorYears, FPriorMonths, FEducation, FFirstJob,
                                      FInsuredFrom, FNoWaiting, FPreviousSickDays, FSystem, FSettlement, FLimitedNight,
                                      FMode, FLegal, FLegalText, FInitiator, FSpecial, FFundsExemptTo, FExpiryButton})
        w->setEnabled(FCanEdit);
    // Runs after filling, because it judges the contract as read from the controls. A stored
    // contract that needs an end date and has no termination data gets the suggestion too, but
    // nothing is stored until Save.
    if (FCanEdit)
        SuggestExpiry();

    connect(FPayKind, &QComboBox::currentIndexChanged, this, [this] {
        UpdateControls();
        ShowWarnings();
    });
    // A change of kind can make the expiry data applicable. SuggestExpiry itself declines when
    // termination data are already present, so entries made by the user are not replaced.
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading && FCanEdit)
            SuggestExpiry();
    });
    connect(FLegal, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    // The warnings follow the unsaved entries on every keystroke, so ContractWarnings also gets
    // half-typed numbers.
    for (TAppNumberEdit* edit : {FNumerator, FDenominator, FSalary})
        connect(edit, &QLineEdit::textChanged, this, [this] { ShowWarnings(); });
    connect(FStart, &TAppDateEdit::DateEdited, this, [this] { ShowWarnings(); });
    connect(FSystem, &QComboBox::currentIndexChanged, this, [this] { ShowWarnings(); });
    connect(FSettlement, &QComboBox::currentIndexChanged, this, [this] { ShowWarnings(); });
    // Must come before the ShowWarnings call below, which would otherwise return at once and leave
    // the label empty until the first edit.
    FLoading = false;
    LoadChanges();
    ShowWarnings();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd."));
}

void TfrmEmploymentContract::BuildLayout()
{
    // Save opens tabs by number through TabContract, TabSickness and TabTermination, so adding or
    // moving a tab here means checking those constants.
    FTabs = AddGroup(FBody, QString(), TAppLayoutDirection::ldTabbed);
    TAppLayoutGroup* main = AddGroup(FTabs, QStringLiteral("Umowa"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* row = AddPanel(main, TAppLayoutDirection::ldHorizontal);
    FNumber = AddText(row, QStringLiteral("Numer:"), 50, 140);
    // The items follow the order of TEmploymentKind, because FillControls and ReadContract convert
    // between position and enum value by a cast. The same holds for the pay kind, cost, education
    // and work time system combos below.
    FKind = AddCombo(row, QStringLiteral("Rodzaj:"),
                     {TEmploymentKindHelper::Caption(ekProbation), TEmploymentKindHelper::Caption(ekFixedTerm),
                      TEmploymentKindHelper::Caption(ekIndefinite)},
                     190);
    FOccupation = AddText(row, QStringLiteral("Kod zawodu (ZUS):"), 6, 80);
    FOccupation->setToolTip(QStringLiteral("Kod wykonywanego zawodu do zgłoszenia ZUS ZUA - 6 cyfr klasyfikacji "
                                           "zawodów i specjalności (np. 411003)"));
    // One item for each entry of FPersons, in the same order, with nothing put in front:
    // ReadContract uses the combo's position directly as an index into FPersons.
    QStringList personItems;
    for (const TContractPerson& p : FPersons)
        personItems << TContractPersonHelper::NameLastFirst(p) + QStringLiteral(" (PESEL ") + p.Pesel + u')';
    FPerson = AddSearchCombo(main, QStringLiteral("Pracownik:"), personItems, 0);
    row = AddPanel(main, TAppLayoutDirection::ldHorizontal);
    FConclusion = AddDate(row, QStringLiteral("Zawarta:"));
    FConclusion->SetRequired(true);
    FStart = AddDate(row, QStringLiteral("Rozpoczęcie pracy:"));
    FStart->SetRequired(true);
    FEnd = AddDate(row, QStringLiteral("Zakończenie:"));
    FPosition = AddText(main, QStringLiteral("Stanowisko:"), 200);
    FWorkPlace = AddText(main, QStringLiteral("Miejsce wykonywania pracy:"), 200);
    FWorkPlace->setToolTip(QStringLiteral("Adres albo obszar (art. 29 § 1 pkt 2 KP) - do umowy o pracę i informacji o "
                                          "warunkach zatrudnienia; puste - siedziba pracodawcy"));
    TAppLayoutGroup* pay = AddGroup(main, QStringLiteral("Etat i wynagrodzenie"), TAppLayoutDirection::ldHorizontal);
    FNumerator = AddNumber(pay, QStringLiteral("Etat:"), 0, 50);
    FDenominator = AddNumber(pay, QStringLiteral("/"), 0, 50);
    // Position 1 is the hourly rate, and UpdateControls tests for exactly that number when it
    // chooses which amount can be edited.
    FPayKind = AddCombo(pay, QStringLiteral("Sposób:"),
                        {QStringLiteral("Wynagrodzenie miesięczne"), QStringLiteral("Stawka godzinowa")}, 180);
    FSalary = AddNumber(pay, QStringLiteral("Miesięcznie:"), 2, 110);
    FRate = AddNumber(pay, QStringLiteral("Za godzinę:"), 2, 90);
    TAppLayoutGroup* tax = AddGroup(main, QStringLiteral("Zaliczka na podatek"), TAppLayoutDirection::ldHorizontal);
    FCosts = AddCombo(tax, QStringLiteral("Koszty uzyskania przychodu:"),
                      {QStringLiteral("Podstawowe (250 zł miesięcznie)"),
                       QStringLiteral("Podwyższone - pracownik dojeżdżający (300 zł miesięcznie)")},
                      330);
    FCopyright = AddNumber(tax, QStringLiteral("Prawa autorskie (koszty 50%) %:"), 0, 60);
    FNotes = AddMemo(main, QStringLiteral("Uwagi:"), 40);
    FWarnings = AddLabel(main, QString(), true);

    TAppLayoutGroup* changes = AddGroup(FTabs, QStringLiteral("Zmiany warunków"), TAppLayoutDirection::ldVertical);
    row = AddPanel(changes, TAppLayoutDirection::ldHorizontal);
    // AddChange, EditChange and DeleteChange check rights and selection again themselves, so they
    // also hold when called other than through an enabled button.
    FAddChangeButton = AddButton(row, QStringLiteral("Dodaj zmianę"), TAppIcon::aiAdd, [this] { AddChange(); });
    FEditChangeButton = AddButton(row, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditChange(); });
    FDeleteChangeButton = AddButton(row, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteChange(); });
    AddGrid(changes, FChangeView, 220);
    SetGridColumns(FChangeView, ChangeColumns());
    FChangeView->SetShowGroupPanel(false);
    FChangeView->GroupingAllowed = false;
    FChangeView->EmptyText = QStringLiteral("Brak zmian warunków.");
    // The list leads to the same EditChange as the button, and a move in the list refreshes the
    // buttons that depend on a selected change.
    AttachListGestures(FChangeView, [this] { UpdateControls(); }, [this] { EditChange(); });
    AddLabel(changes,
            QStringLiteral("Warunki od dnia rozpoczęcia pracy zmienia się na zakładce Umowa, a późniejsze - zmianą od "
                           "dnia (aneks). Listy płac robocze są przeliczane po każdej zmianie."), true);

    TAppLayoutGroup* sick = AddGroup(FTabs, QStringLiteral("Choroba i urlop"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* leave = AddGroup(sick, QStringLiteral("Urlop wypoczynkowy (20 dni, od 10 lat stażu - 26 dni)"),
                                      TAppLayoutDirection::ldVertical);
    row = AddPanel(leave, TAppLayoutDirection::ldHorizontal);
    FPriorYears = AddNumber(row, QStringLiteral("Staż pracy przed umową - lata:"), 0, 60);
    FPriorMonths = AddNumber(row, QStringLiteral("miesiące:"), 0, 60);
    QStringList levels;
    // The levels are listed by hand, so a new TEducationLevel value has to be added here at its
    // numeric place, or stored levels would show the wrong caption.
    for (TEducationLevel level : {elNone, elVocational, elSecondaryVocational, elSecondaryGeneral, elPostSecondary, elHigher})
        levels << TEducationLevelHelper::Caption(level);
    FEducation = AddCombo(leave,
                          QStringLiteral("Ukończona szkoła (wliczana do stażu, bez okresów pracy w czasie nauki):"),
                          levels);
    FFirstJob = AddCheck(leave, QStringLiteral("Pierwsza praca w życiu (w roku rozpoczęcia urlop 1/12 po każdym "
                                               "miesiącu pracy)"));
    TAppLayoutGroup* illness = AddGroup(sick, QStringLiteral("Choroba"), TAppLayoutDirection::ldVertical);
    FInsuredFrom = AddDate(illness, QStringLiteral("Ubezpieczenie chorobowe bez przerwy od (puste - od rozpoczęcia "
                                                   "pracy):"));
    FNoWaiting = AddCheck(illness, QStringLiteral(
        "Prawo do zasiłku bez okresu wyczekiwania (np. absolwent zatrudniony do 90 dni od ukończenia szkoły, co "
        "najmniej 10 lat ubezpieczenia chorobowego)"));
    FPreviousSickDays = AddNumber(illness, QStringLiteral("Dni wynagrodzenia chorobowego u poprzednich pracodawców "
                                                          "w roku rozpoczęcia pracy (świadectwo pracy):"),
                                  0, 60);
    AddLabel(sick, QStringLiteral(
        "Wynagrodzenie chorobowe przysługuje po 30 dniach nieprzerwanego ubezpieczenia chorobowego, za łącznie 33 dni "
        "w roku (po roku ukończenia 50 lat - 14 dni), wliczając dni u poprzednich pracodawców; dalej zasiłek z ZUS. "
        "Urlop: wymiar według stażu i etatu, w roku niepełnego zatrudnienia proporcjonalnie. Nieobecności, urlopy i "
        "korekty urlopu - w oknie „Nieobecności”."), true);

    TAppLayoutGroup* time = AddGroup(FTabs, QStringLiteral("Czas pracy"), TAppLayoutDirection::ldVertical);
    FSystem = AddCombo(time, QStringLiteral("System czasu pracy:"),
                       {QStringLiteral("Podstawowy (8 godz. na dobę)"), QStringLiteral("Równoważny (do 12 godz. na dobę)")},
                       260);
    // Position plus one is the number of months: the third item, at position 2, stands for 3
    // months. FillControls subtracts the one again.
    FSettlement = AddCombo(time, QStringLiteral("Okres rozliczeniowy (od stycznia):"),
                           {QStringLiteral("1 miesiąc"), QStringLiteral("2 miesiące"),
                            QStringLiteral("3 miesiące (kwartał)"), QStringLiteral("4 miesiące")},
                           200);
    FLimitedNight = AddCheck(time, QStringLiteral(
        "Prace szczególnie niebezpieczne albo z dużym wysiłkiem fizycznym lub umysłowym - pracujący w nocy najwyżej "
        "8 godz. na dobę (art. 151⁷ § 3 KP)"));
    AddLabel(time, QStringLiteral(
        "System równoważny: do 12 godz. na dobę, okres rozliczeniowy do 1 miesiąca, w szczególnie uzasadnionych "
        "przypadkach do 3, przy pracach sezonowych do 4 (art. 135 KP) - podstawa w regulaminie pracy albo "
        "obwieszczeniu. Harmonogram (grafik) dzień po dniu, kontrola przepisów i karta ewidencji - w oknie „Czas "
        "pracy”. Bez harmonogramu - od poniedziałku do piątku po 8 godz. × etat."), true);

    TAppLayoutGroup* end = AddGroup(FTabs, QStringLiteral("Rozwiązanie"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* zwua = AddGroup(end, QStringLiteral("Rozwiązanie umowy (ZUS ZWUA - wyrejestrowanie pracownika)"),
                                     TAppLayoutDirection::ldVertical);
    // Both dictionaries get the extra first item, which lets a contract without termination data
    // show a definite choice and be read back as empty codes.
    FMode = AddCombo(zwua, QStringLiteral("Tryb rozwiązania / wygaśnięcia:"), WithNone(TerminationModeItems()));
    FLegal = AddCombo(zwua, QStringLiteral("Podstawa prawna:"), WithNone(TerminationLegalItems()));
    FLegalText = AddText(zwua, QStringLiteral("Podstawa prawna (tylko przy kodzie 550 - inna):"), 72);
    // The position is itself the stored value: 0 no data, 1 employee, 2 employer. Reordering the
    // items would change the meaning of contracts already stored.
    FInitiator = AddCombo(zwua, QStringLiteral("Strona inicjująca:"),
                          {QStringLiteral("brak danych"), QStringLiteral("1 - pracownik"),
                           QStringLiteral("2 - pracodawca")},
                          220);
    // Unlike SuggestExpiry, the button replaces whatever termination data are entered, since here
    // the user asked for it.
    FExpiryButton = AddButton(zwua, QStringLiteral("Upływ czasu umowy terminowej (28R, 407, pracodawca)"),
                              TAppIcon::aiOk, [this] {
                                  ShowTermination(QStringLiteral("28R"), QStringLiteral("407"), QString(), 2);
                              });
    AddLabel(end, QStringLiteral(
        "Data rozwiązania to data zakończenia umowy (zakładka Umowa) - ostatni dzień zatrudnienia, jak w świadectwie "
        "pracy. Przy rozwiązaniu przed terminem popraw datę zakończenia. Dane trafiają do bloku V wyrejestrowania ZWUA "
        "(plik KEDU w oknie „ZUS i PIT płatnika”) z ostatniej umowy okresu zatrudnienia; umowa terminowa "
        "nieprzedłużona - strona inicjująca: pracodawca."), true);

    TAppLayoutGroup* zus = AddGroup(FTabs, QStringLiteral("Składki"), TAppLayoutDirection::ldVertical);
    FSpecial = AddCheck(zus, QStringLiteral(
        "Praca w szczególnych warunkach lub o szczególnym charakterze - składka na Fundusz Emerytur Pomostowych 1,5% "
        "(pracownik urodzony po 1948 r.; ustawa o emeryturach pomostowych)"));
    FFundsExemptTo = AddDate(zus, QStringLiteral(
        "Zwolnienie z Funduszu Pracy i FGŚP do dnia (np. skierowany bezrobotny 50+ - 12 miesięcy, art. 104b ustawy o "
        "promocji zatrudnienia):"));
    AddLabel(zus, QStringLiteral(
        "Po powrocie z urlopu macierzyńskiego, rodzicielskiego albo wychowawczego program sam stosuje zwolnienie z FP i "
        "FGŚP przez 36 miesięcy od miesiąca następującego po miesiącu powrotu (bez urlopu ojcowskiego). Pracownicy od "
        "55 lat (kobiety) i 60 lat (mężczyźni) - bez FP i FGŚP."), true);

    AddSaveButtons(FCanEdit, [this] { return Save(); });
}

// The mirror of ReadContract: a field with a control has to appear in both. If it is missing here,
// the control starts out blank and the next Save can overwrite the stored value with that blank.
void TfrmEmploymentContract::FillControls()
{
    const TEmploymentContract& c = FContract;
    FNumber->setText(c.Number);
    FKind->setCurrentIndex(int(c.Kind));
    FOccupation->setText(c.OccupationCode);
    FPerson->setCurrentIndex(int(TContractPersonArrayHelper::IndexOfId(FPersons, c.PersonId)));
    SetEditDate(FConclusion, c.ConclusionDate);
    SetEditDate(FStart, c.StartDate);
    SetEditDate(FEnd, c.EndDate);
    FPosition->setText(c.Position);
    FWorkPlace->setText(c.WorkPlace);
    FNumerator->SetValue(Currency::fromInt(c.WorkTimeNumerator));
    FDenominator->SetValue(Currency::fromInt(c.WorkTimeDenominator));
    FPayKind->setCurrentIndex(int(c.PayKind));
    FSalary->SetValue(c.MonthlySalary);
    FRate->SetValue(c.HourlyRate);
    FCosts->setCurrentIndex(int(c.CostsKind));
    FCopyright->SetValue(Currency::fromInt(c.CopyrightPercent));
    FNotes->setPlainText(c.Notes);
    // The months are split for display and joined again in ReadContract: 131 months show as 10
    // years and 11 months, and 10 * 12 + 11 gives 131. Entering 1 year and 14 months is stored as
    // 26 and shows as 2 years and 2 months next time.
    FPriorYears->SetValue(Currency::fromInt(c.PriorExperienceMonths / 12));
    FPriorMonths->SetValue(Currency::fromInt(c.PriorExperienceMonths % 12));
    FEducation->setCurrentIndex(int(c.Education));
    FFirstJob->setChecked(c.FirstJob);
    SetEditDate(FInsuredFrom, c.SicknessInsuredFrom);
    FNoWaiting->setChecked(c.NoWaitingPeriod);
    FPreviousSickDays->SetValue(Currency::fromInt(c.PreviousSickDays));
    FSystem->setCurrentIndex(int(c.WorkTimeSystem));
    // Only 1 to 4 months have an item: 3 selects position 2, while 0 or 7 falls back to position
    // 0, one month.
    FSettlement->setCurrentIndex(c.SettlementMonths >= 1 && c.SettlementMonths <= 4 ? c.SettlementMonths - 1 : 0);
    FLimitedNight->setChecked(c.LimitedNightWork);
    // Comes after the pay kind is set, because it ends in UpdateControls, which reads that combo.
    ShowTermination(c.TerminationModeCode, c.TerminationLegalCode, c.TerminationLegalText, c.TerminationInitiatedBy);
    FSpecial->setChecked(c.SpecialConditions);
    SetEditDate(FFundsExemptTo, c.FundsExemptTo);
}

// Sets the four termination controls together, so no part of an earlier entry remains beside the
// new codes. FillControls uses it for stored data, and the expiry button and SuggestExpiry for the
// fixed set.
void TfrmEmploymentContract::ShowTermination(const QString& mode, const QString& legal, const QString& text,
                                             int initiator)
{
    FMode->setCurrentIndex(DictionaryIndex(TerminationModeCodes(), mode));
    FLegal->setCurrentIndex(DictionaryIndex(TerminationLegalCodes(), legal));
    FLegalText->setText(text);
    // A value outside 0 to 2 has no item and is shown as "no data".
    FInitiator->setCurrentIndex(initiator >= 0 && initiator <= 2 ? initiator : 0);
    UpdateControls();
}

QString TfrmEmploymentContract::Subtitle() const
{
    // The constructor writes the same text from its parameter, because the base class needs it
    // before FCompany is set. Save uses this one when it renews the title, so the two must stay
    // alike.
    return QStringLiteral("%1 (NIP %2)").arg(FCompany.ShortName, FCompany.FormattedNip());
}

int TfrmEmploymentContract::CurrentTab() const { return FTabs->Tabs()->currentIndex(); }

TEmploymentContract TfrmEmploymentContract::ReadContract() const
{
    // Starts from the last stored contract, so its Id and anything without a control are carried
    // over unchanged.
    TEmploymentContract c = FContract;
    c.CompanyId = FCompany.Id;
    c.Number = WholeCharacters(FNumber->text());
    // A combo without a selection gives -1, which must not be cast to the enum. The kind then
    // becomes indefinite; taking position 0 would make it a probation contract.
    c.Kind = FKind->currentIndex() < 0 ? ekIndefinite : TEmploymentKind(FKind->currentIndex());
    c.OccupationCode = WholeCharacters(FOccupation->text());
    const int person = FPerson->currentIndex();
    // The list filters while the user types: an item only counts when its text is the one shown.
    if (person >= 0 && person < FPersons.size() && FPerson->currentText() == FPerson->itemText(person)) {
        c.PersonId = FPersons[person].Id;
        c.PersonName = TContractPersonHelper::NameLastFirst(FPersons[person]);
    } else {
        // The copy still carries the earlier person, so both fields are cleared. Otherwise a
        // half-typed name would silently save the contract for the employee it had before.
        c.PersonId = 0;
        c.PersonName.clear();
    }
    c.ConclusionDate = GetEditDate(FConclusion);
    c.StartDate = GetEditDate(FStart);
    c.EndDate = GetEditDate(FEnd);
    c.Position = WholeCharacters(FPosition->text());
    c.WorkPlace = WholeCharacters(FWorkPlace->text());
    c.WorkTimeNumerator = WholeNumber(FNumerator);
    c.WorkTimeDenominator = WholeNumber(FDenominator);
    // Turns the -1 of an empty selection into the first item, since a negative number is no value
    // of the enum.
    c.PayKind = TEmploymentPayKind(std::max(0, FPayKind->currentIndex()));
    c.MonthlySalary = MoneyOf(FSalary);
    c.HourlyRate = MoneyOf(FRate);
    c.CostsKind = TEmploymentCostsKind(std::max(0, FCosts->currentIndex()));
    c.CopyrightPercent = WholeNumber(FCopyright);
    c.Notes = FNotes->toPlainText();
    c.PriorExperienceMonths = WholeNumber(FPriorYears) * 12 + WholeNumber(FPriorMonths);
    c.Education = TEducationLevel(std::max(0, FEducation->currentIndex()));
    c.FirstJob = FFirstJob->isChecked();
    c.SicknessInsuredFrom = GetEditDate(FInsuredFrom);
    c.NoWaitingPeriod = FNoWaiting->isChecked();
    c.PreviousSickDays = WholeNumber(FPreviousSickDays);
    c.WorkTimeSystem = TWorkTimeSystem(std::max(0, FSystem->currentIndex()));
    c.SettlementMonths = FSettlement->currentIndex() < 0 ? 1 : FSettlement->currentIndex() + 1;
    c.LimitedNightWork = FLimitedNight->isChecked();
    c.TerminationModeCode = DictionaryCode(FMode);
    c.TerminationLegalCode = DictionaryCode(FLegal);
    c.TerminationLegalText = WholeCharacters(FLegalText->text());
    c.TerminationInitiatedBy = std::max(0, FInitiator->currentIndex());
    c.SpecialConditions = FSpecial->isChecked();
    c.FundsExemptTo = GetEditDate(FFundsExemptTo);
    // Done last, so that validation, warnings and Save all work on the same normalized form and
    // not on the raw texts.
    return TEmploymentContractHelper::Normalized(c);
}

// Returns true only when it filled something in. It declines for a kind without a required end
// date and for a contract with termination data, so calling it repeatedly is harmless.
bool TfrmEmploymentContract::SuggestExpiry()
{
    const TEmploymentContract c = ReadContract();
    if (!TEmploymentKindHelper::NeedsEndDate(c.Kind) || TEmploymentContractHelper::HasTermination(c))
        return false;
    // The same values as the expiry button uses; the 2 is the employer in the initiator combo.
    // Change both places together.
    ShowTermination(QStringLiteral("28R"), QStringLiteral("407"), QString(), 2);
    return true;
}

QString TfrmEmploymentContract::WarningsText() const
{
    // Reads the controls and not FContract, so the text describes what would be saved. The
    // separate warnings are joined by blanks to fit one label.
    return FRepository->ContractWarnings(ReadContract(), QDate()).join(u' ');
}

void TfrmEmploymentContract::ShowWarnings()
{
    if (FLoading)
        return;
    FWarnings->setText(WarningsText());
}

// Sets every state that depends on a choice: the two amounts, the legal text and the change
// buttons. It is repeated after each such choice and after each reload of the changes, and it does
// not alter any value.
void TfrmEmploymentContract::UpdateControls()
{
    const bool hourly = FPayKind->currentIndex() == 1;
    FSalary->setEnabled(FCanEdit && !hourly);
    FRate->setEnabled(FCanEdit && hourly);
    // The code is compared and not the position, so the test keeps working when the dictionary
    // gets more items.
    FLegalText->setEnabled(FCanEdit && FLegal->currentIndex() > 0 && DictionaryCode(FLegal) == QStringLiteral("550"));
    // The view is tested first because SelectedChangeIndex uses it without a check.
    const bool focused = FChangeView && SelectedChangeIndex() >= 0;
    if (FAddChangeButton) {
        FAddChangeButton->setEnabled(FCanEdit);
        // Editing stays available without edit rights, because the change dialog then opens with
        // its fields disabled. Deleting needs the edit right and the separate delete right.
        FEditChangeButton->setEnabled(focused);
        FDeleteChangeButton->setEnabled(FCanEdit && TPayrollAccessHelper::CanDeleteEmployment(FAccess) && focused);
    }
}

// Names the control Save should focus for a field that failed validation. A new TPayrollField
// checked by ValidateEmploymentContract needs a case here, or the focus goes to the number.
QWidget* TfrmEmploymentContract::ControlOf(TPayrollField field) const
{
    switch (field) {
    case pfNumber: return FNumber;
    case pfPerson: return FPerson;
    case pfConclusionDate: return FConclusion;
    case pfStartDate: return FStart;
    case pfEndDate: return FEnd;
    case pfPosition: return FPosition;
    case pfWorkTime: return FNumerator;
    case pfSalary: return FSalary;
    case pfHourlyRate: return FRate;
    case pfCopyright: return FCopyright;
    case pfSicknessInsuredFrom: return FInsuredFrom;
    case pfPreviousSickDays: return FPreviousSickDays;
    case pfPriorExperience: return FPriorYears;
    case pfSettlementMonths: return FSettlement;
    case pfOccupation: return FOccupation;
    case pfTermination: return FMode;
    default: return FNumber;
    }
}

// A new contract starts at the employee, the first thing to choose; for a stored one no particular
// control is named.
QWidget* TfrmEmploymentContract::InitialFocusControl() { return FContract.Id == 0 ? FPerson : nullptr; }

// Validates, stores, and only then takes the result over as FContract; on any refusal FContract
// stays as last stored. Besides the save button, AddChange calls it, so it can run several times
// while the window is open.
bool TfrmEmploymentContract::Save()
{
    if (!FCanEdit)
        return false;
    TEmploymentContract contract = ReadContract();
    const TPayrollValidationResult check = ValidateEmploymentContract(contract);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        int tab = TabContract;
        if (check.Field == pfSicknessInsuredFrom || check.Field == pfPreviousSickDays ||
            check.Field == pfPriorExperience)
            tab = TabSickness;
        else if (check.Field == pfTermination)
            tab = TabTermination;
        // The tab is switched before the control is focused, because a control on a hidden page
        // cannot take the focus.
        FTabs->Tabs()->setCurrentIndex(tab);
        QWidget* control = ControlOf(check.Field);
        // The field may sit on another tab than the one named for it.
        if (control && FTabs->Tabs()->widget(tab)->isAncestorOf(control))
            FocusControl(control);
        return false;
    }
    // The contract is captured by reference, so what SaveContract writes into it, such as the Id
    // of a new contract, reaches FContract below. Only these two exception types are treated as
    // refusals.
    if (!StoredOrRefused<EPayrollError, ECompanyError>([&] { FRepository->SaveContract(contract, FAccess.UserName); }))
        return false;
    // Must precede the title and LoadChanges, which both read FContract; with the old Id of 0,
    // LoadChanges would show an empty list.
    FContract = contract;
    SetTitle(QStringLiteral("Umowa o pracę ") + FContract.Number, Subtitle());
    LoadChanges();
    // Draft lists of the person were recalculated with the contract.
    NotifyDataChanged({TAppDataKind::adkEmployment, TAppDataKind::adkPayrolls}, this);
    return true;
}

void TfrmEmploymentContract::LoadChanges()
{
    // The focused change is remembered by Id before the list is replaced, since its position can
    // differ after an insertion or deletion.
    qint32 focusId = 0;
    const int index = SelectedChangeIndex();
    if (index >= 0)
        focusId = FChanges[index].Id;
    // An unsaved contract has no Id to look up, so its list is empty without asking the
    // repository.
    FChanges = FContract.Id != 0 ? FRepository->GetChanges(FContract.Id) : TEmploymentChanges();
    QList<TChangeRow> rows;
    // The loop variable has to be a reference: the rows keep its address, and the address of a
    // copy would be invalid after each pass.
    for (const TEmploymentChange& ch : FChanges)
        rows.append({&ch, FContract.PayKind == epkHourly});
    LoadGridRecords(FChangeView, ChangeColumns(), rows);
    const int found = TEmploymentChangeArrayHelper::IndexOfId(FChanges, focusId);
    if (found >= 0)
        FChangeView->FocusRecord(found);
    UpdateControls();
}

int TfrmEmploymentContract::SelectedChangeIndex() const
{
    const int record = FChangeView->FocusedRecord();
    // The record number is used as an index into FChanges, so a number outside the list is turned
    // into -1, which the callers treat as no selection.
    return record >= 0 && record < FChanges.size() ? record : -1;
}

bool TfrmEmploymentContract::AddChange()
{
    if (!FCanEdit || !ChangeEditor)
        return false;
    // A change needs the stored contract.
    if (!Save())
        return false;
    const QDate today = QDate::currentDate();
    // A change on the starting day is not offered, since those terms belong to the contract
    // itself. For a start on 1 March and today 10 March the date is 10 March; for a start on 1
    // April it is 2 April.
    const QDate date = today > FContract.StartDate ? today : FContract.StartDate.addDays(1);
    // The new change begins with the terms valid on that day, so a second change builds on the
    // first and not on the original contract.
    TEmploymentChange change = NewEmploymentChange(FContract, FRepository->TermsOn(FContract, date), date);
    // Both conditions count, because the editor can be replaced: a true result without an Id means
    // there is no stored change to focus or report.
    const bool added = ChangeEditor(change) && change.Id != 0;
    // Reloaded after a cancelled dialog too, which also brings the buttons up to date.
    LoadChanges();
    if (added) {
        const int index = TEmploymentChangeArrayHelper::IndexOfId(FChanges, change.Id);
        if (index >= 0)
            FChangeView->FocusRecord(index);
        UpdateControls();
        SetStatus(QStringLiteral("Zapisano zmianę warunków od ") + DateText(change.ValidFrom) + u'.');
    }
    return added;
}

bool TfrmEmploymentContract::EditChange()
{
    const int index = SelectedChangeIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz zmianę na liście."), true);
        return false;
    }
    if (!ChangeEditor)
        return false;
    // The editor works on a copy, so a cancelled edit leaves the list untouched. Editing rights
    // are not tested here because the change dialog gets FCanEdit and refuses to save without it.
    TEmploymentChange change = FChanges[index];
    const bool result = ChangeEditor(change);
    LoadChanges();
    const int found = TEmploymentChangeArrayHelper::IndexOfId(FChanges, change.Id);
    if (found >= 0)
        FChangeView->FocusRecord(found);
    UpdateControls();
    return result;
}

bool TfrmEmploymentContract::DeleteChange()
{
    const int index = SelectedChangeIndex();
    if (!FCanEdit || !TPayrollAccessHelper::CanDeleteEmployment(FAccess) || index < 0 || !Confirm)
        return false;
    // A copy and not a reference, so the record stays valid while the question is open, even if
    // the list is reloaded meanwhile.
    const TEmploymentChange change = FChanges[index];
    if (!Confirm(QStringLiteral("Usunąć zmianę warunków od %1?").arg(DateText(change.ValidFrom))))
        return false;
    try {
        FRepository->DeleteChange(change.Id);
    } catch (const EPayrollError& e) {
        // The list is not reloaded after a refusal, so the change stays visible and selected.
        SetStatus(e.message(), true);
        return false;
    }
    LoadChanges();
    // Sent from here because no dialog is involved; for added and edited changes the change dialog
    // sends it from its own Save.
    NotifyDataChanged({TAppDataKind::adkEmployment, TAppDataKind::adkPayrolls}, this);
    return true;
}

bool TfrmEmploymentContract::Execute(TPayrollRepository* repository, const TCompany& company,
                                     TEmploymentContract& contract, const TPayrollAccess& access)
{
    auto dialog = std::make_unique<TfrmEmploymentContract>(nullptr, repository, company, contract, access);
    const bool ok = dialog->exec() == mrOk;
    // A cancelled window can still have stored a contract, because AddChange saves it first. A new
    // contract then went from Id 0 to a real one, and the caller receives it although the result
    // is false; without this the caller could save it a second time.
    if (ok || dialog->Contract().Id != contract.Id)
        contract = dialog->Contract();
    return ok;
}

void TfrmEmploymentContract::showEvent(QShowEvent* e)
{
    TAppCodeForm::showEvent(e);
    // BuildLayout already turned grouping off; this is applied again on each show, after the base
    // class has handled the event.
    KeepUngrouped(FChangeView);
}
