// The friend record's display operations (declared with the record in interfaces/).
#include "CIMPlayerInfo.h"
#include "CGUI.h"
#include "CNetText.h"
#include "CPlayerInfo.h"
#include "FieldText.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "ServiceCodes.h"
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTreeWidgetItem>

namespace {

// The flag picture as the lobby's player tips show it, or none.
QString FlagPart(const QString& sCode)
{
    // An empty path means the code has no flag, and then no img tag goes into the tip.
    const QString sPath = CPlayerInfo::FlagImagePath(sCode);
    return sPath.isEmpty() ? QString() : QStringLiteral("<img src=\"%1\">").arg(sPath);
}

bool ShowOffline()
{
    MyInstantMessenger* pMessenger = CGUI::Instance()->GetMessenger();
    // Offline friends count as shown unless a messenger with a tree view exists and has them
    // switched off, so before that window is built none are hidden.
    return !pMessenger || !pMessenger->GetTreeView() || pMessenger->GetTreeView()->GetShowOffline();
}

} // namespace

bool CIMPlayerInfo::IsAdmin() const
{
    // Access 1 is admin, 2 and 3 are moderator, and only 3 also carries the plus rank.
    return access == 1;
}

bool CIMPlayerInfo::IsModerator() const
{
    return access == 2 || access == 3;
}

bool CIMPlayerInfo::IsPlusRank() const
{
    return access == 3;
}

QString CIMPlayerInfo::GetName() const
{
    return FieldText::Read(name);
}

namespace {

QString RankSign(const CIMPlayerInfo& info)
{
    // Order matters because level 3 is a moderator too: plus is tested before the plain moderator
    // sign, giving # for 1, + for 3, % for 2 and nothing otherwise.
    if (info.IsAdmin())
        return QStringLiteral("#");
    if (info.IsPlusRank())
        return QStringLiteral("+");
    if (info.IsModerator())
        return QStringLiteral("%");
    return QString();
}

} // namespace

QString CIMPlayerInfo::GetDisplayName() const
{
    const QString sClan = FieldText::Read(clanTag);
    // Example: sign #, tag ABC and name Bob give #[ABC]Bob; with no tag or with showClanTag off,
    // the result is #Bob.
    if (sClan.isEmpty() || !showClanTag)
        return RankSign(*this) + GetName();
    return RankSign(*this) + QLatin1Char('[') + sClan + QLatin1Char(']') + GetName();
}

QString CIMPlayerInfo::GetShownName() const
{
    // Same parts as GetDisplayName but joined by CNetText; an empty CNetText is passed as the tag
    // when showClanTag is off.
    return CNetText::PlayerName(RankSign(*this), showClanTag ? CNetText(FieldText::Read(clanTag)) : CNetText(), CNetText(GetName()));
}

QString CIMPlayerInfo::GetShownNameHtml() const
{
    return CNetText::PlayerNameHtml(RankSign(*this), showClanTag ? CNetText(FieldText::Read(clanTag)) : CNetText(), CNetText(GetName()));
}

QString CIMPlayerInfo::GetStatusText() const
{
    switch (presence) {
    case IMP_Away: return QStringLiteral("Away");
    case IMP_DoNotDisturb: return QStringLiteral("Do Not Disturb");
    case IMP_Offline: return QStringLiteral("Offline");
    // Any presence other than the three named ones reads as Online.
    default: return QStringLiteral("Online");
    }
}

QColor CIMPlayerInfo::GetColor() const
{
    CGUI* pGUI = CGUI::Instance();
    // Offline is tested first, so an offline admin or moderator takes the playing colour, not the
    // rank colour.
    if (presence == IMP_Offline)
        return pGUI->GetStyleColor(QStringLiteral("PlayerList"), QStringLiteral("playing-color"));
    if (IsAdmin())
        return pGUI->GetStyleColor(QStringLiteral("PlayerList"), QStringLiteral("admin-color"));
    if (IsModerator())
        return pGUI->GetStyleColor(QStringLiteral("PlayerList"), QStringLiteral("mod-color"));
    return pGUI->GetStyleColor(QStringLiteral("PlayerList"), QStringLiteral("looking-color"));
}

