#pragma once
// The panel of the main window's status bar that shows the status of the
// active tab. A message longer than the panel ends in "… więcej"; a click on
// it opens the whole message in the program's message window, so that no
// advice at the end of a message is lost. The panel never widens the window.

#include <QLabel>

class TAppStatusPanel : public QLabel {
    Q_OBJECT
public:
    explicit TAppStatusPanel(QWidget* parent = nullptr);
    void SetMessage(const QString& text, bool isError);
    bool IsError() const { return FError; }
    // The whole message does not fit the panel.
    bool IsCut() const;
    // Opens the whole message (as an error when it is one).
    void ShowWhole() const;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QString MoreText() const;
    void UpdateCursor();
    bool FError = false;
};
