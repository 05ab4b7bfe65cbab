#pragma once
// The live exhibit panel ("com.brevaxis.components.Exhibits"): the running
// exhibit's pages under the shared markup, in the deposition screen while
// the exhibit runs. The deposition screen makes it, loads it with the
// endpoint's current exhibit record and unloads it when the exhibit ends.
//
// The canvas and its data manager come from LiveMarkupFactory; every tool
// change of the canvas (the buttons', and the canvas's own switches to the
// select tool) reaches the two tool-ready handlers synchronously, in order:
// the settings page first, then the scroll-mode handling.
//
// Files: Exhibits.cpp (layout, loading, rights, unloading),
// ExhibitsTools.cpp (tool box, scroll mode, settings, selection, editing),
// ExhibitsPages.cpp (page list, page changes, zoom),
// ExhibitsActions.cpp (the controller's Stop, Stamp and Submit).
//
// Safe forms: Stop, Stamp and Submit act only for the exhibit's controller
// (the endpoint's current record says so); Submit takes the deposition's
// domain and key on every Submit and shows its outcome to the controller.
#include "LiveMarkup.h"
#include "amf/AmfValue.h"
#include "transcript/depo/DepoExhibitPanel.h"
#include "ui/View.h"

#include <QPointer>
#include <memory>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class ExhibitFileTransfer;
class FMSEndpoint;
class StageView;

namespace markup {
class Container;
class Stage;
class LineMenu;
class PencilMenu;
class SettingsBar;
class StampMenu;
class StandardMenu;
class TextMenu;
}
namespace ui {
class Callout;
class SpinnerList;
}

class Exhibits : public ui::View, public DepoExhibitPanel {
    Q_OBJECT
public:
    static inline const QString NO_TOOL = QStringLiteral("no_tool");
    static inline const QString SCROLL_TOOL = QStringLiteral("scrollTool");
    static inline const QString STAMP_TOOL = QStringLiteral("exhibitStamp");
    static constexpr double kMaxScale = 4;
    static constexpr double kMinScale = 0.25;

    Exhibits();
    ~Exhibits() override;

    void loadExhibit(const amf::Value &exhibit) override;
    void unloadExhibit() override;
    void stopExhibit() override;
    void stampExhibit() override;
    void submitExhibit() override;

    // The meeting's endpoint is the application's unless one is set here
    // first (a second participant in one process, in tests).
    void setEndpoint(FMSEndpoint *endpoint);

    bool canEdit() const { return b_CanEdit; }
    void setCanEdit(bool on);
    double loadingPercent() const;
    void setLoadingPercent(double percent);

    // Handlers, by what causes them (tests call them in the order the
    // platform would).
    void toolButtonPressed(const QString &tool);
    void scrollButtonPressed();
    void deleteButtonPressed();
    void handleToolChange(const QString &tool);
    void canvasPressed();
    void stageReleased();
    void pinch(double scaleX, double scaleY);
    void togglePageList();
    void closePageList();
    void pageChosen(int index);

    // The stamp settings handed to the canvas (stored preferences or the
    // defaults, with the exhibit's name, the witness and the date).
    static QVariantMap stampSettings(const amf::Value &stored, const QString &title, const QString &witness,
                                     const QDate &today);
    // The render file name and extension rules.
    static QString renderFileName(const QString &title);
    static QString renderExtension(const QString &fileName);
    static inline const QStringList kStampKeys{QStringLiteral("borderThickness"), QStringLiteral("fontFamily"),
                                               QStringLiteral("fontColor"),       QStringLiteral("borderColor"),
                                               QStringLiteral("fillColor"),       QStringLiteral("borderAlpha"),
                                               QStringLiteral("fillAlpha"),       QStringLiteral("exhibitHeading"),
                                               QStringLiteral("exhibitInitials")};

    // State, by the names the panel is known by.
    LiveCanvas *o_Whiteboard() const { return m_canvas.get(); }
    LiveMarkupData *o_WhiteboardDataMgr() const { return m_data.get(); }
    amf::Value o_FileDetails = amf::Value::record();
    bool b_CanEdit = false;
    bool b_IsEditing = false;
    bool b_Scrolling = true;
    bool b_ShowPages = true;
    int i_menuStackRight = 15;
    QString s_lastTool = QStringLiteral("noneSet");
    bool b_toolsShown = true;
    bool b_ExhibitLoaded = true;
    QPointer<ui::Callout> co_Pages;
    QPointer<ui::SpinnerList> sp_Pages;
    ExhibitFileTransfer *o_ExhibitTransfer = nullptr;
    // The last outcome of Submit shown to the controller.
    QString lastSubmitMessage() const { return m_submitMessage; }

    QWidget *toolbox_tg, *pageNav_hg, *loadingOverlay_hb;
    QPushButton *scroll_btn, *select_btn, *line_btn, *pencil_btn, *text_btn, *circle_btn, *rect_btn, *delete_btn, *page_btn;
    QStackedWidget *menuStack_vs;
    QWidget *select_hb, *line_hb, *pencil_hb, *text_hb, *circle_hb, *rect_hb, *stamp_hb;
    markup::LineMenu *lineMenu_hb;
    markup::PencilMenu *pencilMenu_hb;
    markup::TextMenu *textMenu_hb;
    markup::StandardMenu *circleMenu_hb, *rectMenu_hb;
    markup::StampMenu *stampMenu_hb;
    QScrollArea *wboardScroller_sr;
    StageView *stageView;
    std::shared_ptr<markup::Container> whiteboardArea_ca;
    QProgressBar *loadingBar;
    // Says that the page's picture did not load; the markup stays usable.
    QLabel *lbl_PageError;

    QList<QPushButton *> toolButtons() const;
    QWidget *page(const QString &name) const;
    markup::SettingsBar *menuOf(const QString &page) const;
    QString shownPage() const;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void build();
    QWidget *addPage(const QString &name, markup::SettingsBar *bar);
    void preset(const QString &tool, const QVariantMap &values);
    void enterScrollMode();
    void leaveScrollMode();
    void toolReadyPage();
    void toolReadyScroll();
    void shapeSelected();
    void shapeGesture();
    void settingsChanged(markup::SettingsBar *bar);
    void pageChanged();
    void showPage(const QString &name);
    void placeMenuStack();
    void applyRights(const amf::Value &record);
    void fitArea();
    void closeExhibitOptions();
    void submitOutcome(const QString &message, bool error);
    FMSEndpoint *endpoint() const;

    std::unique_ptr<markup::Stage> m_stage;
    std::unique_ptr<LiveCanvas> m_canvas;
    std::unique_ptr<LiveMarkupData> m_data;
    QPointer<FMSEndpoint> m_endpoint;
    bool m_initialised = false;
    bool m_transferHeard = false;
    QString m_submitMessage;
};
