#pragma once

#include <QString>

namespace db {

// The client takes "?" for parameters; statements here name them (":TN").
// Replaces each ":name" outside quotes by "?", keeping their order.
QString toPositionalParameters(const QString &sql);

}  // namespace db
