// Looks up a style that the user's skin lacks, in the folder it was started in.
// With "yes" it answers the question itself, as a user would; with "friends" the lookup
// is the friends window's own while it is built, and the answer waits until the window's
// poll would have ticked many times under the box.
#include "CGUI.h"
#include "CPlatform.h"
#include "IFactory.h"
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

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
    const bool bFriends = app.arguments().contains(QStringLiteral("friends"));
    if (app.arguments().contains(QStringLiteral("yes"))) {
        QTimer* pTimer = new QTimer(&app);
        QObject::connect(pTimer, &QTimer::timeout, [bFriends, shown = QElapsedTimer()]() mutable {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox)
                return;
            // Under the friends window the box stays up for ten of its poll intervals.
            if (!shown.isValid())
                shown.start();
            if (bFriends && !shown.hasExpired(500))
                return;
            // What was shown, for the test to read: the buttons, then the text.
            QAbstractButton* pYes = pBox->button(QMessageBox::Yes);
            std::printf("Buttons: %s%s\nText: %s\n", pYes ? "Yes No" : "OK",
                        pBox->textFormat() == Qt::PlainText ? "" : " (not plain text)", qPrintable(pBox->text()));
            std::fflush(stdout);
            (pYes ? pYes : pBox->button(QMessageBox::Ok))->click();
        });
        pTimer->start(10);
    }
    StyleMap map;
    CGUI::ParseStyleSheet(QStringLiteral("QLabel { color: #fff; }"), map);
    pGUI->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"), true, &map);
    // The user's skin, loaded as a window's first lookup loads it, lacks this style, or
    // the first that the friends window reads.
    if (bFriends)
        pGUI->ShowFriends();
    else
        pGUI->GetStyle(QStringLiteral("ChatMessages"), QStringLiteral("nope-color"), true);
    return 0; // not reached: a missing required style ends the program
}
