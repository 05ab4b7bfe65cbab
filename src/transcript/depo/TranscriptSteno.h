#pragma once
// The transcript pane of the deposition screen: the transcript control fed
// by the media server (history, live line and the relay's line events while
// the user may receive the transcript; a notice row while not), saving to the
// device store and exporting through the share sheet from the pane.
#include "transcript/ui/StenoView.h"

#include "session/FMSEndpoint.h"

#include <QPointer>
#include <memory>

class FMSEndpoint;
class Steno;
class StenoServerFeed;
class TranscriptExport;
class TranscriptSaveFlow;
namespace brevaxis::overlays {
class TranscriptSaveRunner;
}

class TranscriptSteno : public StenoView {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("TranscriptSteno");

    TranscriptSteno();
    ~TranscriptSteno() override;

    Steno *stenoCtrl;
    bool skipEventListeners() const { return m_skip; }

    // The store id of this pane's copy; empty until the first save.
    QString s_TranscriptID() const;
    void saveTranscript() override;
    void onFullscreenClick() override;
    // Stores the rows now (its own copy when it has one).
    // Stores the rows under the transcript's id; false with `error` set
    // when the store refused.
    bool writeTranscriptToDisk(QString *error = nullptr);
    void closePopups();
    StenoServerFeed *feed() const { return m_feed; }
    brevaxis::overlays::TranscriptSaveRunner *saving() const { return m_saving.get(); }

protected:
    void viewAdded() override;
    void viewRemoved() override;

private:
    // Save and the three exports are offered only while the user holds the
    // export right; "EnableStenoExport"/"DisableStenoExport" follow it.
    bool exportAllowed() const;
    void applyExportRight();
    void feedOn();
    void feedOff();
    void stopListening();

    QPointer<FMSEndpoint> m_endpoint;
    bool m_skip = false;
    bool m_listening = false;
    StenoServerFeed *m_feed = nullptr;
    QPointer<QWidget> m_background; // the skin's piece, when the app has a skin
    std::unique_ptr<TranscriptSaveFlow> m_flow;
    std::unique_ptr<TranscriptExport> m_export;
    std::unique_ptr<brevaxis::overlays::TranscriptSaveRunner> m_saving;
};
