/*
 * Puts a search box into a layout group and passes its trimmed text to the registered views.
 * Typing only restarts a single-shot timer, while Enter, Esc and SetText go straight to Apply,
 * which also cancels the pending run. The box and the views are held through guarded pointers,
 * since either may be destroyed before this object.
 */
#include "ui/uAppGridSearch.h"

#include "ui/uAppKeyboard.h"

#include "base/uException.h"
#include "ui/uAppGrid.h"
#include "ui/uAppLayout.h"

#include <QKeyEvent>
#include <QLineEdit>

TAppGridSearch::TAppGridSearch(QObject* owner, TAppLayoutGroup* parent, const QList<TAppGridView*>& views, int width)
    : QObject(owner)
{
    if (!parent)
        throw Exception(QStringLiteral("Pole wyszukiwania wymaga grupy układu okna."));
    setObjectName(QStringLiteral("AppGridSearch"));
    FTimer.setSingleShot(true);
    FTimer.setInterval(DelayMs);
    connect(&FTimer, &QTimer::timeout, this, &TAppGridSearch::Apply);
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("edtSearch"));
    if (width > 0)
        edit->setFixedWidth(width);
    edit->setToolTip(QStringLiteral(
        "Fragment tekstu z dowolnej widocznej kolumny listy (bez wielkości liter); Enter - od razu, Esc - wyczyszczenie"));
    edit->setClearButtonEnabled(false);
    // What the list is searched for is no work of the clerk's to keep.
    edit->setProperty(kNotInputProperty, true);
    FEdit = edit;
    FEditGuard = edit;
    auto* item = new TAppLayoutItem(parent, edit, QStringLiteral("Szukaj:"), TAppAlignHorz::ahLeft,
                                    TAppAlignVert::avTop);
    parent->AddChild(item, TAppAlignHorz::ahLeft, TAppAlignVert::avTop);
    // Each change starts the wait anew: keystrokes at 0, 200 and 400 ms lead to one search at 700
    // ms.
    connect(edit, &QLineEdit::textChanged, this, [this] {
        FTimer.stop();
        FTimer.start();
    });
    // Without this a pending Apply could fire after the box is gone, read an empty text and clear
    // the search in the lists.
    connect(edit, &QObject::destroyed, this, [this] { FTimer.stop(); });
    edit->installEventFilter(this);
    for (TAppGridView* v : views)
        AddView(v);
}

TAppGridSearch::~TAppGridSearch()
{
    FTimer.stop();
    if (FEditGuard)
        FEdit->removeEventFilter(this);
}

QString TAppGridSearch::Text() const { return FEditGuard ? FEdit->text().trimmed() : QString(); }

// Setting a changed text starts the timer through textChanged; the direct Apply stops it again, so
// the lists are searched once, without the delay.
void TAppGridSearch::SetText(const QString& text)
{
    if (!FEditGuard)
        return;
    FEdit->setText(text);
    Apply();
}

// Null and already registered views are ignored. A view added while the box holds text is narrowed
// at once, not at the next keystroke.
void TAppGridSearch::AddView(TAppGridView* view)
{
    if (!view)
        return;
    for (const auto& v : FViews)
        if (v == view)
            return;
    FViews << QPointer<TAppGridView>(view);
    if (!Text().isEmpty()) {
        view->ExcludeCheckColumns();
        view->SetFindText(Text());
    }
}

void TAppGridSearch::Apply()
{
    FTimer.stop();
    const QString text = Text();
    for (const auto& v : FViews) {
        if (!v)
            continue;
        v->ExcludeCheckColumns();
        // Skips views that already have this text, for instance when Enter is pressed twice.
        if (v->FindText() != text)
            v->SetFindText(text);
    }
}

// Looks at direct children only, so a search box owned by a nested object is not found.
TAppGridSearch* TAppGridSearch::Find(QObject* owner)
{
    if (!owner)
        return nullptr;
    return owner->findChild<TAppGridSearch*>(QString(), Qt::FindDirectChildrenOnly);
}

bool TAppGridSearch::eventFilter(QObject* o, QEvent* e)
{
    if (o == FEdit && FEditGuard && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            Apply();
            return true;
        }
        // With an empty box Esc is not consumed and goes on to its usual handling.
        if (ke->key() == Qt::Key_Escape && !FEdit->text().isEmpty()) {
            FEdit->clear();
            Apply();
            return true;
        }
    }
    if (o == FEdit && FEditGuard && e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Keep Esc and Enter for the box while it has text, so a dialog
        // neither closes nor presses its default button.
        if ((ke->key() == Qt::Key_Escape && !FEdit->text().isEmpty()) || ke->key() == Qt::Key_Return
            || ke->key() == Qt::Key_Enter) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which the
            // branch above then handles. Enter is claimed even when the box is empty.
            e->accept();
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}
