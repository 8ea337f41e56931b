#include "ui/uPrintLayout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Sizes of the printout are given in units of 1/96 inch and turned into
// pixels of the measuring device with its resolution.
constexpr double kUnitsPerInch = 96.0;
constexpr double kGapX = 2.0; // horizontal inner gap of every text object
constexpr double kGapY = 1.0; // vertical inner gap
constexpr double kRuleWidth = 1.0; // frames and rules
const QColor kHeadingShade(237, 237, 237);

enum class VAlign { Top, Center, Bottom };

QFont MakeFont(const QString& family, double pointSize, bool bold)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    // Unhinted outlines keep advances linear in the size, so what is measured
    // for one resolution is what any device draws.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

struct FontEntry {
    double PointSize;
    bool Bold;
    QFont Font;
    QFontMetricsF Metrics;
    double Ascent;
    double LineSpacing;
};

// Fonts resolved for the measuring device, one per size and weight.
class FontCache {
public:
    FontCache(QString family, const QPaintDevice& device) : FFamily(std::move(family)), FDevice(device) {}

    FontEntry& Get(double pointSize, bool bold)
    {
        for (auto& e : FEntries)
            if (e->PointSize == pointSize && e->Bold == bold)
                return *e;
        QFont f = MakeFont(FFamily, pointSize, bold);
        QFontMetricsF m(f, &FDevice);
        FEntries.push_back(std::make_unique<FontEntry>(
            FontEntry{pointSize, bold, f, m, m.ascent(), m.lineSpacing()}));
        return *FEntries.back();
    }

    const QPaintDevice& Device() const { return FDevice; }

private:
    QString FFamily;
    const QPaintDevice& FDevice;
    std::vector<std::unique_ptr<FontEntry>> FEntries;
};

struct WrappedText {
    QStringList Lines;
    QList<double> Widths;
};

QString StripTrailingSpace(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return n == s.size() ? s : s.left(n);
}

// Word-wraps a text to the width (breaking inside a word only when the word
// alone is too wide); line breaks of the text are kept.
WrappedText Wrap(const QString& text, FontEntry& font, const QPaintDevice& device, double width)
{
    WrappedText out;
    if (text.isEmpty())
        return out;
    width = std::max(width, 1.0);
    QString t = text;
    if (t.contains(u'\r')) {
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\r', u'\n');
    }
    // The common case of a table cell: one line that fits.
    if (!t.contains(u'\n')) {
        const double a = font.Metrics.horizontalAdvance(t);
        if (a <= width) {
            out.Lines.append(t);
            out.Widths.append(a);
            return out;
        }
    }
    const QStringList paragraphs = t.split(u'\n');
    for (const QString& para : paragraphs) {
        if (para.isEmpty()) {
            out.Lines.append(QString());
            out.Widths.append(0);
            continue;
        }
        const double a = font.Metrics.horizontalAdvance(para);
        if (a <= width) {
            out.Lines.append(para);
            out.Widths.append(a);
            continue;
        }
        // Digit groups ("1 234 567,00") are not broken apart as long as the
        // whole number fits on a line: the spaces between digits are held
        // together while the line breaks are found.
        QString held = para;
        bool holding = false;
        for (qsizetype i = 1; i + 1 < held.size(); ++i)
            if (held.at(i) == u' ' && held.at(i - 1).isDigit() && held.at(i + 1).isDigit()) {
                held[i] = QChar(QChar::Nbsp);
                holding = true;
            }
        if (holding) {
            const QStringList words = held.split(u' ');
            for (const QString& w : words)
                if (w.contains(QChar(QChar::Nbsp)) && font.Metrics.horizontalAdvance(w) > width) {
                    held = para;
                    break;
                }
        }
        QTextLayout tl(held, font.Font, &device);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        tl.setTextOption(opt);
        tl.beginLayout();
        for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
            line.setLineWidth(width);
            const QString s = StripTrailingSpace(para.mid(line.textStart(), line.textLength()));
            out.Lines.append(s);
            out.Widths.append(font.Metrics.horizontalAdvance(s));
        }
        tl.endLayout();
    }
    return out;
}

