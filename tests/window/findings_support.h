#pragma once

#include "tests/support/test_database.h"
#include "window/findings_model.h"
#include "window/main_window.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace guitest {

// ORDERS (a key ORDERNO and a column AKTID) and PRICELIST (neither): under
// "yyyy-MM-dd" and "h:mm:ss" five findings, three of them in ORDERS'
// DELIVERED; key values that sort otherwise as numbers than as text.
inline void fillOrders(fbtest::TestDatabase &database)
{
    database.execute({
        "create table ORDERS (ORDERNO integer not null primary key, AKTID integer, DELIVERED date, BOOKED date)",
        "insert into ORDERS values (9, 1, '2014-06-05 09:30:00', '2014-06-05 00:00:00')",
        "insert into ORDERS values (10, 2, '2014-06-06 08:15:00', '2014-06-07 07:00:00')",
        "insert into ORDERS values (100, 3, '2014-06-07 13:00:00', null)",
        "insert into ORDERS values (-5, 4, '2013-01-02 01:02:03', null)",
        "create table PRICELIST (NAME varchar(20), VALIDFROM date)",
        "insert into PRICELIST values ('Apple', '2015-03-04 05:06:07')",
    });
    database.disconnect();
}

// The finding's column starts inside the table's viewport and is wide
// enough for the longest finding, with the view scrolled to its left edge
// as a run leaves it.
inline void expectFindingColumnVisible(window::MainWindow &form, const char *when)
{
    window::FindingsView &view = *form.findingsView;
    ASSERT_GT(view.model()->rowCount(), 0) << when;
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0) << when;
    const QHeaderView *header = view.horizontalHeader();
    const int column = window::FindingsModel::FindingColumn;
    const int left = header->sectionViewportPosition(column);
    const int width = header->sectionSize(column);
    const int viewport = view.viewport()->width();
    int widest = 0;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        widest = std::max(
            widest, QFontMetrics(view.font()).horizontalAdvance(view.model()->index(row, column).data().toString()));
    std::printf("%s: viewport %d, finding column at %d, %d wide, widest text %d\n", when, viewport, left, width,
                widest);
    EXPECT_GE(left, 0) << when;
    EXPECT_LE(left + width, viewport) << when;
    EXPECT_GT(width, widest) << when;
    // Every column can be reached: the view scrolls sideways where they do not fit.
    const int all = header->length();
    if (all > viewport) {
        EXPECT_GE(view.horizontalScrollBar()->maximum(), all - viewport) << when;
    }
}

}  // namespace guitest
