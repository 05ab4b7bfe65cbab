#pragma once
// The save dialog: a title field and one choice among storing the transcript
// on the device and exporting it as HTML, PTF or RTF. OK closes its pop-over
// with commit and the chosen value ("save", "exportHTML", "exportPTF",
// "exportRTF"; none when nothing is chosen); Cancel closes it without commit.
#include "ui/Popup.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;


namespace brevaxis::overlays {

class SaveTranscript : public QWidget {
    Q_OBJECT
public:
    explicit SaveTranscript(QWidget *parent = nullptr);

    void setCaller(ui::Popup *caller) { m_caller = caller; }
    void setAllowSave(bool allow);
    void setAllowExport(bool allow);
    // The selected choice's value, "" for none.
    QString choice() const;

    QLineEdit *ti_TranscriptTitle;
    QRadioButton *saveNow_rb;
    QRadioButton *exportHTML_rb;
    QRadioButton *exportPTF_rb;
    QRadioButton *exportRTF_rb;
    QPushButton *ok_btn;
    QPushButton *cancel_btn;

private:
    QButtonGroup *m_choices;
    QPointer<ui::Popup> m_caller;
};

} // namespace brevaxis::overlays
