#pragma once
// The small dialog of the markup report in which the user picks the number
// of lines before and after each run of marked rows. OK closes its pop-over
// with commit and {"linesBefore", "linesAfter"} (the chosen texts); Cancel
// closes it without commit.
#include "ui/Popup.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace ui {
class SpinnerList;
}

namespace brevaxis::overlays {

class StenoMarkupSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 10;

    explicit StenoMarkupSettings(QWidget *parent = nullptr);

    void setCaller(ui::Popup *caller) { m_caller = caller; }
    void setDefaultLinesBefore(int n);
    void setDefaultLinesAfter(int n);
    int defaultLinesBefore() const { return m_before; }
    int defaultLinesAfter() const { return m_after; }

    // "0" to "10".
    static const QStringList &ac_Ten();

    ui::SpinnerList *sl_LinesBefore;
    ui::SpinnerList *sl_LinesAfter;
    QPushButton *btn_OK;
    QPushButton *btn_Cancel;

private:
    static void select(ui::SpinnerList *list, int n);
    QPointer<ui::Popup> m_caller;
    qint32 m_before = 0;
    qint32 m_after = 0;
};

} // namespace brevaxis::overlays
