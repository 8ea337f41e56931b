/*
 * Lets the user pick one HR document of an employment contract and previews its printout. The
 * constructor fills the controls from the contract, its stored changes and the day; ReadRequest
 * then turns their state into a request. UpdateControls takes the kind from that request to enable
 * the matching controls, while Preview passes the whole request to BuildEmploymentDocument and the
 * result to ShowDocument. Combo positions carry meaning: in FKind the position is the enum value,
 * in FChange it is an index into FChanges, so neither list may be sorted or filtered on its own.
 */
#include "documents/windows/uEmploymentDocumentsForm.h"

#include "base/uDateTexts.h"
#include "ui/uAppEditors.h"
#include "ui/uPrintReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString NoPrintRight = QStringLiteral("Wydruk dokumentów kadrowych wymaga prawa wydruku w kadrach i płacach.");

}  // namespace

TfrmEmploymentDocuments::TfrmEmploymentDocuments(QWidget* owner, IEmploymentDocumentSource* source,
                                                 const TCompany& company, const TEmploymentContract& contract,
                                                 const TPayrollAccess& access, const QDate& today)
    : TAppCodeForm(owner, QStringLiteral("Dokumenty kadrowe"),
                   QStringLiteral("%1 - %2").arg(contract.Number, contract.PersonName)),
      FSource(source), FCompany(company), FContract(contract), FAccess(access)
{
    // Must come before the GetChanges call below, which uses the source without another check.
    if (!FSource)
        throw EArgumentNullException(QStringLiteral("Okno dokumentów kadrowych wymaga repozytorium kadr i płac."));
    ShowDocument = [](const TPrintDocument& document) { TPrintReport::ShowDocument(document); };
    resize(640, height());
    const QDate day = today.isValid() ? today : QDate::currentDate();
    FChanges = FSource->GetChanges(FContract.Id);

    TAppLayoutGroup* group = AddGroup(Body(), QStringLiteral("Dokument"), TAppLayoutDirection::ldVertical);
    QStringList kinds;
    // Captions go in by enum value, so ReadRequest can cast the position back to the kind. This
    // needs edkContract to be 0 and the values up to edkCertificate to have no holes.
    for (int k = edkContract; k <= edkCertificate; ++k)
        kinds << TEmploymentDocumentKindHelper::Caption(TEmploymentDocumentKind(k));
    FKind = AddCombo(group, QStringLiteral("Rodzaj dokumentu:"), kinds, 420);
    FDate = AddDate(group, QStringLiteral("Data wystawienia:"));
    const int firstYear = FContract.StartDate.isValid() ? FContract.StartDate.year() : day.year();
    // An ended contract offers no year after its end: 2021 to 2023 seen in 2026 gives 2023, 2022,
    // 2021. A contract without an end date runs to the current year.
    int lastYear = FContract.EndDate.isValid() && FContract.EndDate.year() < day.year() ? FContract.EndDate.year() : day.year();
    // A contract starting in a later year would leave the list empty; a start in 2027 seen in 2026
    // gives the single year 2027.
    if (lastYear < firstYear)
        lastYear = firstYear;
    QStringList years;
    for (int y = lastYear; y >= firstYear; --y)
        years << QString::number(y);
    FYear = AddCombo(group, QStringLiteral("Rok (karta urlopowa):"), years, 100);
    QStringList changes;
    for (const TEmploymentChange& c : std::as_const(FChanges))
        changes << QStringLiteral("od %1 - %2, %3")
                       .arg(FormatAppDate(c.ValidFrom), c.Position, FractionText(c.WorkTimeNumerator, c.WorkTimeDenominator));
    FChange = AddCombo(group, QStringLiteral("Zmiana warunków (aneks):"), changes, 420);
    FIncludePay = AddCheck(group, QStringLiteral("Świadectwo pracy: wysokość i składniki wynagrodzenia (na żądanie pracownika)"));
    FInfo = AddLabel(group, QString(), true);
    FPreviewButton = AddFooterButton(QStringLiteral("Podgląd wydruku"), TAppIcon::aiPrint, [this] { Preview(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, {}, mrCancel);

    FKind->setCurrentIndex(0);
    FDate->SetDate(day);
    FYear->setCurrentIndex(0);
    // Preselects the last change of the list. Without changes the box has no selection, its index
    // is -1 and ReadRequest leaves ChangeId as it was.
    if (!FChanges.isEmpty())
        FChange->setCurrentIndex(int(FChanges.size()) - 1);
    // Connected after the initial selections, so setting them does not run UpdateControls; the
    // call below does it once for the finished window.
    QObject::connect(FKind, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    UpdateControls();
    if (!TPayrollAccessHelper::CanPrintPayrolls(FAccess))
        SetStatus(NoPrintRight, true);
}

void TfrmEmploymentDocuments::Execute(IEmploymentDocumentSource* source, const TCompany& company,
                                      const TEmploymentContract& contract, const TPayrollAccess& access)
{
    TfrmEmploymentDocuments form(nullptr, source, company, contract, access);
    form.exec();
}

// Reads every control whatever the kind, including disabled ones, so the builder can get a year or
// a change that the chosen document does not use.
TEmploymentDocumentRequest TfrmEmploymentDocuments::ReadRequest() const
{
    const int index = FKind->currentIndex();
    const TEmploymentDocumentKind kind = index >= 0 ? TEmploymentDocumentKind(index) : edkContract;
    TEmploymentDocumentRequest r = NewEmploymentDocumentRequest(kind, FContract.Id, FDate->Date());
    bool ok = false;
    r.Year = FYear->currentText().toInt(&ok);
    if (!ok)
        r.Year = QDate::currentDate().year();
    const int change = FChange->currentIndex();
    if (change >= 0 && change < FChanges.size())
        r.ChangeId = FChanges.at(change).Id;
    r.IncludePay = FIncludePay->isChecked();
    return r;
}

// The explicit update is needed because Qt emits currentIndexChanged only when the index really
// changes.
void TfrmEmploymentDocuments::SelectKind(TEmploymentDocumentKind kind)
{
    FKind->setCurrentIndex(int(kind));
    UpdateControls();
}

// Keeps the enabled state and the hint in step with the kind. Kinds without a case get an empty
// hint, which also clears the one shown before.
void TfrmEmploymentDocuments::UpdateControls()
{
    const TEmploymentDocumentKind kind = ReadRequest().Kind;
    SetControlEnabled(FYear, TEmploymentDocumentKindHelper::UsesYear(kind));
    SetControlEnabled(FChange, TEmploymentDocumentKindHelper::UsesChange(kind) && !FChanges.isEmpty());
    SetControlEnabled(FIncludePay, kind == edkCertificate);
    SetControlEnabled(FDate, kind != edkLeaveCard);
    SetControlEnabled(FPreviewButton, TPayrollAccessHelper::CanPrintPayrolls(FAccess));
    QString info;
    switch (kind) {
    case edkConditions:
        info = QStringLiteral("Informację przekazuje się w ciągu 7 dni od dopuszczenia do pracy (pkt 2 - 30 dni).");
        break;
    case edkChange:
        info = FChanges.isEmpty()
                   ? QStringLiteral("Umowa nie ma zmian warunków - dodaj zmianę w oknie umowy (zakładka „Zmiany warunków”).")
                   : QStringLiteral("Porozumienie zmieniające z warunkami przed zmianą i od dnia zmiany.");
        break;
    case edkTermination:
        info = QStringLiteral("Dokument według trybu rozwiązania wpisanego w umowie (zakładka „Rozwiązanie”): porozumienie "
                              "stron, wypowiedzenie (okres wypowiedzenia od daty doręczenia), rozwiązanie bez wypowiedzenia.");
        break;
    case edkCertificate:
        info = QStringLiteral("Świadectwo pracy według wzoru z rozporządzenia (Dz.U. 2024 poz. 1016) - pola, których program "
                              "nie zna, są na osobnej stronie „Do uzupełnienia”.");
        break;
    default:
        break;
    }
    FInfo->setText(info);
}

// Returns true only after the document was handed to ShowDocument. The print right is tested here
// too, since this method is public and can be called without the button.
bool TfrmEmploymentDocuments::Preview()
{
    if (!TPayrollAccessHelper::CanPrintPayrolls(FAccess)) {
        SetStatus(NoPrintRight, true);
        return false;
    }
    TEmploymentDocumentRequest request = ReadRequest();
    // An empty date field falls back to the current day instead of stopping the preview.
    if (!request.Date.isValid())
        request.Date = QDate::currentDate();
    TPrintDocument document;
    try {
        // Only EPayrollError becomes a status text and leaves the window open; other exceptions
        // pass on to the caller.
        document = BuildEmploymentDocument(FSource, request);
    } catch (const EPayrollError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    ShowDocument(document);
    SetStatus(QStringLiteral("Przygotowano: %1.").arg(TEmploymentDocumentKindHelper::Caption(request.Kind)));
    return true;
}
