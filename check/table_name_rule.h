#pragma once

#include <QString>

namespace check {

// Whether "select * from " and the name reads exactly that table. Statements
// run in SQL dialect 1, where a name cannot be quoted: only a name the server
// stores as written unquoted is safe (an upper-case ASCII letter, then
// upper-case ASCII letters, digits, "_" or "$"). "A B" would read table A, and
// "orders" would read ORDERS.
bool isPlainTableName(const QString &name);

}  // namespace check
