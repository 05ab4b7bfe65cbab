#pragma once
// The stamp bar: the board's only option bar on the phone. It holds the
// sixteen stamp pictures from which every stamp is drawn, a row of stamp
// buttons (the chosen stamp's index is the shape's "type"), the "Fill"
// switch and a colour picker ("fillColor", -1 while the switch is off).
#include "WhiteboardMenuBar.h"

class QButtonGroup;
class QToolButton;

namespace meetingboard {

class ColourPicker;
class Graphics;

class _menuBrideStamps : public WhiteboardMenuBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    explicit _menuBrideStamps(QWidget *parent = nullptr);

    // The picture of that index (0 .. 15), or null.
    const Graphics *getStampAsset(int index) const;

    Value getValue(const QString &name) const override;
    void setValue(const QString &name, const Value &value) override;

    bool fillOn() const { return m_fillOn; }
    int selectedIndex() const { return m_index; }
    bool controlsBuilt() const { return m_built; }
    // The controls (null until the bar was first shown).
    QToolButton *stampButton(int index) const;
    QToolButton *fillButton() const { return m_fill; }
    ColourPicker *colourPicker() const { return m_picker; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void showState();
    void onStampClicked(int index);
    void onFillPressed();
    void onColourChosen(quint32 rgb);

    bool m_built = false;
    bool m_fillOn = true;
    quint32 m_colour = 0;
    int m_index = 0;
    QButtonGroup *m_stamps = nullptr;
    QToolButton *m_fill = nullptr;
    ColourPicker *m_picker = nullptr;
};

} // namespace meetingboard