struct Cell {
    double X = 0, W = 0; // within the band
    double Top = 0; // offset of the object inside the band
    double MinHeight = 0; // the object's designed height
    FontEntry* Font = nullptr;
    TPrintAlign Align = paLeft;
    VAlign VAlignment = VAlign::Center;
    bool Frame = false;
    bool Shaded = false;
    QString Text;
    WrappedText Wrapped;
    double Height = 0; // after growing
};

struct Band {
    QList<Cell> Cells;
    double MinHeight = 0; // the band's designed height
    double BottomGap = 0; // room kept under the objects when the band grows
    double Height = 0;
};

// Grows the objects of a band to the tallest of them and the band around them.
void Measure(Band& band, double gapY)
{
    double tallest = 0;
    for (const Cell& c : band.Cells) {
        const qsizetype n = c.Wrapped.Lines.size();
        const double need = n > 0 ? n * c.Font->LineSpacing + 2 * gapY : 0;
        tallest = std::max(tallest, std::max(c.MinHeight, need));
    }
    double h = band.MinHeight;
    for (Cell& c : band.Cells) {
        c.Height = tallest;
        h = std::max(h, c.Top + c.Height + band.BottomGap);
    }
    band.Height = h;
}

class Builder {
public:
    Builder(const TPrintDocument& doc, const QPageLayout& pageLayout, const QPaintDevice& device,
        const QDateTime& printTime, int maxPages)
        : FDoc(doc), FFonts(TPrintLayout::FontFamily(), device), FMaxPages(maxPages)
    {
        FResult.PageLayout = pageLayout;
        FResult.Resolution = device.logicalDpiY();
        FResult.FontFamily = TPrintLayout::FontFamily();
        FK = FResult.Resolution / kUnitsPerInch;
        const QRectF paint = pageLayout.paintRect(QPageLayout::Inch);
        FWidth = paint.width() * FResult.Resolution;
        FHeight = paint.height() * FResult.Resolution;
        FGapX = kGapX * FK;
        FGapY = kGapY * FK;
        FPrintTime = FormatPrintDateTime(printTime);
    }

    TPrintPages Run()
    {
        BuildPageHeader();
        BuildPageFooter();
        for (const TPrintSection& s : FDoc.Sections) {
            if (!NewPage() || !PlaceSection(s))
                break;
        }
        if (!FResult.TooManyPages)
            FinishPages();
        return std::move(FResult);
    }

private:
    double U(double units) const { return units * FK; }

    Cell MakeCell(double x, double w, double top, double minHeight, double size, bool bold, TPrintAlign align,
        VAlign valign, bool frame, const QString& text)
    {
        Cell c;
        c.X = x;
        c.W = w;
        c.Top = top;
        c.MinHeight = minHeight;
        c.Font = &FFonts.Get(size, bold);
        c.Align = align;
        c.VAlignment = valign;
        c.Frame = frame;
        c.Text = text;
        c.Wrapped = Wrap(text, *c.Font, FFonts.Device(), w - 2 * FGapX);
        return c;
    }

