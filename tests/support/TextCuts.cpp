#include "TextCuts.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

void LayOutAs(QTextDocument& doc, const QLabel* pLabel, int iWidth)
{
    doc.setDefaultFont(pLabel->font());
    doc.setDocumentMargin(0);
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(pLabel->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    doc.setDefaultTextOption(option);
    doc.setHtml(pLabel->text());
    doc.setTextWidth(iWidth);
}

namespace {

// What a widget's text needs and the room it has, its text last (a "%1" of its own stays
// as it is); empty when the room holds what is needed.
QString Needs(const char* pKind, const QWidget* pWidget, QSizeF need, QSize room, const QString& sText = QString())
{
    if (need.width() <= room.width() && need.height() <= room.height())
        return QString();
    const QString sNeeds = QStringLiteral("%1 %2 needs %3 x %4 in %5 x %6")
                               .arg(QLatin1String(pKind), pWidget->objectName(), QString::number(need.width()),
                                    QString::number(need.height()), QString::number(room.width()),
                                    QString::number(room.height()));
    return sText.isNull() ? sNeeds : sNeeds + QStringLiteral(": \"") + sText + QLatin1Char('"');
}

// What a label's text needs beyond the room the label gives it, laid out as the label
// lays it out in its own font: empty when all of it shows.
QString LabelCut(const QLabel* pLabel)
{
    const int iMargin = pLabel->margin();
    const QRect room = pLabel->contentsRect().adjusted(iMargin, iMargin, -iMargin, -iMargin);
    QSizeF need;
    const bool bRich = pLabel->textFormat() == Qt::RichText
        || (pLabel->textFormat() == Qt::AutoText && Qt::mightBeRichText(pLabel->text()));
    if (bRich) {
        QTextDocument doc;
        LayOutAs(doc, pLabel, room.width());
        need = QSizeF(doc.idealWidth(), doc.size().height());
    } else {
        int iFlags = pLabel->buddy() ? Qt::TextShowMnemonic : 0;
        if (pLabel->wordWrap())
            iFlags |= Qt::TextWordWrap;
        need = pLabel->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), iFlags, pLabel->text()).size();
    }
    return Needs("label", pLabel, need, room.size());
}

