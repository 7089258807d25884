#pragma once

#include <QWidget>

class QLabel;
class QSortFilterProxyModel;
class QTableView;

namespace window {

class SummaryModel;

// The findings per table and column, most findings first, under the
// diagnosis of which part of the formats makes them.
class SummaryView : public QWidget {
    Q_OBJECT
public:
    explicit SummaryView(QWidget *parent = nullptr);

    SummaryModel *summary() const { return summary_; }
    QTableView *summaryTable;
    QLabel *diagnosisLabel;

    void setDiagnosisText(const QString &text);

private:
    SummaryModel *summary_;
    QSortFilterProxyModel *sorted_;
};

}  // namespace window
