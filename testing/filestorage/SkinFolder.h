#pragma once
// An account's skin folder on the test file peer: "customSkin.css" with the
// menu bar, menu label and label colours, the six background pieces as PNG
// pictures under ".png" names, and, at the centre position, a piece in the
// movie format (".swf" name, and the same bytes under the ".png" name), which
// a client must never show.
#include "FileStorageServer.h"

#include <QColor>

namespace testpeer {

struct SkinColours {
    QString menuBar = QStringLiteral("0x8B1A1A,0x5C0F0F");
    QString menuBarLabel = QStringLiteral("0xFFE4B5");
    QString label = QStringLiteral("0xFAFAFA,0x202020");
};

class SkinFolder {
public:
    // The pieces' names without ending, bottom first.
    static const QStringList &pieceNames();
    // Bytes of a movie-format file (what the ".swf" pieces hold).
    static QByteArray movieBytes();
    // A small PNG picture of one colour.
    static QByteArray png(const QColor &colour, int width = 64, int height = 64);
    static QByteArray styleSheet(const SkinColours &colours);
    // Adds the folder under `folder` (e.g. "/skins/acme/").
    static void add(FileStorageServer &server, const QString &folder, const SkinColours &colours = {});
};

} // namespace testpeer
