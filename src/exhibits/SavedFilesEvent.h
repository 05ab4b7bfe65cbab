#pragma once
// An announcement of the saved-exhibit store: "file_downloaded" with its
// result record {XF_ID, s_SavedID, ui_BytesStored}, or "cancelStore2".
#include "amf/AmfValue.h"

#include <QString>

class SavedFilesEvent {
public:
    explicit SavedFilesEvent(const QString &type, const amf::Value &data = {}) : m_type(type), data(data) {}
    QString type() const { return m_type; }

private:
    QString m_type;

public:
    amf::Value data;
};
