#include "check/format_problem.h"

#include <gtest/gtest.h>

namespace {

using check::FormatProblem;

// Each format as a short date and as a long time.
TEST(FormatProblem, WhatCanBeAShortDateAndALongTime)
{
    const struct {
        const char16_t *format;
        FormatProblem asDate;
        FormatProblem asTime;
    } rows[] = {
        {u"", FormatProblem::Empty, FormatProblem::Empty},
        {u"yyyy-MM-dd", FormatProblem::None, FormatProblem::NoHour},
        {u"d/M/yyyy", FormatProblem::None, FormatProblem::NoHour},
        {u"M/d/yy", FormatProblem::None, FormatProblem::NoHour},
        {u"HH:mm:ss", FormatProblem::NoDatePart, FormatProblem::None},
        {u"h:mm:ss tt", FormatProblem::NoDatePart, FormatProblem::None},
        {u"h:mm:ss AMPM", FormatProblem::NoDatePart, FormatProblem::None},
        {u"tt h", FormatProblem::NoDatePart, FormatProblem::None},
        // One part of a date is enough: the day, the month or the year.
        {u"dd", FormatProblem::None, FormatProblem::NoHour},
        {u"MMMM", FormatProblem::None, FormatProblem::NoHour},
        {u"yy", FormatProblem::None, FormatProblem::NoHour},
        {u"e", FormatProblem::None, FormatProblem::NoHour},
        // The weekday is no date; "MM" after an hour is the minute.
        {u"dddd", FormatProblem::NoDatePart, FormatProblem::NoHour},
        {u"hh:MM", FormatProblem::NoDatePart, FormatProblem::None},
        // Letters inside quotes are text.
        {u"'d' HH", FormatProblem::NoDatePart, FormatProblem::None},
        // Without an hour before it, "mm" is the month, as the check reads a date.
        {u"'h' mm", FormatProblem::None, FormatProblem::NoHour},
        {u"mm:ss", FormatProblem::None, FormatProblem::NoHour},
        {u"ss", FormatProblem::NoDatePart, FormatProblem::NoHour},
        {u"c", FormatProblem::NoDatePart, FormatProblem::NoHour},
        {u"-/.", FormatProblem::NoDatePart, FormatProblem::NoHour},
        // A date and a time in one.
        {u"yyyy-MM-dd HH:mm", FormatProblem::None, FormatProblem::None},
        // Characters that would break the log's lines.
        {u"yyyy\nMM-dd", FormatProblem::ControlCharacter, FormatProblem::ControlCharacter},
        {u"HH\tmm", FormatProblem::ControlCharacter, FormatProblem::ControlCharacter},
        {u"HH\rmm", FormatProblem::ControlCharacter, FormatProblem::ControlCharacter},
        {u"HH\u0085mm", FormatProblem::ControlCharacter, FormatProblem::ControlCharacter},
    };
    for (const auto &row : rows) {
        const QString format = QString::fromUtf16(row.format);
        EXPECT_EQ(check::shortDateFormatProblem(format), row.asDate) << format.toStdString();
        EXPECT_EQ(check::longTimeFormatProblem(format), row.asTime) << format.toStdString();
    }
}

}  // namespace
