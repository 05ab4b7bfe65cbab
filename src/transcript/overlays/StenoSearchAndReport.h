#pragma once
// The keyword search and the markup report of a transcript control: the
// search panel beside its list (opened and closed by the tool row's
// `keySearch_btn`), the report opened by `report_btn`, and the control's
// `linesBefore` / `linesAfter` (read from the user settings "i_LinesBefore"
// and "i_LinesAfter" when made, stored there by each report).
//
// The keyword index follows the control's rows: an inserted row is indexed
// at its place and the rows below move down, a removed row is un-indexed and
// the rows below move up, a changed row (a replace, the live text) is
// indexed anew, a cleared list drops the index (built again at once while
// the panel is open). The panel builds the index in steps and keeps it
// right meanwhile.
#include "KeywordSearchHost.h"
#include "KeywordSearchPanel.h"
#include "MarkupReportOpener.h"
#include "MarkupReportSource.h"

#include <QObject>
#include <QPointer>
#include <memory>

class Steno;

namespace brevaxis::overlays {

class StenoSearchAndReport : public QObject, public KeywordSearchHost, public MarkupReportSource {
    Q_OBJECT
public:
    // Attaches to `steno` and lives as long as it does.
    explicit StenoSearchAndReport(Steno *steno);
    // The one attached to `steno`, or null.
    static StenoSearchAndReport *of(const Steno *steno);

    KeywordSearchPanel *search_vb() const { return m_panel; }
    MarkupReportOpener *report() const { return m_report.get(); }
    ui::Popup *co_MarkupWin() const { return m_report ? m_report->co_MarkupWin() : nullptr; }
    void closeMarkupReport();

    int i_linesBefore = 0;
    int i_linesAfter = 0;

    // KeywordSearchHost
    int searchRowCount() const override;
    const MobileLineObject &searchRow(int row) const override;
    void setSearchResult(int row, bool on) override;
    void clearSearchResults() override;
    void showRow(int row) override;

    // MarkupReportSource
    QList<MarkupRecord> getStenoMarkupDetails(int linesBefore, int linesAfter) override;
    int linesBefore() const override { return i_linesBefore; }
    int linesAfter() const override { return i_linesAfter; }
    void clearAllHighlights() override;
    bool sharesReport() const override;

private:
    void reset();

    Steno *m_steno;
    KeywordSearchPanel *m_panel;
    std::unique_ptr<MarkupReportOpener> m_report;
};

} // namespace brevaxis::overlays
