/*
 * Builds a form whose result travels through the pop-over that holds it. Each radio button carries
 * its own result value, choice() reads it from the checked one, and OK hands it to close().
 * setCaller() must come first, as OK and Cancel do nothing without a caller. The typed title is
 * not in the result; it stays in ti_TranscriptTitle.
 */
#include "SaveTranscript.h"

#include "transcript/TranscriptSaveFlow.h"
#include "ui/Popup.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brevaxis::overlays {

SaveTranscript::SaveTranscript(QWidget *parent) : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 20);
    col->addWidget(new QLabel(QStringLiteral("Transcript title"), this));
    ti_TranscriptTitle = new QLineEdit(this);
    ti_TranscriptTitle->setObjectName(QStringLiteral("ti_TranscriptTitle"));
    col->addWidget(ti_TranscriptTitle);

    m_choices = new QButtonGroup(this);
    // The value rides on the button as a property, so choice() needs no table from button to
    // value. No button is checked here, so the form starts with nothing chosen.
    const auto addChoice = [&](const QString &name, const QString &label, const QString &value) {
        auto *rb = new QRadioButton(label, this);
        rb->setObjectName(name);
        rb->setProperty("choice", value);
        m_choices->addButton(rb);
        col->addWidget(rb);
        return rb;
    };
    saveNow_rb = addChoice(QStringLiteral("saveNow_rb"), QStringLiteral("Save on this device"), TranscriptSaveFlow::SAVE);
    exportHTML_rb = addChoice(QStringLiteral("exportHTML_rb"), QStringLiteral("Export as HTML"), TranscriptSaveFlow::EXPORT_HTML);
    exportPTF_rb = addChoice(QStringLiteral("exportPTF_rb"), QStringLiteral("Export as PTF"), TranscriptSaveFlow::EXPORT_PTF);
    exportRTF_rb = addChoice(QStringLiteral("exportRTF_rb"), QStringLiteral("Export as RTF"), TranscriptSaveFlow::EXPORT_RTF);

    auto *row = new QHBoxLayout;
    ok_btn = new QPushButton(QStringLiteral("OK"), this);
    ok_btn->setObjectName(QStringLiteral("ok_btn"));
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_btn->setObjectName(QStringLiteral("cancel_btn"));
    row->addWidget(ok_btn);
    row->addWidget(cancel_btn);
    col->addLayout(row);

    connect(ok_btn, &QPushButton::clicked, this, [this] {
        if (m_caller) {
            const QString value = choice();
            m_caller->close(true, value.isEmpty() ? amf::Value() : amf::Value(value));
        }
    });
    connect(cancel_btn, &QPushButton::clicked, this, [this] {
        if (m_caller) {
            m_caller->close(false);
        }
    });
}

QString SaveTranscript::choice() const
{
    QAbstractButton *checked = m_choices->checkedButton();
    // Hiding a button does not uncheck it, so a hidden pick is ruled out here: pick Save, call
    // setAllowSave(false), and the result is "". isHidden() concerns the button itself, so a pick
    // counts even while the whole form is off screen.
    return checked && !checked->isHidden() ? checked->property("choice").toString() : QString();
}

void SaveTranscript::setAllowSave(bool allow)
{
    saveNow_rb->setVisible(allow);
}

void SaveTranscript::setAllowExport(bool allow)
{
    exportHTML_rb->setVisible(allow);
    exportPTF_rb->setVisible(allow);
    exportRTF_rb->setVisible(allow);
}

} // namespace brevaxis::overlays
