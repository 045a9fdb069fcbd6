/*
 * Checks the pressure unit table and what is built on it: each unit's text and float factor,
 * finding a factor inside a longer caption, dividing a kPa value by it, reading a channel's units
 * from a zeroed set-up record, and naming instrument unit codes. Factors are compared as bit
 * patterns, so a factor that is off in its last bit fails. An unknown unit gives std::nullopt,
 * never a value.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "app/model/pressure_units.h"
#include "app/model/setup_record.h"
#include "platform/class_library/utf8_literal.h"
#include "tests/support/printers.h"

namespace {

// Reinterprets the float's 32 bits as an integer, so two floats compare equal only when every bit
// matches; this separates values that print alike, and +0 from -0.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(Units, TableHoldsTheEightUnitsWithTheirExactFactors) {
    const struct {
        const char* text;
        std::uint32_t bits;
        float decimal;
    } expected[] = {
        {"кПа", 0x3F800000, 1.0f},          {"МПа", 0x447A0000, 1000.0f},
        {"Па", 0x3A83126F, 0.001f},          {"кгс/см2", 0x42C4220C, 98.0665f},
        {"кгс/м2", 0x3C20AC12, 0.00980665f}, {"мм.рт.ст.", 0x3E0885A9, 0.13332237f},
        {"бар", 0x42C80000, 100.0f},         {"psi", 0x40DCA1E0, 6.89476f},
    };
    const auto& units = PressureUnits();
    for (std::size_t row = 0; row < units.size(); ++row) {
        EXPECT_STREQ(units[row].text, expected[row].text) << row;
        EXPECT_EQ(Bits(units[row].factor), expected[row].bits) << row;
        // Ties each hexadecimal pattern to the float of the decimal literal beside it, so the two
        // expected columns cannot drift apart.
        EXPECT_EQ(Bits(expected[row].decimal), expected[row].bits) << "the factor is the float of " << expected[row].decimal;
    }
}

// Blanks around the unit are ignored, and a unit may sit inside a caption. Texts that contain a
// shorter unit, as кПа and МПа contain Па, must still give their own factor; the caption case
// gives the factor of МПа.
TEST(Units, FactorOfTheFirstUnitFoundInTheText) {
    const struct {
        const char* text;
        std::uint32_t bits;
    } cases[] = {
        {"кПа", 0x3F800000},         {"  кПа", 0x3F800000},    {"кПа  ", 0x3F800000},
        {"Па", 0x3A83126F},          {"МПа", 0x447A0000},      {"кгс/см2", 0x42C4220C},
        {"кгс/м2", 0x3C20AC12},      {"мм.рт.ст.", 0x3E0885A9}, {"бар", 0x42C80000},
        {"psi", 0x40DCA1E0},         {"Рв, МПа изб.", 0x447A0000},
    };
    for (const auto& c : cases) {
        const std::optional<float> factor = FindUnitFactor(U(c.text));
        ASSERT_TRUE(factor.has_value()) << c.text;
        EXPECT_EQ(Bits(*factor), c.bits) << c.text;
    }
}

// The model says nothing: the page that asked tells the user and counts the value as in kPa.
TEST(Units, UnknownUnitGivesNoFactorAndNoValue) {
    // Matching is exact and case-sensitive: upper-case forms, the Latin kPa and an unlisted unit
    // all fail, and so does the empty text. FromKPa gives no value for any of these texts.
    for (const char* text : {"КПА", "", "PSI", "kPa", "атм"}) {
        EXPECT_EQ(FindUnitFactor(U(text)), std::nullopt) << text;
        EXPECT_EQ(FromKPa(U(text), 5.0f), std::nullopt) << text;
    }
}

TEST(Units, FromKPaDividesByTheFactorInSinglePrecision) {
    EXPECT_EQ(FromKPa(U("МПа"), 100.0f), 0.1f);
    // 101.325 kPa over the float factor of мм.рт.ст. is not exactly 760, so only a tolerance is
    // checked. The next line divides exactly to 1.
    EXPECT_NEAR(FromKPa(U("мм.рт.ст."), 101.325f).value_or(0.0f), 760.0f, 0.001f);
    EXPECT_EQ(FromKPa(U("кгс/см2"), 98.0665f), 1.0f);
    // The float factor of Па lies a little above 0.001.
    EXPECT_EQ(FromKPa(U("Па"), 1.0f), 999.99994f);
    EXPECT_EQ(FromKPa(U(" кПа "), -3.5f), -3.5f);
}

TEST(Units, ChannelValuesAreInTheChannelsUnitsFromTheRecord) {
    std::vector<std::uint8_t> record(kSetupRecordSize, 0);
    // The record holds code page 1251 bytes: "МПа" is CC CF E0.
    std::memcpy(record.data() + SetupChannelOffset(2) + channel::UnitsText, "\xCC\xCF\xE0", 3);
    SetChannelText(record.data(), 3, channel::UnitsText, U("кгс/см2"));
    SetChannelText(record.data(), 4, channel::UnitsText, U(" бар "));
    EXPECT_EQ(ChannelFromKPa(record.data(), 100.0f, 2), 0.1f);
    EXPECT_EQ(ChannelFromKPa(record.data(), 98.0665f, 3), 1.0f);
    EXPECT_EQ(ChannelFromKPa(record.data(), 250.0f, 4), 2.5f);

    // Channel 1 has no units; channels 0 and 5 and a missing record have none either.
    EXPECT_EQ(ChannelFromKPa(record.data(), 7.0f, 1), std::nullopt);
    EXPECT_EQ(ChannelFromKPa(record.data(), 7.0f, 0), std::nullopt);
    EXPECT_EQ(ChannelFromKPa(record.data(), 7.0f, 5), std::nullopt);
    EXPECT_EQ(ChannelFromKPa(nullptr, 7.0f, 1), std::nullopt);
}

// Every byte of channel 1's units slot is 'x' and there is no terminator, while its output text
// holds a valid unit. The units read must stop at the slot's end, so no unit is found.
TEST(Units, UnterminatedUnitsSlotIsReadNoFurtherThanItsEnd) {
    std::vector<std::uint8_t> record(kSetupRecordSize, 0);
    std::memset(record.data() + SetupChannelOffset(1) + channel::UnitsText, 'x', kSetupTextSlot);
    SetChannelText(record.data(), 1, channel::OutputText, U("кПа"));
    EXPECT_EQ(ChannelFromKPa(record.data(), 7.0f, 1), std::nullopt);
}

// Codes 5 to 12 name the eight table units, starting from Па rather than in table order. Each name
// must equal a table entry's text and give that entry's factor. Codes outside the range give an
// empty QString.
TEST(Units, InstrumentCodesFiveToTwelveNameTheTableUnits) {
    const char* names[] = {"Па", "кПа", "МПа", "кгс/см2", "кгс/м2", "мм.рт.ст.", "бар", "psi"};
    for (int code = 5; code <= 12; ++code) {
        const QString text = InstrumentUnitText(code);
        EXPECT_EQ(text, U(names[code - 5])) << code;
        bool inTable = false;
        for (const PressureUnit& unit : PressureUnits()) {
            if (U(unit.text) == text) {
                inTable = true;
                EXPECT_EQ(FindUnitFactor(text), unit.factor) << code;
            }
        }
        EXPECT_TRUE(inTable) << code;
    }
    for (int code : {-1, 0, 4, 13, 255}) EXPECT_EQ(InstrumentUnitText(code), QString()) << code;
}

}  // namespace
