#pragma once

#include "check/finding.h"
#include "check/run_outcome.h"
#include "window/finding_names.h"
#include "window/packed_texts.h"

#include <QAbstractTableModel>

#include <array>
#include <optional>
#include <vector>

namespace window {

// The findings of a run as the table shows them, kept compactly: a table's
// name and key names once per table and a column's name once
// (FindingNames), each finding's own texts (key values, text) packed in
// large blocks (PackedTexts), so that a million findings take a fraction of
// the memory that a million lines would. It also keeps how their run ended,
// for the log that "Spara logg" writes of them (report::writeKeptRun).
// Appended findings wait until the next flush before a view hears of them,
// so a run costs one row insertion per batch.
class FindingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TableColumn, Key1Column, Key2Column, Key3Column, FindingColumn, ReasonColumn, ColumnCount };
    // A finding's packed texts, in this order.
    enum Piece { Key1Piece, Key2Piece, Key3Piece, TextPiece, PieceCount };

    explicit FindingsModel(QObject *parent = nullptr);
    ~FindingsModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Throws LogFullError when the model cannot take them; those that fit stay.
    void appendFindings(const QList<check::Finding> &findings);
    // The run of the findings has ended so.
    void setRunEnd(const check::RunOutcome &outcome) { runEnd_ = outcome; }
    // How the run of the findings ended; null while it goes on, and before any.
    const check::RunOutcome *runEnd() const { return runEnd_ ? &*runEnd_ : nullptr; }
    // Shows the findings appended since the last flush.
    void flush();
    void clear();
    bool hasPending() const { return shown_ < int(records_.size()); }

    // Every finding, the waiting ones included.
    int findingCount() const { return int(records_.size()); }
    check::Finding finding(int row) const;
    QStringView tableName(int row) const;
    const check::KeyNames &keyNames(int row) const;
    QStringView keyValue(int row, int key) const;
    const QString &columnName(int row) const;
    QStringView text(int row) const;
    check::StoredValue stored(int row) const;
    // What a cell shows, as text (also for the copy).
    QString cellText(int row, int column) const;
    // Characters of the longest text of the column among all findings.
    qsizetype widestText(int column) const { return widest_[std::size_t(column)]; }

    // For the sort and the filter, which look at many rows at once: the
    // names the findings refer to, and a row's references and texts.
    const FindingNames &names() const { return names_; }
    quint32 tableNumber(int row) const { return records_[std::size_t(row)].table; }
    quint32 columnNumber(int row) const { return records_[std::size_t(row)].column; }
    PackedTexts::Entry texts(int row) const { return records_[std::size_t(row)].texts; }

private:
    // 24 bytes a finding; the texts live in the packed store.
    struct Record {
        quint32 table;
        quint32 column;
        PackedTexts::Entry texts;  // the pieces, in Piece order
        check::StoredValue stored;
    };

    void widen(const check::Finding &finding);

    std::vector<Record> records_;
    FindingNames names_;
    PackedTexts texts_;
    int shown_ = 0;
    std::optional<check::RunOutcome> runEnd_;
    std::array<qsizetype, ColumnCount> widest_{};
    qsizetype longestValueText_ = 0;
};

}  // namespace window
