// The lobby window's forms, its splitter, the table view's content widget and the
// status report, on their own.
#include "CGUI.h"
#include "CLobby.h"
#include "CPlayerList.h"
#include "CSplitter.h"
#include "CStatusReport.h"
#include "CTestEnvironment.h"
#include "FatalChild.h"
#include "FlowLayout.h"
#include "ui_GameInfo.h"
#include "ui_GoToGame.h"
#include "ui_MainWindow.h"
#include "ui_Password.h"
#include <QApplication>
#include <QHeaderView>
#include <QScrollArea>
#include <QTest>

class tst_lobbyforms : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

private slots:
    void mainWindowForm()
    {
        QMainWindow window;
        Ui::MainWindow form;
        form.setupUi(&window);
        QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window.size(), QSize(819, 639));
        QCOMPARE(form.GameList->columnCount(), 10);
        QCOMPARE(form.GameList->rowCount(), 75);
        QStringList aHeaders;
        for (int i = 0; i < 10; ++i)
            aHeaders << form.GameList->horizontalHeaderItem(i)->text();
        QCOMPARE(aHeaders, QStringList({"#", "Game Title", "Players", "Host/Join", "Info", "GP", "GR", "CO", "AC",
                                        "Dummy"}));
        QStringList aTabs;
        for (int i = 0; i < form.ChatTab->count(); ++i)
            aTabs << form.ChatTab->widget(i)->objectName() + QLatin1Char('=') + form.ChatTab->tabText(i);
        QCOMPARE(aTabs, QStringList({"All=All", "Lobby=Lobby", "Clan=Clan", "Sys=System"}));
        QCOMPARE(form.ChatTab->currentIndex(), 0);
        QCOMPARE(form.splitter_2->widget(1), static_cast<QWidget*>(form.UserList));
        QCOMPARE(form.UserList->columnCount(), 3);
        QCOMPARE(form.UserList->headerItem()->text(2), QStringLiteral("Rating"));
        QCOMPARE(form.splitter->widget(0), static_cast<QWidget*>(form.GameList));
        QCOMPARE(form.splitter->widget(1), static_cast<QWidget*>(form.ChatTab));
        QCOMPARE(form.advertisement->minimumSize(), QSize(234, 85));
        QCOMPARE(form.advertisement->maximumSize(), QSize(234, 85));
        QCOMPARE(form.Send_Sys->text(), QStringLiteral("Send"));
        QList<QAction*> aMenus = form.menubar->actions();
        QCOMPARE(aMenus.size(), 3);
        QCOMPARE(aMenus[0]->text() + aMenus[1]->text() + aMenus[2]->text(), QStringLiteral("FileOptionsHelp"));
        QStringList aBar;
        for (QAction* pAction : form.toolBar->actions())
            aBar << (pAction->isSeparator() ? QStringLiteral("|") : pAction->objectName());
        QCOMPARE(aBar, QStringList({"actionLobby_Launcher", "|", "actionFriends", "|", "actionSettings", "|",
                                    "actionQuick_Host", "actionQuick_Join", "|", "actionGo_To_Game",
                                    "actionList_View", "actionTable_View"}));
        QCOMPARE(form.actionTessaly->text(), QStringLiteral("Tessaly"));
        // A second translation pass keeps a larger list as it is.
        form.GameList->setRowCount(90);
        form.retranslateUi(&window);
        QCOMPARE(form.GameList->rowCount(), 90);
    }

    void mainWindowKeepsItsName()
    {
        QMainWindow window;
        window.setObjectName(QStringLiteral("Mine"));
        Ui::MainWindow form;
        form.setupUi(&window);
        QCOMPARE(window.objectName(), QStringLiteral("Mine"));
    }

    void goToGameForm()
    {
        QDialog dialog;
        Ui::GoToGame form;
        form.setupUi(&dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Go To Game"));
        QCOMPARE(dialog.size(), QSize(175, 41));
        QCOMPARE(form.GameNum->prefix(), QStringLiteral("Game "));
        QCOMPARE(form.GameNum->value(), 1);
        form.GameNum->setValue(0);
        QCOMPARE(form.GameNum->value(), 1);
        form.GameNum->setValue(99);
        QCOMPARE(form.GameNum->value(), 75);
        QCOMPARE(form.qpbJoin->geometry(), QRect(90, 10, 75, 23));
        QCOMPARE(form.qpbJoin->text(), QStringLiteral("Join Game"));
    }

    void passwordForm()
    {
        QDialog dialog;
        Ui::Password form;
        form.setupUi(&dialog);
        QCOMPARE(dialog.objectName(), QStringLiteral("Password"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Enter Password"));
        QCOMPARE(form.lePassword->geometry(), QRect(10, 20, 221, 20));
        QCOMPARE(form.pbEnter->geometry(), QRect(240, 20, 75, 23));
        QCOMPARE(form.lblPassword->alignment(), Qt::AlignCenter);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        form.lePassword->setFocus();
        QTest::keyClick(form.lePassword, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.pbEnter));
    }

    void gameInfoForm()
    {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("GameInfo"));
        Ui::GameInfo form;
        form.setupUi(&dialog);
        QCOMPARE(dialog.size(), QSize(210, 227));
        QCOMPARE(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(form.GameInfoDesc->text(), QStringLiteral("text here"));
        QCOMPARE(form.GameInfoDesc->maximumSize(), QSize(197, 180));
        QCOMPARE(form.UserList->minimumSize(), QSize(200, 200));
        QCOMPARE(form.UserList->maximumWidth(), 202);
        QVERIFY(form.UserList->isSortingEnabled());
        QCOMPARE(form.UserList->headerItem()->text(0), QStringLiteral("Ping"));
    }

    void splitterKeepsTheListWidth()
    {
        QWidget window;
        CSplitter* pSplitter = new CSplitter(&window);
        QWidget* pMain = new QWidget;
        CPlayerList* pList = new CPlayerList;
        pList->setObjectName(QStringLiteral("UserList"));
        pSplitter->addWidget(pMain);
        pSplitter->addWidget(pList);
        pSplitter->resize(800, 400);
        window.show();
        QCoreApplication::processEvents();
        QCOMPARE(pSplitter->sizes().at(1), 211);
        QCOMPARE(pSplitter->sizes().at(0), pSplitter->contentsRect().width() - 211 - pSplitter->handleWidth());
        // The user drags the handle; the window then grows and shrinks.
        pSplitter->setSizes({500, 250});
        const int iList = pSplitter->sizes().at(1);
        for (int iWidth : {1000, 700, 900}) {
            pSplitter->resize(iWidth, 400);
            QCoreApplication::processEvents();
            QCOMPARE(pSplitter->sizes().at(1), iList);
        }
    }

    void splitterWithoutAPlayerListIsFatal()
    {
        const QString sLog = FatalChildLog();
        QVERIFY2(sLog.contains(QStringLiteral("of lobby/CSplitter.")), qPrintable(sLog));
    }

    void tableViewContentFitsItsArea()
    {
        QScrollArea area;
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        CLobby::Widget* pContent = new CLobby::Widget;
        FlowLayout* pFlow = new FlowLayout(pContent, 0, -1);
        for (int i = 0; i < 20; ++i) {
            QWidget* pBox = new QWidget;
            pBox->setFixedSize(100, 60);
            pFlow->addWidget(pBox);
        }
        area.setWidget(pContent);
        area.installEventFilter(pContent);
        area.resize(600, 300);
        area.show();
        QCoreApplication::processEvents();
        QCOMPARE(pContent->width(), 580);
        QCOMPARE(pContent->height(), pFlow->heightForWidth(580));
        const QSize before = pContent->size();
        QEvent other(QEvent::Show);
        QVERIFY(!pContent->eventFilter(&area, &other));
        QCOMPARE(pContent->size(), before);
    }

    void statusReport()
    {
        CStatusReport report(nullptr);
        QVERIFY(report.isVisible());
        QCOMPARE(report.windowTitle(), QStringLiteral("Status Report"));
        report.SetStatus(40, QStringLiteral("<b>Stage</b> & \"%1\""));
        QCOMPARE(report.progressBar->value(), 40);
        QCOMPARE(report.lblStage->text(), QStringLiteral("<b>Stage</b> & \"%1\""));
        QCOMPARE(report.lblStage->textFormat(), Qt::PlainText);
        report.Done();
        QVERIFY(!report.isVisible());
    }
};

// The child of splitterWithoutAPlayerListIsFatal: a splitter whose second pane is no player list.
static int RunFatalChild()
{
    CTestEnvironment env;
    AnnounceChildFolder(env.Folder());
    CSplitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(300, 200);
    splitter.show();
    QCoreApplication::processEvents();
    return 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (IsFatalChild())
        return RunFatalChild();
    tst_lobbyforms test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lobbyforms.moc"
