#pragma once
// A 24-bit colour picker: a swatch button that opens the colour dialog.
#include <QToolButton>

namespace meetingboard {

class ColourPicker : public QToolButton {
    Q_OBJECT
public:
    explicit ColourPicker(QWidget *parent = nullptr);
    quint32 selectedColor() const { return m_rgb; }
    // Shows the colour; emits nothing.
    void setSelectedColor(quint32 rgb);
    // The user chose a colour: shows it and emits changed().
    void choose(quint32 rgb);

signals:
    void changed(quint32 rgb);

private:
    void openDialog();
    quint32 m_rgb = 0;
};

} // namespace meetingboard
