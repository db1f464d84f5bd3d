/*
 * Builds a fixed-size table of the plug-ins it is handed, once, in the constructor. The header
 * texts are ordinary cells in row 0, so the table's own headers are hidden and plug-in n stands in
 * row n. Columns and rows get their sizes first, because the window's size is computed from them
 * at the end. Name and version are copied into the cells, so a later change in the host does not
 * show in an open window.
 */
#include "app/main/PlugIn.Form.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

TFormPlugIn::TFormPlugIn(const QList<TPlugInSwitch> &plugIns, QWidget *parent)
    : QDialog(parent), FStringGrid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("FormPlugIn"));
    setWindowTitle(QCoreApplication::translate("PlugIn.Form", "Liste der geladenen Plug-Ins"));
    // Closing deletes the dialog, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    FStringGrid->setObjectName(QStringLiteral("StringGrid"));
    FStringGrid->setColumnCount(3);
    // One row per plug-in, however many there are, below the header row.
    FStringGrid->setRowCount(int(plugIns.size()) + 1);
    FStringGrid->horizontalHeader()->hide();
    FStringGrid->verticalHeader()->hide();
    FStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int widths[] = {20, 141, 73};
    for (int column = 0; column < 3; ++column)
        FStringGrid->setColumnWidth(column, widths[column]);
    const QStringList header{QStringLiteral("Nr."), QStringLiteral("Plug-In"), QStringLiteral("Version")};
    for (int column = 0; column < 3; ++column) {
        auto *item = new QTableWidgetItem(header[column]);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        FStringGrid->setItem(0, column, item);
    }
    for (int row = 1; row <= int(plugIns.size()); ++row) {
        const TPlugInSwitch &plugIn = plugIns[row - 1];
        // The field width of 2 pads with a blank: 7 becomes " 7", while 12 stays as it is.
        FStringGrid->setItem(row, 0, new QTableWidgetItem(QStringLiteral("%1").arg(row, 2)));
        FStringGrid->setItem(row, 1, new QTableWidgetItem(plugIn.Name));
        FStringGrid->setItem(row, 2, new QTableWidgetItem(plugIn.Version));
    }
    for (int row = 0; row < FStringGrid->rowCount(); ++row)
        FStringGrid->setRowHeight(row, 17);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FStringGrid);
    // The grid shows every plug-in; only a list longer than a screen's worth scrolls.
    const int frame = 2 * FStringGrid->frameWidth();
    // At 17 pixels a row, five plug-ins and the header take 6 * 17 = 102 pixels; 40 plug-ins would
    // take 697 and are held at 510, which is 30 rows with the header among them.
    FStringGrid->setFixedSize(FStringGrid->horizontalHeader()->length() +
                                  FStringGrid->verticalScrollBar()->sizeHint().width() + frame,
                              std::min(FStringGrid->verticalHeader()->length(), 30 * 17) + frame);
}
