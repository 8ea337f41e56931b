/*
 * Describes a printout as plain values and makes the texts that go into it. A section is built in
 * a fixed order, columns before rows and totals, because each row is checked against the column
 * count as it is added. The fields are public and can also be filled directly, so Validate repeats
 * the cell count over the finished document. The formatting functions keep no state and turn
 * amounts, numbers and dates into cell texts.
 */
#include "base/uPrintDocument.h"

#include "base/uDateTexts.h"

QString PrintAlignCaption(TPrintAlign AAlign)
{
    // There is no default branch: a value cast from outside the enumeration drops out of the
    // switch and reaches the throw. AddColumn relies on this.
    switch (AAlign) {
    case paLeft: return QStringLiteral("do lewej");
    case paCenter: return QStringLiteral("do środka");
    case paRight: return QStringLiteral("do prawej");
    }
    throw EPrintDocumentError(
        QStringLiteral("Nieznane wyrównanie kolumny wydruku (%1). Dozwolone są: do lewej, do środka, do prawej.")
            .arg(int(AAlign)));
}

TPrintSection TPrintSection::Make(const QString& ATitle)
{
    TPrintSection s;
    s.Title = ATitle;
    return s;
}

void TPrintSection::AddPair(const QString& ACaption, const QString& AValue)
{
    Pairs.append(TPrintPair{ACaption, AValue});
}

void TPrintSection::AddColumn(const QString& ACaption, double AWidth, TPrintAlign AAlign)
{
    // "not above 0" also catches NaN, which would poison the width shares.
    if (!(AWidth > 0.0) || !qIsFinite(AWidth))
        throw EPrintDocumentError(QStringLiteral("Kolumna \"%1\" musi mieć dodatnią szerokość.").arg(ACaption));
    // A column added now would leave the rows already stored one cell short. Pairs and notes don't
    // depend on the columns and may come at any time.
    if (!Rows.isEmpty() || !Totals.isEmpty())
        throw EPrintDocumentError(QStringLiteral("Kolumny dodaje się przed wierszami tabeli."));
    PrintAlignCaption(AAlign); // refuses an alignment out of range
    Columns.append(TPrintColumn{ACaption, AWidth, AAlign});
}

void TPrintSection::AddRow(const QStringList& ACells, bool ABold)
{
    if (ACells.size() != Columns.size())
        throw EPrintDocumentError(QStringLiteral("Wiersz tabeli \"%1\" ma %2 komórek, a tabela %3 kolumn.")
                                      .arg(Title, QString::number(ACells.size()), QString::number(Columns.size())));
    Rows.append(TPrintRow{ACells, ABold});
}

void TPrintSection::AddTotal(const QStringList& ACells)
{
    if (ACells.size() != Columns.size())
        throw EPrintDocumentError(QStringLiteral("Podsumowanie tabeli \"%1\" ma %2 komórek, a tabela %3 kolumn.")
                                      .arg(Title, QString::number(ACells.size()), QString::number(Columns.size())));
    Totals.append(TPrintRow{ACells, true});
}

TPrintDocument TPrintDocument::Make(const QString& ATitle, const QString& ASubtitle, bool ALandscape)
{
    TPrintDocument d;
    d.Title = ATitle;
    d.Subtitle = ASubtitle;
    d.Landscape = ALandscape;
    return d;
}

// Checks run from the document inwards and stop at the first problem. In a section without columns
// n is 0, so a row that has cells fails there too.
QString TPrintDocument::Validate() const
{
    if (Title.trimmed().isEmpty())
        return QStringLiteral("Wydruk nie ma tytułu.");
    if (Sections.isEmpty())
        return QStringLiteral("Wydruk \"%1\" nie ma treści.").arg(Title);
    for (const TPrintSection& s : Sections) {
        const qsizetype n = s.Columns.size();
        for (const QList<TPrintRow>* rows : {&s.Rows, &s.Totals})
            for (const TPrintRow& r : *rows)
                if (r.Cells.size() != n)
                    return QStringLiteral("Tabela \"%1\" ma wiersz z niepoprawną liczbą komórek.").arg(s.Title);
    }
    return QString();
}

