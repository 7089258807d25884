#pragma once

#include "check/finding.h"

#include <QHash>
#include <QString>

#include <vector>

namespace window {

// The tables and columns of a run's findings, each kept once and known by
// its number: a finding refers to its table (with the key names chosen for
// it) and its column instead of carrying their names.
class FindingNames {
public:
    struct Table {
        QString name;
        check::KeyNames keyNames;
    };

    // The number of the finding's table. The check tells a table's findings
    // one after another, so a table is looked up only against the last one.
    quint32 tableFor(const check::Finding &finding);
    // The number of the column of that name.
    quint32 columnFor(const QString &name);

    const std::vector<Table> &tables() const { return tables_; }
    const std::vector<QString> &columns() const { return columns_; }
    const Table &table(quint32 number) const { return tables_[number]; }
    const QString &column(quint32 number) const { return columns_[number]; }

    void clear();

private:
    std::vector<Table> tables_;
    std::vector<QString> columns_;
    QHash<QString, quint32> columnNumbers_;
};

}  // namespace window
