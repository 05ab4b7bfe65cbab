/*
 * Builds one root record from the navigator's screens and the named properties, and takes it apart
 * again under the same keys. Requests meet in m_savePending: requestSave() sets it, scheduleSave()
 * defers the write, and each save() clears it, so a deferred turn that finds it cleared writes
 * nothing. Owners get a signal on either side: before the properties are read for saving, and
 * after they are restored but before the stack is.
 */
#include "SavedState.h"

#include "ViewNavigator.h"
#include "clock/Clock.h"
#include "storage/Storage.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace ui {

namespace {
// These keys are the layout of the file: with one changed, restore() no longer finds what an
// earlier run saved under it.
const QString kViews = QStringLiteral("views");
const QString kProperties = QStringLiteral("properties");
const QString kClassName = QStringLiteral("className");
const QString kData = QStringLiteral("data");
}

SavedState::SavedState(storage::Storage *store, ViewNavigator *navigator, QObject *parent)
    : QObject(parent), m_store(store), m_navigator(navigator)
{
}

bool SavedState::restore()
{
    if (!m_enabled)
        return false;
    const storage::ObjectRead read = m_store->readObject(QString::fromLatin1(kFileName));
    // A missing file is a normal first run, so it is not reported as a failure.
    if (read.state == storage::ObjectRead::State::Missing)
        return false;
    if (!read.ok()) {
        QString msg = QStringLiteral("Saved screens and settings could not be read (%1)").arg(read.error);
        if (!read.corruptCopy.isEmpty())
            msg += QStringLiteral("; the file was kept as %1").arg(read.corruptCopy);
        emit restoreFailed(msg);
        return false;
    }
    const amf::Value &root = read.value;
    // Properties set before restore() are dropped, even those the file does not hold.
    m_properties.clear();
    const amf::Value &props = root.get(kProperties);
    for (const auto &m : props.members())
        m_properties.insert(m.first, m.second);
    emit propertiesRestored();

    QList<ViewEntry> entries;
    for (const amf::Value &v : root.get(kViews).items()) {
        const QString name = v.get(kClassName).toString();
        if (!name.isEmpty())
            entries.append({name, v.get(kData)});
    }
    bool applied = false;
    if (m_navigator && !entries.isEmpty()) {
        m_navigator->restore(entries);
        // Judged by what the navigator holds afterwards, not by how many entries the file had.
        applied = m_navigator->length() > 0;
    }
    emit restored();
    return applied;
}

base::Status SavedState::save()
{
    // Cleared before aboutToSave(), so a request made by one of its slots counts as new and gets a
    // save of its own.
    m_savePending = false;
    if (!m_enabled)
        return base::Status::success();
    emit aboutToSave();
    const auto scrub = [this](const amf::Value &v) { return m_scrubber ? m_scrubber(v) : v; };
    amf::Value views = amf::Value::list();
    if (m_navigator) {
        for (const ViewEntry &e : m_navigator->entries())
            views.append(amf::Value::record({{kClassName, e.className}, {kData, scrub(e.data)}}));
    }
    amf::Value props = amf::Value::record();
    // A QHash has no stable order; sorting writes the same properties in the same order each time.
    QStringList names = m_properties.keys();
    names.sort();
    for (const QString &n : names)
        props.set(n, scrub(m_properties.value(n)));
    const amf::Value root = amf::Value::record({{kViews, views}, {kProperties, props}});
    base::Status st = m_store->writeObject(QString::fromLatin1(kFileName), root);
    if (!st)
        emit saveFailed(st.error());
    return st;
}

void SavedState::requestSave()
{
    if (m_savePending || !m_enabled)
        return;
    m_savePending = true;
    if (!m_held)
        scheduleSave();
}

void SavedState::scheduleSave()
{
    // Both flags are checked again when the turn comes: a direct save() may have done the work
    // already, or a hold may have begun, in which case the request stays pending for the release.
    clk::Clock::instance().defer([this] {
        if (m_savePending && !m_held)
            save();
    }, this);
}

void SavedState::holdRequestedSaves()
{
    m_held = true;
}

void SavedState::releaseRequestedSaves()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_savePending)
        scheduleSave();
}

void SavedState::watchApplication()
{
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            // Calls save() directly, so neither a hold nor a missing request stops it.
            if (s != Qt::ApplicationActive)
                save();
        });
    }
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { save(); });
    if (m_navigator)
        connect(m_navigator, &ViewNavigator::stackChanged, this, &SavedState::requestSave);
}

} // namespace ui
