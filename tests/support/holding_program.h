#pragma once

#include <QProcess>
#include <QString>

namespace fbtest {

// Another program that opens the database, as the suite's programs do: a
// process of its own (tests/support/database_holder.cpp) with its own
// client and, for a file, its own embedded engine. It tries at once and
// holds what it attached until the object goes.
class HoldingProgram {
public:
    explicit HoldingProgram(const QString &databaseName, const QString &password = {});
    ~HoldingProgram();
    HoldingProgram(const HoldingProgram &) = delete;
    HoldingProgram &operator=(const HoldingProgram &) = delete;

    // Whether the program holds the database open.
    bool attached() const { return answer_ == QStringLiteral("attached"); }
    // Its answer: "attached", or "failed: " and the client's text.
    const QString &answer() const { return answer_; }

private:
    QProcess process_;
    QString answer_;
};

}  // namespace fbtest
