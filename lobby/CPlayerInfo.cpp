/*
 * Holds one lobby player and turns the record into what the lists show. Building one from a
 * delivered record turns relative times into absolute ones against Now() and stores the ping
 * scaled. The other methods derive text from the record: names with rank sign and clan tag,
 * status, ping icon, the player's local time and a tool tip in markup. UpdateItem writes these
 * into a list row, using fonts, brushes and icons from a shared CPlayerRowLook. Colours come from
 * CGUI style groups, except at perf level 5.
 */
#include "CPlayerInfo.h"
#include "Assert.h"
#include "CClock.h"
#include "CGUI.h"
#include "CNetText.h"
#include "CPlayerRowLook.h"
#include "Trace.h"
#include <QBrush>
#include <QDateTime>
#include <QFont>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTreeWidgetItem>
#include <cmath>
#include <cstring>

namespace {

const char* const SOURCE = "lobby/CPlayerInfo";

// Whole seconds of the lobby windows' clock (a manual one in tests).
qint64 Now()
{
    return CClock::Seconds();
}

// The mantissa of a double as an integer and the power of two that scales it down.
void Split(double dValue, quint64& uMantissa, int& iShift)
{
    // The fraction frexp returns lies in [0.5, 1), so scaling it by 2^53 gives the double's 53-bit
    // significand as an exact integer. For 0.7 the exponent is 0 and the shift 53; for 0.35 the
    // exponent is -1 and the shift 54.
    int iExponent = 0;
    const double dFraction = std::frexp(dValue, &iExponent); // dValue = dFraction * 2^iExponent
    uMantissa = quint64(std::ldexp(dFraction, 53));
    iShift = 53 - iExponent;
}

} // namespace

CPlayerInfo::CPlayerInfo()
{
    // Only the PlayerRecord base is zeroed. The members declared in CPlayerInfo keep their
    // initializers, such as game -1.
    std::memset(static_cast<PlayerRecord*>(this), 0, sizeof(PlayerRecord));
}

CPlayerInfo::CPlayerInfo(PlayerRecord record) : PlayerRecord(record)
{
    // stateSince is relative to now: a value of -90 puts the start 90 seconds ago.
    stateStart = time_t(Now() + stateSince);
    // Chosen so that Now() + clockOffset follows the record's clock plus the UTC bias. Example:
    // clock 1000, bias 3600 and now 900 give an offset of 3700; ten seconds later GetLocalTime
    // uses 910 + 3700 = 4610.
    clockOffset = int(qint64(clock) + GetUtcBias() - Now());
    // The record's ping is the reported value; this overwrites it with the scaled one.
    SetPing(ping);
}

CPlayerInfo::~CPlayerInfo() = default;

int CPlayerInfo::ScalePing(int iReported)
{
    // The product of the two doubles is kept whole: both lie a hair below 0.7 and 0.35,
    // so 200 is stored as 48, not 49.
    quint64 uA = 0, uB = 0;
    int iShiftA = 0, iShiftB = 0;
    Split(0.7, uA, iShiftA);
    Split(0.35, uB, iShiftB);
    const int iShift = iShiftA + iShiftB; // 107 for these two
    const unsigned __int128 uProduct = (unsigned __int128)uA * uB; // below 2^106
    // The product equals uHigh * 2^53 + uLow, and each part is below 2^53.
    const quint64 uHigh = quint64(uProduct >> 53);
    const quint64 uLow = quint64(uProduct & ((quint64(1) << 53) - 1));
    // Taken in 64 bits, so negating the most negative int cannot overflow.
    const quint64 uMagnitude = iReported < 0 ? quint64(-qint64(iReported)) : quint64(iReported);
    // |r| * product / 2^shift, with the product split at 2^53 so nothing overflows.
    const unsigned __int128 uPartHigh = (unsigned __int128)uMagnitude * uHigh;   // scaled by 2^53
    const unsigned __int128 uPartLow = (unsigned __int128)uMagnitude * uLow;
    // 54 for these constants. uPartHigh stands for its value times 2^53, so only this much shift
    // is left to divide by.
    const int iHighShift = iShift - 53;
    const unsigned __int128 uWhole = uPartHigh >> iHighShift;
    // The bits that uWhole dropped, realigned by 53 and added to the low part. Adding rest >>
    // shift to uWhole gives exactly floor(|r| * product / 2^shift).
    const unsigned __int128 uRest = ((uPartHigh & (((unsigned __int128)1 << iHighShift) - 1)) << 53) + uPartLow;
    const qint64 iResult = qint64(uWhole + (uRest >> iShift));
    // The floor is taken of the magnitude and the sign is put back afterwards, so the result
    // truncates toward zero: -200 gives -48.
    return int(iReported < 0 ? -iResult : iResult);
}