// Does not call Validate, so an incomplete document still gives text. The subtitle and each
// section title take a line even when empty, while captions and notes are left out when there are
// none.
QString TPrintDocument::Text() const
{
    const QString crlf = QStringLiteral("\r\n");
    const QString bar = QStringLiteral(" | ");
    QString t = Title + crlf + Subtitle + crlf;
    for (const TPrintSection& s : Sections) {
        t += s.Title + crlf;
        for (const TPrintPair& p : s.Pairs)
            t += p.Caption + QStringLiteral(": ") + p.Value + crlf;
        if (s.HasTable()) {
            QStringList captions;
            for (const TPrintColumn& c : s.Columns)
                captions.append(c.Caption);
            t += captions.join(bar) + crlf;
        }
        for (const TPrintRow& r : s.Rows)
            t += r.Cells.join(bar) + crlf;
        for (const TPrintRow& r : s.Totals)
            t += r.Cells.join(bar) + crlf;
        if (!s.Notes.isEmpty())
            t += s.Notes + crlf;
    }
    return t;
}

void AppendPrintSection(QList<TPrintSection>& ASections, const TPrintSection& ASection)
{
    ASections.append(ASection);
}

void AppendPrintSection(TPrintDocument& ADocument, const TPrintSection& ASection)
{
    ADocument.Sections.append(ASection);
}

int PrintRowCount(const QList<TPrintRow>& ARows)
{
    return int(ARows.size());
}

QString FormatPrintAmount(Currency AAmount)
{
    // toString rounds half away from zero to two decimals and gives "0.00"
    // (no minus sign) for anything that rounds to zero.
    QString s = AAmount.toString(2);
    // The sign is taken off so that only digits are grouped, and put back at the end: "-1234.50"
    // is split at the dot into "1234" and "50" and becomes "-1 234,50".
    const bool neg = s.startsWith(u'-');
    if (neg)
        s.remove(0, 1);
    const qsizetype dot = s.indexOf(u'.');
    // Printouts keep the plain space their readers and files expect.
    const QString text = GroupThousands(QStringView(s).left(dot), u' ') + u',' + s.mid(dot + 1);
    return neg ? u'-' + text : text;
}

QString FormatPrintInteger(qint64 AValue)
{
    const bool neg = AValue < 0;
    // Negating the smallest qint64 directly would overflow. Adding 1 first keeps the negation in
    // range, and the 1 is given back in unsigned arithmetic: -5 becomes -4, then 4, then 5.
    const quint64 a = neg ? quint64(-(AValue + 1)) + 1 : quint64(AValue);
    const QString text = GroupThousands(QString::number(a), u' ');
    return neg ? u'-' + text : text;
}

QString FormatPrintDate(const QDate& ADate)
{
    return FormatAppDate(ADate);
}

QString FormatPrintDateTime(const QDateTime& AValue)
{
    if (!AValue.isValid() || !AValue.date().isValid())
        return QString();
    return FormatAppDateTime(AValue);
}

QString FormatPrintMonth(int AYear, int AMonth)
{
    if (AYear < 1 || AMonth < 1 || AMonth > 12)
        return QString();
    // Day 1 exists in every month, so it can carry the year and month into the date format.
    return QDate(AYear, AMonth, 1).toString(AppMonthYearFormat());
}

QString PrintFileMonth(int AYear, int AMonth)
{
    if (AYear < 1 || AMonth < 1 || AMonth > 12)
        return QString();
    // Zero padding makes names sort by time: "2026-03" comes before "2026-12", where "2026-3"
    // would come after it.
    return QStringLiteral("%1-%2").arg(AYear, 4, 10, QLatin1Char('0')).arg(AMonth, 2, 10, QLatin1Char('0'));
}
