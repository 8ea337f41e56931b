#pragma once
// The paginator behind TPrintReport. One layout pass measures every band of a
// document (page header, section title, pairs, table header, rows, totals,
// notes, page footer), wraps growing cells and breaks pages; one paint pass
// draws the result on any paged device (PDF writer, printer, preview).
//
// The layout never looks at a screen: text is measured with the fonts
// resolved for the device the layout is made for (the PDF writer's
// resolution), so it gives the same pages headless and on a desktop. All
// geometry is in pixels of that device, relative to the top-left corner of
// the printable area (inside the margins).

#include "base/uException.h"
#include "base/uPrintDocument.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPaintDevice;
class QPagedPaintDevice;
class QPainter;

class EPrintReportError : public Exception { using Exception::Exception; };

// One painted line of a text object: its baseline start and its text.
struct TPrintTextLine {
    QPointF Origin;
    QString Text;
};

// One text object on a page (a header text, a cell, a note, a footer text).
struct TPrintTextItem {
    QRectF Rect; // the object's box
    QString Text; // the whole text it shows
    QList<TPrintTextLine> Lines; // wrapped lines as painted
    double PointSize = 8.0;
    bool Bold = false;
    TPrintAlign Align = paLeft;
    bool Frame = false; // frame on all four sides
    bool Shaded = false; // grey background of table headings
};

struct TPrintPage {
    QList<TPrintTextItem> Texts; // in reading order: header, content, footer
    QList<QLineF> Rules; // the lines under the header and above the footer
    // The text of every object on the page, trimmed, one per line (CR LF).
    QString Text() const;
};

struct TPrintPages {
    QPageLayout PageLayout;
    double Resolution = 0; // dots per inch of the device the layout was measured for
    QString FontFamily;
    QList<TPrintPage> Pages;
    // Set when the layout stopped because the document would run past the page limit.
    bool TooManyPages = false;
};

class TPrintLayout {
public:
    static constexpr int MaxPages = 2000;

    // The font family of printouts: Arial, or a sans with the same metrics,
    // or the system sans; always one whose glyphs the PDF writer can embed.
    static QString FontFamily();

    // 10 mm margins on the default printer's default paper (A4 when there
    // is no printer), in the document's orientation.
    static QPageLayout DefaultPageLayout(bool ALandscape);

    // Lays the document out. Text is measured for AMeasureDevice (its
    // resolution), pages are those of APageLayout. Stops at once when a
    // page beyond AMaxPages would begin and sets TooManyPages. The document
    // must be valid (TPrintDocument::Validate).
    static TPrintPages Build(const TPrintDocument& ADocument, const QPageLayout& APageLayout,
        const QPaintDevice& AMeasureDevice, const QDateTime& APrintTime, int AMaxPages = MaxPages);

    // Paints one laid-out page with an active painter whose origin is the
    // top-left corner of the printable area. A device of another resolution
    // than the layout's is scaled to it.
    static void PaintPage(QPainter& APainter, const TPrintPages& APages, int AIndex, double ADeviceResolution);

    // Paints every page on the device (a new sheet for each), or the pages
    // in AFrom..ATo (1-based, 0 = unbounded). False when the device cannot
    // be painted on or the range holds no page (nothing is painted then).
    static bool Render(QPagedPaintDevice& ADevice, const TPrintPages& APages, int AFrom = 0, int ATo = 0);
};
