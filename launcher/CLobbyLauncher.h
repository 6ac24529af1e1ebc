#pragma once
#include "ILobbyListNetwork.h"
#include "LobbyDescriptor.h"
#include "ui_LobbyLaunchDialog.h"
#include <QDialog>
#include <QMap>
#include <QModelIndex>
#include <QVector>

class QCheckBox;
class QTreeWidgetItem;
class QUrl;

// The lobby launcher: its own lobby-list connection, the lobbies grouped by game with
// their populations, the news, and joining one or several lobbies.
class CLobbyLauncher : public QDialog, public Ui::LobbyLaunchDialog, public ILobbyListGUI {
    Q_OBJECT
public:
    explicit CLobbyLauncher(bool bStartup, QWidget* pParent = nullptr, Qt::WindowFlags flags = {});
    ~CLobbyLauncher() override;

    // ILobbyListGUI
    void LobbyListEvent(int iCode) override;
    void LobbyListError(int iCode) override;
    void FoundLobby(const LobbyDescriptor* pLobby) override;
    void News(const char* pFirst, const char* pSecond, int iValue, const char* pBody) override;

    // The settings key of a lobby: "group-name".
    static QString LobbyKey(const LobbyDescriptor& lobby);

public slots:
    void procTimer();
    void LobbyLaunch();
    void doubleClicked(const QModelIndex& index);
    void messageClosed(int iResult);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private slots:
    void procNewsLink(const QUrl& url);

private:
    void SetupLobbyTree();
    // Opens as wide as a line of the news needs at the window's font.
    void WidenForTheNews();
    void FillLobbyTree(const QVector<LobbyDescriptor>& aLobbies);
    void AutoJoinLobbies();

    QVector<LobbyDescriptor> m_lobbies;
    QMap<QTreeWidgetItem*, LobbyDescriptor> m_itemLobbies;
    QMap<QCheckBox*, LobbyDescriptor> m_autoJoinBoxes;
    ILobbyListNetwork* m_pNetwork = nullptr;
    QVector<LobbyDescriptor> m_foundLobbies;
    bool m_bStartup = false;
    bool m_bAutoJoined = false;
    bool m_bErrorShown = false;
};