    TPrintTextItem MakeItem(const Cell& c, double bandTop) const
    {
        TPrintTextItem it;
        it.Rect = QRectF(c.X, bandTop + c.Top, c.W, c.Height);
        it.Text = c.Text;
        it.PointSize = c.Font->PointSize;
        it.Bold = c.Font->Bold;
        it.Align = c.Align;
        it.Frame = c.Frame;
        it.Shaded = c.Shaded;
        const qsizetype n = c.Wrapped.Lines.size();
        const double ls = c.Font->LineSpacing;
        const double block = n * ls;
        double y0 = it.Rect.top() + FGapY;
        if (c.VAlignment == VAlign::Center)
            y0 = it.Rect.top() + (it.Rect.height() - block) / 2;
        else if (c.VAlignment == VAlign::Bottom)
            y0 = it.Rect.bottom() - FGapY - block;
        it.Lines.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            const double lw = c.Wrapped.Widths.at(i);
            double x = it.Rect.left() + FGapX;
            if (c.Align == paRight)
                x = it.Rect.right() - FGapX - lw;
            else if (c.Align == paCenter)
                x = it.Rect.left() + (it.Rect.width() - lw) / 2;
            it.Lines.append(TPrintTextLine{QPointF(x, y0 + i * ls + c.Font->Ascent), c.Wrapped.Lines.at(i)});
        }
        return it;
    }

    void Emit(const Band& band)
    {
        TPrintPage& page = FResult.Pages.last();
        for (const Cell& c : band.Cells)
            page.Texts.append(MakeItem(c, FY));
        FY += band.Height;
    }

    // Page header: the title at the left 40 %, the subtitle at the right
    // 60 %, both at the bottom of their common height, a rule under them.
    void BuildPageHeader()
    {
        Band b;
        b.MinHeight = U(28.35);
        b.BottomGap = U(28.35 - 18.9);
        b.Cells.append(MakeCell(0, 0.4 * FWidth, 0, U(18.9), 10, true, paLeft, VAlign::Bottom, false, FDoc.Title));
        b.Cells.append(MakeCell(0.4 * FWidth, 0.6 * FWidth, 0, U(18.9), 8, false, paRight, VAlign::Bottom, false,
            FDoc.Subtitle));
        Measure(b, FGapY);
        FHeaderHeight = b.Height;
        for (const Cell& c : b.Cells)
            FHeaderItems.append(MakeItem(c, 0));
        FHeaderRule = QLineF(0, b.Cells.first().Height, FWidth, b.Cells.first().Height);
    }

    // Page footer: "<footer> - wydrukowano <time>" at the left 70 % and the
    // page number at the right 30 %, a rule above them, at the page bottom.
    void BuildPageFooter()
    {
        QString text = QStringLiteral("wydrukowano ") + FPrintTime;
        if (!FDoc.Footer.isEmpty())
            text = FDoc.Footer + QStringLiteral(" - ") + text;
        Band b;
        b.MinHeight = U(18.9);
        b.Cells.append(MakeCell(0, 0.7 * FWidth, 0, U(18.9), 7, false, paLeft, VAlign::Center, false, text));
        Measure(b, FGapY);
        FFooterHeight = b.Height;
        FFooterTop = FHeight - FFooterHeight;
        FFooterItem = MakeItem(b.Cells.first(), FFooterTop);
    }

    bool NewPage()
    {
        if (FResult.Pages.size() >= FMaxPages) {
            FResult.TooManyPages = true;
            return false;
        }
        FResult.Pages.append(TPrintPage());
        TPrintPage& page = FResult.Pages.last();
        page.Texts = FHeaderItems;
        page.Rules.append(FHeaderRule);
        FY = FHeaderHeight;
        FBodyStart = FY;
        return true;
    }

    // Splits a band that is taller than the room left on an empty page: the
    // first part takes the lines of each object that fit, the rest continues
    // on the next page.
    bool Split(const Band& band, double room, Band& first, Band& rest)
    {
        first = band;
        rest = band;
        bool anyFirst = false, anyRest = false;
        for (qsizetype i = 0; i < band.Cells.size(); ++i) {
            const Cell& c = band.Cells.at(i);
            const double avail = room - c.Top - band.BottomGap - 2 * FGapY;
            const qsizetype fit = std::clamp<qsizetype>(qsizetype(std::floor(avail / c.Font->LineSpacing)), 0,
                c.Wrapped.Lines.size());
            Cell& a = first.Cells[i];
            Cell& b = rest.Cells[i];
            a.Wrapped.Lines = c.Wrapped.Lines.mid(0, fit);
            a.Wrapped.Widths = c.Wrapped.Widths.mid(0, fit);
            b.Wrapped.Lines = c.Wrapped.Lines.mid(fit);
            b.Wrapped.Widths = c.Wrapped.Widths.mid(fit);
            a.Text = a.Wrapped.Lines.join(u'\n');
            b.Text = b.Wrapped.Lines.join(u'\n');
            a.VAlignment = b.VAlignment = VAlign::Top;
            anyFirst = anyFirst || fit > 0;
            anyRest = anyRest || fit < c.Wrapped.Lines.size();
        }
        if (!anyFirst || !anyRest)
            return false;
        // The continued part keeps no designed height of its own above its lines.
        for (Cell& c : first.Cells)
            c.MinHeight = 0;
        for (Cell& c : rest.Cells)
            c.MinHeight = std::min(c.MinHeight, double(c.Wrapped.Lines.size()) * c.Font->LineSpacing + 2 * FGapY);
        first.MinHeight = 0;
        Measure(first, FGapY);
        first.Height = std::min(first.Height, room);
        Measure(rest, FGapY);
        return true;
    }

    double Room() const { return FFooterTop - FY; }

    bool ContinuePage(const Band* repeatHeader)
    {
        if (!NewPage())
            return false;
        if (repeatHeader) {
            Emit(*repeatHeader);
            FBodyStart = FY;
        }
        return true;
    }

    // Places a band, breaking the page before it when it does not fit; on a
    // new page the table headings come first when given. keepWith is the
    // height of what must follow on the same page (the first row after
    // the table headings).
    bool Place(Band band, const Band* repeatHeader, double keepWith = 0)
    {
        constexpr double eps = 1e-6;
        for (;;) {
            if (band.Height + keepWith <= Room() + eps) {
                Emit(band);
                return true;
            }
            if (FY > FBodyStart + eps) {
                if (!ContinuePage(repeatHeader))
                    return false;
                continue;
            }
            if (band.Height <= Room() + eps) { // fits, only what follows does not
                Emit(band);
                return true;
            }
            Band first, rest;
            if (!Split(band, Room(), first, rest)) {
                Emit(band); // nothing to split: let it run over the bottom rather than loop
                return true;
            }
            Emit(first);
            if (!ContinuePage(repeatHeader))
                return false;
            band = std::move(rest);
        }
    }

    // Column edges: the weights share the printable width; the running
    // left edge is held to four decimal places of the 1/96-inch unit.
    QList<QPair<double, double>> ColumnEdges(const QList<double>& weights) const
    {
        double sum = 0;
        for (double w : weights)
            sum += w;
        const double widthUnits = FWidth / FK;
        QList<QPair<double, double>> edges;
        double left = 0;
        for (double w : weights) {
            const double width = w / sum * widthUnits;
            edges.append({U(left), U(width)});
            left = std::round((left + width) * 10000.0) / 10000.0;
        }
        return edges;
    }

    double HeadingSize(const QString& text, double width, double size, bool bold)
    {
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        const QStringList words = text.split(spaces, Qt::SkipEmptyParts);
        for (double s = size; s >= 5.0; s -= 0.5) {
            FontEntry& font = FFonts.Get(s, bold);
            bool fits = true;
            for (const QString& w : words)
                fits = fits && font.Metrics.horizontalAdvance(w) <= width;
            if (fits)
                return s;
        }
        return 5.0;
    }

    Band TableBand(const QList<QPair<double, double>>& edges, const QList<TPrintAlign>& aligns, const QStringList& cells,
        double minHeight, double size, bool bold, bool frame, bool shaded, TPrintAlign fixedAlign, bool useFixed)
    {
        Band b;
        b.MinHeight = minHeight;
        for (qsizetype i = 0; i < edges.size(); ++i) {
            // A column heading breaks between words only: its type gets
            // smaller until its longest word fits the column.
            const double cellSize =
                useFixed ? HeadingSize(cells.value(i), edges.at(i).second - 2 * FGapX, size, bold) : size;
            Cell c = MakeCell(edges.at(i).first, edges.at(i).second, 0, minHeight, cellSize, bold,
                useFixed ? fixedAlign : aligns.at(i), VAlign::Center, frame, cells.value(i));
            c.Shaded = shaded;
            b.Cells.append(std::move(c));
        }
        Measure(b, FGapY);
        return b;
    }

    bool PlaceSection(const TPrintSection& s)
    {
        if (!s.Title.isEmpty()) {
            Band b;
            b.MinHeight = U(30.24);
            b.BottomGap = U(30.24 - 26.46);
            b.Cells.append(MakeCell(0, FWidth, 0, U(26.46), 12, true, paLeft, VAlign::Center, false, s.Title));
            Measure(b, FGapY);
            if (!Place(std::move(b), nullptr))
                return false;
        }
        if (!s.Pairs.isEmpty()) {
            const auto edges = ColumnEdges({35, 65});
            const QList<TPrintAlign> aligns{paLeft, paLeft};
            for (const TPrintPair& p : s.Pairs)
                if (!Place(TableBand(edges, aligns, {p.Caption, p.Value}, U(18.9), 8, false, false, false, paLeft, false),
                        nullptr))
                    return false;
        }
        if (s.HasTable()) {
            QList<double> weights;
            QList<TPrintAlign> aligns;
            QStringList captions;
            for (const TPrintColumn& c : s.Columns) {
                weights.append(c.Width);
                aligns.append(c.Align);
                captions.append(c.Caption);
            }
            const auto edges = ColumnEdges(weights);
            const Band header = TableBand(edges, aligns, captions, U(22.68), 8, true, true, true, paCenter, true);
            const auto rowBand = [&](const TPrintRow& r, bool bold) {
                return TableBand(edges, aligns, r.Cells, U(18.9), 8, bold, true, false, paLeft, false);
            };
            // The headings stay with the first row under them.
            double keep = 0;
            if (!s.Rows.isEmpty())
                keep = std::min(rowBand(s.Rows.first(), s.Rows.first().Bold).Height, U(18.9) * 3);
            else if (!s.Totals.isEmpty())
                keep = U(18.9);
            if (!Place(header, nullptr, keep))
                return false;
            for (const TPrintRow& r : s.Rows)
                if (!Place(rowBand(r, r.Bold), &header))
                    return false;
            for (const TPrintRow& r : s.Totals)
                if (!Place(rowBand(r, true), &header))
                    return false;
        }
        if (!s.Notes.isEmpty()) {
            Band b;
            b.MinHeight = U(28.35);
            b.BottomGap = U(28.35 - 7.56 - 18.9);
            b.Cells.append(MakeCell(0, FWidth, U(7.56), U(18.9), 8, false, paLeft, VAlign::Top, false, s.Notes));
            Measure(b, FGapY);
            if (!Place(std::move(b), nullptr))
                return false;
        }
        return true;
    }

    // The footer goes on every page once their number is known.
    void FinishPages()
    {
        const qsizetype total = FResult.Pages.size();
        const QLineF rule(0, FFooterTop, FWidth, FFooterTop);
        for (qsizetype i = 0; i < total; ++i) {
            TPrintPage& page = FResult.Pages[i];
            page.Rules.append(rule);
            page.Texts.append(FFooterItem);
            Cell c = MakeCell(0.7 * FWidth, 0.3 * FWidth, 0, FFooterHeight, 7, false, paRight, VAlign::Center, false,
                QStringLiteral("Strona %1 z %2").arg(i + 1).arg(total));
            c.Height = FFooterHeight;
            page.Texts.append(MakeItem(c, FFooterTop));
        }
    }

    const TPrintDocument& FDoc;
    FontCache FFonts;
    int FMaxPages;
    TPrintPages FResult;
    double FK = 1; // device pixels per 1/96 inch
    double FWidth = 0, FHeight = 0; // printable area
    double FGapX = 0, FGapY = 0;
    QString FPrintTime;
    double FHeaderHeight = 0;
    QList<TPrintTextItem> FHeaderItems;
    QLineF FHeaderRule;
    double FFooterHeight = 0, FFooterTop = 0;
    TPrintTextItem FFooterItem;
    double FY = 0; // where the next band goes
    double FBodyStart = 0; // top of the page's content (under repeated headings)
};

} // namespace

