#pragma once
#include "IGUI.h"
#include "IPlInstantMessenger.h"
#include "IPlLobby.h"
#include "LobbyDescriptor.h"
#include <QColor>
#include <QHash>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class IFactory;
class QAction;
class QLabel;
class QMenu;
class QMessageBox;
class CSound;
class QWidget;
class CChatPipeline;
class CSplash;
class CSetting;
class CLobby;
class CLinkOpener;
class CLobbyLauncher;
class COptions;
class MyInstantMessenger;

typedef QMap<QString, QMap<QString, QString>> StyleMap;

// The GUI manager: one per process, behind GetIGUI. Its services are split over
// CGUI*.cpp by theme (main loop, skin, start-up data, text, windows, links, macros).
class CGUI : public IGUI {
public:
    static CGUI* Instance();

    // IGUI
    bool Init(IFactory* pFactory) override;
    void DeInit() override;
    int StartGUI(int argc, char** argv) override;
    char** GetMachineId() override;
    virtual ~CGUI();
    // What the program takes on for the application once it is made, for as long as it
    // lives: copies made in the program hold no mark it added for showing a text. Once
    // for each application, however often asked.
    void TakeOnApplication();

    // State and accessors (CGUI.cpp)
    IFactory* GetFactory() const { return m_pFactory; }
    QString GetUsername() const { return m_sUsername; }
    void SetUsername(const QString& sName, bool bSave);
    QString GetPassword() const { return m_sPassword; }
    void SetPassword(const QString& sPassword, bool bSave);
    QString GetImHost() const { return m_sImHost; }
    void SetImHost(const QString& sHost) { m_sImHost = sHost; }
    int GetImPort() const { return m_iImPort; }
    void SetImPort(int iPort) { m_iImPort = iPort; }
    int GetPerfLevel() const { return m_iPerfLevel; }
    // The characters every chat view keeps; set, or changed in the store, it holds for the
    // open views at once.
    int GetChatHistory() const { return m_iChatHistory; }
    void SetChatHistory(int iChars);
    void RequestUpdate() { m_bUpdateRequested = true; }
    bool IsAutoLoginAllowed() const { return m_bAutoLoginAllowed; }
    MyInstantMessenger* GetMessenger() const { return m_pMessenger; }
    // The friends window as the other windows see it where the plug-in interface has the
    // call; null without a friends window.
    IPlInstantMessenger* GetPlMessenger() const;
    void ClearMessenger() { m_pMessenger = nullptr; }
    // The line typed to each partner of a private chat, kept when its window closes (the
    // user's Escape, the friends window lost with its connection) for the window that
    // opens next for that partner; for the session only (CGUIMessenger.cpp).
    void KeepChatDraft(const QString& sPartner, const QString& sText);
    QString ChatDraft(const QString& sPartner) const { return m_chatDrafts.value(sPartner); }
    void ForgetChatDrafts() { m_chatDrafts.clear(); }
    void ClearLauncherWindow() { m_pLauncher = nullptr; }
    void ClearOptionsWindow() { m_pOptions = nullptr; }
    QList<CreateLobbyPluginFn>& GetLobbyPluginFactories() { return m_aLobbyPlugins; }
    QList<CreateIMPluginFn>& GetImPluginFactories() { return m_aImPlugins; }
    QList<CLobby*> GetLobbies() const { return m_aLobbies; }
    void SetKnownLobbies(const QVector<LobbyDescriptor>& aLobbies) { m_aKnownLobbies = aLobbies; }
    QVector<LobbyDescriptor> GetKnownLobbies() const { return m_aKnownLobbies; }
    QMap<QString, QString> GetSmileyMap() const { return m_smileyMap; }
    QStringList GetSmileyCodes() const { return m_aSmileyCodes; }
    QStringList GetWordList() const { return m_aWordList; }
    QString GetThemeFolder() const { return m_sThemeFolder; }
    QString GetPendingLink() const { return m_sPendingLink; }
    bool IsRestartRequested() const { return m_bRestartRequested; }

    // The three sounds of the theme; played by the friends tree and the game room.
    CSound* m_pSoundIM = nullptr;
    CSound* m_pSoundGame = nullptr;
    CSound* m_pSoundOnline = nullptr;
    // Every sound of a window goes out here; a hook set by a test gets the file instead
    // (CGUISound.cpp).
    using SoundHook = void (*)(const QString& sFile);
    void SetSoundHook(SoundHook pfnHook) { m_pfnSoundHook = pfnHook; }
    void PlaySound(CSound* pSound);

    // Skin style sheet (CGUIStyle.cpp)
    QString LoadStyleSheet(const QString& sFile);
    static void ParseStyleSheet(const QString& sText, StyleMap& map);
    QString GetStyle(const QString& sSelector, const QString& sProperty, bool bRequired = true,
                     const StyleMap* pMap = nullptr);
    QColor GetStyleColor(const QString& sSelector, const QString& sProperty);
    QRect GetStyleRect(const QString& sSelector, const QString& sProperty);
    // The skin's main sheet, as the application and every lobby window wear it.
    QString GetStyleText();

    // Start-up data and plug-ins (CGUIStartup.cpp)
    void WriteFirstRunDefaults();
    void RegisterUrlScheme();
    void LoadSounds();
    void LoadSmileys();
    void LoadWordList();
    void LoadPlugins();
    void LoadMachineId();           // CGUIMachineId.cpp

