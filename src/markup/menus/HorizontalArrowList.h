#pragma once
// The arrow picker of the line bar: three toggle buttons (no, one and two
// arrow heads). Collapsed it shows one, the user's last choice; a tap on it
// shows all three; a tap on one of them then collapses to it and announces
// its count. Setting the count from code only stores it.
#include <QToolButton>
#include <QWidget>

namespace markup {

class HorizontalArrowList : public QWidget {
    Q_OBJECT
public:
    static inline const QString ARROWS_CHANGED = QStringLiteral("arrowsChanged");

    explicit HorizontalArrowList(QWidget *parent = nullptr);
    int32_t arrows() const { return i_Arrows; }
    void setArrows(int32_t count) { i_Arrows = count; }
    bool showAll() const { return b_ShowAll; }
    // arrowNone_tb, arrowOne_tb, arrowTwo_tb.
    QToolButton *button(int count) const { return m_buttons.value(count); }

signals:
    void arrowsChanged(int32_t count);

private:
    void tapped(int count);

    int32_t i_Arrows = 0;
    bool b_ShowAll = false;
    QList<QToolButton *> m_buttons;
};

} // namespace markup
