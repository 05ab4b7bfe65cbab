/*
 * Paints an action bar's background by watching the bar's events. Attaching installs the object as
 * an event filter; on each paint event it reads the bar's styles, builds the gradient and fills
 * the rectangle between the insets. The styles are read again at every paint, so no colour is
 * cached here.
 */
#include "SolidActionBarSkin.h"

#include "ui/ActionBar.h"
#include "ui/StyleValue.h"

#include <QEvent>
#include <QPainter>

int SolidActionBarSkin::inset(int dpi)
{
    switch (dpi) {
    case 320:
        return 2;
    case 480:
        return 3;
    case 640:
        return 4;
    default:
        return 1;
    }
}

QLinearGradient SolidActionBarSkin::gradient(const QSize &barSize, const QColor &first, const QColor &second,
                                             double alpha, int dpi)
{
    // For a bar 100 high at 320 dpi the inset is 2 and the box is 96 high. The gradient then runs
    // from y 0 to 96, while the fill covers 96 rows starting at y 2.
    const int boxHeight = barSize.height() - 2 * inset(dpi);
    QLinearGradient g(0, 0, 0, boxHeight);
    QColor a = first, b = second;
    a.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    b.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    g.setColorAt(0, a);
    // In a 96 high box the second colour is reached at about y 30; the equal stop at 1 keeps it
    // flat from there down.
    g.setColorAt(kSecondStop, b);
    g.setColorAt(1, b);
    return g;
}

void SolidActionBarSkin::paint(QPainter &painter, const QSize &barSize, const QColor &first, const QColor &second,
                               double alpha, int dpi)
{
    const int in = inset(dpi);
    painter.fillRect(QRect(0, in, barSize.width(), barSize.height() - 2 * in),
                     gradient(barSize, first, second, alpha, dpi));
}

void SolidActionBarSkin::paint(QPainter &painter, const ui::ActionBar &bar, int dpi)
{
    const auto first = ui::colorFromValue(bar.style(QStringLiteral("chromeColor")));
    if (!first)
        return;
    // A missing second colour falls back to the first, which gives a plain fill.
    const auto second = ui::colorFromValue(bar.style(QStringLiteral("chromeColorTwo")));
    const amf::Value alpha = bar.style(QStringLiteral("backgroundAlpha"));
    paint(painter, bar.size(), *first, second.value_or(*first), alpha.isNumber() ? alpha.toDouble() : 1.0, dpi);
}

SolidActionBarSkin *SolidActionBarSkin::attach(ui::ActionBar *bar, int dpi)
{
    return new SolidActionBarSkin(bar, dpi);
}

SolidActionBarSkin::SolidActionBarSkin(ui::ActionBar *bar, int dpi) : QObject(bar), m_dpi(dpi)
{
    bar->installEventFilter(this);
    bar->update();
}

bool SolidActionBarSkin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // The cast holds because the constructor installs this filter on an action bar only.
        auto *bar = static_cast<ui::ActionBar *>(watched);
        QPainter painter(bar);
        paint(painter, *bar, m_dpi);
        return true; // the bar's own paint handler draws nothing more
    }
    return QObject::eventFilter(watched, event);
}
