#pragma once
// A bar of two rectangles: rect_Outer the whole bar, rect_Inner the part
// done, whose width is a percentage of the bar's width. setProgress takes
// the current and the total amount; a total of 0 fills the bar. The value is
// not clamped. barColor ("0x" text, default "0x000000") fills the inner part.
#include <QFrame>

namespace kv3::components {

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    QFrame *rect_Outer;
    QFrame *rect_Inner;

    void setProgress(double current, double total);
    double percent() const { return m_percent; }

    QString barColor() const { return m_barColor; }
    void setBarColor(const QString &color);

    QSize sizeHint() const override { return {200, 58}; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutBar();
    double m_percent = 0;
    QString m_barColor = QStringLiteral("0x000000");
};

} // namespace kv3::components
