#pragma once
// One message popup of one package: its kind (error or notice) and the area
// it centres on are fixed by the package (see brevaxis/overlays and
// kv3/overlays).
#include "shell/MessagePopup.h"

template <MessagePopup::Kind K, MessagePopup::ReferenceArea A>
class PackagePopup : public MessagePopup {
public:
    explicit PackagePopup(QWidget *parent = nullptr)
        : MessagePopup(K, A, K == Kind::Error ? QStringLiteral("ErrorPopupSkin") : QStringLiteral("InfoPopupSkin"),
                       parent)
    {
    }
};
