#pragma once
// A button of an action bar that shows a picture (BarIcons) in place of its
// text: the text stays the button's (tests and code read it, a screen changes
// it for a state, "Mic on" / "Mic off") and is its tooltip and accessible
// name. The picture follows the text through `pictureFor`, so a state shows
// at a glance; it is drawn in the bar's text colour.
#include <QPushButton>
#include <functional>

namespace ui {

class BarButton : public QPushButton {
    Q_OBJECT
public:
    // The picture's name for the button's text now.
    using PictureFor = std::function<QString(const QString &text)>;

    BarButton(const QString &text, PictureFor pictureFor, QWidget *parent = nullptr);
    // One picture whatever the text.
    BarButton(const QString &text, const QString &picture, QWidget *parent = nullptr);

    QString pictureName() const { return m_pictureFor ? m_pictureFor(text()) : QString(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    PictureFor m_pictureFor;
};

} // namespace ui
