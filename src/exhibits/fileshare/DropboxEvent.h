/*
 * Defines the event that tells listeners which part of the cloud-storage state has changed.
 * Dropbox::announce wraps one of the type texts in an event and dispatches it; listeners subscribe
 * by the same text, then fetch the data themselves. The type is fixed at construction.
 */
#pragma once
// The cloud-storage bridge's events: no payload, listeners read the getters.
#include <QString>

namespace exhibits {

struct DropboxEvent {
    static inline const QString AUTH_STATUS_READY = QStringLiteral("auth_status_ready");
    static inline const QString AUTH_URL_READY = QStringLiteral("auth_url_ready");
    static inline const QString CONTENT_READY = QStringLiteral("content_ready");
    static inline const QString CONTENT_CHANGES_READY = QStringLiteral("content_changes_ready");
    static inline const QString FOLDER_REQUEST_READY = QStringLiteral("folder_request_ready");
    static inline const QString PREVIEW_URL_READY = QStringLiteral("preview_url_ready");
    static inline const QString DOWNLOAD_URL_READY = QStringLiteral("download_url_ready");

    explicit DropboxEvent(QString t) : m_type(std::move(t)) {}
    QString type() const { return m_type; }

private:
    QString m_type;
};

} // namespace exhibits
