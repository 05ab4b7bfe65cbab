#pragma once
// Saving and restoring the screen stack (each screen's class name and data)
// and named properties across runs, as one AMF3 object in one file of the
// storage layer (atomic replace). The state is saved when the application
// leaves the foreground, when it is about to quit, and on request
// (requestSave: coalesced to one save on the next turn of the event loop), so
// that a change is on the device before a crash can lose it. While requested
// saves are held (the app's start, until its first screen is painted) a
// request only marks the state as changed; the release saves it on the next
// turn, and a save on quit or on leaving the foreground still writes at once.
//
// A saved file that cannot be decoded is moved aside by the storage layer and
// reported through restoreFailed(); the app then starts as on a first run.
#include "amf/AmfValue.h"
#include "base/Expected.h"
#include "ui/ViewNavigator.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace storage {
class Storage;
}

namespace ui {

class SavedState : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kFileName = "ViewState.dat";

    // `store` must outlive this object.
    SavedState(storage::Storage *store, ViewNavigator *navigator, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }

    // Named properties saved with the stack.
    amf::Value property(const QString &name) const { return m_properties.value(name); }
    bool hasProperty(const QString &name) const { return m_properties.contains(name); }
    void setProperty(const QString &name, const amf::Value &value) { m_properties.insert(name, value); }
    void removeProperty(const QString &name) { m_properties.remove(name); }

    // Reads the saved file: properties replaced, stack restored onto the
    // navigator. Returns whether a saved stack was found and applied (false on
    // a first run, a corrupt file or an empty saved stack).
    bool restore();
    // Writes the state now. aboutToSave() runs first so owners can put their
    // records into the properties.
    base::Status save();
    void requestSave();
    // Requested saves wait while held; releasing saves what was requested.
    void holdRequestedSaves();
    void releaseRequestedSaves();
    bool requestedSavesHeld() const { return m_held; }
    bool savePending() const { return m_savePending; }

    // Watches the application: saves when it leaves the foreground or quits.
    void watchApplication();

    // Applied to every property and every screen's data on its way to the
    // file, so an owner can keep secrets out of what lands on the device.
    using Scrubber = std::function<amf::Value(const amf::Value &)>;
    void setScrubber(Scrubber scrubber) { m_scrubber = std::move(scrubber); }

signals:
    void aboutToSave();
    // The saved properties are in place; the stack is restored next, so the
    // owners can take their records before any restored screen is made.
    void propertiesRestored();
    void restored();
    void restoreFailed(const QString &message);
    void saveFailed(const QString &message);

private:
    void scheduleSave();

    storage::Storage *m_store;
    QPointer<ViewNavigator> m_navigator;
    QHash<QString, amf::Value> m_properties;
    bool m_enabled = true;
    bool m_savePending = false;
    bool m_held = false;
    Scrubber m_scrubber;
};

} // namespace ui
