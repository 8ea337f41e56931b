#pragma once
// Checks that make a window's picture a test and not only a file: every
// control shown is laid out inside its window with a size of its own, and the
// picture holds a drawing, not one flat colour.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace TestPictures {

namespace Detail {

// Controls a clerk reads or works with; layout boxes may be empty.
inline bool IsControl(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

inline void CollectProblems(const QWidget* window, const QWidget* parent, QStringList& problems)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent);
    for (const QObject* object : parent->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisibleTo(window))
            continue;
        // What a scroll area holds may reach past its viewport: that is what
        // the scroll bars are for.
        if (area && child == area->viewport())
            continue;
        const QRect rect(child->mapTo(window, QPoint(0, 0)), child->size());
        const QString what = QString::fromLatin1(child->metaObject()->className()) + QStringLiteral(" \"") +
                             child->objectName() + QStringLiteral("\"");
        if (IsControl(child) && child->size().isEmpty())
            problems << what + QStringLiteral(" has no size");
        if (!window->rect().contains(rect))
            problems << QStringLiteral("%1 at (%2,%3 %4x%5) lies outside its window of %6x%7")
                            .arg(what)
                            .arg(rect.x())
                            .arg(rect.y())
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(window->width())
                            .arg(window->height());
        CollectProblems(window, child, problems);
    }
}

inline QStringList LayoutProblems(const QWidget* window)
{
    QStringList problems;
    CollectProblems(window, window, problems);
    return problems;
}

}  // namespace Detail

// Every visible control of the window lies inside it and has a size. A busy
// machine may lay a window out late, so the check waits for it a while.
inline void ExpectControlsInside(const QWidget* window, const QString& name)
{
    ASSERT_FALSE(window->size().isEmpty()) << name.toStdString();
    static_cast<void>(QTest::qWaitFor([window] { return Detail::LayoutProblems(window).isEmpty(); }, 3000));
    for (const QString& problem : Detail::LayoutProblems(window))
        ADD_FAILURE() << name.toStdString() << ": " << problem.toStdString();
}

// The number of distinct colours of the picture (counting stops at `enough`).
inline int ColourCount(const QImage& image, int enough = 64)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < enough; ++y)
        for (int x = 0; x < image.width() && colours.size() < enough; ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// The picture has the window's size and more than a flat background.
inline void ExpectDrawn(const QPixmap& picture, const QWidget* window, const QString& name)
{
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), window->size()) << name.toStdString();
    EXPECT_GE(ColourCount(picture.toImage()), 3) << name.toStdString() << " is blank";
}

// Both checks on a window shown and grabbed. A window the test's small
// screen made smaller than its layout asks for gets that room first:
// what is checked is the layout, not the size of the test's screen.
inline QPixmap GrabChecked(QWidget* window, const QString& name)
{
    const QSize needed = window->size().expandedTo(window->minimumSizeHint()).expandedTo(window->sizeHint());
    if (needed != window->size()) {
        window->resize(needed);
        QCoreApplication::processEvents();
    }
    ExpectControlsInside(window, name);
    const QPixmap picture = window->grab();
    ExpectDrawn(picture, window, name);
    return picture;
}

// With PELVO_SCREENSHOT_DIR set (under xvfb-run), the window's picture is
// left there as name.png to be looked at; otherwise nothing happens.
inline void SaveForLooking(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("PELVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(100);
    window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

}  // namespace TestPictures
