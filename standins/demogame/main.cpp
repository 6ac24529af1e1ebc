#include "CDemoGame.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CDemoGame game;
    game.resize(320, 360);
    game.show();
    return app.exec();
}
