/*
 * Compacts a form's header: finds the logo, title and subtitle through the layout items, hides the
 * logo, caps the title's font and sets title and subtitle side by side. The subtitle goes through
 * CleanSubtitle, which cuts out the company text held in one shared string, and is hidden when
 * IsRedundantSubtitle finds nothing of its own left. That string has to be set before a form is
 * processed, as an empty one leaves the subtitle's text as it is.
 */
#include "ui/uAppFormHeader.h"

#include "ui/uAppLayout.h"
#include "ui/uAppScale.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

QString& HeaderCompanyText()
{
    static QString text;
    return text;
}

namespace {
bool IsSeparator(QChar c)
{
    // The en dash counts as well as the hyphen (the old code page had it at 150).
    return c == u',' || c == u'-' || c == u':' || c == u';' || c == QChar(0x2013) || c == QChar(150);
}
}  // namespace

// With the company "ABC", the name in "Firma: ABC - lista" is found at 7; the 7 characters of the
// prefix go too, leaving " - lista", and trimming the separators and raising the first letter
// gives "Lista". Just the first occurrence is removed.
QString CleanSubtitle(const QString& text)
{
    const QString company = HeaderCompanyText().trimmed();
    if (company.isEmpty())
        return text;
    int start = text.indexOf(company);
    if (start < 0)
        return text;
    int count = int(company.size());
    const QString prefix = QStringLiteral("Firma: ");
    if (start >= 7 && text.mid(start - 7, 7).compare(prefix, Qt::CaseInsensitive) == 0) {
        start -= 7;
        count += 7;
    }
    QString s = text;
    s.remove(start, count);
    s = s.trimmed();
    while (!s.isEmpty() && IsSeparator(s.front()))
        s = s.mid(1).trimmed();
    while (!s.isEmpty() && IsSeparator(s.back())) {
        s.chop(1);
        s = s.trimmed();
    }
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

bool IsRedundantSubtitle(const QString& text)
{
    const QString c = CleanSubtitle(text).trimmed();
    if (c.isEmpty())
        return true;
    const QString app = QApplication::applicationDisplayName();
    return (!app.isEmpty() && c.compare(app, Qt::CaseInsensitive) == 0)
           || c.compare(QStringLiteral("Qir Software"), Qt::CaseInsensitive) == 0;
}

bool ApplyFormHeader(QWidget* form)
{
    if (!form)
        return false;
    TAppLayoutItem* logo = form->findChild<TAppLayoutItem*>(QStringLiteral("liLogo"));
    if (!logo)
        logo = LayoutItemOf(form->findChild<QWidget*>(QStringLiteral("imgLogo")));
    // A form without a logo in a layout group is left untouched, title included.
    if (!logo || !logo->Group())
        return false;
    bool changed = false;
    if (!logo->isHidden()) {
        logo->hide();
        changed = true;
    }
    auto* title = form->findChild<QLabel*>(QStringLiteral("lblTitle"));
    TAppLayoutItem* titleItem = LayoutItemOf(title);
    if (!titleItem || !titleItem->Group())
        return changed;
    TAppLayoutGroup* group = titleItem->Group();
    TAppLayoutItem* subtitleItem = nullptr;
    for (TAppLayoutItem* it : group->Items())
        if (it != titleItem && qobject_cast<QLabel*>(it->Control())) {
            subtitleItem = it;
            break;
        }
    const int scale = FormWindowScale(form);
    // 13 points at scale 100, rounded to whole points: 125 gives (1625 + 50) / 100 = 16. A font
    // sized in pixels reports -1 points and is not touched.
    const int limit = std::max(8, (13 * scale + 50) / 100);
    QFont f = title->font();
    if (f.pointSizeF() > limit) {
        f.setPointSizeF(limit);
        title->setFont(f);
        changed = true;
    }
    if (group->Direction() != TAppLayoutDirection::ldHorizontal) {
        group->SetDirection(TAppLayoutDirection::ldHorizontal);
        changed = true;
    }
    if (titleItem->AlignHorz() != TAppAlignHorz::ahLeft) {
        titleItem->SetAlignHorz(TAppAlignHorz::ahLeft);
        changed = true;
    }
    if (titleItem->AlignVert() != TAppAlignVert::avBottom) {
        titleItem->SetAlignVert(TAppAlignVert::avBottom);
        changed = true;
    }
    if (subtitleItem) {
        auto* sub = static_cast<QLabel*>(subtitleItem->Control());
        if (subtitleItem->AlignHorz() != TAppAlignHorz::ahClient)
            subtitleItem->SetAlignHorz(TAppAlignHorz::ahClient);
        if (subtitleItem->AlignVert() != TAppAlignVert::avBottom)
            subtitleItem->SetAlignVert(TAppAlignVert::avBottom);
        // Both labels sit at the bottom, so their baselines differ by the difference in descent:
        // with 5 below the title's baseline and 3 below the subtitle's, the subtitle is lifted by
        // 2.
        const int offset = std::max(0, QFontMetrics(title->font()).descent() - QFontMetrics(sub->font()).descent());
        if (sub->contentsMargins().bottom() != offset)
            sub->setContentsMargins(0, 0, 0, offset);
        const QString cleaned = CleanSubtitle(sub->text());
        if (cleaned != sub->text()) {
            sub->setText(cleaned);
            changed = true;
        }
        const bool visible = !IsRedundantSubtitle(sub->text());
        // Equal values mean the current state is the opposite of the wanted one.
        if (subtitleItem->isHidden() == visible) {
            subtitleItem->setVisible(visible);
            changed = true;
        }
    }
    return changed;
}
