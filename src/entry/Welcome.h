#pragma once
// The first screen: join a remote deposition by its key (key step against the
// dashboard's "directLogin", the account's gateway lookup, the name step,
// "getAccount", then the deposition joiner), open the local connect form,
// open, delete and share saved transcripts, open the dashboard. One section
// shows at a time under the heading (the dashboard's is made when first
// opened); while a meeting-id link waits the screen
// shows only its wait area. The data-server row appears after a web-service
// fault or a failed lookup, and points the app at another data server.
//
// The last deposition key lives in the keychain ("lastDepoKey"), never in the
// saved settings or screen data.
#include "ui/Callout.h"
#include "ui/View.h"

#include <QDateTime>
#include <QPointer>
#include <array>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class EndpointFinder;

namespace entry {
class Dashboard;
}

namespace ui {
class BusyIndicator;
class ToggleSwitch;
}

namespace entry {

class Welcome : public ui::View {
    Q_OBJECT
public:
    static constexpr const char *kLocalConnectView = "BrevaxLocalConnect";
    // Whether a deposition's end date (the server's UTC text) has passed at
    // `now`; an empty or zero date means none was set, an unreadable one
    // counts as passed.
    static bool hasEnded(const amf::Value &end, const QDateTime &now);
    static constexpr const char *kViewerView = "ExhibitViewer";
    static constexpr int kFieldMaxWidth = 420;
    static constexpr const char *kReaderView = "TranscriptReader";
    static constexpr const char *kDataError =
        "Connection to the data server is not available. Please verify the network connection or enter an alternative "
        "data server address.";

    enum class BackMode { None, MainMenu, Dashboard };

    Welcome();
    ~Welcome() override;

    Q_INVOKABLE void resetDashboardPassword();
    Q_INVOKABLE void waitMode();

    // Controls, by the names the first screen is known by.
    QLabel *lbl_Heading;
    QLabel *img_Logo;
    QLabel *lbl_Version;
    ui::BusyIndicator *submit_busy;
    QPushButton *btn_Dashboard, *btn_Local, *btn_Remote, *btn_SavedDepos, *btn_SavedFiles;
    QLineEdit *yourToken_ti;
    QPushButton *submit_btn, *back_btn;
    QWidget *vg_Status;
    QLineEdit *dataServer_ti;
    ui::ToggleSwitch *dataSSL_ts;
    QLineEdit *yourName_ti;
    QPushButton *submitName_btn, *backName_btn;
    QWidget *vg_StatusName;
    QLabel *hg_EndedAlert;
    // The saved-deposition and saved-file sections' controls are made when
    // the section is first opened; null until then.
    QListWidget *li_Transcripts = nullptr;
    // The dashboard, made on first use (opening it makes it).
    Dashboard *dashboard();
    bool hasDashboard() const { return m_dashboard != nullptr; }
    QListWidget *li_SavedFiles = nullptr;
    QPushButton *backFiles_btn = nullptr, *openFile_btn = nullptr;
    QWidget *savedFiles = nullptr;
    QPushButton *backStored_btn = nullptr, *deleteStored_btn = nullptr, *loadStored_btn = nullptr;
    QWidget *savedDepos = nullptr;
    QWidget *vg_Wait;
    QWidget *mainFields, *mainMenu, *savedRow, *remote, *keyStep, *nameStep, *dataRow;

    bool isBusy() const { return m_busy; }
    BackMode backMode() const { return m_backMode; }
    // The status area's texts, in order.
    QStringList statusTexts(QWidget *area) const;

    void showMainMenu();
    void openRemote();
    void openSavedDepositions();
    void openDashboard();
    void openSavedFiles();
    void submitKey();
    void submitName();
    void back();

protected:
    void viewAdded() override;
    void viewRemoved() override;
    void resizeEvent(QResizeEvent *e) override;
    // The logo shows on the main menu of a screen at least 768 x 768.
    void updateLogo();

private:
    void build();
    void applyDashboardColours();
    void buildSavedDepositions();
    void buildSavedFiles();
    void hideSections();
    void openSection(QWidget *section, const QString &heading);
    void setBusy(bool busy);
    void addStatus(QWidget *area, const QString &text, int maxWidth = 0);
    void clearStatus(QWidget *area);
    void markError(QLineEdit *field, const QString &error);
    void keyAnswered(const amf::Value &answer);
    void accountAnswered(const amf::Value &account);
    void dataError();
    void refillTranscripts();
    void updateStoredButtons();
    void confirmDelete();
    void clearSkin();

    BackMode m_backMode = BackMode::None;
    bool m_busy = false;
    bool m_waiting = false;
    Dashboard *m_dashboard = nullptr;
    // The dashboard's colours (text, chrome stops) from the last plain skin.
    std::optional<std::array<amf::Value, 3>> m_dashboardColours;
    bool m_faultsHeard = false;
    std::unique_ptr<EndpointFinder> m_finder;
    QPointer<ui::Callout> m_confirm;
};

} // namespace entry
