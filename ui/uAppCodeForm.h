#pragma once
// The base of windows assembled in code: a header (logo, title, subtitle), a
// body the window fills through the builders, and a footer with the status
// line on the left and buttons on the right. It works as a modal dialog and
// as a tab of the main window, fits itself to its content and follows the
// theme and the window scale. Also the grid routines of list windows.

#include "ui/uAppDialog.h"
#include "ui/uAppEditors.h"
#include "ui/uAppGrid.h"
#include "ui/uAppIcons.h"
#include "ui/uAppKeyboard.h"
#include "ui/uAppLayout.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

using TNotifyEvent = std::function<void()>;

// Properties of footer buttons: the modal result the button ends the window
// with (TModalResult) and whether it runs a handler of its own (bool).
inline constexpr char kModalResultProperty[] = "_appModalResult";
inline constexpr char kHasClickHandlerProperty[] = "_appHasClickHandler";

class TAppCodeForm : public QDialog {
    Q_OBJECT
public:
    TAppCodeForm(QWidget* owner, const QString& title, const QString& subtitle = QString());
    ~TAppCodeForm() override;

    void SetTitle(const QString& title, const QString& subtitle = QString());
    // A status line tells the state of now: a red refusal goes once the
    // clerk edits the field it named (the one it put the cursor in; any
    // field when it named none) or gives the window's next command; a
    // report of a command done (ReportDone) goes with the clerk's next edit
    // or command. Other texts (a hint such as "Tylko podgląd.") stay.
    void SetStatus(const QString& text, bool isError = false);
    void ReportDone(const QString& text);
    QString StatusText() const;
    bool StatusIsError() const { return FStatusIsError; }
    void CompactFooter(bool compact);
    void UpdateFooter();
    // Grows the window to its content within the work area; true when the
    // size changed.
    bool FitToContent();
    // Gives the control the focus with its text selected (typing replaces it).
    static bool FocusControl(QWidget* control);
    // Where the cursor goes when the window opens; none: the first field.
    virtual QWidget* InitialFocusControl() { return nullptr; }

    // Unsaved work: a window with a "Zapisz" button the clerk may press
    // remembers what its fields held when it opened. Escape, the close box
    // and the closing of its tab ask before that work is thrown away; a
    // window without changes closes at once. "Anuluj" leaves unasked.
    virtual bool HasUnsavedChanges() const;
    // True when nothing is lost or the clerk agreed to lose it.
    bool MayDiscardChanges();
    // What the fields hold now counts as stored.
    void MarkUnchanged();
    QPushButton* SaveButton() const { return FSaveButton; }
    // Re-colours info labels and the status after a theme change.
    void ThemeChanged();

    // Builders --------------------------------------------------------------
    TAppLayoutGroup* AddGroup(TAppLayoutGroup* parent, const QString& caption, TAppLayoutDirection direction);
    TAppLayoutGroup* AddPanel(TAppLayoutGroup* parent, TAppLayoutDirection direction);
    TAppLayoutItem* AddItem(TAppLayoutGroup* parent, QWidget* control, const QString& caption,
                            TAppAlignHorz alignHorz);
    QLineEdit* AddText(TAppLayoutGroup* parent, const QString& caption, int maxLength, int width = 0);
    QPlainTextEdit* AddMemo(TAppLayoutGroup* parent, const QString& caption, int height);
    TAppDateEdit* AddDate(TAppLayoutGroup* parent, const QString& caption);
    TAppNumberEdit* AddNumber(TAppLayoutGroup* parent, const QString& caption, int decimals, int width);
    QComboBox* AddCombo(TAppLayoutGroup* parent, const QString& caption, const QStringList& items, int width = 0);
    QComboBox* AddSearchCombo(TAppLayoutGroup* parent, const QString& caption, const QStringList& items,
                              int width = 0);
    QCheckBox* AddCheck(TAppLayoutGroup* parent, const QString& caption);
    QLabel* AddLabel(TAppLayoutGroup* parent, const QString& text, bool info);
    QLabel* AddSummaryLabel(TAppLayoutGroup* parent);
    QPushButton* AddButton(TAppLayoutGroup* parent, const QString& caption, TAppIcon icon, TNotifyEvent onClick,
                           int width = 0);
    TAppGrid* AddGrid(TAppLayoutGroup* parent, TAppGridView*& view, int height);
    QPushButton* AddFooterButton(const QString& caption, TAppIcon icon, TNotifyEvent onClick,
                                 TModalResult modalResult = mrNone);
    // The footer of an editing dialog: "Zapisz" (the default button; the
    // dialog closes with mrOk when save returns true) and "Anuluj"; a user
    // who may not change anything gets "Zamknij" alone.
    void AddSaveButtons(bool canEdit, std::function<bool()> save);
    // Runs a storing step; a refusal of one of the given kinds (the storage's
    // rules) goes to the status line as an error and the step counts as
    // failed. Any other exception passes on to the program's handler, which
    // logs and shows it.
    template <class... Refusals, class Step>
    bool StoredOrRefused(Step&& step)
    {
        return StoredOrRefusedBy<Refusals...>(step);
    }

