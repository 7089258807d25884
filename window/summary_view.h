#pragma once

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

private:
    SummaryModel *summary_;
    QSortFilterProxyModel *sorted_;
};

}  // namespace window
