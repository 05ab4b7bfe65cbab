#pragma once
// The content of a Yes/No question: a vertical group with the question label
// (lbl_Message, created with the component) and a row of two buttons, Yes then
// No. The asking screen puts it into a callout anchored at the button that
// asked and hands it that callout (setCaller); answering closes the callout
// with commit true and the data "Yes" or "No".
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace ui {
class Callout;
}

namespace brevaxis::overlays {

class QuestionPopup : public QWidget {
    Q_OBJECT
public:
    explicit QuestionPopup(QWidget *parent = nullptr);

    void setCaller(ui::Callout *callout) { m_caller = callout; }
    ui::Callout *caller() const { return m_caller; }

    QLabel *lbl_Message;
    QPushButton *btn_Yes;
    QPushButton *btn_No;
    int i_ScreenWidth = 1024;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void answer(const QString &data);
    QPointer<ui::Callout> m_caller;
    bool m_created = false;
};

} // namespace brevaxis::overlays
