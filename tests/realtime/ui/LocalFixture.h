/*
 * Gives a test a running application and a stream host in the same process, and takes it to the
 * connected screen. Construction registers the screens, puts the store in a temporary folder,
 * shows the window and starts the host. connect() then goes through the form as a user would. The
 * store maker and the port remap are static, so the destructor resets both for the next fixture.
 */
#pragma once
// The application object over a throw-away folder, its window shown
// offscreen, a stream host on loopback that the local realtime screen's
// connections are pointed at, and the connect form pushed by its name.
#include "StenoHost.h"
#include "realtime/ui/BrevaxLocalConnect.h"
#include "realtime/ui/RealtimeScreens.h"
#include "realtime/ui/TranscriptLocal.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/mobile/uicomponents/TextInputMobile.h"
#include "storage/Storage.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

struct LocalFixture {
    QTemporaryDir dir;
    std::shared_ptr<SavedTranscripts> store;
    std::unique_ptr<meetingApp_Tellarion_Android> app;
    testing::StenoHost host;

    explicit LocalFixture(QSize window = QSize(1280, 800))
    {
        realtime::registerScreens();
        store = std::make_shared<SavedTranscripts>(storage::Storage(dir.path() + QStringLiteral("/store")));
        // The application gets its store from this maker, so it must be set before the application
        // is made. The lambda shares ownership, so tests and application use one store.
        meetingApp_Tellarion_Android::setTranscriptStoreMaker([s = store] { return s; });
        meetingApp_Tellarion_Android::Options o;
        o.dataRoot = dir.path();
        // The window is shown further down, once it has the size the test asked for.
        o.showWindow = false;
        app = std::make_unique<meetingApp_Tellarion_Android>(o);
        app->window()->resize(window);
        app->window()->show();
        [[maybe_unused]] bool exposed = QTest::qWaitForWindowExposed(app->window());
        host.setPassword("secret");
        [[maybe_unused]] bool listening = host.listen();
        // Whatever port the screen asks for, it gets the host's. This comes after listen(), when
        // the host has its port.
        TranscriptLocal::setPortRemap([p = host.port()](quint16) { return p; });
    }
    ~LocalFixture()
    {
        TranscriptLocal::setPortRemap(nullptr);
        // The application goes while the store maker is still set and the folder still exists.
        app.reset();
        meetingApp_Tellarion_Android::setTranscriptStoreMaker(nullptr);
    }

    // Connect form → address and password → the local realtime screen,
    // with its tutorial skipped once it shows.
    TranscriptLocal *connect(const QString &password = QStringLiteral("secret"))
    {
        ui::ViewNavigator *nav = app->navigator();
        nav->pushView(brevaxis::overlays::BrevaxLocalConnect::CLASS_NAME);
        auto *form = nav->activeView()->findChild<brevaxis::overlays::BrevaxLocalConnect *>();
        if (!form) {
            return nullptr;
        }
        form->ipAdd_ti->setText(QStringLiteral("127.0.0.1"));
        form->password_ti->setText(password);
        QTest::mouseClick(form->btn_Connect, Qt::LeftButton);
        // Null if the click led to another view, such as a form that stayed open.
        auto *local = qobject_cast<TranscriptLocal *>(nav->activeView());
        // A timeout is not reported here; the screen is returned all the same, and the caller
        // checks its state.
        if (local && QTest::qWaitFor([&] { return local->state() != TranscriptLocal::State::Connecting; }, 10000)) {
            if (local->g_Tutorial->isVisible()) {
                local->skipTutorial();
            }
        }
        return local;
    }

    // Includes the unfinished last row, so a transcript that ends with a line end gives one more
    // text than it has lines.
    static QStringList texts(const TranscriptLocal *local)
    {
        QStringList out;
        const StenoLineModel *m = local->stenoCtrl->rows();
        for (int i = 0; i < m->length(); ++i) {
            out << m->at(i).rawdata();
        }
        return out;
    }
    // Compares whole rows with their line end: "Next" does not match once the row has become
    // "Next\n".
    static bool hasText(const TranscriptLocal *local, const QString &text)
    {
        return texts(local).contains(text);
    }
};
