#pragma once
// The report members of a transcript control: its report toggle opens the
// markup report in a full-screen pop-over (anchored at the toggle, above it
// and centred, not modal) and turning it off closes it; when the pop-over
// closes by whatever means the toggle is released and the pop-over forgotten.
#include "shell/mobile/uicomponents/HugeCallout.h"
#include "storage/Storage.h"

#include <QObject>
#include <QPointer>

#include "StenoMarkupSummary.h"

class MarkupReportSource;
class QAbstractButton;
class ShareSheet;


namespace brevaxis::overlays {


class MarkupReportOpener : public QObject {
    Q_OBJECT
public:
    // `report_btn` is a checkable button; `sheet` and `storage` are where the
    // reader's report is shared.
    MarkupReportOpener(QAbstractButton *report_btn, MarkupReportSource *source, ShareSheet *sheet,
                       const storage::Storage &storage, QObject *parent = nullptr);

    // The open report pop-over, or null.
    mobile::uicomponents::HugeCallout *co_MarkupWin() const { return m_window; }
    StenoMarkupSummary *summary() const { return m_summary; }
    void closeMarkupReport();

private:
    void open();

    QPointer<QAbstractButton> m_button;
    MarkupReportSource *m_source;
    ShareSheet *m_sheet;
    storage::Storage m_storage;
    QPointer<mobile::uicomponents::HugeCallout> m_window;
    QPointer<StenoMarkupSummary> m_summary;
};

} // namespace brevaxis::overlays
