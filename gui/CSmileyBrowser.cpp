/*
 * Shows every smiley code from CGUI as a frameless popup grid, about as many columns as rows, and
 * returns the one the user picks. The constructor builds the grid and maps each filled cell's item
 * to its code in m_cellCodes. ExecBeside places the popup and runs it modally. The choice is
 * written into m_pChosen by a press, by Return, Enter, Space or Select through eventFilter, and
 * the popup closes with nothing chosen on Escape or on focus loss. Because the dialog deletes
 * itself on close, ExecBeside reads the result through its own copy of the shared pointer.
 */
#include "CSmileyBrowser.h"
#include "CGUI.h"
#include "Delegate.h"
#include "PopupPlace.h"
#include "ui_SmileyBrowser.h"
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <cmath>

namespace {
const int CELL = 29;
}

CSmileyBrowser::CSmileyBrowser(QWidget* pParent, Qt::WindowFlags flags)
    : QDialog(pParent, flags | Qt::Popup | Qt::FramelessWindowHint), m_pUi(std::make_unique<Ui::SmileyBrowser>()),
      m_pChosen(std::make_shared<QString>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SmileyBrowser"));
    m_pUi->setupUi(this);
    QTableWidget* tableWidget = m_pUi->tableWidget;
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // A press chooses, without waiting for the release.
    connect(tableWidget, &QTableWidget::itemPressed, this, &CSmileyBrowser::itemClicked);

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 255, 255));
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 255));
    setPalette(palette);

    const QMap<QString, QString> smileyMap = CGUI::Instance()->GetSmileyMap();
    const QStringList aCodes = CGUI::Instance()->GetSmileyCodes();
    const int n = int(aCodes.size());
    // Without smileys the picker is one empty cell: a press closes it with nothing.
    const int nColumns = n > 0 ? int(std::sqrt(double(n)) + 0.999999999999999) : 1;
    // Columns are the square root rounded up, and rows the rounded-up quotient: 10 codes give 4
    // columns and (10+3)/4 = 3 rows, while 9 codes give 3 by 3.
    const int nRows = n > 0 ? (n + nColumns - 1) / nColumns : 1;
    resize(nColumns * CELL + 1, nRows * CELL + 1);

    tableWidget->setFrameStyle(QFrame::Box | QFrame::Plain);
    tableWidget->setLineWidth(1);
    QPalette tablePalette = tableWidget->palette();
    tablePalette.setColor(QPalette::Base, QColor(255, 255, 255, 255));
    tableWidget->setPalette(tablePalette);
    tableWidget->setAlternatingRowColors(false);
    tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableWidget->setShowGrid(true);
    tableWidget->horizontalHeader()->hide();
    tableWidget->verticalHeader()->hide();
    tableWidget->setSortingEnabled(false);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->viewport()->setMouseTracking(true);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);

    Delegate* pDelegate = new Delegate(tableWidget, false);
    tableWidget->setItemDelegate(pDelegate);
    tableWidget->viewport()->installEventFilter(pDelegate);

    tableWidget->setRowCount(nRows);
    tableWidget->setColumnCount(nColumns);
    for (int c = 0; c < nColumns; ++c)
        tableWidget->setColumnWidth(c, CELL);
    for (int r = 0; r < nRows; ++r)
        tableWidget->setRowHeight(r, CELL);

    int i = 0;
    for (int r = 0; r < nRows; ++r) {
        for (int c = 0; c < nColumns; ++c, ++i) {
            QTableWidgetItem* pItem = new QTableWidgetItem;
            // Cells past the last code stay empty items with no entry in m_cellCodes, so pressing
            // one returns "".
            if (i < n) {
                const QString& sCode = aCodes.at(i);
                pItem->setIcon(QIcon(smileyMap.value(sCode)));
                pItem->setToolTip(sCode);
                pItem->setTextAlignment(Qt::AlignHCenter);
                // Keyed by item pointer; the table owns the items.
                m_cellCodes.insert(pItem, sCode);
            }
            tableWidget->setItem(r, c, pItem);
        }
    }

    // The keys move the current cell; the pointer makes the cell under it current too, so that
    // the cell shown is the one Return picks, and the shown cell stays when the pointer leaves.
    tableWidget->installEventFilter(this);
    // This is set before the selection slot is connected, so the first cell starts current without
    // selectionChanged running.
    tableWidget->setCurrentCell(0, 0);
    connect(tableWidget, &QTableWidget::itemSelectionChanged, this, &CSmileyBrowser::selectionChanged);
    tableWidget->setFocus(Qt::PopupFocusReason);
}

CSmileyBrowser::~CSmileyBrowser() = default;

QTableWidget* CSmileyBrowser::Table() const
{
    return m_pUi->tableWidget;
}

QString CSmileyBrowser::ExecAt(const QPoint& position)
{
    // A zero-sized rectangle at the position.
    return ExecBeside(QRect(position, QSize(0, 0)));
}

QString CSmileyBrowser::ExecBeside(const QRect& opener)
{
    // This local owner keeps the string alive after exec deletes the dialog and its m_pChosen.
    const std::shared_ptr<QString> pChosen = m_pChosen;
    // Cleared so a run that picks nothing returns "".
    pChosen->clear();
    move(PopupPlace(opener, size(), true));
    exec(); // the picker is deleted before this returns
    return *pChosen;
}

void CSmileyBrowser::itemClicked(QTableWidgetItem* pItem)
{
    // A null current item finds no entry either, so the result stays "".
    const auto it = m_cellCodes.constFind(pItem);
    if (it != m_cellCodes.cend())
        *m_pChosen = it.value();
    // The result code is always 0; the choice travels only through m_pChosen.
    done(0);
}

bool CSmileyBrowser::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != m_pUi->tableWidget || pEvent->type() != QEvent::KeyPress)
        return QDialog::eventFilter(pWatched, pEvent);
    const auto* pKey = static_cast<QKeyEvent*>(pEvent);
    // Only the keypad flag is allowed through, so Shift+Return does not pick, while keypad Enter
    // does.
    if (pKey->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (pKey->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        itemClicked(m_pUi->tableWidget->currentItem());
        return true;
    case Qt::Key_Escape:
        done(0);
        return true;
    default:
        // Arrows and other keys go on to the table's own navigation.
        return false;
    }
}

void CSmileyBrowser::selectionChanged()
{
    QTableWidget* pTable = m_pUi->tableWidget;
    const QList<QTableWidgetItem*> aSelected = pTable->selectedItems();
    // If the selection is emptied, the current cell is selected again so one cell always shows; if
    // the selection moved, the current cell follows it without changing the selection.
    if (aSelected.isEmpty())
        pTable->selectionModel()->select(pTable->currentIndex(), QItemSelectionModel::Select);
    else if (aSelected.first() != pTable->currentItem())
        pTable->selectionModel()->setCurrentIndex(pTable->indexFromItem(aSelected.first()), QItemSelectionModel::NoUpdate);
}

void CSmileyBrowser::focusOutEvent(QFocusEvent* pEvent)
{
    // Clicking outside takes focus and closes with no choice.
    done(0);
    QWidget::focusOutEvent(pEvent);
}
