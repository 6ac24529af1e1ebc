// The friend record as the friends window shows it: display name, status, row look
// and the rich tool tip, with every text of the record treated as data.
#include "CGUI.h"
#include "CGUITestAccess.h"
#include "CIMPlayerInfo.h"
#include "CTestEnvironment.h"
#include "FlagPictures.h"
#include "FieldText.h"
#include <QFont>
#include <QTest>
#include <QTreeWidget>
#include <cstring>

namespace {

// One friend record as a test row gives it; its defaults (empty texts, level 0, presence 0, both
// flags off) are what a row leaves unset, so each row names only the fields it tests.
struct SRecord {
    QString sName;
    int iAccess = 0;
    QString sTag;
    bool bShowTag = false;
    int iPresence = 0;
    QString sFlag;
    QString sClanName;
    QString sExtra;
    bool bGold = false;
    QString sNation;
};

// Builds the record the way the friends window would hold it: the whole record is zeroed first,
// then each text goes into its fixed field through FieldText::Write and the two flags become 1 or
// 0.
CIMPlayerInfo Make(const SRecord& r)
{
    CIMPlayerInfo info;
    // Zeroing first means every byte a write does not reach, padding included, is zero, so the
    // only fields that differ between rows are the ones the row sets.
    std::memset(&info, 0, sizeof info);
    FieldText::Write(info.name, r.sName);
    info.access = r.iAccess;
    FieldText::Write(info.clanTag, r.sTag);
    info.showClanTag = r.bShowTag ? 1 : 0;
    info.presence = r.iPresence;
    FieldText::Write(info.flagCode, r.sFlag);
    FieldText::Write(info.clanName, r.sClanName);
    FieldText::Write(info.extraLine, r.sExtra);
    info.goldMember = r.bGold ? 1 : 0;
    FieldText::Write(info.nation, r.sNation);
    return info;
}

// Expected tool-tip pieces: NAME takes the display name and then the flag picture, which is empty
// when there is none. CLAN serves both the clan line and the extra line. STATUSLINE serves the
// nation and gold lines. Because the two-argument arg() fills both markers in one pass, a "%1" or
// "%2" inside a name stays as it is.
const QString NAME = QStringLiteral("<span style='color: #ffffff'><big>%1</big></span>&nbsp;%2<br>");
const QString STATUS = QStringLiteral("<span style='color: #9fd8e0'>%1</span>");
const QString CLAN = QStringLiteral("<br><span style='color: #8be04e'>%1</span>");
const QString STATUSLINE = QStringLiteral("<br><span style='color: #9fd8e0'>%1</span>");

} // namespace

// Lets SRecord be a QTest column and be fetched with QFETCH in displayName and toolTip.
Q_DECLARE_METATYPE(SRecord)

class tst_friendsrecord : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

