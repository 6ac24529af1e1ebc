#include "CDemoGame.h"
#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CDemoGame game;
    game.resize(320, 360);
    game.show();
    // Tells the launcher the game is up: the window is shown and the event loop runs.
    QTimer::singleShot(0, [] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
    return app.exec();
}