    void SetControlVisible(QWidget* control, bool visible);
    void SetControlEnabled(QWidget* control, bool enabled);

    TAppLayoutGroup* Root() const { return FRoot; }
    TAppLayoutGroup* Header() const { return FHeader; }
    TAppLayoutGroup* Body() const { return FBody; }
    TAppLayoutGroup* Footer() const { return FFooter; }
    QLabel* TitleLabel() const { return FTitle; }
    QLabel* SubtitleLabel() const { return FSubtitle; }
    QLabel* StatusLabel() const { return FStatus; }
    QLabel* LogoImage() const { return FLogo; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

public slots:
    // A window that ended remembers its fields anew when shown again.
    void done(int result) override;

protected:

    TAppLayoutGroup* FRoot = nullptr;
    TAppLayoutGroup* FHeader = nullptr;
    TAppLayoutGroup* FBody = nullptr;
    TAppLayoutGroup* FFooter = nullptr;
    QLabel* FLogo = nullptr;
    QLabel* FTitle = nullptr;
    QLabel* FSubtitle = nullptr;
    QLabel* FStatus = nullptr;
    // A message too long for the room beside the buttons wraps in a row of
    // its own above them.
    TAppLayoutGroup* FStatusRow = nullptr;
    QLabel* FStatusWide = nullptr;
    bool FStatusIsError = false;
    bool FStatusTransient = false;
    bool FCompactFooter = false;
    QList<QLabel*> FInfoLabels;

private:
    void BindSaveKey(QPushButton* save);
    QPushButton* FSaveButton = nullptr;
    TAppInputState FOpenedState;
    bool FStateTaken = false;

    // A date field holding a text that is no date stops a command: the
    // field refuses it and the status says which field; true when refused.
    bool RefuseInvalidDates();
    QString FDateRefusal;

    template <class Step>
    bool StoredOrRefusedBy(Step& step)
    {
        step();
        return true;
    }
    template <class First, class... Rest, class Step>
    bool StoredOrRefusedBy(Step& step)
    {
        try {
            return StoredOrRefusedBy<Rest...>(step);
        } catch (const First& e) {
            SetStatus(e.message(), true);
            return false;
        }
    }

    void Placed(QWidget* control);
    // A refusal or a report that no longer tells the state of now goes.
    void ClearStaleStatus();
    void ClerkEdited(QWidget* control);
    void WatchClerkEdits();
    bool FEditsWatched = false;
    QPointer<QWidget> FStatusField;
    // Shows the status beside the buttons or, when it does not fit there, in
    // its own row; grow lets the window grow by the lines the row needs.
    void PlaceStatus(bool grow);
};

// Shows a code-built window's status elsewhere (the main window's status bar
// while the window is a tab); empty unless the tabbed host installs it.
using TStatusChangedProc = std::function<void(TAppCodeForm*)>;
TStatusChangedProc& StatusChangedProc();

// "Odrzucić wprowadzone zmiany?"
QString DiscardChangesQuestion();

// Grid routines of list windows -------------------------------------------
void PrepareGridView(TAppGridView* view);
TAppGridColumn* AddGridColumn(TAppGridView* view, const QString& caption, TAppValueType type, int width = 0,
                              bool hidden = false);
void SetCurrencyColumn(TAppGridColumn* column, const QString& displayFormat);
TAppGridColumn* AddDateColumn(TAppGridView* view, const QString& caption, int width = 0);
TAppGridColumn* AddDateTimeColumn(TAppGridView* view, const QString& caption, int width = 0);
TAppGridColumn* AddMonthColumn(TAppGridView* view, const QString& caption, int width = 0);
void SetGridRowCount(TAppGridView* view, int count);
int GridRowCount(TAppGridView* view);
void SetGridValue(TAppGridView* view, int row, int column, const QVariant& value);
inline void SetGridValue(TAppGridView* view, int row, int column, Currency value)
{
    SetGridValue(view, row, column, QVariant::fromValue(value));
}
QVariant GetGridValue(TAppGridView* view, int row, int column);
void SetGridDate(TAppGridView* view, int row, int column, const QDate& date);
void SetGridMonth(TAppGridView* view, int row, int column, int year, int month);
void AddRemarkColumns(TAppGridView* view, int kindWidth);
void FillRemarks(TAppGridView* view, const QStringList& kinds, const QStringList& descriptions);
int FocusedGridRecord(TAppGridView* view);
int FocusedGridInteger(TAppGridView* view, int column);
bool LocateGridValue(TAppGridView* view, qint64 value, int column);
