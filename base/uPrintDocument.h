#pragma once
// The one printout model of the program. Every printout (bills, contracts,
// payroll lists, certificates, declarations, schedules) is first described
// as a TPrintDocument value, independent of any page layout, and then handed
// to TPrintReport, which lays it out on pages. Nothing here touches the
// screen, a printer or files.

#include "base/uCurrency.h"
#include "base/uException.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

// Raised by the builders at once (the section stays as it was) and by the
// report for a document that fails Validate.
class EPrintDocumentError : public Exception { using Exception::Exception; };

enum TPrintAlign { paLeft, paCenter, paRight };

// Polish name of the alignment; EPrintDocumentError for a value out of range.
QString PrintAlignCaption(TPrintAlign AAlign);

// A labelled value such as "PESEL" and the number.
struct TPrintPair {
    QString Caption;
    QString Value;
};

struct TPrintColumn {
    QString Caption;
    // A relative weight, not a length: the printable width is shared among
    // the columns in proportion to their weights (70 and 30 give 70 % and 30 %).
    double Width = 1.0;
    TPrintAlign Align = paLeft;
};

struct TPrintRow {
    QStringList Cells; // one text per column, already formatted
    bool Bold = false;
};

struct TPrintSection {
    QString Title; // the section's heading; may be empty
    QList<TPrintPair> Pairs;
    QList<TPrintColumn> Columns; // no columns: no table
    QList<TPrintRow> Rows;
    QList<TPrintRow> Totals; // printed after the rows, always bold
    QString Notes; // free text printed after everything else, line breaks kept

    static TPrintSection Make(const QString& ATitle);

    void AddPair(const QString& ACaption, const QString& AValue);
    // Width must be above 0; columns come before the first row or total.
    void AddColumn(const QString& ACaption, double AWidth, TPrintAlign AAlign);
    // The number of cells must equal the number of columns.
    void AddRow(const QStringList& ACells, bool ABold = false);
    void AddRow(std::initializer_list<QString> ACells, bool ABold = false) { AddRow(QStringList(ACells), ABold); }
    void AddTotal(const QStringList& ACells);
    void AddTotal(std::initializer_list<QString> ACells) { AddTotal(QStringList(ACells)); }
    bool HasTable() const { return !Columns.isEmpty(); }
};

struct TPrintDocument {
    QString Title; // required; printed in every page header
    QString Subtitle; // printed in every page header opposite the title
    bool Landscape = false;
    QString Footer; // printed in every page footer before the print time
    QList<TPrintSection> Sections; // each section starts a new page
    // The name a saved copy is offered under, without the extension: the
    // document, the person and the month ("Pasek wypłaty - Nowak Anna -
    // 2026-12"), so that a folder of saved slips tells them apart; empty:
    // the title.
    QString FileName;

    static TPrintDocument Make(const QString& ATitle, const QString& ASubtitle, bool ALandscape);

    // Empty when the document can be printed, otherwise the first problem
    // found (blank title, no sections, a row or total with a wrong cell count).
    QString Validate() const;
    // The document as plain text, lines ending with CR LF; the footer is not part of it.
    QString Text() const;
};

// Appends a copy of the section; callers build a section completely first.
void AppendPrintSection(QList<TPrintSection>& ASections, const TPrintSection& ASection);
void AppendPrintSection(TPrintDocument& ADocument, const TPrintSection& ASection);

int PrintRowCount(const QList<TPrintRow>& ARows);

// The texts every printout uses, independent of the system's regional
// settings: "#,##0.00" and "#,##0" with a space between thousands and a
// decimal comma; dates as a Polish office reads them, through the shared
// date texts (10.01.2027, 28.12.2026 00:08); a null date or time gives "".
QString FormatPrintAmount(Currency AAmount);
QString FormatPrintInteger(qint64 AValue);
QString FormatPrintDate(const QDate& ADate);
QString FormatPrintDateTime(const QDateTime& AValue);
// "03.2025"; empty when the year is below 1 or the month outside 1..12.
QString FormatPrintMonth(int AYear, int AMonth);
// "2026-12", the month in a file name (names sort by it); empty as above.
QString PrintFileMonth(int AYear, int AMonth);