QString TPrintPage::Text() const
{
    QString t;
    for (const TPrintTextItem& it : Texts) {
        t += it.Text.trimmed();
        t += QStringLiteral("\r\n");
    }
    return t;
}

QString TPrintLayout::FontFamily()
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        const QStringList preferred{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
            QStringLiteral("Arimo"), QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")};
        for (const QString& p : preferred)
            for (const QString& f : families)
                if (f.compare(p, Qt::CaseInsensitive) == 0)
                    return f;
        QFont f;
        f.setStyleHint(QFont::SansSerif);
        return QFontInfo(f).family();
    }();
    return family;
}

QPageLayout TPrintLayout::DefaultPageLayout(bool ALandscape)
{
    QPageSize size(QPageSize::A4);
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull() && printer.defaultPageSize().isValid())
        size = printer.defaultPageSize();
    return QPageLayout(size, ALandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

TPrintPages TPrintLayout::Build(const TPrintDocument& ADocument, const QPageLayout& APageLayout,
    const QPaintDevice& AMeasureDevice, const QDateTime& APrintTime, int AMaxPages)
{
    Builder b(ADocument, APageLayout, AMeasureDevice, APrintTime, AMaxPages);
    return b.Run();
}

void TPrintLayout::PaintPage(QPainter& APainter, const TPrintPages& APages, int AIndex, double ADeviceResolution)
{
    const TPrintPage& page = APages.Pages.at(AIndex);
    APainter.save();
    // Fonts are given in points: on a device of another resolution the
    // painter is scaled, so the font is shrunk by the same factor to keep
    // its printed size.
    double fontScale = 1.0;
    if (ADeviceResolution > 0 && !qFuzzyCompare(ADeviceResolution, APages.Resolution)) {
        const double s = ADeviceResolution / APages.Resolution;
        APainter.scale(s, s);
        fontScale = 1.0 / s;
    }
    const double k = APages.Resolution / kUnitsPerInch;
    QPen pen(Qt::black);
    pen.setWidthF(kRuleWidth * k);
    APainter.setPen(pen);
    APainter.setBrush(Qt::NoBrush);
    for (const QLineF& r : page.Rules)
        APainter.drawLine(r);

    struct PaintFont {
        double Size;
        bool Bold;
        QFont Font;
    };
    QList<PaintFont> fonts;
    const auto fontFor = [&](double size, bool bold) -> const QFont& {
        for (const PaintFont& f : fonts)
            if (f.Size == size && f.Bold == bold)
                return f.Font;
        fonts.append(PaintFont{size, bold, MakeFont(APages.FontFamily, size * fontScale, bold)});
        return fonts.last().Font;
    };

    for (const TPrintTextItem& it : page.Texts) {
        if (it.Shaded)
            APainter.fillRect(it.Rect, kHeadingShade);
        if (it.Frame)
            APainter.drawRect(it.Rect);
        if (it.Lines.isEmpty())
            continue;
        APainter.setFont(fontFor(it.PointSize, it.Bold));
        for (const TPrintTextLine& l : it.Lines)
            APainter.drawText(l.Origin, l.Text);
    }
    APainter.restore();
}

bool TPrintLayout::Render(QPagedPaintDevice& ADevice, const TPrintPages& APages, int AFrom, int ATo)
{
    const int count = int(APages.Pages.size());
    const int from = AFrom > 0 ? AFrom : 1;
    const int to = ATo > 0 ? std::min(ATo, count) : count;
    // A range past the last page would only give a blank sheet.
    if (from > to)
        return false;
    QPainter painter;
    if (!painter.begin(&ADevice))
        return false;
    const double dpi = ADevice.logicalDpiY();
    for (int i = from; i <= to; ++i) {
        if (i > from)
            ADevice.newPage();
        PaintPage(painter, APages, i - 1, dpi);
    }
    return painter.end();
}
