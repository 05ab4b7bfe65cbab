/*
 * Ties a button's checked state to the life of one report pop-over. The toggled signal opens or
 * closes the window, and the window's closed signal releases the button, so the two handlers set
 * each other off and rely on m_window to end the loop.
 */
#include "MarkupReportOpener.h"

#include "MarkupReportSource.h"
#include "StenoMarkupSummary.h"
#include "shell/mobile/uicomponents/HugeCallout.h"

#include <QAbstractButton>

namespace brevaxis::overlays {

MarkupReportOpener::MarkupReportOpener(QAbstractButton *report_btn, MarkupReportSource *source, ShareSheet *sheet,
                                       const storage::Storage &storage, QObject *parent)
    : QObject(parent), m_button(report_btn), m_source(source), m_sheet(sheet), m_storage(storage)
{
    m_button->setCheckable(true);
    connect(m_button, &QAbstractButton::toggled, this, [this](bool on) {
        if (on) {
            open();
        } else {
            closeMarkupReport();
        }
    });
}

void MarkupReportOpener::open()
{
    if (m_window) {
        return;
    }
    m_window = new mobile::uicomponents::HugeCallout;
    m_summary = new StenoMarkupSummary(m_source, m_sheet, m_storage);
    // The records go in before open(), since the summary builds its text when it is first shown.
    m_summary->setMarkupDetails(m_source->getStenoMarkupDetails(m_source->linesBefore(), m_source->linesAfter()));
    m_summary->setCaller(m_window);
    m_window->setContent(m_summary);
    m_window->setHorizontalPosition(ui::CalloutPosition::Middle);
    m_window->setVerticalPosition(ui::CalloutPosition::Before);
    connect(m_window, &ui::Popup::closed, this, [this] {
        // Forgotten first: setChecked(false) fires toggled, and closeMarkupReport() then finds no
        // window and does nothing.
        m_window = nullptr;
        m_summary = nullptr;
        if (m_button && m_button->isChecked()) {
            m_button->setChecked(false);
        }
    });
    m_window->open(m_button, false);
}

void MarkupReportOpener::closeMarkupReport()
{
    if (m_window) {
        m_window->close(false);
    }
}

} // namespace brevaxis::overlays
