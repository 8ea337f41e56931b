// The letter-to-the-bailiff dialog.
#include "payroll/windows/deductions/uDeductionLettersForm.h"

#include "domain/uPayrollError.h"
#include "ui/uPrintReport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

// Builds one letter to the bailiff for a single enforcement title and hands it to a preview. The
// constructor creates the fields and fills in proposals, with the reply letter chosen first; from
// then on KindChanged follows the kind combo, enabling the fields that belong to the chosen letter
// and rewriting the hint. Preview collects the fields through Options, has Document pass them to
// BuildDeductionLetter and gives the result to PreviewProc. The combo index doubles as the
// TDeductionLetterKind value, so the captions must stay in enum order.
TfrmDeductionLetter::TfrmDeductionLetter(QWidget* owner, TPayrollRepository* repository, const TCompany& company,
                                         const TDeductionTitle& title, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Pismo do komornika"),
                   (title.PersonName + QStringLiteral(" - ") + DeductionTitleText(title)).trimmed())
{
    if (!repository)
        throw Exception(QStringLiteral("Okno pisma do komornika wymaga repozytorium kadr i płac."));
    setObjectName(QStringLiteral("frmDeductionLetter"));
    FRepository = repository;
    FCompany = company;
    FTitle = title;
    // A replaceable step: Preview calls whatever is stored here, so a caller can take the finished
    // document without opening the report window.
    PreviewProc = [](const TPrintDocument& document) { TPrintReport::ShowDocument(document); };
    resize(760, 480);

    TAppLayoutGroup* letter = AddGroup(FBody, QStringLiteral("Pismo"), TAppLayoutDirection::ldVertical);
    QStringList kinds;
    for (int k = 0; k < TDeductionLetterKindHelper::Count; ++k)
        kinds << TDeductionLetterKindHelper::Caption(TDeductionLetterKind(k));
    FKind = AddCombo(letter, QStringLiteral("Rodzaj pisma:"), kinds, 560);
    TAppLayoutGroup* row = AddPanel(letter, TAppLayoutDirection::ldHorizontal);
    FPlace = AddText(row, QStringLiteral("Miejscowość:"), 60, 220);
    FDate = AddDate(row, QStringLiteral("Dzień pisma:"));
    FSignatory = AddText(letter, QStringLiteral("Podpis (imię i nazwisko, stanowisko):"), 100, 360);

    TAppLayoutGroup* end = AddGroup(FBody, QStringLiteral("Ustanie zatrudnienia lub zakończenie umowy (art. 884 § 2 KPC)"),
                                    TAppLayoutDirection::ldVertical);
    FEndDate = AddDate(end, QStringLiteral("Dzień ustania / zakończenia:"));
    FNewEmployer = AddText(end, QStringLiteral("Nowy pracodawca (nazwa i adres; puste - nieznany):"), 200, 420);
    TAppLayoutGroup* change =
        AddGroup(FBody, QStringLiteral("Zmiana okoliczności (art. 882 § 2 KPC)"), TAppLayoutDirection::ldVertical);
    FChange = AddMemo(change, QStringLiteral("Opis zmiany (puste - zbieg egzekucji według zajęć osoby):"), 40);
    FInfo = AddLabel(FBody, QString(), true);

    QPushButton* preview =
        AddFooterButton(QStringLiteral("Podgląd wydruku"), TAppIcon::aiPrint, [this] { Preview(); });
    preview->setDefault(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    FKind->setCurrentIndex(int(dlkReply));
    FPlace->setText(CompanyPlace(company));
    SetEditDate(FDate, today.isValid() ? today : QDate::currentDate());
    // The proposed day is null while a covered contract is open-ended or when there is none. The
    // builder then takes the day from the contracts itself.
    SetEditDate(FEndDate, PersonEndDate(FRepository, FTitle));
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    // Called by hand because the signal is connected only after the initial index is set, so
    // nothing else would set the enabled fields and the hint when the dialog opens.
    KindChanged();
}

void TfrmDeductionLetter::Execute(TPayrollRepository* repository, const TCompany& company,
                                  const TDeductionTitle& title, const QDate& today)
{
    auto dialog = std::make_unique<TfrmDeductionLetter>(nullptr, repository, company, title, today);
    dialog->exec();
}

TDeductionLetterKind TfrmDeductionLetter::ChosenKind() const
{
    const int k = FKind->currentIndex();
    // An empty selection gives index -1, which must not be cast to the enum; it falls back to the
    // reply.
    return k >= 0 && k < TDeductionLetterKindHelper::Count ? TDeductionLetterKind(k) : dlkReply;
}

void TfrmDeductionLetter::KindChanged()
{
    const TDeductionLetterKind kind = ChosenKind();
    FEndDate->setEnabled(kind == dlkEnd);
    FNewEmployer->setEnabled(kind == dlkEnd);
    FChange->setEnabled(kind == dlkChange);
    QString info;
    switch (kind) {
    case dlkReply:
        info = QStringLiteral("Odpowiedź składa się w ciągu tygodnia od doręczenia wezwania komornika");
        // The deadline is the served day plus seven calendar days: an attachment served on 15 May
        // gives 22 May. Without a served day the hint asks for it to be entered in the title.
        if (FTitle.ServedDate.isValid())
            info += QStringLiteral(" (zajęcie doręczono ") + DateText(FTitle.ServedDate) + QStringLiteral(", termin: ") +
                    DateText(FTitle.ServedDate.addDays(7)) + u')';
        else
            info += QStringLiteral(" - wpisz dzień doręczenia zajęcia w tytule potrącenia");
        info += QStringLiteral(". Za brak odpowiedzi komornik może wymierzyć ") + QStringLiteral("grzywnę (art. 886 KPC).");
        break;
    case dlkEnd:
        info = QStringLiteral("Przy ustaniu zatrudnienia płatnik zawiadamia komornika i dłużnika, a znanemu nowemu "
                              "pracodawcy przesyła zawiadomienie o zajęciu z dokumentami (art. 884 § 2 KPC).");
        break;
    case dlkChange:
        info = QStringLiteral("O każdej zmianie okoliczności podanych w odpowiedzi na zajęcie płatnik niezwłocznie "
                              "zawiadamia komornika i wierzyciela (art. 882 § 2 KPC), np. o doręczeniu kolejnego "
                              "zajęcia.");
        break;
    }
    FInfo->setText(info);
}

TDeductionLetterOptions TfrmDeductionLetter::Options() const
{
    QDate day = GetEditDate(FDate);
    // A cleared date field yields an invalid date, so the letter is dated with the current system
    // day, not with the day passed to the constructor.
    if (!day.isValid())
        day = QDate::currentDate();
    TDeductionLetterOptions o = TDeductionLetterOptions::New(ChosenKind(), day);
    o.Place = FPlace->text().trimmed();
    o.Signatory = FSignatory->text().trimmed();
    // The end day, new employer and change text are copied for every kind, even from disabled
    // fields. The kind set above tells the builder which of them matter.
    o.EndDate = GetEditDate(FEndDate);
    o.NewEmployer = FNewEmployer->text().trimmed();
    o.Change = FChange->toPlainText().trimmed();
    return o;
}

TPrintDocument TfrmDeductionLetter::Document() const
{
    return BuildDeductionLetter(FRepository, FCompany, FTitle, Options());
}

bool TfrmDeductionLetter::Preview()
{
    // Only payroll errors, such as a title that is not an enforcement title, become a status
    // message that leaves the dialog open for correction. Other exceptions pass on to the caller.
    try {
        const TPrintDocument document = Document();
        if (PreviewProc)
            PreviewProc(document);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    SetStatus(QStringLiteral("Pismo: ") + FKind->currentText() + u'.');
    return true;
}
