#pragma once
// The program's icons, drawn as SVG on a 32 × 32 grid from one table, so any
// button or image shows them sharp at any size; and the program logo.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QAction;
class QLabel;

enum class TAppIcon {
    aiDatabase, aiAdd, aiDelete, aiDefault, aiTestConnection, aiSave, aiCancel, aiFolder,
    aiSearch, aiVerify, aiDownload, aiContractor, aiServer, aiUser, aiUsers, aiPassword,
    aiLogin, aiLogout, aiInfo, aiExit, aiOk, aiNo, aiQuestion, aiWarning, aiError,
    aiSuccess, aiExchangeRate, aiSettings, aiEdit, aiOkAll, aiVehicle, aiPrint, aiUndock,
    aiDock, aiRefresh, aiPrior, aiNext, aiProject, aiBoard, aiMail, aiBilling, aiProduct,
    aiWarehouse, aiAssembly, aiWaste, aiMinus
};
inline constexpr int kAppIconCount = 46;

// The whole SVG document of an icon.
QString AppIconSvg(TAppIcon icon);
// The icon drawn at the given pixel size (device pixel ratio of the screen).
QPixmap AppIconPixmap(TAppIcon icon, int size);
QIcon AppIcon(TAppIcon icon, int size = 16);
// Puts the icon on a button at the given design size.
void LoadAppIcon(QAbstractButton* button, TAppIcon icon, int size);
// Puts the icon on a menu or ribbon command.
void LoadAppIcon(QAction* action, TAppIcon icon, int size);
QImage CreateAppIconImage(TAppIcon icon, int size = 48);

// The program logo, 128 × 128 with transparency.
QImage CreateAppLogoImage();
QString AppLogoSvg();
