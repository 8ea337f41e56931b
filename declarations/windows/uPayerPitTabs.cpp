// The "PIT za rok" tab of the payer's window: the year's tax by month of
// payment, the PIT-4R and PIT-8AR files and their sending.

#include "declarations/windows/uPayerDeclarationsForm.h"

#include "base/uDateTexts.h"
#include "base/uException.h"
#include "declarations/uPitForms.h"
#include "declarations/windows/uPit11Print.h"
#include "domain/uCivilContractHelpers.h"
#include "ui/uAppGridSearch.h"
#include "domain/uMoney.h"
#include "domain/uPayrollItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

// Builds two tabs, the year's tax by month and the PIT-11 list. Each has its own year and
// correction box, so a correction ticked for one does not mark the forms of the other.
void TfrmPayerDeclarations::BuildPitTabs(TAppLayoutGroup* tabs)
{
    TAppLayoutGroup* tab = AddGroup(tabs, QStringLiteral("PIT za rok"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar = AddPanel(tab, TAppLayoutDirection::ldHorizontal);
    // The tax table opens on the current year, which fills up month by month, while the PIT-11 tab
    // below opens on the previous one.
    FTaxYear = AddYearCombo(bar, QStringLiteral("Rok:"), FToday.year());
    FTaxCorrection = AddCheck(bar, QStringLiteral("Korekta"));
    FPit4RButton = AddButton(bar, QStringLiteral("Zapisz PIT-4R..."), TAppIcon::aiSave, [this] { SavePit4R(); });
    FPit8ARButton = AddButton(bar, QStringLiteral("Zapisz PIT-8AR..."), TAppIcon::aiSave, [this] { SavePit8AR(); });
    FSendPit4RButton = AddButton(bar, QStringLiteral("Wyślij PIT-4R..."), TAppIcon::aiMail, [this] { SendPit4R(); });
    FSendPit8ARButton = AddButton(bar, QStringLiteral("Wyślij PIT-8AR..."), TAppIcon::aiMail, [this] { SendPit8AR(); });
    AddGrid(tab, FTaxView, 320);
    BindListKeys(FTaxView, {});
    // The columns follow the order of the cells in TaxRows: month number, month name, employees,
    // four amounts and the due date.
    AddGridColumn(FTaxView, QStringLiteral("Nr"), TAppValueType::Integer, 0, true);
    AddGridColumn(FTaxView, QStringLiteral("Miesiąc wypłaty"), TAppValueType::String, 120);
    AddGridColumn(FTaxView, QStringLiteral("Pracownicy"), TAppValueType::Integer, 80);
    for (const char16_t* caption : {u"Zaliczki - stosunek pracy", u"Zaliczki - zlecenia i dzieła", u"PIT-4R razem",
                                    u"Podatek zryczałtowany (PIT-8AR)"})
        SetCurrencyColumn(AddGridColumn(FTaxView, QString::fromUtf16(caption), TAppValueType::Currency, 140), QStringLiteral(",0.00"));
    AddDateColumn(FTaxView, QStringLiteral("Termin wpłaty"), 100);
    FTaxSummary = AddLabel(tab, QString(), true);
    FTaxSummary->setWordWrap(true);

    TAppLayoutGroup* pit11 = AddGroup(tabs, QStringLiteral("PIT-11"), TAppLayoutDirection::ldVertical);
    TAppLayoutGroup* bar11 = AddPanel(pit11, TAppLayoutDirection::ldHorizontal);
    // PIT-11 is made for a whole year, so the tab starts with the last full one.
    FPit11Year = AddYearCombo(bar11, QStringLiteral("Rok:"), FToday.year() - 1);
    FPit11Correction = AddCheck(bar11, QStringLiteral("Korekta"));
    FPit11Button = AddButton(bar11, QStringLiteral("Zapisz PIT-11..."), TAppIcon::aiSave, [this] { SavePit11(); });
    FPrintPit11Button = AddButton(bar11, QStringLiteral("Drukuj PIT-11..."), TAppIcon::aiPrint, [this] { PrintPit11(); });
    FSendPit11Button = AddButton(bar11, QStringLiteral("Wyślij PIT-11..."), TAppIcon::aiMail, [this] { SendPit11(); });
    AddGrid(pit11, FPit11View, 320);
    BindListKeys(FPit11View, {});
    FPit11Search = new TAppGridSearch(this, bar11, {FPit11View}, 200);
    // The order matches the cells in Pit11Rows. Column 0 must stay the person's id, because
    // SelectedPit11Index finds the chosen person by it.
    AddGridColumn(FPit11View, QStringLiteral("Id"), TAppValueType::Integer, 0, true);
    AddGridColumn(FPit11View, QStringLiteral("Osoba"), TAppValueType::String, 180);
    AddGridColumn(FPit11View, QStringLiteral("PESEL"), TAppValueType::String, 100);
    for (const char16_t* caption : {u"Przychód - stosunek pracy", u"Przychód - zlecenia i dzieła", u"Koszty", u"Składki społeczne",
                                    u"Zdrowotna", u"Zaliczki"})
        SetCurrencyColumn(AddGridColumn(FPit11View, QString::fromUtf16(caption), TAppValueType::Currency, 120), QStringLiteral(",0.00"));
    AddGridColumn(FPit11View, QStringLiteral("Uwagi"), TAppValueType::String, 260);
    FPit11Summary = AddLabel(pit11, QString(), true);
    FPit11Summary->setWordWrap(true);
}

namespace {

QString Pit11ChangedMessage(int year, const QString& redo)
{
    return ChangedSinceShownText(QStringLiteral("Dane PIT-11 za %1 r.").arg(year), redo);
}

}  // namespace

void TfrmPayerDeclarations::LoadPit11()
{
    const int year = ComboYear(FPit11Year);
    ReadAndShowPit11(year);
}

// Reads the whole PIT-11 list together with the stamp that lets Pit11StillShown skip a second
// read. If the stamp is A before the read and a change makes it B meanwhile, A is kept, and the
// next command sees B and checks the data.
void TfrmPayerDeclarations::ReadAndShowPit11(int year)
{
    // Taken before the read: a change made between the two moves the stamp
    // the next click compares with.
    QString stamp = ReadPit11Stamp ? ReadPit11Stamp(year) : QString();
    ShowPit11(ReadPit11 ? ReadPit11(year) : TPayerPit11Rows(), year);
    // The stamp is stored only after the list is shown. If the read throws, the old rows stay with
    // the old stamp and the two still belong together.
    FPit11Stamp = std::move(stamp);
}

// Turns the people's data into grid rows and a summary without touching the window. The same
// method serves the display and the comparison in Pit11StillShown, so whatever shows in a cell
// also counts as a change.
TPayerTabRows TfrmPayerDeclarations::Pit11Rows(const TPayerPit11Rows& list, int year) const
{
    TPayerTabRows rows;
    int employed = 0;
    for (const TPayerPit11Row& r : list) {
        if (r.HasPayroll)
            ++employed;
        // The note tells which rows of the form the income falls in. A person with contracts only
        // gets no note of this kind.
        QString notes = r.HasPayroll && r.HasCivil ? QStringLiteral("stosunek pracy i umowy (wiersz 1 i 5-8)")
                        : r.HasPayroll          ? QStringLiteral("stosunek pracy (wiersz 1-3)")
                                                : QString();
        const QStringList warnings = ValidatePit11Taxpayer(r.Merged);
        // Trimming removes the space that would lead the text when there is no income note before
        // the warnings.
        if (!warnings.isEmpty())
            notes = (notes + u' ' + warnings.join(u' ')).trimmed();
        // Contract revenue is not kept apart but is the total less the employment part: 50 000 in
        // all with 38 000 from employment shows 12 000 in the second column.
        rows.Add(QString::number(r.Person.Id),
                 {r.Person.Id, TContractPersonHelper::NameLastFirst(r.Person), r.Person.Pesel, AmountCell(r.EmploymentRevenue),
                  AmountCell(r.Revenue - r.EmploymentRevenue), AmountCell(r.Costs), AmountCell(r.Social), AmountCell(r.Health), AmountCell(r.Advance), notes});
    }
    rows.Summary = QStringLiteral("Osób z przychodami w %1 r.: %2 (w tym ze stosunku pracy: %3). PIT-11 - urząd skarbowy do %4, "
                                  "podatnik do %5.")
                       .arg(year)
                       .arg(list.size())
                       .arg(employed)
                       .arg(FormatAppDate(PitDueDate(year)), FormatAppDate(Pit11TaxpayerDueDate(year)));
    return rows;
}

// Shows the list and keeps the data, the year and the rows it was made of. FPit11 and FPit11Rows
// hold the same people in the same order, and Pit11StillShown uses one index for both.
void TfrmPayerDeclarations::ShowPit11(const TPayerPit11Rows& list, int year)
{
    FStale[ptPit11] = false;
    FPit11 = list;
    // The commands take the year from here and not from the combo, so the form is for the year the
    // clerk sees in the list.
    FPit11ShownYear = year;
    FPit11View->EmptyText =
        QStringLiteral("Brak danych za rok %1 - w tym roku nikt nie miał przychodów z zatwierdzonych list płac ani "
                       "rachunków.")
            .arg(year);
    ShowTabRows(FPit11View, FPit11Summary, FPit11Rows, Pit11Rows(list, year));
}

// Returns the index in FPit11 of the focused person, or -1 with a message. The person is found by
// id and not by the row's position in the grid. An id of 0 skips the search.
int TfrmPayerDeclarations::SelectedPit11Index()
{
    const int id = FocusedGridInteger(FPit11View, 0);
    for (int i = int(FPit11.size()) - 1; id != 0 && i >= 0; --i)
        if (FPit11[i].Person.Id == id)
            return i;
    SetStatus(QStringLiteral("Zaznacz osobę na liście."), true);
    return -1;
}

// Confirms that the chosen person's form is still the one the list shows, and gives the row to
// build it from. It tries the cheapest proof first: an equal stamp, then the person's own row,
// then the whole year. On a difference it shows fresh data, asks for the command again and returns
// -1. The row in fresh is filled only on success.
int TfrmPayerDeclarations::Pit11StillShown(const QString& redo, TPayerPit11Row& fresh)
{
    const int index = SelectedPit11Index();
    if (index < 0)
        return -1;
    // The form is made of the year's data as stored now, and only when the
    // list is still what the clerk sees and the person's form is the one the
    // shown data give.
    const int year = FPit11ShownYear;
    // An empty stamp proves nothing, so it is not accepted as equal and the data themselves are
    // compared.
    if (ReadPit11Stamp && !FPit11Stamp.isEmpty() && ReadPit11Stamp(year) == FPit11Stamp) {
        // Nothing the year's forms are made of changed since the list was read.
        fresh = FPit11[index];
        return index;
    }
    const TContractPayer payer = PitPayerData ? PitPayerData() : TContractPayer();
    // The form is compared besides the cells because it is built from the merged data, of which
    // the grid shows only a part. Both sides get the same payer and the same correction mark, so a
    // difference can come only from the row.
    const auto form = [&payer, this](const TPayerPit11Row& row) {
        const bool correction = FPit11Correction->isChecked();
        return BuildOrRefusal<ECivilContractError>([&] { return TCivilContractDeclarations::Pit11Xml(payer, row.Merged, correction); });
    };
    if (ReadPit11Stamp && ReadPit11Person) {
        // Something of the year changed: the person's own row, read alone,
        // tells whether this form is still the one shown.
        const TPayerPit11Rows now = ReadPit11Person(year, FPit11[index].Person.Id);
        const TPayerTabRows row = Pit11Rows(now, year);
        // The order of the conditions matters: the size is checked before the first row is used,
        // and the index before the shown cells are read. Only the cells are compared and not the
        // summary, which for one person would count one person.
        if (now.size() == 1 && index < FPit11Rows.Cells.size() && row.Cells.first() == FPit11Rows.Cells[index] &&
            form(now.first()) == form(FPit11[index])) {
            // The shown list and its stamp are left as they were. Only this person was checked,
            // and taking the new stamp would let another person's changed row pass as current.
            fresh = now.first();
            return index;
        }
        ReadAndShowPit11(year);
        SetStatus(Pit11ChangedMessage(year, redo), true);
        return -1;
    }
    const TPayerPit11Rows now = ReadPit11 ? ReadPit11(year) : TPayerPit11Rows();
    // The rows are compared first, and the fresh list is indexed only when they are equal, so the
    // index found in the old list points to the same person in the new one.
    if (Pit11Rows(now, year) != FPit11Rows || form(now[index]) != form(FPit11[index])) {
        ShowPit11(now, year);
        SetStatus(Pit11ChangedMessage(year, redo), true);
        return -1;
    }
    fresh = now[index];
    return index;
}

// Saves the chosen person's PIT-11. The row is checked first, and the XML is built inside
// SaveDeclarationXml, which turns a refusal by the builder into a status message.
bool TfrmPayerDeclarations::SavePit11()
{
    if (!FCanEdit)
        return false;
    TPayerPit11Row row;
    if (Pit11StillShown(QStringLiteral("zapisz PIT-11"), row) < 0)
        return false;
    const bool correction = FPit11Correction->isChecked();
    // The lambda holds copies of the row and the correction mark, so it builds from the data just
    // checked. The file name joins the year and the person's PESEL, which keeps the files of two
    // people apart.
    return SaveDeclarationXml(QStringLiteral("PIT-11_%1_%2.xml").arg(row.Merged.Year).arg(row.Person.Pesel),
                              [this, row, correction] {
                                  return TCivilContractDeclarations::Pit11Xml(PitPayerData ? PitPayerData() : TContractPayer(),
                                                                              row.Merged, correction);
                              });
}

// Printing has its own right, separate from editing and sending. The print is made from the same
// checked row as the saved file, but does not go through the XML.
bool TfrmPayerDeclarations::PrintPit11()
{
    if (!TCivilContractAccessHelper::CanPrintDeclarations(FAccess)) {
        SetStatus(TCivilContractAccessHelper::DeclarationPrintRefusal(QStringLiteral("PIT-11")), true);
        return false;
    }
    TPayerPit11Row row;
    if (Pit11StillShown(QStringLiteral("wydrukuj PIT-11"), row) < 0)
        return false;
    ShowDocument(TContractPit11Print::Document(PitPayerData ? PitPayerData() : TContractPayer(), row.Merged,
                                               FPit11Correction->isChecked()));
    return true;
}

bool TfrmPayerDeclarations::SendPit11()
{
    // The right is checked before the selection, so a clerk who may not send learns that first and
    // no data are read.
    if (!MaySend())
        return false;
    TPayerPit11Row row;
    if (Pit11StillShown(QStringLiteral("wyślij PIT-11"), row) < 0)
        return false;
    const bool correction = FPit11Correction->isChecked();
    // The person's id goes along so that SendDocumentXml can look for an earlier accepted PIT-11
    // of the same person.
    return SendDocumentXml(QStringLiteral("PIT-11"), row.Merged.Year, row.Person.Id,
                           TContractPersonHelper::NameLastFirst(row.Person), correction, [this, row, correction] {
                               return TCivilContractDeclarations::Pit11Xml(PitPayerData ? PitPayerData() : TContractPayer(),
                                                                           row.Merged, correction);
                           });
}

// Sets the same year on both tabs from code. With the combos' signals blocked, the two lists are
// loaded only by the calls below, after both years are in place.
void TfrmPayerDeclarations::SetTaxYear(int year)
{
    const QSignalBlocker a(FTaxYear), b(FPit11Year);
    SelectYear(FTaxYear, year);
    SelectYear(FPit11Year, year);
    LoadTax();
    LoadPit11();
}

// Without a host reader the result is an empty table that still carries its year. The year is
// needed, because TaxRows makes its dates from it and TaxStillShown reads again by it.
TContractYearTax TfrmPayerDeclarations::ReadTax(int year) const
{
    if (ReadTaxTable)
        return ReadTaxTable(year);
    TContractYearTax tax;
    tax.Year = year;
    return tax;
}

void TfrmPayerDeclarations::LoadTax()
{
    ShowTax(ReadTax(ComboYear(FTaxYear)));
}

// Gives twelve rows whatever the data hold, so a month without tax stays visible. The rows serve
// both the display and the comparison in TaxStillShown.
TPayerTabRows TfrmPayerDeclarations::TaxRows(const TContractYearTax& tax) const
{
    TPayerTabRows rows;
    for (int m = 1; m <= 12; ++m) {
        // Months count from 1 and the arrays from 0. MonthAdvances below takes the month number
        // and not the index.
        const int r = m - 1;
        // The due date is the 20th of the next month: for January 2024, 1 January plus a month is
        // 1 February, and 19 days more give 20 February. For December the same sum moves into
        // January of the next year. The month's name is the first word of the month and year text.
        rows.Add(QString::number(m), {m, MonthYearText(tax.Year, m).section(u' ', 0, 0), tax.EmploymentTaxpayers[r],
                                      AmountCell(tax.EmploymentAdvances[r]), AmountCell(tax.Advances[r]),
                                      AmountCell(TContractYearTaxHelper::MonthAdvances(tax, m)), AmountCell(tax.LumpSum[r]),
                                      QDate(tax.Year, m, 1).addMonths(1).addDays(19)});
    }
    rows.Summary = TaxSummaryFor(tax);
    return rows;
}

void TfrmPayerDeclarations::ShowTax(const TContractYearTax& tax)
{
    FStale[ptTax] = false;
    FTax = tax;
    ShowTabRows(FTaxView, FTaxSummary, FTaxRows, TaxRows(tax));
}

QString TfrmPayerDeclarations::TaxSummaryText() const
{
    return TaxSummaryFor(FTax);
}

// The first figure is the sum of the two in brackets, so they agree by construction. The lump-sum
// tax stays outside it because it belongs to PIT-8AR.
QString TfrmPayerDeclarations::TaxSummaryFor(const TContractYearTax& tax) const
{
    const Currency employment = TContractYearTaxHelper::EmploymentAdvancesTotal(tax);
    const Currency contracts = TContractYearTaxHelper::AdvancesTotal(tax);
    return QStringLiteral("Zaliczki w roku: %1 (stosunek pracy %2, zlecenia i dzieła %3); podatek zryczałtowany: %4. "
                          "PIT-4R i PIT-8AR - do %5.")
        .arg(FormatMoney(employment + contracts), FormatMoney(employment), FormatMoney(contracts),
             FormatMoney(TContractYearTaxHelper::LumpSumTotal(tax)), FormatAppDate(PitDueDate(tax.Year)));
}

// Checks that the year on the screen still matches the stored data before a form is made of it.
// The year read is the shown one and not the combo's. The fresh table is filled on both outcomes,
// but the caller may build from it only when the result is true.
bool TfrmPayerDeclarations::TaxStillShown(const QString& redo, const std::function<QString(const TContractYearTax&)>& build,
                                          TContractYearTax& fresh)
{
    fresh = ReadTax(FTax.Year);
    const auto form = [&build](const TContractYearTax& tax) {
        return BuildOrRefusal<ECivilContractError>([&] { return build(tax); });
    };
    // Equal rows are not enough, as the form may use data the table does not show. The two forms
    // are built only when the rows agree.
    if (TaxRows(fresh) == FTaxRows && form(fresh) == form(FTax))
        return true;
    // The fresh table replaces the old one, so repeating the command compares with what the clerk
    // now sees.
    ShowTax(fresh);
    SetStatus(ChangedSinceShownText(QStringLiteral("Zaliczki i podatek za %1 r.").arg(fresh.Year), redo), true);
    return false;
}

// The common end of the save commands. The XML is built before SaveXml is called, so a form the
// builder refuses leaves no file and its reason goes to the status.
bool TfrmPayerDeclarations::SaveDeclarationXml(const QString& fileName, const TXmlBuilder& builder)
{
    if (!FCanEdit)
        return false;
    QString xml;
    try {
        xml = builder();
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    const QString written = SaveXml(fileName, xml);
    // An empty name means that no file was written. The method then returns false without setting
    // a message of its own.
    if (written.isEmpty())
        return false;
    SetStatus(QStringLiteral("Zapisano plik ") + QFileInfo(written).fileName() +
              QStringLiteral(". Wysyłka do e-Deklaracji - po sprawdzeniu pliku."));
    return true;
}

// Returns true when the form must not be made, which is the reverse of the other checks here. It
// reads FTax, so TaxFormCommand calls it after TaxStillShown has confirmed that table.
bool TfrmPayerDeclarations::NoLumpSum()
{
    if (TContractYearTaxHelper::LumpSumTotal(FTax) != Currency())
        return false;
    SetStatus(QStringLiteral("W %1 r. nie pobrano podatku zryczałtowanego - PIT-8AR nie składa się.").arg(FTax.Year), true);
    return true;
}

// The one path behind saving and sending both yearly forms: check the right, confirm the shown
// data, build, then save or send. The symbol picks the builder and also appears in the messages
// and the file name. A symbol other than PIT-8AR is built as PIT-4R.
bool TfrmPayerDeclarations::TaxFormCommand(const QString& symbol, bool send)
{
    // Sending and saving need different rights. MaySend explains its refusal in the status, while
    // a missing edit right ends the command silently.
    if (send ? !MaySend() : !FCanEdit)
        return false;
    const bool lumpSum = symbol == QStringLiteral("PIT-8AR");
    const auto writer = lumpSum ? &TCivilContractDeclarations::Pit8ARXml : &TCivilContractDeclarations::Pit4RXml;
    const bool correction = FTaxCorrection->isChecked();
    const TContractPayer payer = PitPayerData ? PitPayerData() : TContractPayer();
    TContractYearTax tax;
    // The lambda may refer to local variables because TaxStillShown runs it before returning. The
    // payer is read once for it, so both compared forms have the same payer.
    if (!TaxStillShown((send ? QStringLiteral("wyślij ") : QStringLiteral("zapisz ")) + symbol,
                       [&](const TContractYearTax& t) { return writer(payer, t, correction); }, tax))
        return false;
    if (lumpSum && NoLumpSum())
        return false;
    // This builder keeps the confirmed table and the correction mark by value, but asks for the
    // payer's data again when it runs.
    const TXmlBuilder builder = [this, writer, tax, correction] {
        return writer(PitPayerData ? PitPayerData() : TContractPayer(), tax, correction);
    };
    // A yearly form concerns no single person, so the person's id is 0 and the name is empty. The
    // search for an earlier sending then matches on that 0.
    if (send)
        return SendDocumentXml(symbol, tax.Year, 0, QString(), correction, builder);
    return SaveDeclarationXml(QStringLiteral("%1_%2.xml").arg(symbol).arg(tax.Year), builder);
}

bool TfrmPayerDeclarations::SavePit4R() { return TaxFormCommand(QStringLiteral("PIT-4R"), false); }
bool TfrmPayerDeclarations::SavePit8AR() { return TaxFormCommand(QStringLiteral("PIT-8AR"), false); }
bool TfrmPayerDeclarations::SendPit4R() { return TaxFormCommand(QStringLiteral("PIT-4R"), true); }
bool TfrmPayerDeclarations::SendPit8AR() { return TaxFormCommand(QStringLiteral("PIT-8AR"), true); }

// The common end of the send commands. It refuses a repeated original, builds the XML, sends it
// through the host and reads the list of sendings again. Returns what the host's send function
// returned.
bool TfrmPayerDeclarations::SendDocumentXml(const QString& document, int year, qint32 personId, const QString& personName,
                                            bool correction, const TXmlBuilder& builder)
{
    // This check also makes sure that FSendDocument is set before it is called below.
    if (!MaySend())
        return false;
    // A correction may follow an accepted document, so it skips the search. Without a repository
    // there is nothing to search in.
    if (SendRepository && !correction) {
        for (const TPayerSend& s : SendRepository->GetSends(FCompany.Id, year)) {
            // Only an accepted sending of the same document and person blocks a new one. A
            // rejected PIT-11 can be sent again, and one accepted for person 7 does not stop
            // person 8.
            if (s.Document.compare(document, Qt::CaseInsensitive) == 0 && s.PersonId == personId && TPayerSendHelper::IsAccepted(s)) {
                SetStatus(QStringLiteral("%1 za %2 już przyjęty (UPO z %3) - kolejna wysyłka tylko jako korekta (zaznacz „Korekta”).")
                              .arg(document)
                              .arg(year)
                              .arg(FormatAppDateTime(s.CheckedAt)),
                          true);
                return false;
            }
        }
    }
    QString xml;
    try {
        // The XML is built only after the search has passed. A refusal by the builder ends here,
        // before anything is sent.
        xml = builder();
    } catch (const ECivilContractError& e) {
        SetStatus(e.message(), true);
        return false;
    }
    const bool result = FSendDocument(document, year, personId, personName, correction, xml);
    // The list is read again whatever the result. It shows the year chosen on its own tab, which
    // may differ from the year just sent.
    LoadSends();
    // When the host returns false, no message is set here.
    if (result)
        SetStatus(QStringLiteral("Wysłano %1 za %2 r. - stan w zakładce e-Deklaracje (pobierz UPO).").arg(document).arg(year));
    return result;
}