    // Chat text services (CGUIText.cpp)
    // Without bRoomLinks a room's address shows as text: nothing to click that joins a room.
    QString FormatMessage(const QString& sText, bool bRoomLinks = true);
    QString MakeLinks(const QString& sText);
    QString MakeEmoticons(const QString& sText);
    QString FilterBadWords(const QString& sText);
    // Smiley map, smiley codes and word list in one go, for tests and tools.
    void SetTextData(const QMap<QString, QString>& smileyMap, const QStringList& aCodes, const QStringList& aWords);
    // What the chat road keeps between lines (matchers, decoded images, last import).
    CChatPipeline* GetChatPipeline() const { return m_pChatPipeline.get(); }

    // Message boxes and window services (CGUIWindows.cpp)
    QMessageBox* CreateMessageBox(QWidget* pParent, const QString& sText, const QString& sTitle);
    void DisplayError(QWidget* pParent, bool bNotifyParent, const QString& sText, const QString& sTitle,
                      bool bWait = false);
    // A window's box raised while the window is made: shown once the window shows, over it
    // where it was placed.
    void DisplayErrorOnceShown(QWidget* pWindow, const QString& sText, const QString& sTitle);
    // The user hears that settings do not reach their file (the platform reports it).
    void TellStoreFailure(const QString& sPath);
    // ... or that their file could not be read, and where it was kept (the platform reports it).
    void TellStoreUnreadable(const QString& sPath, const QString& sKept);
    // ... or that the desktop entry for kavo:// links could not be saved (once a run).
    void TellLinkEntryFailure(const QString& sPath);
    // sShown: the name as it is shown, its network texts isolated (GetShownName).
    QLabel* PlayerContextMenuHeader(QWidget* pParent, const QString& sShown);
    // Puts that header at the top of a player's menu, shown but never a stop for the keys.
    void AddPlayerMenuHeader(QMenu* pMenu, const QString& sShown);
    QString GetSetting(const char* pGroup, const char* pKey);
    QString GetSetting(const CSetting& setting);
    bool IsControlHeld();
    bool IsShiftHeld();
    void RunProgram(const QString& sTarget);
    void ViewProfile(int iUserId);
    void ViewProfile(const QString& sName, int iUserId) { Q_UNUSED(sName); ViewProfile(iUserId); }
    bool IsForeground(QWidget* pWindow);
    void Exit();
    void Logout(bool bAllowAutoLogin);
    void ShowLauncher(bool bStartup);
    void ShowSettings();
    void ShowFriends();

    // Link handling and lobby windows (CGUILinks.cpp)
    void HandleLink(const QString& sLink);
    void HandlePendingLink();
    // How many it opened.
    int FindLobby(const QString& sName, int iGame);
    void JoinLobby(const LobbyDescriptor* pRecord, int iGame);
    void JoinLobby2(const QString& sHost, int iPort, int iGame);
    void UnregisterLobby(CLobby* pWindow);
    // Lobbies asked for through JoinLobby, oldest first, with their game numbers.
    QVector<QPair<LobbyDescriptor, int>> GetJoinRequests() const;
    void ClearJoinRequests();
    void SetPendingLink(const QString& sLink) { m_sPendingLink = sLink; }

    // Macros (CGUIMacros.cpp)
    QStringList ListMacroFolder(const QString& sPath);
    void BuildMacroMenu(QMenu* pMenu, const QString& sPath, QMap<QAction*, QString>* pActions);
    QStringList ReadMacroFile(const QString& sFile);

private:
    friend class CGUITestAccess; // lets the GUI manager's own tests set up one piece of a pass
    CGUI();
    void RunPass();
    void ShowSplashMessage(const QString& sMessage);
    void ReleasePassObjects();
    void LoadSkinBeforeFirstPass();

    IFactory* m_pFactory = nullptr;
    QString m_sThemeFolder;
    QString m_sStyleText;
    QString m_sPendingLink;
    QString m_sImHost;
    int m_iImPort = 0;
    int m_iPerfLevel = 0;
    int m_iChatHistory = 3000;
    bool m_bUpdateRequested = false;
    MyInstantMessenger* m_pMessenger = nullptr;
    QHash<QString, QString> m_chatDrafts;
    CLobbyLauncher* m_pLauncher = nullptr;
    CLinkOpener* m_pLinkOpener = nullptr; // the program's, while the application runs
    COptions* m_pOptions = nullptr;
    QList<CreateLobbyPluginFn> m_aLobbyPlugins;
    SoundHook m_pfnSoundHook = nullptr;
    QList<CreateIMPluginFn> m_aImPlugins;
    QList<CLobby*> m_aLobbies;
    QVector<LobbyDescriptor> m_aKnownLobbies;
    QMap<QString, QString> m_smileyMap;
    StyleMap m_styleMap;
    QStringList m_aWordList;
    QStringList m_aSmileyCodes;
    std::unique_ptr<CChatPipeline> m_pChatPipeline;
    CSplash* m_pSplash = nullptr;
    QString m_sUsername;
    QString m_sPassword;
    int m_iAntiCheatValue = 0;
    bool m_bAutoLoginAllowed = true;
    bool m_bRestartRequested = true;
    bool m_bLinkEntryFailureTold = false;
    bool m_bEndRequested = false; // a termination request came during this run of the main loop
    char** m_ppMachineId = nullptr;
    QList<QByteArray> m_aMachineIds; // every identifier text handed out, newest last
    int m_iExitCode = 0;
};