void CPlayerInfo::SetPing(int iReported)
{
    ping = ScalePing(iReported);
}

int CPlayerInfo::GetUtcBias()
{
    // Example: a zone whose standard time is UTC+2 gives -7200. An invalid system zone trips the
    // assert.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    KAVO_ASSERT_AT(zone.isValid(), 22, SOURCE);
    // UTC = local time + bias, without daylight saving.
    return -zone.standardTimeOffset(QDateTime::currentDateTimeUtc());
}

// A ping of 1 or below gets no icon. Example: 250 falls in the band above 200. The file is looked
// up in the current theme folder.
QString CPlayerInfo::GetPingIcon(int iPing)
{
    const char* pFile = nullptr;
    if (iPing > 600)
        pFile = "Icons/drp.png";
    else if (iPing > 500)
        pFile = "Icons/rp.png";
    else if (iPing > 400)
        pFile = "Icons/op.png";
    else if (iPing > 300)
        pFile = "Icons/yp.png";
    else if (iPing > 200)
        pFile = "Icons/dgp.png";
    else if (iPing > 100)
        pFile = "Icons/mgp.png";
    else if (iPing > 1)
        pFile = "Icons/gp.png";
    if (!pFile)
        return QString();
    return CGUI::Instance()->GetThemeFolder() + QLatin1String(pFile);
}

