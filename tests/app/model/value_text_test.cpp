/*
 * Tests the number text helpers. They print floats with four or three decimals, or with seven
 * decimals cut to nine characters, and they cut number texts. They also read floats from QString,
 * string_view and C strings. Writing and reading always use a point, and two tests check that
 * under a Russian numeric locale: one calls UseDotDecimalSeparator, the other shows a window. Each
 * locale test saves the C and Qt locales first and restores them at its end.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cstring>
#include <optional>
#include <string>

#include "app/model/value_text.h"
#include "platform/class_library/utf8_literal.h"
#include "tests/app/window_fixture.h"
#include "tests/support/printers.h"

namespace {

// Carries the formatter's name with its pointer, so a failed case says which formatter ran.
struct FormatCase {
    QString (*format)(float);
    const char* name;
    float value;
    const char* text;
};

TEST(FloatTexts, FormatTheFloatWithAPoint) {
    // FloatText7 prints seven decimals and keeps the first nine characters: -0.5f gives
    // "-0.5000000", cut to "-0.500000", and 12345678.0f keeps "12345678.". An integer part longer
    // than nine characters is kept whole.
    const FormatCase cases[] = {
        {FloatText4, "FloatText4", 0.0f, "0.0000"},
        {FloatText4, "FloatText4", -1.23456f, "-1.2346"},
        {FloatText3, "FloatText3", 12.5f, "12.500"},
        // The float, not the decimal literal, is rounded: 0.00045f lies below 0.00045, 0.00065f above.
        {FloatText4, "FloatText4", 0.00045f, "0.0004"},
        {FloatText4, "FloatText4", 0.00065f, "0.0007"},
        {FloatText4, "FloatText4", 0.00005f, "0.0000"},
        {FloatText3, "FloatText3", 0.0025f, "0.002"},
        {FloatText3, "FloatText3", 0.0115f, "0.012"},
        {FloatText7, "FloatText7", 0.5f, "0.5000000"},
        {FloatText7, "FloatText7", -0.5f, "-0.500000"},
        {FloatText7, "FloatText7", 123.5f, "123.50000"},
        {FloatText7, "FloatText7", 12345678.0f, "12345678."},
        // 123456789 is 123456792 as a float.
        {FloatText7, "FloatText7", 123456789.0f, "123456792"},
        {FloatText7, "FloatText7", 3.1415927f, "3.1415927"},
        {FloatText7, "FloatText7", -0.0001234f, "-0.000123"},
        // Cut, not rounded again: "%.7f" gives 12.3456755.
        {FloatText7, "FloatText7", 12.345675f, "12.345675"},
        // Never cut inside the integer part.
        {FloatText7, "FloatText7", -123456789.0f, "-123456792"},
        {FloatText7, "FloatText7", 1e10f, "10000000000"},
        {FloatText7, "FloatText7", -1234567.5f, "-1234567."},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(c.format(c.value), U(c.text)) << c.name << " of " << c.value;
}

// Nine characters are kept, sign and point included, but the whole integer part always stays:
// "-12345.6789" becomes "-12345.67", "1234567890.1234" loses only its fraction and point, and a
// short or empty text is left as it is.
TEST(FloatTexts, CutToNineKeepsTheWholeIntegerPart) {
    const struct {
        const char* text;
        const char* cut;
    } cases[] = {
        {"123456.7890", "123456.78"}, {"-12345.6789", "-12345.67"}, {"123456789.0000", "123456789"},
        {"1234567890.1234", "1234567890"}, {"-123456789.5", "-123456789"}, {"12", "12"},
        {"12345678901", "12345678901"},    {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CutToNine(U(c.text)), U(c.cut)) << c.text;
}

struct ReadCase {
    const char* text;
    std::optional<float> value;
};

// Reading skips leading whitespace, takes the longest decimal number at the start and ignores what
// follows, so a comma ends the number. An exponent marker without digits is dropped. nan, inf,
// hexadecimal floats and values that would overflow give nothing, while underflow gives zero.
TEST(NumberReading, TakesTheLongestDecimalPrefixAndNothingElse) {
    const ReadCase cases[] = {
        {"1,5", 1.0f},
        {"12,5", 12.0f},
        {" 2.5", 2.5f},
        {"\t-0.25;", -0.25f},
        {"12abc", 12.0f},
        {"1.5E", 1.5f},
        {"1.5e-", 1.5f},
        {"1e3", 1000.0f},
        {"1.5E2", 150.0f},
        {"+.5", 0.5f},
        {"3.4e38", 3.4e38f},
        // Only the decimal "0" before the 'x' is read, never the hexadecimal float 8.
        {"0x1p3", 0.0f},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"abc", std::nullopt},
        {"nan", std::nullopt},
        {"NAN", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        // A value no float holds would be stored as infinity.
        {"1e39", std::nullopt},
        {"-1e39", std::nullopt},
        {"1e999", std::nullopt},
        {"3.4028235e38", 3.4028235e38f},
        // Rounded once, from the text to the float, never through a double.
        {"1.000000059604644775390625000000001", 1.00000011920928955078125f},
        // Too small for a float: zero, as "%f" reads it.
        {"1e-400", 0.0f},
        {"б1", std::nullopt},
        {"−1", std::nullopt},  // U+2212, not the hyphen-minus
    };
    // Every case runs through six entry points. ReadFloat on QString and on string_view return the
    // optional, ParseFloat on char* and QString return 0 where nothing is read, and IsFloatText
    // says whether anything was read.
    for (const ReadCase& c : cases) {
        const QString text = U(c.text);
        EXPECT_EQ(ReadFloat(text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(ReadFloat(std::string_view(c.text)), c.value) << '"' << c.text << '"';
        EXPECT_EQ(ParseFloat(c.text), c.value.value_or(0.0f)) << '"' << c.text << '"';
        EXPECT_EQ(ParseFloat(text), c.value.value_or(0.0f)) << '"' << c.text << '"';
        EXPECT_EQ(IsFloatText(c.text), c.value.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(IsFloatText(text), c.value.has_value()) << '"' << c.text << '"';
    }
}

TEST(NumberTexts, StayWithThePointUnderARussianLocale) {
    const std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
    const QLocale savedQt;
    // The test needs the ru_RU.UTF-8 locale on the system and stops if setlocale cannot set it.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"), nullptr) << "locales-all provides it";
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(FloatText4(1.5f), U("1.5000"));
    EXPECT_EQ(FloatText7(-2.25f), U("-2.250000"));
    // Under a comma locale a point still reads, and "1,5" still reads only its 1.
    EXPECT_EQ(ParseFloat("1.5"), 1.5f);
    EXPECT_EQ(ParseFloat("1,5"), 1.0f);

    // Sets the point for both the C numeric locale and Qt's default locale.
    UseDotDecimalSeparator();
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(QLocale().decimalPoint(), U("."));
    // The saved locales are put back so that later tests run under the locale they started with.
    std::setlocale(LC_NUMERIC, savedC.c_str());
    QLocale::setDefault(savedQt);
}

using DecimalPointOfTheWindow = WindowTest;

TEST_F(DecimalPointOfTheWindow, BecomesThePointAtFirstShow) {
    const std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
    const QLocale savedQt;
    ASSERT_NE(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"), nullptr);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // start() comes from WindowTest. Showing the window the first time must switch both locales to
    // the point.
    start();
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(QLocale().decimalPoint(), U("."));
    std::setlocale(LC_NUMERIC, savedC.c_str());
    QLocale::setDefault(savedQt);
}

// A text without a point comes back whole. Otherwise n digits after the first point are kept
// without rounding, and a count of zero drops the point. A negative n shortens the part before the
// point by -n more: "12.5" with -1 gives "1". Counts that reach past the start give an empty text,
// even INT_MIN.
TEST(CutFraction, CutsDigitsAfterThePointWithoutRounding) {
    const struct {
        const char* text;
        int n;
        const char* cut;
    } cases[] = {
        {"12", 4, "12"},           {"12.3", 4, "12.3"},         {"12.34567", 4, "12.3456"},
        {"12.34567", 0, "12"},     {"3.1415927", 4, "3.1415"},  {"-0.5000000", 4, "-0.5000"},
        {"1.2.3", 1, "1.2"},       {"12.5", -1, "1"},           {"12.5", 2147483647, "12.5"},
        // Counts that leave nothing give nothing.
        {"12.5", -2, ""},          {"12.5", -3, ""},            {"12.5", -2147483647 - 1, ""},
        {".5", 0, ""},             {"", 4, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CutFraction(U(c.text), c.n), U(c.cut)) << c.text << " " << c.n;
}

}  // namespace
