#pragma once

#include "check/finding.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace window {

// The findings of a run, and the log made of them, kept compactly: a table's
// name and key names once per table, a column's name once, and each
// finding's own texts (key values, text) one after another in large blocks.
// The log's lines are built from the findings when asked for, by the
// command line's report::FindingLines, so that a million findings take a
// fraction of the memory that a million lines would; lines that belong to
// no finding ("Klar.") are kept as they came. Appended findings wait until the next flush before a view hears of
// them, so a run costs one row insertion per batch.
class FindingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TableColumn, Key1Column, Key2Column, Key3Column, FindingColumn, ReasonColumn, ColumnCount };

    explicit FindingsModel(QObject *parent = nullptr);
    ~FindingsModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Throws LogFullError when the model cannot take them; those that fit stay.
    void appendFindings(const QList<check::Finding> &findings);
    // Lines of the log that belong to no finding, kept as they are after
    // the lines of the findings appended so far.
    void appendLines(const QStringList &lines);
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

    // The log of the findings and lines appended so far, line by line, in
    // chunks of up to chunkLines lines.
    void forEachLogChunk(const std::function<void(const QStringList &)> &take, int chunkLines = 8192) const;

    // The order of two rows by a column: numbers as numbers, before texts;
    // texts without regard to case. Ranks worked out once per column make
    // a sort of a million rows a comparison of numbers; rows appended later
    // are compared directly.
    bool lessThan(int left, int right, int column) const;
    // Works out the ranks of the column for the rows there are now; a sort
    // asks for them before it begins.
    void prepareSort(int column) const;

    // Whether the row's table, key names and values, column or text contain
    // the text (case ignored). Made once per filter text, with the answers
    // for every table and column worked out at once.
    class Matcher {
    public:
        bool accepts(int row) const;

    private:
        friend class FindingsModel;
        const FindingsModel *model_ = nullptr;
        QString needle_;
        std::vector<char> tableMatches_;
        std::vector<char> columnMatches_;
    };
    Matcher matcher(const QString &needle) const;

private:
    struct Table {
        QString name;
        check::KeyNames keyNames;
    };
    // 24 bytes a finding; the texts live in the blocks.
    struct Record {
        quint32 table;
        quint32 column;
        const char16_t *texts;  // key values 1 to 3, text: each a length and its characters
        check::StoredValue stored;
    };
    enum Piece { Key1Piece, Key2Piece, Key3Piece, TextPiece, PieceCount };

    QStringView piece(const Record &record, int piece) const;
    char16_t *reserveChars(qsizetype count);
    quint32 tableFor(const check::Finding &finding);
    quint32 columnFor(const QString &name);
    int compare(int left, int right, int column) const;
    std::vector<quint32> findingRanks() const;

    std::vector<Record> records_;
    std::vector<Table> tables_;
    std::vector<QString> columns_;
    QHash<QString, quint32> columnIndexes_;
    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    char16_t *blockFree_ = nullptr;
    qsizetype blockLeft_ = 0;
    int shown_ = 0;
    // Lines of no finding, each with the number of findings before it.
    std::vector<std::pair<qsizetype, QString>> otherLines_;
    // Sort ranks by column, for the rows there were when they were made.
    mutable std::array<std::vector<quint32>, ColumnCount> ranks_;
    std::array<qsizetype, ColumnCount> widest_{};
    qsizetype longestValueText_ = 0;
};

}  // namespace window
