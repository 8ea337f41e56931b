#include "ui/uAppIcons.h"

#include "base/uException.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace {

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
    "<style type=\"text/css\">.Black{fill:#727272;}.Blue{fill:#1177D7;}.Red{fill:#D11C1C;}"
    ".Green{fill:#039C23;}.Yellow{fill:#FFB115;}</style>";

// One body per icon, in the order of TAppIcon. Paths that cut holes sit in a
// group with the even-odd rule: the SVG renderer drops the class colour of a
// path that carries its own fill rule.
const char* const kBodies[kAppIconCount] = {
    // aiDatabase: cylinder
    "<g fill-rule=\"evenodd\"><path class=\"Blue\" d=\"M16 3C9.4 3 5 5 5 7.5v17C5 27 9.4 29 16 29s11-2 11-4.5v-17C27 5 22.6 3 16 3zM16 10c-5.5 0-9-1.4-9-2.5S10.5 5 16 5s9 1.4 9 2.5S21.5 10 16 10z\"/></g>",
    // aiAdd: plus
    "<path class=\"Green\" d=\"M13 4h6v9h9v6h-9v9h-6v-9H4v-6h9z\"/>",
    // aiDelete: waste bin
    "<g fill-rule=\"evenodd\"><path class=\"Red\" d=\"M6 6h20v3H6zM12 3h8v3h-8zM8 10h16l-1.5 19h-13zM12 13v13h2V13zM18 13v13h2V13z\"/></g>",
    // aiDefault: five-pointed star
    "<path class=\"Yellow\" d=\"M16 2l4.1 9.3 10.1 1-7.6 6.8 2.2 9.9L16 23.9 7.2 29l2.2-9.9-7.6-6.8 10.1-1z\"/>",
    // aiTestConnection: lightning bolt
    "<path class=\"Blue\" d=\"M19 2L6 18h8l-3 12 15-17h-9l4-11z\"/>",
    // aiSave: floppy disk
    "<g fill-rule=\"evenodd\"><path class=\"Blue\" d=\"M4 4h20l4 4v20H4zM9 4v8h13V4z\"/></g><path class=\"Black\" d=\"M9 17h14v9H9z\"/>",
    // aiCancel: cross
    "<path class=\"Red\" d=\"M7.5 4L16 12.5 24.5 4 28 7.5 19.5 16 28 24.5 24.5 28 16 19.5 7.5 28 4 24.5 12.5 16 4 7.5z\"/>",
    // aiFolder
    "<path class=\"Yellow\" d=\"M3 7h10l3 3h13v17H3z\"/>",
    // aiSearch: magnifier
    "<g fill-rule=\"evenodd\"><path class=\"Black\" d=\"M13 3a10 10 0 1 0 5.6 18.3l7.6 7.6 2.8-2.8-7.6-7.6A10 10 0 0 0 13 3zm0 3a7 7 0 1 1 0 14 7 7 0 0 1 0-14z\"/></g>",
    // aiVerify: shield with tick
    "<g fill-rule=\"evenodd\"><path class=\"Green\" d=\"M16 2l12 4v9c0 7-5 12-12 15C9 27 4 22 4 15V6zM10 15l-2 2 6 6 10-10-2-2-8 8z\"/></g>",
    // aiDownload: arrow down onto a bar
    "<path class=\"Blue\" d=\"M13 3h6v11h6l-9 10-9-10h6z\"/><path class=\"Black\" d=\"M4 26h24v3H4z\"/>",
    // aiContractor: office building with windows
    "<g fill-rule=\"evenodd\"><path class=\"Blue\" d=\"M6 3h20v26h-8v-6h-4v6H6zM9 6v3h3V6zm5 0v3h4V6zm6 0v3h3V6zM9 12v3h3v-3zm5 0v3h4v-3zm6 0v3h3v-3zM9 18v3h3v-3zm11 0v3h3v-3z\"/></g>",
    // aiServer: two server units
    "<path class=\"Blue\" d=\"M4 4h24v10H4zM4 18h24v10H4z\"/><path class=\"Green\" d=\"M22 8h3v2h-3zM22 22h3v2h-3z\"/>",
    // aiUser: person
    "<path class=\"Blue\" d=\"M16 3a6 6 0 1 1 0 12 6 6 0 0 1 0-12zM5 29c0-7 5-11 11-11s11 4 11 11z\"/>",
    // aiUsers: two persons
    "<path class=\"Black\" d=\"M21 3a5 5 0 1 1 0 10 5 5 0 0 1 0-10zM14 24c1-6 4-9 7-9 5 0 9 3 9 9z\"/>"
    "<path class=\"Blue\" d=\"M11 8a5 5 0 1 1 0 10 5 5 0 0 1 0-10zM2 29c0-6 4-9 9-9s9 3 9 9z\"/>",
    // aiPassword: padlock
    "<g fill-rule=\"evenodd\"><path class=\"Yellow\" d=\"M16 3a7 7 0 0 0-7 7v4H6v15h20V14h-3v-4a7 7 0 0 0-7-7zm0 3a4 4 0 0 1 4 4v4h-8v-4a4 4 0 0 1 4-4z\"/></g>"
    "<path class=\"Black\" d=\"M14.5 18h3v7h-3z\"/>",
    // aiLogin: key
    "<g fill-rule=\"evenodd\"><path class=\"Yellow\" d=\"M10 6a7 7 0 1 0 6.3 10H20v3h3v-3h2v3h3v-6H16.3A7 7 0 0 0 10 6zm-1 5a2 2 0 1 1 0 4 2 2 0 0 1 0-4z\"/></g>",
    // aiLogout: door frame with an arrow leaving to the right
    "<path class=\"Black\" d=\"M4 3h14v7h-3V6H7v20h8v-4h3v7H4z\"/><path class=\"Blue\" d=\"M12 14h10v-5l7 7-7 7v-5H12z\"/>",
    // aiInfo: circle with "i"
    "<g fill-rule=\"evenodd\"><path class=\"Blue\" d=\"M16 2a14 14 0 1 0 0 28 14 14 0 0 0 0-28zm-2 11h4v11h-4zm0-6h4v4h-4z\"/></g>",
    // aiExit: power symbol
    "<path class=\"Red\" d=\"M14.5 2h3v13h-3zM9 6.5l2 2.2A9 9 0 1 0 21 8.7l2-2.2A12 12 0 1 1 9 6.5z\"/>",
    // aiOk: tick
    "<path class=\"Green\" d=\"M3 16l4-4 6 6L25 6l4 4-16 16z\"/>",
    // aiNo: prohibition sign
    "<g fill-rule=\"evenodd\"><path class=\"Red\" d=\"M16 2a14 14 0 1 0 0 28 14 14 0 0 0 0-28zm0 4a10 10 0 0 1 5.7 1.8L7.8 21.7A10 10 0 0 1 16 6zm8.2 4.3A10 10 0 0 1 10.3 24.2z\"/></g>",
    // aiQuestion: circle with question mark
    "<g fill-rule=\"evenodd\"><path class=\"Blue\" d=\"M16 2a14 14 0 1 0 0 28 14 14 0 0 0 0-28zm0 5c3.3 0 6 2.2 6 5.2 0 3.6-4 4.2-4 6.8v1h-4v-1.4c0-3.8 4-4.4 4-6.4 0-1.2-.9-2.2-2-2.2s-2 .9-2.2 2.2l-3.9-.6C10.4 8.8 12.9 7 16 7zm-2 15h4v4h-4z\"/></g>",
    // aiWarning: triangle with exclamation mark
    "<path class=\"Yellow\" d=\"M16 2l15 27H1z\"/><path class=\"Black\" d=\"M14.5 11h3v10h-3zM14.5 23h3v3h-3z\"/>",
    // aiError: circle with cross
    "<g fill-rule=\"evenodd\"><path class=\"Red\" d=\"M16 2a14 14 0 1 0 0 28 14 14 0 0 0 0-28zm-5 7l5 5 5-5 2 2-5 5 5 5-2 2-5-5-5 5-2-2 5-5-5-5z\"/></g>",
    // aiSuccess: circle with tick
    "<g fill-rule=\"evenodd\"><path class=\"Green\" d=\"M16 2a14 14 0 1 0 0 28 14 14 0 0 0 0-28zm6.5 8.5l2.5 2.5-11 11-6-6 2.5-2.5 3.5 3.5z\"/></g>",
    // aiExchangeRate: arrow right over arrow left
    "<path class=\"Blue\" d=\"M3 8h18V3l8 7-8 7v-5H3z\"/><path class=\"Green\" d=\"M29 20H11v-5l-8 7 8 7v-5h18z\"/>",
    // aiSettings: three slider lines with knobs
    "<path class=\"Black\" d=\"M3 6h26v2H3zM3 15h26v2H3zM3 24h26v2H3z\"/>"
    "<path class=\"Blue\" d=\"M8 3h4v8H8zM18 12h4v8h-4zM11 21h4v8h-4z\"/>",
    // aiEdit: pencil
    "<path class=\"Blue\" d=\"M22 3l7 7-15 15-7-7z\"/><path class=\"Black\" d=\"M6 19.5l6.5 6.5L3 29z\"/>",
    // aiOkAll: two ticks
    "<path class=\"Green\" d=\"M1 15l3-3 5 5L20 6l3 3L9 23zM10 21l3 3L28 9l3 3-18 18-5-5z\"/>",
    // aiVehicle: car
    "<g fill-rule=\"evenodd\"><path class=\"Blue\" d=\"M7 8h18l3 8h2v9h-3a3 3 0 0 1-6 0H11a3 3 0 0 1-6 0H2v-9h2zm2 3l-2 5h18l-2-5z\"/></g>"
    "<path class=\"Yellow\" d=\"M4 18h3v2H4zM25 18h3v2h-3z\"/>",
    // aiPrint: printer
    "<path class=\"Black\" d=\"M8 3h16v8H8zM9 20h14v9H9z\"/><path class=\"Blue\" d=\"M3 11h26v12h-5v-5H8v5H3z\"/>"
    "<path class=\"Green\" d=\"M23 13h3v2h-3z\"/>",
    // aiUndock: frame with an arrow leaving up-right
    "<path class=\"Black\" d=\"M3 7h12v3H6v16h16v-9h3v12H3z\"/><path class=\"Blue\" d=\"M18 3h11v11l-4-4-8 8-3-3 8-8z\"/>",
    // aiDock: frame with an arrow entering down-left
    "<path class=\"Black\" d=\"M3 7h12v3H6v16h16v-9h3v12H3z\"/><path class=\"Blue\" d=\"M10 11h3v6.5l11-11 2.5 2.5-11 11H22v3H10z\"/>",
    // aiRefresh: two circular arrows
    "<path class=\"Blue\" d=\"M16 4a12 12 0 0 1 10.4 6H30l-5 7-5-7h3.1A9 9 0 0 0 7.2 13.5L4.3 12.7A12 12 0 0 1 16 4zM2 22l5-7 5 7H8.9a9 9 0 0 0 15.9-3.5l2.9.8A12 12 0 0 1 5.6 22z\"/>",
    // aiPrior: arrow left
    "<path class=\"Blue\" d=\"M3 16L15 5v7h14v8H15v7z\"/>",
    // aiNext: arrow right
    "<path class=\"Blue\" d=\"M29 16L17 5v7H3v8h14v7z\"/>",
    // aiProject: briefcase
    "<path class=\"Black\" d=\"M11 4h10v5h-3V7h-4v2h-3z\"/><path class=\"Blue\" d=\"M3 9h26v18H3z\"/>"
    "<path class=\"Yellow\" d=\"M14 15h4v4h-4z\"/>",
    // aiBoard: three columns of cards
    "<path class=\"Black\" d=\"M3 4h8v3H3zM12 4h8v3h-8zM21 4h8v3h-8z\"/>"
    "<path class=\"Blue\" d=\"M3 9h8v6H3zM12 9h8v6h-8zM21 9h8v6h-8z\"/><path class=\"Green\" d=\"M3 17h8v6H3zM21 17h8v6h-8z\"/>",
    // aiMail: envelope
    "<path class=\"Blue\" d=\"M2 7h28v19H2z\"/><path class=\"Yellow\" d=\"M2 7h28L16 18z\"/>",
    // aiBilling: invoice with a coin
    "<path class=\"Blue\" d=\"M5 2h16l5 5v14h-2V8h-4V4H7v24h10v2H5z\"/><circle class=\"Yellow\" cx=\"23\" cy=\"24\" r=\"7\"/>"
    "<path class=\"Black\" d=\"M22 20h2v8h-2zM9 10h9v2H9zM9 14h9v2H9z\"/>",
    // aiProduct: box
    "<path class=\"Yellow\" d=\"M16 3l13 6v15l-13 6-13-6V9z\"/><path class=\"Black\" d=\"M3 9l13 6 13-6v1.5l-12 5.6V30h-2V16.1L3 10.5z\"/>",
    // aiWarehouse: warehouse with crates
    "<path class=\"Blue\" d=\"M2 12L16 4l14 8v17h-3V14H5v15H2z\"/><path class=\"Yellow\" d=\"M8 21h7v8H8zM17 21h7v8h-7zM12 15h8v5h-8z\"/>",
    // aiAssembly: parts, arrow and block
    "<path class=\"Yellow\" d=\"M2 4h6v6H2zM2 13h6v6H2zM2 22h6v6H2z\"/><path class=\"Black\" d=\"M10 14h6v-4l5 6-5 6v-4h-6z\"/>"
    "<path class=\"Blue\" d=\"M22 8h8v16h-8z\"/>",
    // aiWaste: bin with lid
    "<path class=\"Green\" d=\"M7 10h18l-2 19H9z\"/><path class=\"Black\" d=\"M5 6h22v3H5zM13 3h6v3h-6zM12 13h2v13h-2zM18 13h2v13h-2z\"/>",
    // aiMinus
    "<path class=\"Red\" d=\"M4 14h24v4H4z\"/>",
};

