/*
 * Builds the page that shows the summary: a diagnosis label, the box for trying formats, and the
 * table. Findings reach the table from the summary model through a sorting proxy, so the rows on
 * screen follow the sort while the model keeps its own order. The model's signals also start a
 * timer that fits the column widths once control is back in the event loop.
 */
#include "window/summary_view.h"

#include "platform/regional_settings.h"
#include "window/format_trial_box.h"
#include "window/summary_model.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace window {

namespace {

// The fields' labels: the settings as the system names them, where it does.
FormatTrialBox *makeFormatTrialBox(QWidget *parent)
{
    const platform::RegionalFormatsSource source = platform::regionalFormatsSource();
    // Only this kind of source supplies names for the labels; any other gets the general Swedish
    // words.
    const bool named = source.kind == platform::RegionalFormatsSource::Kind::NamedSettings;
    return new FormatTrialBox(named ? source.shortDateName : QStringLiteral("Datumformat"),
                              named ? source.longTimeName : QStringLiteral("Tidsformat"), parent);
}

}  // namespace

SummaryView::SummaryView(QWidget *parent)
    : QWidget(parent), summaryTable(new QTableView(this)), diagnosisLabel(new QLabel(this)),
      formatTrial(makeFormatTrialBox(this)), summary_(new SummaryModel(this)), sorted_(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("summaryView"));
    diagnosisLabel->setObjectName(QStringLiteral("diagnosisLabel"));
    diagnosisLabel->setWordWrap(true);
    // Characters such as < in the text are shown as they are, not read as markup.
    diagnosisLabel->setTextFormat(Qt::PlainText);
    diagnosisLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    diagnosisLabel->setAccessibleName(QStringLiteral("Orsak till de felaktiga datumen"));
    diagnosisLabel->hide();

    summaryTable->setObjectName(QStringLiteral("summaryTable"));
    summaryTable->setAccessibleName(QStringLiteral("Sammanfattning per tabell och kolumn"));
    sorted_->setSourceModel(summary_);
    // Counts are numbers in the model, so they sort as numbers.
    sorted_->setDynamicSortFilter(true);
    // The table sees the proxy only, so its row numbers are the proxy's and need mapToSource
    // before use with the summary model.
    summaryTable->setModel(sorted_);
    summaryTable->setSortingEnabled(true);
    // The starting order; a click on a header replaces it. With the dynamic sort, rows move as
    // their counts grow.
    summaryTable->sortByColumn(SummaryModel::CountColumn, Qt::DescendingOrder);
    summaryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    summaryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summaryTable->setWordWrap(false);
    // Tab leaves the table for the next control instead of walking through the cells.
    summaryTable->setTabKeyNavigation(false);
    summaryTable->verticalHeader()->setVisible(false);
    summaryTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    summaryTable->horizontalHeader()->setStretchLastSection(true);
    summaryTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The user can drag the columns, but the next fit sets the widths anew.
    summaryTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    // Once per batch of findings, not once per row.
    fitTimer_.setSingleShot(true);
    // Zero means as soon as the event loop runs again. Each further signal before then restarts
    // the same timer, so ten new rows in one batch give one fit.
    fitTimer_.setInterval(0);
    connect(&fitTimer_, &QTimer::timeout, this, &SummaryView::fitColumns);
    auto fitSoon = [this] { fitTimer_.start(); };
    connect(summary_, &QAbstractItemModel::rowsInserted, this, fitSoon);
    connect(summary_, &QAbstractItemModel::dataChanged, this, fitSoon);
    connect(summary_, &QAbstractItemModel::modelReset, this, fitSoon);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(diagnosisLabel);
    layout->addWidget(formatTrial);
    layout->addWidget(summaryTable, 1);
    // Tab from the tabs comes to the page's first control.
    setFocusProxy(formatTrial->dateFormatEdit);
}

void SummaryView::fitColumns()
{
    // A direct call does the work of a pending fit, which is therefore dropped.
    fitTimer_.stop();
    summaryTable->resizeColumnsToContents();
}

void SummaryView::setDiagnosisText(const QString &text)
{
    diagnosisLabel->setText(text);
    // An empty text hides the label, so that the layout keeps no room for it above the format box.
    diagnosisLabel->setVisible(!text.isEmpty());
}

}  // namespace window
