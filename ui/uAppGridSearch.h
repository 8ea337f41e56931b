#pragma once
// The search box of list windows: narrows one or more lists to the rows in
// which a visible column contains the typed fragment (any letter case),
// 300 ms after the last keystroke; Enter applies at once, Esc clears.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLineEdit;
class TAppGridView;
class TAppLayoutGroup;

class TAppGridSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int DelayMs = 300;
    // Raises Exception when no layout group is given.
    TAppGridSearch(QObject* owner, TAppLayoutGroup* parent, const QList<TAppGridView*>& views, int width);
    ~TAppGridSearch() override;
    QLineEdit* Edit() const { return FEditGuard ? FEdit : nullptr; }
    QString Text() const;
    void SetText(const QString& text);
    void AddView(TAppGridView* view);
    void Apply();
    bool IsPending() const { return FTimer.isActive(); }
    static TAppGridSearch* Find(QObject* owner);
protected:
    bool eventFilter(QObject* o, QEvent* e) override;
private:
    QLineEdit* FEdit = nullptr;
    QPointer<QObject> FEditGuard;  // compared without a cast: the box may be half destroyed
    QList<QPointer<TAppGridView>> FViews;
    QTimer FTimer;
};
