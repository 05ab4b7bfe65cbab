#pragma once
// The action bar's two-colour background: a vertical gradient from the styles
// "chromeColor" (top) to "chromeColorTwo" (from 80/255 of the way down), both
// at the opacity "backgroundAlpha" (1 when unset). It fills the bar less an
// inset band at the top and at the bottom; the gradient box has the filled
// rectangle's size but starts at the top of the bar.
#include <QColor>
#include <QLinearGradient>
#include <QObject>
#include <QSize>

class QPainter;
namespace ui {
class ActionBar;
}

class SolidActionBarSkin : public QObject {
    Q_OBJECT
public:
    // The density the application is laid out at.
    static constexpr int kApplicationDpi = 320;
    static constexpr double kSecondStop = 80.0 / 255.0;

    // 1 pixel; 2 at 320 dpi, 3 at 480, 4 at 640.
    static int inset(int dpi);
    static QLinearGradient gradient(const QSize &barSize, const QColor &first, const QColor &second, double alpha,
                                    int dpi = kApplicationDpi);
    static void paint(QPainter &painter, const QSize &barSize, const QColor &first, const QColor &second,
                      double alpha, int dpi = kApplicationDpi);
    // Paints from the bar's styles; nothing when "chromeColor" holds no colour.
    static void paint(QPainter &painter, const ui::ActionBar &bar, int dpi = kApplicationDpi);

    // Draws `bar`'s background with this skin from now on, over what the bar
    // draws itself. The skin is a child of the bar.
    static SolidActionBarSkin *attach(ui::ActionBar *bar, int dpi = kApplicationDpi);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SolidActionBarSkin(ui::ActionBar *bar, int dpi);
    int m_dpi;
};
