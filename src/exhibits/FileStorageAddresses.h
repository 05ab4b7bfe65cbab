#pragma once
// The addresses under which the exhibit screens reach the file-storage
// service: page previews, downloads, the split status, photo uploads and the
// page images of the markup pages. Each is the host part (scheme and host),
// the script path and the query; every value put into the query is
// percent-encoded. The deposition key rides on preview, download and status
// except in the "My Files" view, and always on the upload.
//
// Every one of these requests may carry the deposition key, so the host part
// is always https: an http prefix is raised to https, with a trace line
// (which names the host, never the key).
#include "amf/AmfValue.h"

#include <QString>

class FileStorageAddresses {
public:
    // In a meeting: the data server's scheme prefix ("https://" or
    // "http://") followed by the account domain.
    static QString meetingHost(const QString &dataServerPrefix, const QString &domain);
    // On the dashboard: the dashboard address (scheme and host).
    static QString dashboardHost(const QString &dashboardDomain);
    // `address` with an http scheme raised to https (traced); others as they are.
    static QString secured(const QString &address);

    FileStorageAddresses(const QString &host, const QString &dsKey, bool myFilesView = false)
        : m_host(host), m_dsKey(dsKey), m_myFiles(myFilesView)
    {
    }

    // Page numbers count from 1.
    QString preview(const amf::Value &record, int page) const;
    QString download(const amf::Value &record) const;
    QString status(const amf::Value &record) const;
    QString upload() const;
    // With "&page=" only for a record of more than one page.
    QString exhibitImage(const amf::Value &record, int page) const;

    static QString encoded(const QString &value);

private:
    QString keySuffix() const;

    QString m_host;
    QString m_dsKey;
    bool m_myFiles;
};
