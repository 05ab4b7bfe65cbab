#pragma once
// The application object over a throw-away data folder, its window shown
// offscreen with one plain screen active; start() is not run, so nothing is
// restored and the keychain is never asked.
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/MainWindow.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

struct ShellFixture {
    QTemporaryDir dir;
    std::unique_ptr<meetingApp_Tellarion_Android> app;
    ui::View *screen = nullptr;

    ShellFixture()
    {
        ui::ViewRegistry::instance().add(QStringLiteral("test.Screen"), [] { return new ui::View(QStringLiteral("test.Screen")); });
        // The first screen belongs to the entry subsystem; a plain one stands here.
        if (!ui::ViewRegistry::instance().contains(QStringLiteral("Welcome")))
            ui::ViewRegistry::instance().add(QStringLiteral("Welcome"), [] { return new ui::View(QStringLiteral("Welcome")); });
        meetingApp_Tellarion_Android::Options o;
        o.dataRoot = dir.path();
        o.showWindow = false;
        app = std::make_unique<meetingApp_Tellarion_Android>(o);
        app->window()->show();
        screen = app->navigator()->pushView(QStringLiteral("test.Screen"));
        [[maybe_unused]] bool exposed = QTest::qWaitForWindowExposed(app->window());
    }
    QWidget *window() const { return app->window(); }
};
