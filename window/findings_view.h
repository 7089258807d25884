#pragma once

#include "check/finding.h"

#include <QStringList>
#include <QTableView>
#include <QTimer>

class QAction;

namespace window {

class FindingsModel;
class FindingsProxyModel;

// The findings as a table: one row per finding, columns that can be
// resized and scrolled sideways, long texts cut with "..." and whole in the
// tooltip, sorting by a click on a header, a filter, and the selected rows
// copied as tab-separated text with a header row (Ctrl+C, context menu).
// New findings are shown in batches, at most every 100 ms; the newest comes
// into view unless the user has scrolled, sorted or filtered.
class FindingsView : public QTableView {
    Q_OBJECT
public:
    explicit FindingsView(QWidget *parent = nullptr);

    FindingsModel *findings() const { return findings_; }

    void clear();
    // Throws LogFullError when the model cannot take them.
    void appendFindings(const QList<check::Finding> &findings);
    // Shows the findings appended since the last flush now.
    void flushPending();

    void setFilterText(const QString &text);
    // Rows shown (after the filter) and findings in all.
    int shownCount() const;
    int totalCount() const;

    // The selected rows in the order shown, as tab-separated lines under a
    // header row of the columns shown; what Ctrl+C puts on the clipboard.
    QString selectedRowsText() const;
    void copySelection();

    // Gives the columns widths that show the finding's column and text
    // within the view where it can: the table and key columns give way.
    void fitColumns();

    static constexpr int kFlushIntervalMs = 100;

signals:
    // The rows shown or the findings in all changed.
    void countsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool followsNewest() const;

    FindingsModel *findings_;
    FindingsProxyModel *proxy_;
    QAction *copyAction_;
    QTimer flushTimer_;
};

}  // namespace window
