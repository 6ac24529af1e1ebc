#pragma once
#include "CNetText.h"
#include <QPushButton>
#include <QRect>
#include <QWidget>

class CLobby;
class QButtonGroup;
class QLabel;

// The table view's buttons: classes of their own so that the skin's button sheets
// can name them.
class XHost : public QPushButton {
    Q_OBJECT
public:
    XHost(const QString& sText, QWidget* pParent) : QPushButton(sText, pParent) {}
};

class XInfo : public QPushButton {
    Q_OBJECT
public:
    XInfo(const QString& sText, QWidget* pParent) : QPushButton(sText, pParent) {}
};

class XJoin : public QPushButton {
    Q_OBJECT
public:
    XJoin(const QString& sText, QWidget* pParent) : QPushButton(sText, pParent) {}
};

// One room's box in the table view. It has no meta-object of its own, so the skin's
// "QWidget#gameTable" rule paints its background.
class CTableViewItem : public QWidget {
public:
    CTableViewItem(int iGame, CLobby* pLobby, QButtonGroup* pHostGroup, QButtonGroup* pInfoGroup);

    // Brings the box up to date with the lobby's game (or shows the room free).
    void Update();
    // The lobby loaded its button sheets again: the next update sets them anew.
    void ForgetStyle() { m_eStyle = STYLE_NONE; }
    // The buttons wait to be polished in their state's look until they are drawn.
    bool IsLookPending() const { return m_bRepolish; }
    // The game changed while the box was not on screen: an update is due.
    void SetStale() { m_bStale = true; }
    bool IsStale() const { return m_bStale; }

    int GetGame() const { return m_iGame; }
    XHost* GetHostButton() const { return m_pHostButton; }
    XInfo* GetInfoButton() const { return m_pInfoButton; }
    QLabel* GetTitleLabel() const { return m_pTitleLabel; }
    QLabel* GetIconsLabel() const { return m_pIconsLabel; }
    QLabel* GetPlayersLabel() const { return m_pPlayersLabel; }
    QLabel* GetNumberLabel() const { return m_pNumberLabel; }
    // "host", "join" or "playing": the button sheet in use.
    QString GetStyleClass() const;
    // The state the buttons name for the table view's rules.
    QString GetButtonState() const { return m_pHostButton->property("tvstate").toString(); }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    // Wider than the skin draws it (the table view's row shares its room), the rows and the
    // host button widen with it and the info button keeps to its right edge.
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    enum EStyle { STYLE_NONE, STYLE_HOST, STYLE_JOIN, STYLE_PLAYING };
    void SetStyle(EStyle eStyle);
    void Repolish();
    // The title elided to its label, the whole title then in the box's tool tip.
    void ShowTitle();
    void ShowIcons(const QString& sIcons);
    void PlaceButtons();

    int m_iGame;
    CLobby* m_pLobby;
    QLabel* m_pTitleLabel;
    XHost* m_pHostButton;
    XInfo* m_pInfoButton;
    QLabel* m_pNumberLabel;
    QLabel* m_pIconsLabel;
    QLabel* m_pPlayersLabel;
    QWidget* m_pRow1;
    QWidget* m_pRow2;
    CNetText m_title;
    // The buttons' places as the skin gives them for a box of its width, and by how much
    // this box is wider.
    QRect m_hostRect;
    QRect m_infoRect;
    int m_iWider = 0;
    // A style sheet is set only when the state class changes: each set parses it and
    // polishes the box again.
    EStyle m_eStyle = STYLE_NONE;
    bool m_bStale = false;
    bool m_bRepolish = false;
};
