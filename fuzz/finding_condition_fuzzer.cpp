// The finding condition lets the engine hold rows back; a row it holds back
// wrongly is a finding the check never reports. So the property is: for
// every value whose text length is a finding, the compiled condition holds.
// Also: its SQL stays within the size bound, the kind agrees with the
// condition, and the formats' lengths are the sums of their part terms that
// the compiler rests on.
//
// Input: 4 bytes stored day count and 4 bytes stored time (little-endian),
// then lines of UTF-8: the short date format, the long time format, the date
// and time separators, the AM and PM texts, then the month and day names (12
// short, 12 long, 7 short, 7 long). Missing lines keep a plain default. Each
// input is checked on its own value and on a few hundred values drawn from
// it, in and a little beyond what the engine stores.
#include "format_input.h"
#include "fuzz_check.h"

#include "check/date_time_format.h"
#include "check/date_time_text.h"
#include "check/finding_condition.h"
#include "db/date_time_value.h"
#include "tests/support/stored_date.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

// Formats longer than this add nothing to the property, only time: the
// compiler measures every stored year with every token.
constexpr qsizetype kMaxFormatLength = 256;

// Values drawn from the input: the same input always checks the same values.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::int64_t between(std::int64_t first, std::int64_t last)
    {
        return first + std::int64_t(next() % std::uint64_t(last - first + 1));
    }

private:
    std::uint64_t state_;
};

constexpr std::uint32_t kTicksPerSecond = 10000;
constexpr std::uint32_t kTicksPerDay = 86400 * kTicksPerSecond;

// Where the number of digits of a year changes, and the ends of what the engine stores.
const int kYears[] = {-1, 0, 1, 2, 9, 10, 11, 99, 100, 101, 999, 1000, 1001, 2024, 9998, 9999, 10000, 10001};

std::int32_t drawDay(Draw &draw)
{
    if (draw.next() % 3 == 0) {
        const int year = kYears[draw.next() % std::size(kYears)];
        return fbtest::storedDays(year, int(draw.between(1, 12)), int(draw.between(1, 28)));
    }
    // The engine's range and a year more on either side.
    return std::int32_t(draw.between(fbtest::storedDays(0, 1, 1), fbtest::storedDays(10001, 1, 1)));
}

std::uint32_t drawTime(Draw &draw)
{
    switch (draw.next() % 8) {
    case 0: return 0;                                                    // a date alone
    case 1: return std::uint32_t(draw.between(1, kTicksPerSecond - 1));  // a fraction of a second alone
    case 2: return std::uint32_t(draw.between(0, 86399)) * kTicksPerSecond;
    case 3: {
        // Hours, minutes and seconds at the changes in their digits.
        const int parts[] = {0, 1, 9, 10, 11, 12, 13, 21, 22, 23, 59};
        const std::uint32_t hour = std::uint32_t(parts[draw.next() % 10]);
        const std::uint32_t minute = std::uint32_t(parts[draw.next() % 11]);
        const std::uint32_t second = std::uint32_t(parts[draw.next() % 11]);
        return ((hour * 60 + minute) * 60 + second) * kTicksPerSecond + std::uint32_t(draw.between(0, 9999));
    }
    case 4:
        return std::uint32_t(draw.between(kTicksPerDay, kTicksPerDay + 2 * 3600 * kTicksPerSecond));  // beyond a day
    default: return std::uint32_t(draw.between(0, kTicksPerDay - 1));
    }
}

QString describe(const platform::FormatSettings &settings, const db::DateTimeValue &v, const QString &text)
{
    return settings.shortDateFormat + u'|' + settings.longTimeFormat +
           QStringLiteral(" value %1 text \"%2\"").arg(fuzz::valueText(v), text);
}

template <typename What>
void checkTerms(const check::DateTimeFormat &format, const db::DateTimeValue &value, const What &what)
{
    int sum = format.fixedLength();
    for (const check::DateTimePart part : check::kDateTimeParts)
        sum += format.partLength(part, check::partValue(value, part));
    FUZZ_CHECK(sum == format.length(value), "the part terms do not add up to the length", what());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < fuzz::kStoredTimestampSize)
        return 0;
    const auto [storedDays, storedTime] = fuzz::storedTimestampFrom(data);
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 8), qsizetype(size - 8)).split(u'\n');
    const platform::FormatSettings settings = fuzz::settingsFrom(lines, 0);
    if (settings.shortDateFormat.size() > kMaxFormatLength || settings.longTimeFormat.size() > kMaxFormatLength)
        return 0;

    const check::FindingCondition condition = check::FindingCondition::compile(settings);
    const check::DateTimeCondition &tree = condition.condition();
    const QString formats = settings.shortDateFormat + u'|' + settings.longTimeFormat;
    const QString sql = condition.sql(QString(check::FindingCondition::kLongestColumnName, u'X'));
    FUZZ_CHECK(sql.size() <= check::FindingCondition::kMaxSqlLength, "the condition is over the size bound",
               formats + QStringLiteral(" -> ") + sql);
    FUZZ_CHECK(condition.sql(u"D").size() <= sql.size(), "a shorter column name gives a longer condition", formats);
    switch (condition.kind()) {
    case check::FindingCondition::Kind::Never:
        FUZZ_CHECK(tree.kind() == check::DateTimeCondition::Kind::False, "never, but the condition is not false",
                   formats + QStringLiteral(" -> ") + sql);
        break;
    case check::FindingCondition::Kind::Always:
        FUZZ_CHECK(tree.kind() == check::DateTimeCondition::Kind::True, "always, but the condition is not true",
                   formats + QStringLiteral(" -> ") + sql);
        break;
    case check::FindingCondition::Kind::Condition:
        FUZZ_CHECK(!tree.isConstant(), "a condition that is a constant", formats + QStringLiteral(" -> ") + sql);
        break;
    }

    const check::DateTimeText text(settings);
    const check::DateTimeFormat date(settings.shortDateFormat, settings);
    const check::DateTimeFormat time(settings.longTimeFormat, settings);
    std::uint64_t seed = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
        seed = (seed ^ data[i]) * 1099511628211ull;
    Draw draw(seed);
    for (int n = 0; n < 300; ++n) {
        const db::DateTimeValue value =
            n == 0 ? db::decodeTimestamp(storedDays, storedTime) : db::decodeTimestamp(drawDay(draw), drawTime(draw));
        const int length = text.dateTimeLength(value);
        const auto what = [&] {
            return describe(settings, value, text.dateTimeText(value)) + QStringLiteral(" -> ") + sql;
        };
        if (check::isFindingLength(length))
            FUZZ_CHECK(condition.admits(value), "a finding held back", what());
        if (!check::isStorableValue(value))
            FUZZ_CHECK(condition.admits(value), "a value the engine cannot store held back", what());
        // The terms on a quarter of the values: each takes a pass over the tokens per part.
        if (n % 4 == 0) {
            checkTerms(date, value, what);
            checkTerms(time, value, what);
        }
    }
    return 0;
}
