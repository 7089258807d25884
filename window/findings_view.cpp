/*
 * Shows the findings through a proxy that sorts and filters them, and gathers new ones so that the
 * table changes in batches. appendFindings() hands findings to the model at once and starts a
 * one-shot timer; flushPending(), run by the timer or called directly, makes them visible, fits
 * the columns at the first batch and scrolls down if the view was following. The view and its
 * selection count rows as the proxy does, so a row must be mapped to the source before the
 * findings model is asked about it.
 */
#include "window/findings_view.h"

#include "window/findings_model.h"
#include "window/findings_proxy_model.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>

namespace window {

namespace {

// Key values and table names are cut at 20 characters in the log; the
// columns are no wider unless the user makes them so.
constexpr int kNarrowColumnChars = 20;
// The floor for a column that has to give way in a narrow view.
constexpr int kLeastColumnChars = 5;

// A cell's text on one line of tab-separated text.
QString tsvField(QString text)
{
    // A tab would begin a new field and a line break a new row where the text is pasted, so each
    // becomes one space.
    for (QChar &c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

}  // namespace

// The proxy is built on findings_, so that member must stay declared before proxy_: members are
// initialized in the order of their declaration.
FindingsView::FindingsView(QWidget *parent)
    : QTableView(parent), findings_(new FindingsModel(this)), proxy_(new FindingsProxyModel(findings_, this)),
      copyAction_(new QAction(QStringLiteral("Kopiera"), this))
{
    setModel(proxy_);
    // Unsorted, in the order found, until the user clicks a header.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the section the indicator points at, so the indicator
    // has to be cleared first.
    setSortingEnabled(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCornerButtonEnabled(false);
    // Tab moves the focus on to the next widget instead of from cell to cell.
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    // Rows of one height, told once: a view of a million rows then never
    // measures them.
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(16);

    copyAction_->setShortcut(QKeySequence::Copy);
    // Works only while the view itself has the focus, so that Ctrl+C in a text field still copies
    // from that field.
    copyAction_->setShortcutContext(Qt::WidgetShortcut);
    addAction(copyAction_);
    connect(copyAction_, &QAction::triggered, this, &FindingsView::copySelection);

    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(kFlushIntervalMs);
    connect(&flushTimer_, &QTimer::timeout, this, &FindingsView::flushPending);
    // These two signals have the same parameters and can share a loop; the two below differ and
    // are connected one by one.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(proxy_, signal, this, &FindingsView::countsChanged);
    connect(proxy_, &QAbstractItemModel::modelReset, this, &FindingsView::countsChanged);
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, &FindingsView::countsChanged);
}

void FindingsView::clear()
{
    flushTimer_.stop();
    findings_->clear();
}

void FindingsView::appendFindings(const QList<check::Finding> &findings)
{
    if (findings.isEmpty())
        return;
    findings_->appendFindings(findings);
    // A running timer is left alone. Were it restarted by each batch, findings arriving every 30
    // ms would put off the flush for as long as they kept coming; now those of 0, 30, 60 and 90 ms
    // appear together at 100 ms.
    if (!flushTimer_.isActive())
        flushTimer_.start();
}

bool FindingsView::followsNewest() const
{
    const QScrollBar *bar = verticalScrollBar();
    // The sort column is below 0 while nothing is sorted. A list too short to scroll has both
    // value and maximum at 0 and so counts as being at its end.
    return proxy_->sortColumn() < 0 && proxy_->filterText().isEmpty() && bar->value() == bar->maximum();
}

void FindingsView::flushPending()
{
    // After a direct call the timer would only find nothing left to show.
    flushTimer_.stop();
    if (!findings_->hasPending())
        return;
    // Both questions must be put before flush(): the new rows move the end of the scroll range and
    // make the row count more than 0.
    const bool following = followsNewest();
    const bool first = findings_->rowCount() == 0;
    findings_->flush();
    if (first)
        fitColumns();
    if (following)
        scrollToBottom();
    // The filter may hide all the new rows; the proxy then reports no insertion although the total
    // has changed.
    emit countsChanged();
}

void FindingsView::setFilterText(const QString &text)
{
    proxy_->setFilterText(text);
    emit countsChanged();
}

int FindingsView::shownCount() const
{
    return proxy_->rowCount();
}

int FindingsView::totalCount() const
{
    return findings_->rowCount();
}

QString FindingsView::selectedRowsText() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows << index.row();
    // The selection model gives no promise of row order, so the rows are put from top to bottom.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return {};
    const QHeaderView *header = horizontalHeader();
    QList<int> columns;
    // Walks the columns by place on screen, from left to right, so the copy has the order the user
    // sees.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    QStringList lines;
    QStringList fields;
    for (const int column : std::as_const(columns))
        fields << tsvField(proxy_->headerData(column, Qt::Horizontal).toString());
    lines << fields.join(u'\t');
    for (const int row : std::as_const(rows)) {
        // With a filter or a sort, row 0 of the view may be finding 57, and cellText() wants the
        // latter.
        const int source = proxy_->mapToSource(proxy_->index(row, 0)).row();
        fields.clear();
        for (const int column : std::as_const(columns))
            fields << tsvField(findings_->cellText(source, column));
        lines << fields.join(u'\t');
    }
    // The last line is ended too: two selected rows give three complete lines, the header
    // included.
    return lines.join(u'\n') + u'\n';
}

void FindingsView::copySelection()
{
    const QString text = selectedRowsText();
    // With nothing selected the clipboard keeps what it held.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void FindingsView::keyPressEvent(QKeyEvent *event)
{
    // The view's own Copy takes the current cell alone.
    if (event == QKeySequence::Copy) {
        copySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FindingsView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("findingsMenu"));
    // Greyed only while the menu is open. exec() returns when the menu closes, and the action is
    // then enabled again, since a disabled action would also turn off its shortcut.
    copyAction_->setEnabled(selectionModel()->hasSelection());
    menu.addAction(copyAction_);
    menu.exec(event->globalPos());
    copyAction_->setEnabled(true);
}

void FindingsView::fitColumns()
{
    const QFontMetrics metrics(font());
    // Widths are estimated as a number of characters times the width of a zero, so no cell is
    // measured, however many rows there are.
    const int charWidth = metrics.horizontalAdvance(u'0');
    // The style's room around a cell's text, and that of the header's sort arrow.
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const QFontMetrics headerMetrics(horizontalHeader()->font());
    auto widthFor = [&](int column, qsizetype chars) {
        const int header = headerMetrics.horizontalAdvance(findings_->headerData(column, Qt::Horizontal).toString()) +
                           padding + headerMetrics.height();
        return std::max(int(chars) * charWidth + padding, header);
    };
    int wanted[FindingsModel::ColumnCount];
    for (int column = 0; column < FindingsModel::ColumnCount; ++column) {
        const qsizetype chars = findings_->widestText(column);
        // A longest key of 35 characters counts as 20 here, while the finding's column and text
        // ask for their full length.
        wanted[column] = widthFor(
            column, column < FindingsModel::FindingColumn ? std::min<qsizetype>(chars, kNarrowColumnChars) : chars);
    }
    const int available = viewport()->width();
    const int least = kLeastColumnChars * charWidth + padding;
    int narrow = 0;
    for (int column = 0; column < FindingsModel::FindingColumn; ++column)
        narrow += wanted[column];
    // The finding's column keeps its width; the others share what is left,
    // each in proportion to what it would like, none below a few characters.
    const int findingWidth = std::min(wanted[FindingsModel::FindingColumn],
                                      std::max(least, available - FindingsModel::FindingColumn * least));
    // Say 800 pixels are available and least is 50. A finding's column that wants 700 gets 800 - 4
    // * 50 = 600, which leaves 200 for the four before it. One that wants 300 gets it all and
    // leaves 500.
    const int room = available - findingWidth;
    for (int column = 0; column < FindingsModel::FindingColumn; ++column) {
        int width = wanted[column];
        // If the four want 200 each, narrow is 800, and with a room of 500 each gets 200 * 500 /
        // 800 = 125. The product is made in 64 bits so that it cannot overflow, and a room below
        // zero still ends at least.
        if (narrow > room)
            width = std::max(least, int(qint64(wanted[column]) * room / std::max(1, narrow)));
        setColumnWidth(column, width);
    }
    setColumnWidth(FindingsModel::FindingColumn, findingWidth);
    setColumnWidth(FindingsModel::ReasonColumn, wanted[FindingsModel::ReasonColumn]);
}

}  // namespace window
