// Looks up a style that the skin lacks, in the folder it was started in.
// With "yes" it answers the question itself, as a user would.
#include "CGUI.h"
#include "CPlatform.h"
#include "IFactory.h"
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {
class CChildFactory : public IFactory {
public:
    IGUI* GetGUI() override { return CGUI::Instance(); }
    INetwork* GetNetwork() override { return nullptr; }
    ILaunch* GetLaunch() override { return nullptr; }
    IPlatform* GetPlatform() override { return CPlatform::Instance(); }
    IAntiCheatFactory* GetAntiCheat() override { return nullptr; }
};
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kavoria"));
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    CChildFactory factory;
    if (!CPlatform::Instance()->Init(&factory))
        return 10;
    CGUI* pGUI = CGUI::Instance();
    pGUI->Init(&factory);
    if (app.arguments().contains(QStringLiteral("yes"))) {
        QTimer* pTimer = new QTimer(&app);
        QObject::connect(pTimer, &QTimer::timeout, [] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                pBox->button(QMessageBox::Yes)->click();
        });
        pTimer->start(10);
    }
    StyleMap map;
    CGUI::ParseStyleSheet(QStringLiteral("QLabel { color: #fff; }"), map);
    pGUI->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"), true, &map);
    pGUI->GetStyle(QStringLiteral("ChatMessages"), QStringLiteral("nope-color"), true, &map);
    return 0; // not reached: a missing required style ends the program
}
