#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QSortFilterProxyModel;
class QTableView;

namespace window {

class FormatTrialBox;
class SummaryModel;

// The findings per table and column, most findings first, under the
// diagnosis of which part of the formats makes them and a place to try
// other formats.
class SummaryView : public QWidget {
    Q_OBJECT
public:
    explicit SummaryView(QWidget *parent = nullptr);

    SummaryModel *summary() const { return summary_; }
    QTableView *summaryTable;
    QLabel *diagnosisLabel;
    FormatTrialBox *formatTrial;

    void setDiagnosisText(const QString &text);
    // Sizes the columns to their contents, the header's texts included;
    // done by itself shortly after rows come or change.
    void fitColumns();

private:
    SummaryModel *summary_;
    QSortFilterProxyModel *sorted_;
    QTimer fitTimer_;
};

}  // namespace window