private slots:
    void initTestCase()
    {
        // The skin as the program loads it before any window.
        CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
    }
    // Two tests switch to level 5, so each test starts again at level 0 and none inherits the
    // plainest palette from the one before it.
    void init() { CGUITestAccess::SetPerfLevel(0); }

    // The prefix comes from the access level: 1 gives '#', 2 gives '%', 3 gives '+', and any other
    // level (4, -1) gives none. The tag is added as "[tag]" only when it is shown and not empty.
    // The display name is plain text, so the hostile row comes back unescaped.
    void displayName_data()
    {
        QTest::addColumn<SRecord>("record");
        QTest::addColumn<QString>("expected");
        // Each row sets only the name, level, tag and show flag; presence and the tool-tip fields
        // keep their defaults.
        auto row = [](const char* pTag, int iAccess, const QString& sTag, bool bShow, const QString& sName,
                      const QString& sExpected) {
            SRecord r;
            r.sName = sName;
            r.iAccess = iAccess;
            r.sTag = sTag;
            r.bShowTag = bShow;
            QTest::newRow(pTag) << r << sExpected;
        };
        const QString bob = QStringLiteral("bob");
        row("player", 0, QString(), false, bob, QStringLiteral("bob"));
        row("administrator", 1, QString(), false, bob, QStringLiteral("#bob"));
        row("moderator", 2, QString(), false, bob, QStringLiteral("%bob"));
        row("plus rank", 3, QString(), false, bob, QStringLiteral("+bob"));
        row("unknown level", 4, QString(), false, bob, QStringLiteral("bob"));
        row("negative level", -1, QString(), false, bob, QStringLiteral("bob"));
        row("administrator with clan", 1, QStringLiteral("ABC"), true, bob, QStringLiteral("#[ABC]bob"));
        row("plus rank with clan", 3, QStringLiteral("TAG"), true, bob, QStringLiteral("+[TAG]bob"));
        row("moderator, clan not shown", 2, QStringLiteral("TAG"), false, bob, QStringLiteral("%bob"));
        // The show flag with an empty tag gives no empty brackets.
        row("shown flag, no clan", 0, QString(), true, bob, QStringLiteral("bob"));
        row("non-ASCII", 0, QStringLiteral("Ünï"), true, QStringLiteral("Zoë Łódź"), QStringLiteral("[Ünï]Zoë Łódź"));
        row("hostile", 2, QStringLiteral("%1&"), true, QStringLiteral("<b>\"x\"</b>%2"),
            QStringLiteral("%[%1&]<b>\"x\"</b>%2"));
    }
    void displayName()
    {
        QFETCH(SRecord, record);
        QFETCH(QString, expected);
        // Make builds a fresh record for every row, so no field carries over between rows.
        QCOMPARE(Make(record).GetDisplayName(), expected);
    }

    // A name that fills its field without a terminating zero is read to the field's end, no further.
    void unterminatedFields()
    {
        // Every byte holds 'a', so no text field has a terminating zero anywhere in the record.
        CIMPlayerInfo info;
        std::memset(&info, 'a', sizeof info);
        // The two integers are set again after the fill: level 0 gives no prefix and 1 shows the
        // tag. The other numbers keep whatever value the 'a' bytes make.
        info.access = 0;
        info.showClanTag = 1;
        QCOMPARE(info.GetName(), QString(255, QLatin1Char('a')));
        // With every field full, the display name is "[" plus 28 a's, then "]", then 255 a's. The
        // reading stops at those lengths and never runs into the next field.
        QCOMPARE(info.GetDisplayName(), QStringLiteral("[%1]%2").arg(QString(28, QLatin1Char('a')), QString(255, QLatin1Char('a'))));
        const QString sTip = info.GetToolTip();
        // The nation is read to 28 characters as well, and it is followed directly by the closing
        // tag.
        QVERIFY(sTip.contains(QStringLiteral("Nation: ") + QString(28, QLatin1Char('a')) + QStringLiteral("</span>")));
    }

    // The status comes from presence: 0 Online, 1 Away, 2 Do Not Disturb, 3 Offline, and anything
    // else Online. The colour comes from the level: players green, administrators red, moderators
    // and plus rank orange. An offline friend is grey at any level, and rows are bold only for
    // staff who are online.
    void statusAndColour_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("presence");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("bold");
        QTest::newRow("player online") << 0 << 0 << "Online" << "#8be04e" << false;
        QTest::newRow("player away") << 0 << 1 << "Away" << "#8be04e" << false;
        QTest::newRow("player busy") << 0 << 2 << "Do Not Disturb" << "#8be04e" << false;
        QTest::newRow("player offline") << 0 << 3 << "Offline" << "#8a9bb0" << false;
        QTest::newRow("unknown presence") << 0 << 7 << "Online" << "#8be04e" << false;
        QTest::newRow("administrator") << 1 << 0 << "Online" << "#ff5d73" << true;
        // Offline wins over rank: grey and not bold even for an administrator.
        QTest::newRow("offline administrator") << 1 << 3 << "Offline" << "#8a9bb0" << false;
        QTest::newRow("moderator") << 2 << 1 << "Away" << "#ffb703" << true;
        QTest::newRow("plus rank") << 3 << 2 << "Do Not Disturb" << "#ffb703" << true;
    }
    void statusAndColour()
    {
        QFETCH(int, access);
        QFETCH(int, presence);
        QFETCH(QString, status);
        QFETCH(QString, colour);
        QFETCH(bool, bold);
        SRecord r;
        r.sName = QStringLiteral("ann");
        r.iAccess = access;
        r.iPresence = presence;
        const CIMPlayerInfo info = Make(r);
        QCOMPARE(info.GetStatusText(), status);
        QCOMPARE(info.GetColor().name(), colour);
        QCOMPARE(info.IsAdmin(), access == 1);
        // Plus rank counts as a moderator as well, so level 3 makes both IsModerator and
        // IsPlusRank true.
        QCOMPARE(info.IsModerator(), access == 2 || access == 3);
        QCOMPARE(info.IsPlusRank(), access == 3);

        // The tree owns the items made below and deletes them when the test ends.
        QTreeWidget tree;
        QTreeWidgetItem* pRow = new QTreeWidgetItem(&tree);
        info.UpdateItem(pRow);
        // Every row gets the same font, Tahoma at 8 points, whatever its level or presence; only
        // the bold flag changes.
        QCOMPARE(pRow->font(0).family(), QStringLiteral("Tahoma"));
        QCOMPARE(pRow->font(0).pointSize(), 8);
        QCOMPARE(pRow->font(0).bold(), bold);
        QVERIFY(!pRow->font(0).italic());
        // The row's text colour is the same colour GetColor gives, and the background is always
        // the dark fill.
        QCOMPARE(pRow->foreground(0).color().name(), colour);
        QCOMPARE(pRow->background(0).color().name(), QStringLiteral("#0e2233"));
        // No friends window: offline friends are shown.
        QVERIFY(!pRow->isHidden());

        // The plainest level keeps the default palette.
        CGUITestAccess::SetPerfLevel(5);
        // This second row is updated at level 5, which init sets back to 0 before the next test.
        QTreeWidgetItem* pPlain = new QTreeWidgetItem(&tree);
        info.UpdateItem(pPlain);
        QCOMPARE(pPlain->foreground(0).style(), Qt::NoBrush);
        QCOMPARE(pPlain->background(0).style(), Qt::NoBrush);
    }

    // Each expected tip wraps everything in a left-to-right div. The name line comes first, then
    // the status. After that come, only when present, the clan line, the extra line, "Nation: ..."
    // and "Gold Member", always in that order.
    void toolTip_data()
    {
        QTest::addColumn<SRecord>("record");
        QTest::addColumn<QString>("expected");
        SRecord bare;
        bare.sName = QStringLiteral("ann");
        // A record with only a name gives no flag picture and nothing after the status.
        QTest::newRow("bare") << bare << QStringLiteral("<qt><div dir=\"ltr\">") + NAME.arg(QStringLiteral("ann"), QString())
                                           + STATUS.arg(QStringLiteral("Online")) + QStringLiteral("</div></qt>");

        SRecord full;
        full.sName = QStringLiteral("bob");
        full.iAccess = 1;
        full.sTag = QStringLiteral("ABC");
        full.bShowTag = true;
        full.iPresence = 1;
        full.sFlag = QStringLiteral("de");
        full.sClanName = QStringLiteral("Alpha Bravo");
        full.sExtra = QStringLiteral("Rated 1700");
        full.bGold = true;
        full.sNation = QStringLiteral("Germany");
        // Flag "de" becomes Resources/Flags/de.png. The clan line carries the tag even though the
        // name already has it.
        QTest::newRow("everything") << full
            << QStringLiteral("<qt><div dir=\"ltr\">") + NAME.arg(QStringLiteral("#[ABC]bob"), QStringLiteral("<img src=\"Resources/Flags/de.png\">"))
                   + STATUS.arg(QStringLiteral("Away")) + CLAN.arg(QStringLiteral("[ABC]Alpha Bravo"))
                   + CLAN.arg(QStringLiteral("Rated 1700")) + STATUSLINE.arg(QStringLiteral("Nation: Germany"))
                   + STATUSLINE.arg(QStringLiteral("Gold Member")) + QStringLiteral("</div></qt>");

        SRecord gold;
        gold.sName = QStringLiteral("cid");
        gold.bGold = true;
        gold.iPresence = 3;
        // Being offline does not hide the gold line; it follows the status directly.
        QTest::newRow("gold only") << gold << QStringLiteral("<qt><div dir=\"ltr\">") + NAME.arg(QStringLiteral("cid"), QString())
                                                  + STATUS.arg(QStringLiteral("Offline"))
                                                  + STATUSLINE.arg(QStringLiteral("Gold Member")) + QStringLiteral("</div></qt>");

        SRecord tagHidden;
        tagHidden.sName = QStringLiteral("dee");
        tagHidden.sTag = QStringLiteral("T");
        tagHidden.sClanName = QStringLiteral("Tees");
        // The clan line shows "[T]Tees" even though the tag is hidden from the name.
        QTest::newRow("clan not in the name") << tagHidden
            << QStringLiteral("<qt><div dir=\"ltr\">") + NAME.arg(QStringLiteral("dee"), QString()) + STATUS.arg(QStringLiteral("Online"))
                   + CLAN.arg(QStringLiteral("[T]Tees")) + QStringLiteral("</div></qt>");

        SRecord foreign;
        foreign.sName = QStringLiteral("Jürgen");
        foreign.sTag = QStringLiteral("Ä");
        foreign.bShowTag = true;
        foreign.sClanName = QStringLiteral("Größe");
        foreign.sNation = QStringLiteral("Österreich");
        foreign.sExtra = QStringLiteral("日本語");
        // Non-ASCII text passes through unchanged in every field, both CJK and accented Latin.
        QTest::newRow("non-ASCII") << foreign
            << QStringLiteral("<qt><div dir=\"ltr\">") + NAME.arg(QStringLiteral("[Ä]Jürgen"), QString()) + STATUS.arg(QStringLiteral("Online"))
                   + CLAN.arg(QStringLiteral("[Ä]Größe")) + CLAN.arg(QStringLiteral("日本語"))
                   + STATUSLINE.arg(QStringLiteral("Nation: Österreich")) + QStringLiteral("</div></qt>");

        // Every text is shown as text; a flag code that is not a plain word gives no picture.
        SRecord hostile;
        // The name, tag, clan, extra line and nation all come back escaped (< > & " become
        // entities, ' stays as it is). An existing entity in the nation is escaped again, becoming
        // &amp;amp;, and no img is built from the flag.
        hostile.sName = QStringLiteral("<img src=x>%1");
        hostile.sTag = QStringLiteral("<b>");
        hostile.bShowTag = true;
        hostile.sFlag = QStringLiteral("../../x\"><script>");
        hostile.sClanName = QStringLiteral("<i>'&'</i>");
        hostile.sExtra = QStringLiteral("<a href=\"kavo://h:1\">%2</a>");
        hostile.sNation = QStringLiteral("\"&amp;\"");
        QTest::newRow("hostile") << hostile
            << QStringLiteral("<qt><div dir=\"ltr\">") + NAME.arg(QStringLiteral("[&lt;b&gt;]&lt;img src=x&gt;%1"), QString())
                   + STATUS.arg(QStringLiteral("Online"))
                   + CLAN.arg(QStringLiteral("[&lt;b&gt;]&lt;i&gt;'&amp;'&lt;/i&gt;"))
                   + CLAN.arg(QStringLiteral("&lt;a href=&quot;kavo://h:1&quot;&gt;%2&lt;/a&gt;"))
                   + STATUSLINE.arg(QStringLiteral("Nation: &quot;&amp;amp;&quot;")) + QStringLiteral("</div></qt>");

        SRecord flags;
        flags.sName = QStringLiteral("eve");
        flags.sFlag = QStringLiteral("a b");
        // A code with a blank is not one word, so it gives no picture.
        QTest::newRow("flag with a blank") << flags << QStringLiteral("<qt><div dir=\"ltr\">") + NAME.arg(QStringLiteral("eve"), QString())
                                                           + STATUS.arg(QStringLiteral("Online")) + QStringLiteral("</div></qt>");
        // Letters, digits, '_' and '-' are all allowed in a flag word.
        flags.sFlag = QStringLiteral("gb_eng-2");
        QTest::newRow("flag word") << flags
            << QStringLiteral("<qt><div dir=\"ltr\">") + NAME.arg(QStringLiteral("eve"), QStringLiteral("<img src=\"Resources/Flags/gb_eng-2.png\">"))
                   + STATUS.arg(QStringLiteral("Online")) + QStringLiteral("</div></qt>");
        // A code that fills its 24-unit field is used whole in the picture's path.
        flags.sFlag = QString(24, QLatin1Char('z'));
        QTest::newRow("flag of the whole field") << flags
            << QStringLiteral("<qt><div dir=\"ltr\">") + NAME.arg(QStringLiteral("eve"), QStringLiteral("<img src=\"Resources/Flags/%1.png\">").arg(QString(24, QLatin1Char('z'))))
                   + STATUS.arg(QStringLiteral("Online")) + QStringLiteral("</div></qt>");
        // A nation the program has no picture for shows none rather than a broken one.
        flags.sFlag = QStringLiteral("il");
        QTest::newRow("flag without a picture") << flags << QStringLiteral("<qt><div dir=\"ltr\">") + NAME.arg(QStringLiteral("eve"), QString())
                                                               + STATUS.arg(QStringLiteral("Online")) + QStringLiteral("</div></qt>");
    }
    void toolTip()
    {
        QFETCH(SRecord, record);
        QFETCH(QString, expected);
        // Kept alive across GetToolTip. The two codes it is built with are the ones the "flag
        // word" and "flag of the whole field" rows expect pictures for.
        const CFlagPictures pictures({QStringLiteral("gb_eng-2"), QString(24, QLatin1Char('z'))});
        QCOMPARE(Make(record).GetToolTip(), expected);
    }

    void toolTipAtPlainestLevel()
    {
        // At level 5 every span becomes #000000 with a trailing ';'. A tag without a clan name
        // still gives "[T]", and the gold line stays.
        CGUITestAccess::SetPerfLevel(5);
        SRecord r;
        r.sName = QStringLiteral("ann");
        r.sTag = QStringLiteral("T");
        r.bGold = true;
        QCOMPARE(Make(r).GetToolTip(),
                 QStringLiteral("<qt><div dir=\"ltr\"><span style='color: #000000;'><big>ann</big></span>&nbsp;<br>"
                                "<span style='color: #000000;'>Online</span>"
                                "<br><span style='color: #000000;'>[T]</span>"
                                "<br><span style='color: #000000;'>Gold Member</span></div></qt>"));
    }
};

// Runs every private slot as a test; init runs before each one.
QTEST_MAIN(tst_friendsrecord)
#include "tst_friendsrecord.moc"
