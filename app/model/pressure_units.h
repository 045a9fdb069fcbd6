#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

// The program's one knowledge of pressure units. Pressures travel between the reference and the
// channels in kPa; a channel's values are in its own units.

struct PressureUnit {
    const char* text;  // UTF-8
    float factor;      // kPa per unit
};

// Searched in this order: "Па" after "кПа" and "МПа", which contain it.
const std::array<PressureUnit, 8>& PressureUnits();

// What the pages tell the user of a unit the table does not hold; the value then counts as in kPa
// (factor 1).
inline constexpr const char* kUnknownUnitText = "Не найдена единица измерения !!!";

// Whose unit is missing and what stands in its place: "Эталон" or "Канал n", then the unit text
// in quotes, or "единица не задана" for none (a set-up that was never applied has none).
QString MissingUnitLine(int channel, const QString& unitText);  // channel 0: the reference
// kUnknownUnitText followed by one line for each unit that is missing.
QString UnknownUnitsText(const QStringList& missingLines);

// The factor of the first unit whose text occurs anywhere in the given text (case-sensitive);
// nothing for an unknown unit.
std::optional<float> FindUnitFactor(const QString& unitText);
// The kPa value in the given unit; nothing for an unknown unit.
std::optional<float> FromKPa(const QString& unitText, float kpa);
// The kPa value in the units of channel 1..4 of the set-up record. A channel outside 1..4, or no
// record, counts as an unknown unit.
std::optional<float> ChannelFromKPa(const std::uint8_t* setupRecord, float kpa, int channel);

// The unit the instrument names by code 5..12; an empty text for every other code.
QString InstrumentUnitText(int code);