void CIMPlayerInfo::UpdateItem(QTreeWidgetItem* pItem) const
{
    if (!pItem)
        return;
    CGUI* pGUI = CGUI::Instance();
    const bool bOffline = presence == IMP_Offline;
    // Bold marks rank only for friends who are online.
    const bool bEmphasised = (IsAdmin() || IsModerator()) && !bOffline;
    QFont font(QStringLiteral("Tahoma"), 8, bEmphasised ? QFont::Bold : QFont::Normal, false);
    pItem->setFont(0, font);
    // At perf level 5 no colours are set, and the item keeps whatever brushes it had.
    if (pGUI->GetPerfLevel() != 5) {
        pItem->setForeground(0, QBrush(GetColor(), Qt::SolidPattern));
        pItem->setBackground(0, QBrush(pGUI->GetStyleColor(QStringLiteral("QTreeWidget"),
                                                           QStringLiteral("background-color")), Qt::SolidPattern));
    }
    // Offline rows are hidden only when ShowOffline says so; online rows are always unhidden here,
    // so a friend coming back online reappears.
    pItem->setHidden(bOffline && !ShowOffline());
}

QString CIMPlayerInfo::GetToolTip() const
{
    CGUI* pGUI = CGUI::Instance();
    // At perf level 5 all three colours stay black; each style text is placed straight after
    // "color: ".
    QString sName = QStringLiteral("#000000;"), sStatus = sName, sClan = sName;
    if (pGUI->GetPerfLevel() != 5) {
        sName = pGUI->GetStyle(QStringLiteral("PlayerToolTip"), QStringLiteral("name-color"));
        sStatus = pGUI->GetStyle(QStringLiteral("PlayerToolTip"), QStringLiteral("status-color"));
        sClan = pGUI->GetStyle(QStringLiteral("PlayerToolTip"), QStringLiteral("clan-color"));
    }
    // Every text of the record comes from the service: shown as text, never as markup.
    // Its lines run left to right, whatever script the name that leads them is in.
    QString sTip = QStringLiteral("<qt><div dir=\"ltr\">");
    // Name and flag go into one arg call, so a % sequence inside the name is not taken as the
    // second placeholder.
    sTip += QStringLiteral("<span style='color: ") + sName
            + QStringLiteral("'><big>%1</big></span>&nbsp;%2<br>")
                  .arg(GetShownNameHtml(), FlagPart(FieldText::Read(flagCode)));
    sTip += QStringLiteral("<span style='color: ") + sStatus + QStringLiteral("'>%1</span>").arg(GetStatusText());
    const QString sTag = FieldText::Read(clanTag);
    // The clan line depends only on the tag being there, not on showClanTag; the clan name follows
    // the bracketed tag with no space.
    if (!sTag.isEmpty())
        sTip += QStringLiteral("<br><span style='color: ") + sClan
                + QStringLiteral("'>[%1]%2</span>").arg(CNetText(sTag).LineHtml(), CNetText(FieldText::Read(clanName)).LineHtml());
    const QString sExtra = FieldText::Read(extraLine);
    if (!sExtra.isEmpty())
        sTip += QStringLiteral("<br><span style='color: ") + sClan + QStringLiteral("'>%1</span>").arg(CNetText(sExtra).LineHtml());
    const QString sNation = FieldText::Read(nation);
    if (!sNation.isEmpty())
        sTip += QStringLiteral("<br><span style='color: ") + sStatus
                + QStringLiteral("'>Nation: %1</span>").arg(CNetText(sNation).LineHtml());
    // Fixed text, so it needs no CNetText escaping.
    if (goldMember)
        sTip += QStringLiteral("<br><span style='color: ") + sStatus + QStringLiteral("'>%1</span>").arg(QStringLiteral("Gold Member"));
    sTip += QStringLiteral("</div></qt>");
    return sTip;
}