// The same for a button: its text (and icon) in the part of the button the style draws
// them in.
QString ButtonCut(const QAbstractButton* pButton)
{
    QSize need = pButton->fontMetrics().size(Qt::TextShowMnemonic, pButton->text());
    QRect room = pButton->rect();
    if (const QToolButton* pTool = qobject_cast<const QToolButton*>(pButton)) {
        if (pTool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return QString();
        need = pTool->sizeHint();
    } else {
        if (!pButton->icon().isNull())
            need = QSize(need.width() + pButton->iconSize().width() + 4, qMax(need.height(), pButton->iconSize().height()));
        QStyleOptionButton option;
        option.initFrom(pButton);
        option.text = pButton->text();
        option.icon = pButton->icon();
        option.iconSize = pButton->iconSize();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (const QPushButton* pPush = qobject_cast<const QPushButton*>(pButton)) {
            if (pPush->isDefault())
                option.features |= QStyleOptionButton::DefaultButton;
            if (pPush->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            if (pPush->isFlat())
                option.features |= QStyleOptionButton::Flat;
        } else if (qobject_cast<const QCheckBox*>(pButton)) {
            element = QStyle::SE_CheckBoxContents;
        } else if (qobject_cast<const QRadioButton*>(pButton)) {
            element = QStyle::SE_RadioButtonContents;
        }
        room = pButton->style()->subElementRect(element, &option, pButton);
    }
    return Needs("button", pButton, need, room.size(), pButton->text());
}

// A spin box shows its widest value, prefix and suffix whole in its edit field.
QString SpinCut(const QSpinBox* pSpin)
{
    const QLineEdit* pEdit = pSpin->findChild<QLineEdit*>();
    const QFontMetrics metrics(pEdit->font());
    int iNeed = 0;
    for (int iValue : {pSpin->minimum(), pSpin->maximum()})
        iNeed = qMax(iNeed, metrics.horizontalAdvance(pSpin->prefix() + pSpin->locale().toString(iValue) + pSpin->suffix()));
    // The line edit keeps a margin of two pixels on each side of its text.
    const int iRoom = pEdit->contentsRect().width() - 4;
    return Needs("spin box", pSpin, QSizeF(iNeed, metrics.height()), QSize(iRoom, pEdit->contentsRect().height()));
}

// A group box's title whole in the place the style gives it, that place inside the box
// and clear of the box's contents.
QString TitleCut(const QGroupBox* pBox)
{
    QStyleOptionGroupBox option;
    option.initFrom(pBox);
    option.text = pBox->title();
    option.textAlignment = pBox->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (pBox->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (pBox->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    const QRect room = pBox->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, pBox);
    // The style gives the title its advance, as its text is laid out on a line.
    const QSize need(pBox->fontMetrics().horizontalAdvance(pBox->title()), pBox->fontMetrics().height());
    // Nothing of the box's own is laid over it.
    bool bCovered = false;
    for (const QWidget* pChild : pBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        bCovered = bCovered || (pChild->isVisibleTo(pBox) && pChild->geometry().intersects(room));
    if (bCovered)
        return Needs("group box", pBox, need, QSize(0, 0), pBox->title()) + QLatin1String(", covered by its contents");
    // Its place outside the box is no room at all.
    return Needs("group box", pBox, need, pBox->rect().contains(room) ? room.size() : QSize(0, 0), pBox->title());
}

// Each section of a header shows its title whole, in the room the style gives it with
// its font and padding (a style sheet's too), the sort mark beside it where it is shown;
// and a list shows all its columns without a scroll bar across, and to its edge where
// they stretch.
QStringList HeaderCuts(const QHeaderView* pHeader)
{
    QStringList aCuts;
    const bool bAcross = pHeader->orientation() == Qt::Horizontal;
    // Where the last titled column ends, and whether the columns stretch to the list.
    int iEnd = 0;
    bool bStretches = pHeader->stretchLastSection();
    for (int iSection = 0; iSection < pHeader->count(); ++iSection) {
        const QAbstractItemModel* pModel = pHeader->model();
        const QString sTitle = pModel ? pModel->headerData(iSection, pHeader->orientation()).toString() : QString();
        if (sTitle.isEmpty() || pHeader->isSectionHidden(iSection) || pHeader->sectionSize(iSection) == 0)
            continue;
        iEnd = qMax(iEnd, pHeader->sectionViewportPosition(iSection) + pHeader->sectionSize(iSection));
        bStretches = bStretches || pHeader->sectionResizeMode(iSection) == QHeaderView::Stretch;
        QStyleOptionHeader option;
        option.initFrom(pHeader);
        option.section = iSection;
        option.orientation = pHeader->orientation();
        option.text = sTitle;
        option.textAlignment = pHeader->defaultAlignment();
        if (pHeader->isSortIndicatorShown() && pHeader->sortIndicatorSection() == iSection)
            option.sortIndicator = pHeader->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                         : QStyleOptionHeader::SortUp;
        const QSize need = pHeader->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), pHeader);
        const QSize room = bAcross ? QSize(pHeader->sectionSize(iSection), pHeader->height())
                                   : QSize(pHeader->width(), pHeader->sectionSize(iSection));
        const QString sCut = Needs("header section", pHeader, need, room, sTitle);
        if (!sCut.isEmpty())
            aCuts << sCut;
    }
    const QAbstractScrollArea* pList = qobject_cast<const QAbstractScrollArea*>(pHeader->parentWidget());
    if (bAcross && pList && pList->horizontalScrollBar()->isVisible())
        aCuts << QStringLiteral("list %1 needs %2 across in %3, under a scroll bar")
                     .arg(pList->objectName())
                     .arg(pHeader->length())
                     .arg(pList->viewport()->width());
    // Columns that stretch to the list's width end at its edge, not before an empty strip.
    if (bAcross && pList && bStretches && iEnd > 0 && iEnd < pList->viewport()->width())
        aCuts << QStringLiteral("list %1 leaves %2 of its %3 empty after its last column")
                     .arg(pList->objectName())
                     .arg(pList->viewport()->width() - iEnd)
                     .arg(pList->viewport()->width());
    return aCuts;
}

// A row that spans a list's columns, as a group's title does, shows its text whole,
// measured as the list draws it, in the part of the row the list shows.
QStringList SpanningRowCuts(const QTreeView* pTree)
{
    QStringList aCuts;
    const QAbstractItemModel* pModel = pTree->model();
    for (int iRow = 0; pModel && iRow < pModel->rowCount(); ++iRow) {
        if (pTree->isRowHidden(iRow, QModelIndex()) || !pTree->isFirstColumnSpanned(iRow, QModelIndex()))
            continue;
        const QModelIndex index = pModel->index(iRow, 0);
        const QRect row = pTree->visualRect(index);
        const QSize room(qMin(row.right() + 1, pTree->viewport()->width()) - row.left(), row.height());
        const QString sCut = Needs("row", pTree, QSize(pTree->sizeHintForIndex(index).width(), row.height()), room,
                                   index.data().toString());
        if (!sCut.isEmpty())
            aCuts << sCut;
    }
    return aCuts;
}

} // namespace

// Every visible label, button, spin box, tab, header section, group box title and row
// spanning a list of a window whose text does not show whole, and every list under a
// scroll bar across or with an empty strip after its stretching columns.
QStringList TextCuts(QWidget* pWindow)
{
    QStringList aCuts;
    for (QWidget* pWidget : pWindow->findChildren<QWidget*>()) {
        if (!pWidget->isVisibleTo(pWindow) || pWidget->window() != pWindow)
            continue;
        QString sCut;
        if (const QLabel* pLabel = qobject_cast<const QLabel*>(pWidget))
            sCut = pLabel->text().isEmpty() ? QString() : LabelCut(pLabel);
        else if (const QAbstractButton* pButton = qobject_cast<const QAbstractButton*>(pWidget))
            sCut = pButton->text().isEmpty() ? QString() : ButtonCut(pButton);
        else if (const QGroupBox* pBox = qobject_cast<const QGroupBox*>(pWidget))
            sCut = pBox->title().isEmpty() ? QString() : TitleCut(pBox);
        else if (const QHeaderView* pHeader = qobject_cast<const QHeaderView*>(pWidget))
            sCut = HeaderCuts(pHeader).join(QStringLiteral("; "));
        else if (const QTreeView* pTree = qobject_cast<const QTreeView*>(pWidget))
            sCut = SpanningRowCuts(pTree).join(QStringLiteral("; "));
        else if (const QSpinBox* pSpin = qobject_cast<const QSpinBox*>(pWidget))
            sCut = SpinCut(pSpin);
        else if (const QTabBar* pBar = qobject_cast<const QTabBar*>(pWidget))
            for (int i = 0; i < pBar->count(); ++i)
                if (!pBar->rect().contains(pBar->tabRect(i)))
                    sCut = QStringLiteral("tab \"%1\" outside its bar").arg(pBar->tabText(i));
        if (!sCut.isEmpty())
            aCuts << sCut;
    }
    return aCuts;
}