// Hours do not wrap at 24, and each part has at least two digits: 3725 gives "01:02:05", and
// 360000 gives "100:00:00".
QString CPlayerInfo::FormatDuration(unsigned int uSeconds)
{
    const QChar zero(QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(uSeconds / 3600, 2, 10, zero)
        .arg(uSeconds / 60 % 60, 2, 10, zero)
        .arg(uSeconds % 60, 2, 10, zero);
}

QString CPlayerInfo::FlagImagePath(const QString& sCode)
{
    // \A and \z anchor the whole string. No slash or dot passes, so the code stays a single file
    // name in Resources/Flags.
    static const QRegularExpression rePlain(QStringLiteral("\\A[A-Za-z0-9_-]{1,24}\\z"));
    if (!rePlain.match(sCode).hasMatch())
        return QString();
    const QString sPath = QStringLiteral("Resources/Flags/") + sCode + QStringLiteral(".png");
    // A nation the program has no picture for would show a broken image.
    return QFileInfo(sPath).isFile() ? sPath : QString();
}

QString CPlayerInfo::GetStatusText() const
{
    // Games are counted from 1 in the text. A waiting player always has a game, while a playing
    // one may have none.
    switch (GetState()) {
    case 1:
        return QStringLiteral("Waiting in Game %1").arg(game + 1);
    case 2:
        return game != -1 ? QStringLiteral("Playing in Game %1").arg(game + 1) : QStringLiteral("Playing");
    default:
        return QStringLiteral("Looking");
    }
}

QString CPlayerInfo::GetPlayingForText() const
{
    // The seconds since stateStart, which FieldChanged resets whenever state changes.
    return QStringLiteral("Playing for %1").arg(FormatDuration(unsigned(Now() - qint64(stateStart))));
}

QString CPlayerInfo::GetDisplayName() const
{
    // Example: access 2, tag "AB" shown, name "Eve" gives "%[AB]Eve". An empty tag or a hidden tag
    // gives "%Eve".
    const QString sClan = FieldText::Read(clanTag);
    if (sClan.isEmpty() || !showClanTag)
        return GetRankSign() + GetName();
    return GetRankSign() + QLatin1Char('[') + sClan + QLatin1Char(']') + GetName();
}

QString CPlayerInfo::GetShownName() const
{
    return CNetText::PlayerName(GetRankSign(), showClanTag ? CNetText(FieldText::Read(clanTag)) : CNetText(), CNetText(GetName()));
}

QString CPlayerInfo::GetShownNameHtml() const
{
    return CNetText::PlayerNameHtml(GetRankSign(), showClanTag ? CNetText(FieldText::Read(clanTag)) : CNetText(), CNetText(GetName()));
}

QString CPlayerInfo::GetRankSign() const
{
    QString sPrefix;
    // Access levels other than 1 to 3 get no sign.
    if (!noRankPrefix) {
        switch (access) {
        case 1: sPrefix = QStringLiteral("#"); break;
        case 2: sPrefix = QStringLiteral("%"); break;
        case 3: sPrefix = QStringLiteral("+"); break;
        default: break;
        }
    }
    return sPrefix;
}

QString CPlayerInfo::GetShortName(int iMaxLength) const
{
    const QString sDisplay = GetDisplayName();
    // Falls back to the bare name without sign or tag, and that name may itself be longer than
    // iMaxLength.
    return sDisplay.size() <= iMaxLength ? sDisplay : GetName();
}

QString CPlayerInfo::GetStateColorName() const
{
    // Playing wins over rank, so an admin who is playing gets playing-color. With the prefix
    // suppressed, staff get the plain state colours.
    const int iState = GetState();
    if (iState == 2)
        return QStringLiteral("playing-color");
    if (!noRankPrefix && IsAdmin())
        return QStringLiteral("admin-color");
    if (!noRankPrefix && IsModerator())
        return QStringLiteral("mod-color");
    return iState == 1 ? QStringLiteral("waiting-color") : QStringLiteral("looking-color");
}

QColor CPlayerInfo::GetStateColor() const
{
    return CGUI::Instance()->GetStyleColor(QStringLiteral("PlayerList"), GetStateColorName());
}

void CPlayerInfo::UpdateItem(QTreeWidgetItem* pItem, const QString& sSuffix, CPlayerRowLook& look)
{
    KAVO_ASSERT_AT(lobby != nullptr, 169, SOURCE);
    // Column 1 gets the shown name, "(H)" if the player is hidden, then the caller's suffix.
    pItem->setText(1, QStringLiteral("%1%2%3").arg(GetShownName(), hidden ? QStringLiteral("(H)") : QString(),
                                                    sSuffix));
    pItem->setText(2, QString::number(rating));
    // Staff are bold only while not playing and with their prefix shown; the local player is
    // always bold.
    const bool bBold = (GetState() != 2 && IsStaff() && !noRankPrefix) || isLocal;
    const QFont& font = look.GetFont(bBold);
    for (int iColumn = 0; iColumn < 3; ++iColumn)
        pItem->setFont(iColumn, font);
    // Worked out from the stored, already scaled ping. No icon is shown while state is 1.
    pingIcon = GetPingIcon(ping);
    pItem->setData(0, Qt::DecorationRole, state != 1 && !pingIcon.isEmpty() ? look.GetIcon(pingIcon) : QIcon());
    CGUI* pGUI = CGUI::Instance();
    // At perf level 5 the row keeps the list's default colours.
    if (pGUI->GetPerfLevel() == 5)
        return;
    const QBrush& stateBrush = look.GetBrush(GetStateColor());
    pItem->setForeground(1, stateBrush);
    pItem->setForeground(2, stateBrush);
    pItem->setForeground(0, look.GetBrush(pGUI->GetStyleColor(QStringLiteral("QTreeWidget"),
                                                              QStringLiteral("background-color"))));
}

QString CPlayerInfo::GetToolTip() const
{
    SToolTipView view;
    view.bRatedLobby = IsLobbyRated();
    const int iViewer = GetViewerAccess();
    // Access 1 to 3 is staff; it decides whether the tool tip shows the IP.
    view.bViewerStaff = iViewer >= 1 && iViewer <= 3;
    view.bControlHeld = CGUI::Instance()->IsControlHeld();
    view.iPerfLevel = CGUI::Instance()->GetPerfLevel();
    return GetToolTip(view);
}

QString CPlayerInfo::GetToolTip(const SToolTipView& view) const
{
    TRACE_FUNC_QUIET("CPlayerInfo::GetToolTip");
    // Everything that came from the service is shown as text, never as markup.
    auto text = [](const QString& sText) { return CNetText(sText).LineHtml(); };
    QString sName, sStatus, sClan, sRating;
    // Fixed black for every colour, with no style look-ups.
    if (view.iPerfLevel == 5) {
        sName = sStatus = sClan = sRating = QStringLiteral("#000000;");
    } else {
        CGUI* pGUI = CGUI::Instance();
        const QString sGroup = QStringLiteral("PlayerToolTip");
        sName = pGUI->GetStyle(sGroup, QStringLiteral("name-color"));
        sStatus = pGUI->GetStyle(sGroup, QStringLiteral("status-color"));
        sClan = pGUI->GetStyle(sGroup, QStringLiteral("clan-color"));
        sRating = pGUI->GetStyle(sGroup, QStringLiteral("rating-color"));
    }
    const QString sOpen = QStringLiteral("<span style='color: ");
    const QString sOpenBr = QStringLiteral("<br>") + sOpen;
    const QString sClose = QStringLiteral("'>");

    // Its lines run left to right, whatever script the name that leads them is in.
    QString sTip = QStringLiteral("<qt><div dir=\"ltr\">");
    const QString sFlag = FlagImagePath(FieldText::Read(flagCode));
    // The name goes in through its HTML-escaped form. The image appears only when FlagImagePath
    // found a file.
    sTip += sOpen + sName + sClose + QStringLiteral("<big>") + GetShownNameHtml() + QStringLiteral("</big></span>&nbsp;")
            + (sFlag.isEmpty() ? QString() : QStringLiteral("<img src=\"") + sFlag + QStringLiteral("\">"))
            + QStringLiteral("<br>");
    sTip += sOpen + sStatus + sClose + GetStatusText() + QStringLiteral("</span><br>");
    // State 1 is the playing state in GetState, so the running time is shown only while playing.
    if (state == 1)
        sTip += sOpen + sStatus + sClose + GetPlayingForText() + QStringLiteral("</span><br>");
    sTip += sOpen + sStatus + sClose + QString::number(ping) + QStringLiteral("ms</span>");
    const QString sClanTag = FieldText::Read(clanTag);
    if (!sClanTag.isEmpty())
        sTip += sOpenBr + sClan + sClose + QStringLiteral("[") + text(sClanTag) + QStringLiteral("]")
                + text(FieldText::Read(clanName)) + QStringLiteral("</span>");
    const QString sNote = FieldText::Read(note);
    if (!sNote.isEmpty())
        sTip += sOpenBr + sClan + sClose + text(sNote) + QStringLiteral("</span>");
    // Each count starts its own line inside a single rating-coloured span.
    if (view.bRatedLobby) {
        sTip += sOpen + sRating + sClose;
        const struct {
            const char* pLabel;
            int iValue;
        } aCounts[] = {{"Rating", rating}, {"Wins", wins}, {"Losses", losses}, {"Incs", incs}, {"Streak", streak}};
        for (const auto& count : aCounts)
            sTip += QStringLiteral("<br>%1: %2").arg(QLatin1String(count.pLabel)).arg(count.iValue);
        sTip += QStringLiteral("</span>");
    }
    const QString sTime = GetLocalTime();
    if (!sTime.isEmpty())
        sTip += sOpenBr + sStatus + sClose + QStringLiteral("Time: ") + text(sTime) + QStringLiteral("</span>");
    const QString sNation = FieldText::Read(nation);
    if (!sNation.isEmpty())
        sTip += sOpenBr + sStatus + sClose + QStringLiteral("Nation: ") + text(sNation) + QStringLiteral("</span>");
    if (goldMember)
        sTip += sOpenBr + sStatus + sClose + QStringLiteral("Gold Member</span>");
    // Holding Control adds whether the game is installed and the record's ctrlText.
    if (view.bControlHeld) {
        sTip += sOpenBr + sStatus + sClose + QStringLiteral("Game Installed: ")
                + (gameInstalled ? QStringLiteral("Yes") : QStringLiteral("No")) + QStringLiteral("</span>");
        sTip += sOpenBr + sStatus + sClose + text(FieldText::Read(ctrlText)) + QStringLiteral("</span>");
    }
    if (view.bViewerStaff)
        sTip += sOpenBr + sStatus + sClose + QStringLiteral("IP: ") + text(FieldText::Read(ip)) + QStringLiteral("</span>");
    sTip += QStringLiteral("</div></qt>");
    return sTip;
}

QString CPlayerInfo::GetLocalTime() const
{
    // localtime_r applies this machine's zone, which takes back out the standard bias added in the
    // constructor; daylight saving on this machine still shifts the result.
    const time_t when = time_t(Now() + clockOffset);
    struct tm parts;
    if (!localtime_r(&when, &parts))
        return QString();
    char aBuffer[100];
    // The result is a 12-hour time such as "03:04:05 PM", and its AM/PM text depends on the
    // locale. strftime returns 0 for an empty result, which yields an empty string.
    const size_t n = std::strftime(aBuffer, sizeof aBuffer, "%I:%M:%S %p", &parts);
    if (n == 0)
        return QString();
    return QString::fromLocal8Bit(aBuffer, qsizetype(n));
}

void CPlayerInfo::FieldChanged(int iField)
{
    // Only field 1, the state, restarts the timer: from now when it becomes 1, otherwise it is
    // cleared to 0.
    if (iField != 1)
        return;
    stateStart = state == 1 ? time_t(Now()) : 0;
}

bool CPlayerInfo::IsVisible() const
{
    // A hidden player is still visible to a viewer with any nonzero access.
    return !hidden || GetViewerAccess() != 0;
}