const char kLogo[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 128 128\">"
    "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
    "<stop offset=\"0\" stop-color=\"#2B8CE8\"/><stop offset=\"1\" stop-color=\"#0B5CAD\"/></linearGradient></defs>"
    "<rect x=\"6\" y=\"6\" width=\"116\" height=\"116\" rx=\"26\" fill=\"url(#g)\"/>"
    "<g fill-rule=\"evenodd\"><path d=\"M40 30h30c15 0 25 9 25 23s-10 23-25 23H56v22H40zm16 14v18h13c6 0 10-4 10-9s-4-9-10-9z\" fill=\"#FFFFFF\"/></g>"
    "<rect x=\"76\" y=\"84\" width=\"20\" height=\"14\" rx=\"3\" fill=\"#FFB115\"/>"
    "</svg>";

QImage Render(const QByteArray& svg, int size)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        throw Exception(QStringLiteral("Nie udało się wczytać obrazu ikony programu."));
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, size, size));
    return img;
}

}  // namespace

QString AppIconSvg(TAppIcon icon)
{
    const int i = static_cast<int>(icon);
    if (i < 0 || i >= kAppIconCount)
        throw ERangeError(QStringLiteral("Nieznana ikona programu (%1).").arg(i));
    return QString::fromUtf8(kHead) + QString::fromUtf8(kBodies[i]) + QStringLiteral("</svg>");
}

QPixmap AppIconPixmap(TAppIcon icon, int size)
{
    const qreal dpr = qApp ? qGuiApp->devicePixelRatio() : 1.0;
    QImage img = Render(AppIconSvg(icon).toUtf8(), qRound(size * dpr));
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(dpr);
    return pm;
}

QIcon AppIcon(TAppIcon icon, int size)
{
    QIcon result;
    for (int s : {size, size * 2})
        result.addPixmap(QPixmap::fromImage(Render(AppIconSvg(icon).toUtf8(), s)));
    return result;
}

void LoadAppIcon(QAbstractButton* button, TAppIcon icon, int size)
{
    if (!button)
        return;
    button->setIcon(AppIcon(icon, size));
    button->setIconSize(QSize(size, size));
}

void LoadAppIcon(QAction* action, TAppIcon icon, int size)
{
    if (action)
        action->setIcon(AppIcon(icon, size));
}

QImage CreateAppIconImage(TAppIcon icon, int size)
{
    return Render(AppIconSvg(icon).toUtf8(), size);
}

QString AppLogoSvg() { return QString::fromUtf8(kLogo); }

QImage CreateAppLogoImage() { return Render(QByteArray(kLogo), 128); }
