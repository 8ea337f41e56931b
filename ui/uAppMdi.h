#pragma once
// The host of the module windows: each opens as a tab of the main window, at
// most one per key; opening a key whose window is open brings that window
// forward. A tab can be undocked into a window of its own (for a second
// screen, say) and docked back with the button "Przypnij do okna głównego"
// in its footer. While a window is a tab its header is hidden, its status
// shows in the main window's status bar, its Cancel and Close buttons are
// hidden (the tab's close button takes their place) and a button that would
// end a dialog closes the tab. Before the main window has been shown the
// host opens windows modally instead.
//
// Every window is freed when it closes; its key goes with it at once.

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QTabWidget;
class QToolButton;
class QWidget;
class TAppCodeForm;

using TAppFormFactory = std::function<QWidget*()>;

class TAppMdi {
public:
    // Sets the host up on the main window and returns the tab widget, owned
    // by the main window, for it to place. Again on the same window: the same.
    static QTabWidget* Initialize(QWidget* mainForm);
    // Forgets the main window and the tab widget (the main window frees them).
    static void Finalize();
    static QTabWidget* Host();
    static QWidget* MainForm();
    // The main window and the tab widget exist and the main window has been shown.
    static bool IsActive();

    // Open-or-activate; the only way module windows are opened. Returns the
    // window (null when the factory gave none, or after a modal showing).
    // An exception of the factory reaches the caller; one raised while the
    // window is turned into a tab frees the window and is passed on.
    static QWidget* Open(const QString& key, const TAppFormFactory& factory);
    static QWidget* Find(const QString& key);
    static void Register(const QString& key, QWidget* form);
    // Only while the key still points to that window.
    static void Unregister(const QString& key, QWidget* form);
    // While active: the registered windows that are tabs now; otherwise all.
    static int ChildCount();
    static int RegisteredCount();
    static QStringList Keys();
    static bool IsTab(const QWidget* form);
    static bool IsUndocked(const QWidget* form);
    // The window of the current tab, or null.
    static QWidget* ActiveForm();

    // Asks every window (tabs and undocked ones) to close; a window that
    // agrees is freed. False when one refused; the others are asked all the same.
    static bool CloseAll();
    // Frees every window without asking.
    static void FreeAll();
    // Closes the window of one tab as its close button does; true when it closed.
    static bool CloseTab(int index);

    static bool Undock(QWidget* form);
    static bool UndockActive();
    static bool Dock(QWidget* form);

    // Hides the Cancel and Close buttons that only end the window; their count.
    static int HideModalButtons(QWidget* form);
    static bool HideLogo(QWidget* form);
    static QWidget* FindHeader(QWidget* form);
    static QWidget* FindFooter(QWidget* form);
    // True when the header's visibility changed.
    static bool SetHeaderVisible(QWidget* form, bool visible);
    // Title and subtitle joined for the tab's hint ("title - subtitle").
    static QString WindowCaption(const QWidget* form);
    // Centres an undocked window on the other screen, or 40 pixels right of
    // and below the centre of the main window's screen when there is one.
    static void PlaceUndocked(QWidget* form, QWidget* mainForm);

    // The panel of the main window's status bar that shows the status of the
    // active tab (made on first need; null without a status bar).
    static QLabel* StatusPanel();
    static void ShowActiveStatus();

    static void Changed();
    // Called after every change of the set of windows or of their docking.
    static std::function<void()>& OnChanged();

    static QString UndockHint();
};

// What the host keeps on each of its windows (a child of the window).
class TAppMdiLink : public QObject {
    Q_OBJECT
public:
    explicit TAppMdiLink(QWidget* form);
    ~TAppMdiLink() override;
    // The link of the window, made when it has none.
    static TAppMdiLink* Find(QWidget* form);

    void Attach(const QString& key);
    QString Key() const { return FKey; }
    bool Registered() const { return FRegistered; }
    // Shows or hides the dock button in the window's footer; false when it
    // has no footer (or nothing is to be hidden).
    bool ShowDockButton(bool visible);
    QPushButton* DockButton() const { return FDockButton; }
    // Docks the window after the current event (the click) has been handled.
    void QueueDock();
    Qt::WindowFlags OriginalFlags() const { return FFlags; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* FForm;
    QString FKey;
    bool FRegistered = false;
    Qt::WindowFlags FFlags;
    QPointer<QPushButton> FDockButton;
};
